// The installation walk: the runtime's folders from the registry, the hardware list of the runtime's catalogue, and
// every component of Pellimor's components folder copied into (or, in remove mode, deleted from) those folders; at
// the end the task list holds the components processed (in install mode) and none of them (in remove mode).
#pragma once

#include "installer/Switches.h"

#include <QString>

#include <optional>

namespace installer {

class InstallerLog;
struct TaskList;

class ComponentInstallation {
public:
    ComponentInstallation(InstallerLog& log, const Switches& switches);

    // Every failure of the registry stops the installation; the list then holds what its file held.
    void install(TaskList& tasks);
    // The folder of the Windows runtime's engines, whose subfolders are the per-version engine folders: from the
    // RootDir registered for that interface version up to the folder named `version`, then one more; nothing when
    // the climb fails.
    std::optional<QString> findRuntimeEngines(const QString& version);

private:
    struct HardwareDirs {
        QString rv7; // first-generation Linux controllers
        QString rv9; // second-generation Linux controllers
        QString kvr; // the Windows runtime
    };
    HardwareDirs readHardwareList();
    bool readComponentTasks(const QString& descriptor);
    void logMissingValue(const QString& keyPath, const QString& value);

    InstallerLog& m_log;
    Switches m_switches;
};

} // namespace installer
