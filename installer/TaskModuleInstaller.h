// Morvane's installer: one object per run. It finds the runtime's folders through the registry, copies every
// component of Pellimor's components folder into them (descriptor, module libraries named after their header
// stamps, display schemes) or, in remove mode, deletes what an installation put there, and records the installed
// components in the runtime's task list tasks.xml. Errors go to a log file only; a run that logged any ends with
// the question whether to open the log.
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

namespace installer {
// Installed components: module name -> the folder it was installed from, ordered by UTF-16 code units.
using TaskMap = std::map<QString, QString>;
} // namespace installer

class TaskModuleInstaller {
public:
    TaskModuleInstaller();

    // The whole work of the program: the switches, the installation, tasks.xml and the question.
    void run(int argc, char** argv);

    // ---- command line and log ----
    void scanArguments(int argc, char** argv);
    void writeLog(const QString& message);
    // "<system error text> = <file>".
    void logFileError(const QString& file, const QString& systemErrorText);
    // Asks the question (on standard error, answered on standard input; "-unattended" answers No) and opens the
    // log with the desktop's opener on Yes.
    void askToOpenLog();

    // ---- component installation ----
    void install();
    bool findRuntimeEngines(const QString& version);
    struct HardwareDirs {
        QString rv7; // first-generation Linux controllers
        QString rv9; // second-generation Linux controllers
        QString kvr; // the Windows runtime
    };
    HardwareDirs readHardwareList();
    bool readComponentTasks(const QString& descriptor);
    static bool appendExistingSubdir(QString& path, const QString& name);

    // ---- module files ----
    // True when the target is in place (install mode) or gone (remove mode). With silentClean the shipped file is
    // deleted too, unless `keepShipped` says a further copy of it is still to be made.
    bool copyModuleFile(const QString& source, const QString& target, bool reportAlways, bool keepShipped = false);
    void copyModuleLibraries(const QString& targetDir, const QString& sourceDir, const QString& suffix);
    struct ModuleFileName {
        QString name; // empty when the module file could not be read
        QString stem; // what every installed version of the module begins with
    };
    ModuleFileName makeModuleFileName(const QString& moduleFile, bool olderInterface);
    // Copies (or removes) the current component's schemes in `targetDir`, keeping the shipped ones; the names of
    // those whose copy failed.
    QStringList copySchemes(const QString& targetDir);
    // With silentClean: deletes the current component's shipped schemes once both scheme folders have their
    // copies, except those named in `failed`.
    void dropShippedSchemes(const QStringList& failed);

    // ---- tasks.xml ----
    void readTasksXml();
    void writeTasksXml();

    // ---- state, in the order of the run ----
    QString logPath;
    bool errorsLogged = false;
    bool installMode = true;
    bool silentClean = false;
    bool unattended = false;
    QString tasksXmlFile;
    // tasks.xml was read in this run (or is not there yet), so that writing it back loses nothing that it held.
    bool tasksXmlLoaded = false;
    QString taskDir;
    QString componentsRoot;
    QString componentDir;
    QString libDir;
    QString engineDir;
    QString schemesDir;
    QString tmSchemesDir;
    installer::TaskMap tasks;
    std::vector<std::pair<QString, QString>> processed; // (module name, descriptor file)

private:
    void logMissingValue(const QString& keyPath, const QString& value);
    bool sourceAllowed(const QString& source);
    void removeOlderVersions(const QString& targetDir, const QString& stem, const QString& suffix, const QString& keep);
};
