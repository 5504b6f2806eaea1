// The run's switches from Morvane's command line, read once at the start and handed by value to the operations that
// honour them.
#pragma once

namespace installer {

struct Switches {
    bool installMode = true; // off with "-remove": installed files are deleted and their entries leave tasks.xml
    bool silentClean =
        false; // "-silent_clean": the component's own files go too; missing registry values are not logged
    bool unattended = false; // "-unattended": the closing question is answered No
};

} // namespace installer
