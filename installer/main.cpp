// Morvane: installs the task modules shipped with Pellimor into the runtime's folders, or takes them out again
// with "-remove". Whatever happened, the exit code is 0: the log and the question at the end tell the user.
#include "installer/TaskModuleInstaller.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    TaskModuleInstaller installer;
    installer.run(argc, argv);
    return 0;
}
