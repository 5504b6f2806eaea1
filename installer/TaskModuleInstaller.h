// Morvane's installer: one object per run. It reads the switches, has the installation copy every component of
// Pellimor's components folder into the runtime's folders (or, in remove mode, delete what an installation put
// there), writes the runtime's task list tasks.xml back, and, when the run logged any error, asks whether to open
// the log. Errors go to the log file only.
#pragma once

#include "installer/InstallerLog.h"
#include "installer/Switches.h"

class TaskModuleInstaller {
public:
    // The whole work of the program: the switches, the installation, tasks.xml and the question. tasks.xml is
    // written also when the installation stopped early.
    void run(int argc, char** argv);

private:
    void scanArguments(int argc, char** argv);
    // Asks the question (on standard error, answered on standard input; "-unattended" answers No) and opens the
    // log with the desktop's opener on Yes.
    void askToOpenLog();

    installer::InstallerLog m_log;
    installer::Switches m_switches;
};
