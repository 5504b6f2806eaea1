/*
 * Brings the components of Pellimor's folder into the runtime's folders and then updates the task
 * list to match. install() resolves the task, library and engine folders from the registry, reads
 * tasks.xml and the hardware names, and only then walks the components. The descriptor decides
 * whether a component takes part; its libraries and schemes are handled by ModuleFileCopy. The
 * task list is edited after the walk, so an earlier return leaves its tasks as they were read.
 */
#include "installer/ComponentInstallation.h"

#include "installer/InstallerFiles.h"
#include "installer/InstallerLog.h"
#include "installer/ModuleFileCopy.h"
#include "installer/TasksXml.h"

#include "platform/text/Text.h"
#include "platform/win/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <utility>
#include <vector>

namespace installer {

using platform::win::Hive;

namespace {

const QString kLocalMachine = QStringLiteral("HKEY_LOCAL_MACHINE\\");
const QString kRootKey = QStringLiteral("SOFTWARE\\QOR\\TolvaneCfg\\Root");
const QString kEnginesKey = QStringLiteral("SOFTWARE\\QOR\\WinKELMAR\\Engines");
const QString kPellimorKey = QStringLiteral("SOFTWARE\\QOR\\Pellimor");

// Nothing means that the value could not be read; a value that exists but is empty comes back as
// an empty string, so callers that care must test for both.
std::optional<QString> registryValue(const QString& key, const QString& name)
{
    const auto value = platform::win::Registry().readString(Hive::LocalMachine, key.toStdString(), name.toStdString());
    if (!value)
        return std::nullopt;
    return QString::fromStdString(*value);
}

// A folder named by a registry value, as a clean absolute path.
QString registryFolder(const QString& value)
{
    return QDir::cleanPath(fromFsPath(platform::win::registryFolder(value.toStdString())));
}

// Descriptors named like the runtime's own files would replace them when copied into the task folder.
bool isRuntimeFileName(const QString& name)
{
    return name.compare(u"tasks.xml", Qt::CaseInsensitive) == 0 ||
           name.compare(u"taskmoduleQOR.xml", Qt::CaseInsensitive) == 0;
}

// An empty name puts the libraries straight into the version's folder. That happens when the
// catalogue gives no DirLib for the hardware.
QString withSubfolder(const QString& folder, const QString& name)
{
    return name.isEmpty() ? folder : joinPath(folder, name);
}

} // namespace

ComponentInstallation::ComponentInstallation(InstallerLog& log, const Switches& switches)
    : m_log(log), m_switches(switches)
{
}

// With silentClean only these registry messages are dropped; other failures still reach the log.
void ComponentInstallation::logMissingValue(const QString& keyPath, const QString& value)
{
    if (!m_switches.silentClean)
        m_log.writeLog(QStringLiteral("Не найден ключ Реестра = %1\\%2").arg(keyPath, value));
}

void ComponentInstallation::install(TaskList& tasks)
{
    const auto taskDirValue = registryValue(kRootKey, QStringLiteral("TaskDir"));
    const auto libDirValue = registryValue(kRootKey, QStringLiteral("LibDir"));
    // Both values are tested before returning, so one run logs both names when both are missing.
    if (!taskDirValue || !libDirValue) {
        if (!taskDirValue)
            logMissingValue(kLocalMachine + kRootKey, QStringLiteral("TaskDir"));
        if (!libDirValue)
            logMissingValue(kLocalMachine + kRootKey, QStringLiteral("LibDir"));
        return;
    }
    const QString taskDir = registryFolder(*taskDirValue);
    const QString libDir = registryFolder(*libDirValue);
    tasks.file = joinPath(taskDir, QStringLiteral("tasks.xml"));
    const QString schemesDir = joinPath(taskDir, QStringLiteral("SCHEMES"));
    // Without TMDir there is no second scheme folder (rather than one at the root of the file system).
    const auto tmDir = registryValue(kRootKey, QStringLiteral("TMDir"));
    const QString tmSchemesDir =
        tmDir && !tmDir->isEmpty() ? joinPath(registryFolder(*tmDir), QStringLiteral("SCHEMES")) : QString();

    readTasksXml(tasks, m_log);
    const HardwareDirs hardware = readHardwareList();

    // The second version is tried only when the first yields no folder, so a single engine folder
    // is served even if both are registered.
    std::optional<QString> engineDir = findRuntimeEngines(QStringLiteral("00020025"));
    if (!engineDir)
        engineDir = findRuntimeEngines(QStringLiteral("00020026"));
    if (!engineDir) {
        m_log.writeLog(QStringLiteral("Не найдена ни одна директория для WinKELMAR."));
        return;
    }

    const auto installDir = registryValue(kPellimorKey, QStringLiteral("installDir"));
    if (!installDir) {
        logMissingValue(kLocalMachine + kPellimorKey, QStringLiteral("installDir"));
        return;
    }
    const QString componentsRoot = joinPath(registryFolder(*installDir), QStringLiteral("Компоненты"));
    ModuleFileCopy files(m_log, m_switches, componentsRoot);
    // Listed once before the walk. A component's subfolder counts only if the runtime already has
    // one of exactly that name, case included.
    const QStringList libNames = subfolders(libDir);
    const QStringList engineNames = subfolders(*engineDir);

    std::vector<std::pair<QString, QString>> processed; // (module name, descriptor file)
    for (const QString& component : subfolders(componentsRoot)) {
        const QString componentDir = joinPath(componentsRoot, component);
        const QStringList descriptors = filesWithSuffix(componentDir, QStringLiteral(".xml"));
        QStringList libSubs;
        QStringList engineSubs;
        // Folder names of the runtime are compared as names, never as patterns.
        for (const QString& sub : subfolders(componentDir)) {
            if (libNames.contains(sub))
                libSubs.append(sub);
            if (engineNames.contains(sub))
                engineSubs.append(sub);
        }
        // Only the first .xml by name is considered: with a.xml and b.xml, a.xml is the
        // descriptor, and if it has no task the component is skipped without trying b.xml.
        const QString descriptor = descriptors.isEmpty() ? QString() : joinPath(componentDir, descriptors.first());
        if (descriptor.isEmpty() || !readComponentTasks(descriptor))
            continue;
        if (isRuntimeFileName(descriptors.first())) {
            m_log.writeLog(
                QStringLiteral("Описание компонента названо как файл среды исполнения = %1").arg(descriptor));
            continue;
        }
        // Its name and folder go into tasks.xml: one that the file cannot hold would come back as another
        // component's, which no later run could find again, not even to remove it.
        if (!xmlCanCarry(QFileInfo(descriptor).absoluteFilePath())) {
            m_log.writeLog(QStringLiteral("Имя компонента содержит символ, недопустимый в XML = %1").arg(descriptor));
            continue;
        }
        // The module name drops only the last suffix, so my.module.xml gives my.module. It is
        // recorded before the copying, whose outcome therefore does not affect the task list.
        processed.emplace_back(QFileInfo(descriptor).completeBaseName(), descriptor);
        files.copyModuleFile(descriptor, joinPath(taskDir, descriptors.first()), true);

        for (const QString& sub : libSubs) {
            QString source = joinPath(componentDir, sub);
            // The first folder that exists wins and is appended to source; the later names are
            // then not tried. With sub "v1" and rv7 "LnxKelmar", the libraries go from v1/RV7 of
            // the component to v1/LnxKelmar under LibDir.
            if (appendExistingSubdir(source, QStringLiteral("RV7")) ||
                appendExistingSubdir(source, QStringLiteral("РВ7")) ||
                appendExistingSubdir(source, QStringLiteral("LnxKelmar")))
                files.copyModuleLibraries(withSubfolder(joinPath(libDir, sub), hardware.rv7), source,
                                          QStringLiteral(".so"));
            // Starts from a fresh path because source may already end in the RV7 folder. Without a
            // catalogue name for this hardware nothing is copied, since the files would otherwise
            // land in the version's own folder, among those of other hardware.
            QString rv9Source = joinPath(componentDir, sub);
            if (!hardware.rv9.isEmpty() && appendExistingSubdir(rv9Source, QStringLiteral("LnxKelmar_RV9")))
                files.copyModuleLibraries(joinPath(joinPath(libDir, sub), hardware.rv9), rv9Source,
                                          QStringLiteral(".so"));
        }
        for (const QString& sub : engineSubs) {
            QString source = joinPath(componentDir, sub);
            if (appendExistingSubdir(source, QStringLiteral("KVR")) ||
                appendExistingSubdir(source, QStringLiteral("WINKELMAR")))
                files.copyModuleLibraries(withSubfolder(joinPath(*engineDir, sub), hardware.kvr), source,
                                          QStringLiteral(".dll"));
        }
        // The failures of both scheme folders are collected first, because dropShippedSchemes
        // needs the complete list.
        QStringList failedSchemes = files.copySchemes(componentDir, schemesDir);
        failedSchemes += files.copySchemes(componentDir, tmSchemesDir);
        files.dropShippedSchemes(componentDir, failedSchemes);
    }

    // Remove mode ends with this loop. Only the names processed in this run are erased; entries of
    // other modules stay.
    for (const auto& [name, file] : processed)
        tasks.tasks.erase(name);
    if (m_switches.installMode) {
        // The folder stored is the component's own one, not the task folder its descriptor was
        // copied to. If two components share a module name, the later one in the walk wins.
        for (const auto& [name, file] : processed)
            tasks.tasks[name] = QFileInfo(file).absolutePath();
    }
}

// For version 00020025, a RootDir of C:/K/Engines/00020025/Bin climbs from Bin to 00020025 and
// then once more, giving C:/K/Engines. The folder name must match exactly; a path without it
// climbs until cdUp fails and gives nothing.
std::optional<QString> ComponentInstallation::findRuntimeEngines(const QString& version)
{
    const QString key = kEnginesKey + QStringLiteral("\\WinKELMAR.") + version;
    const auto rootDir = registryValue(key, QStringLiteral("RootDir"));
    if (!rootDir) {
        logMissingValue(kLocalMachine + key, QStringLiteral("RootDir"));
        return std::nullopt;
    }
    QDir folder(registryFolder(*rootDir));
    while (folder.dirName() != version) {
        if (!folder.cdUp())
            return std::nullopt;
    }
    if (!folder.cdUp() || !folder.exists())
        return std::nullopt;
    return folder.absolutePath();
}

// Failure here does not stop the installation: the names stay empty, so the rv7 and kvr libraries
// go directly into the version folders and the rv9 ones are skipped.
ComponentInstallation::HardwareDirs ComponentInstallation::readHardwareList()
{
    HardwareDirs dirs;
    const auto taskDirValue = registryValue(kRootKey, QStringLiteral("TaskDir"));
    if (!taskDirValue) {
        logMissingValue(kLocalMachine + kRootKey, QStringLiteral("TaskDir"));
        return dirs;
    }
    const QString catalogue = joinPath(registryFolder(*taskDirValue), QStringLiteral("taskmoduleQOR.xml"));
    const FileRead read = readFileWithRetries(catalogue, kMaxXmlBytes, true);
    if (!read.ok) {
        // A catalogue that cannot be opened is passed over silently; one that is too large or
        // fails while being read is logged.
        if (!read.openFailed)
            m_log.logFileError(catalogue, read.error);
        return dirs;
    }
    QXmlStreamReader reader(decodeXml(read.bytes));
    if (skipToStartElement(reader, u"taskmodule") && skipToStartElement(reader, u"hardwarelist")) {
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isEndElement() && reader.name() == u"hardwarelist")
                break;
            if (!reader.isStartElement() || reader.name() != u"hardware")
                continue;
            const QString dirLib = reader.attributes().value(QLatin1String("DirLib")).toString();
            // A missing or non-numeric ID converts to 0 and is ignored. When an ID occurs twice,
            // the later element overwrites the earlier.
            switch (reader.attributes().value(QLatin1String("ID")).toInt()) {
            case 9:
                dirs.rv7 = dirLib;
                break;
            case 10:
                dirs.rv9 = dirLib;
                break;
            case 4:
                dirs.kvr = dirLib;
                break;
            default:
                break;
            }
        }
    }
    // A catalogue with only ID 9 and DirLib "LnxKelmar" thus gives kvr "WinKELMAR"; with any other
    // rv7 name, kvr stays empty.
    if (dirs.kvr.isEmpty() && dirs.rv7 == u"LnxKelmar")
        dirs.kvr = QStringLiteral("WinKELMAR");
    // The names are kept without a leading separator: they are joined to their folders when used.
    return dirs;
}

// Each search goes on from where the previous one stopped, so the three elements must start in
// this order. Reading ends at the first task: an empty task list gives false without a log entry,
// and whatever follows that task is not examined.
bool ComponentInstallation::readComponentTasks(const QString& descriptor)
{
    const FileRead read = readFileWithRetries(descriptor, kMaxXmlBytes, true);
    if (!read.ok) {
        m_log.logFileError(descriptor, read.error);
        return false;
    }
    QXmlStreamReader reader(decodeXml(read.bytes));
    return skipToStartElement(reader, u"taskmodule") && skipToStartElement(reader, u"tasklist") &&
           skipToStartElement(reader, u"task");
}

} // namespace installer
