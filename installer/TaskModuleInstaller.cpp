/*
 * Runs one installation from the argument scan to the closing question. The steps share the log
 * and the switches, and their order matters: the switches are complete before the installation
 * gets them, and the log is checked last so that a failed write of tasks.xml also brings up the
 * question.
 */
#include "installer/TaskModuleInstaller.h"

#include "installer/ComponentInstallation.h"
#include "installer/InstallerFiles.h"
#include "installer/TasksXml.h"
#include "platform/win/Shell.h"

#include <cstring>
#include <iostream>
#include <string>

using namespace installer;

void TaskModuleInstaller::run(int argc, char** argv)
{
    scanArguments(argc, argv);
    TaskList tasks;
    ComponentInstallation(m_log, m_switches).install(tasks);
    writeTasksXml(tasks, m_log);
    if (m_log.errorsLogged())
        askToOpenLog();
}

void TaskModuleInstaller::scanArguments(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-remove") == 0)
            m_switches.installMode = false;
        else if (std::strcmp(argv[i], "-silent_clean") == 0)
            m_switches.silentClean = true;
        else if (std::strcmp(argv[i], "-unattended") == 0)
            m_switches.unattended = true;
    }
}

void TaskModuleInstaller::askToOpenLog()
{
    std::cerr << "Ошибки при установке\n"
              << "Обнаружены ошибки при установке компонентов. Открыть лог?\n"
              << m_log.path().toStdString() << "\n[y/N] " << std::flush;
    std::string answer;
    // The switch is tested first, so that an unattended run does not wait for input; end of input
    // counts as No.
    if (m_switches.unattended || !std::getline(std::cin, answer)) {
        std::cerr << "\n";
        return;
    }
    const QString text = QString::fromStdString(answer).trimmed().toLower();
    // The Russian letter is accepted too; an empty line means No.
    if (text.startsWith(u'y') || text.startsWith(u'д'))
        platform::win::shellOpen(fsPath(m_log.path()));
}
