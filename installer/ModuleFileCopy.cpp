// Putting module files in place: one file (descriptors, libraries, schemes), a folder of module libraries renamed
// after their header stamps with older versions removed, and a component's display schemes. Every copy replaces its
// target atomically (a temporary file in the target folder, fsync, rename), so that the runtime never loads half a
// module and a failed copy leaves the installed version in place.
#include "installer/InstallerFiles.h"
#include "installer/TaskModuleInstaller.h"

#include "platform/win/Folders.h"
#include "platform/win/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <cstdint>

using namespace installer;

namespace {

QString hex4(std::uint16_t value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

} // namespace

bool TaskModuleInstaller::sourceAllowed(const QString& source)
{
    if (componentsRoot.isEmpty() || platform::win::staysUnder(fsPath(componentsRoot), fsPath(source)))
        return true;
    writeLog(QStringLiteral("Файл вне папки компонентов не копируется = %1").arg(source));
    return false;
}

bool TaskModuleInstaller::copyModuleFile(const QString& source, const QString& target, bool reportAlways,
                                         bool keepShipped)
{
    // A copy that the end of an earlier run cut off left its temporary file beside the target.
    const QString targetName = QFileInfo(target).fileName();
    platform::win::removeInterruptedReplacements(fsPath(QFileInfo(target).path()), [&](const std::string& name) {
        return QString::fromStdString(name) == targetName;
    });
    if (!installMode) {
        platform::win::deleteFile(fsPath(target));
        if (silentClean && !keepShipped)
            platform::win::deleteFile(fsPath(source));
        return true;
    }
    if (!sourceAllowed(source))
        return false;
    const platform::win::Status copied = platform::win::copyFile(fsPath(source), fsPath(target));
    if (!copied) {
        if (reportAlways || QFileInfo(QFileInfo(target).absolutePath()).isDir())
            logFileError(target, statusText(copied));
        return false;
    }
    // The shipped file goes only once its copy is in place: deleting it first would lose the module altogether.
    if (silentClean && !keepShipped)
        platform::win::deleteFile(fsPath(source));
    return true;
}

void TaskModuleInstaller::copyModuleLibraries(const QString& targetDir, const QString& sourceDir, const QString& suffix)
{
    const QString olderMark = QStringLiteral("00020025");
    const bool olderInterface = sourceDir.contains(olderMark) && targetDir.contains(olderMark);
    if (!QFileInfo(sourceDir).isDir())
        return;
    for (const QString& file : filesWithSuffix(sourceDir, suffix)) {
        const ModuleFileName installed = makeModuleFileName(joinPath(sourceDir, file), olderInterface);
        if (installed.name.isEmpty())
            continue;
        const QString target = joinPath(targetDir, installed.name);
        if (installMode) {
            // Older versions go only after the new one is in place, so that a failed copy keeps the module.
            if (copyModuleFile(joinPath(sourceDir, file), target, olderInterface))
                removeOlderVersions(targetDir, installed.stem, suffix, installed.name);
        } else {
            removeOlderVersions(targetDir, installed.stem, suffix, QString());
            copyModuleFile(joinPath(sourceDir, file), target, olderInterface);
        }
    }
}

void TaskModuleInstaller::removeOlderVersions(const QString& targetDir, const QString& stem, const QString& suffix,
                                              const QString& keep)
{
    for (const QString& name : filesWithSuffix(targetDir, suffix)) {
        if (name.startsWith(stem, Qt::CaseInsensitive) && name != keep)
            platform::win::deleteFile(fsPath(joinPath(targetDir, name)));
    }
    // Cut copies of any version of the module.
    platform::win::removeInterruptedReplacements(fsPath(targetDir), [&](const std::string& name) {
        const QString module = QString::fromStdString(name);
        return module.startsWith(stem, Qt::CaseInsensitive) && module.endsWith(suffix, Qt::CaseInsensitive);
    });
}

TaskModuleInstaller::ModuleFileName TaskModuleInstaller::makeModuleFileName(const QString& moduleFile,
                                                                            bool olderInterface)
{
    const QFileInfo info(moduleFile);
    const bool windowsLibrary = info.suffix().compare(u"dll", Qt::CaseInsensitive) == 0;
    const qint64 offset = windowsLibrary ? 54 : 10;
    const FileRead read = readFileWithRetries(moduleFile, offset + 6, false);
    if (!read.ok) {
        logFileError(moduleFile, read.error);
        return {};
    }
    // LibID, version and kind, little-endian; words beyond the end of a short file stay 0.
    std::array<std::uint16_t, 3> words{};
    for (qsizetype i = 0; i < 6; ++i) {
        if (offset + i < read.bytes.size()) {
            const auto byte = static_cast<std::uint8_t>(read.bytes[offset + i]);
            words[static_cast<std::size_t>(i / 2)] |= static_cast<std::uint16_t>(byte << (8 * (i % 2)));
        }
    }
    const auto [libId, version, kind] = words;
    ModuleFileName result;
    if (olderInterface) {
        result.stem = info.completeBaseName() + hex4(libId);
        result.name = result.stem + hex4(kind);
    } else {
        result.stem = hex4(libId);
        result.name = result.stem + hex4(kind) + hex4(version);
    }
    result.name += windowsLibrary ? QStringLiteral(".dll") : QStringLiteral(".so");
    return result;
}

QStringList TaskModuleInstaller::copySchemes(const QString& targetDir)
{
    QStringList failed;
    if (targetDir.isEmpty() || !QFileInfo(targetDir).isDir())
        return failed;
    QString source = componentDir;
    if (!appendExistingSubdir(source, QStringLiteral("SCHEMES")))
        return failed;
    // Each scheme goes into two folders: the shipped one must outlive the first copy.
    for (const QString& scheme : filesWithSuffix(source, QStringLiteral(".zcs"))) {
        if (!copyModuleFile(joinPath(source, scheme), joinPath(targetDir, scheme), true, true))
            failed.append(scheme);
    }
    return failed;
}

void TaskModuleInstaller::dropShippedSchemes(const QStringList& failed)
{
    QString source = componentDir;
    if (!silentClean || !appendExistingSubdir(source, QStringLiteral("SCHEMES")))
        return;
    for (const QString& scheme : filesWithSuffix(source, QStringLiteral(".zcs"))) {
        if (!failed.contains(scheme))
            platform::win::deleteFile(fsPath(joinPath(source, scheme)));
    }
}
