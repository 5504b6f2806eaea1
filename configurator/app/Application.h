// The application object's settings that every window of the program depends on, made once after the application
// object exists (the entry does it; so do the tests of the windows, to see the windows as the program shows them).
#pragma once

namespace pellimor {

void setUpApplication();

} // namespace pellimor
