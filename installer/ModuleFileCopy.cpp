/*
 * Puts module files into the target folders, or deletes them there in remove mode, with
 * single-file work going through copyModuleFile. copyModuleLibraries gets the installed name from
 * makeModuleFileName and pairs the copy with removeOlderVersions, in an order that depends on the
 * mode. Schemes take two stages: copySchemes leaves the shipped files alone and returns the
 * failures, and dropShippedSchemes deletes the rest, so it has to run after the last copySchemes
 * call for that component.
 */
#include "installer/ModuleFileCopy.h"

#include "installer/InstallerFiles.h"
#include "installer/InstallerLog.h"
#include "installer/ModuleFileName.h"

#include "platform/win/Folders.h"
#include "platform/win/Paths.h"

#include <QFileInfo>

#include <utility>

namespace installer {

ModuleFileCopy::ModuleFileCopy(InstallerLog& log, const Switches& switches, QString componentsRoot)
    : m_log(log), m_switches(switches), m_componentsRoot(std::move(componentsRoot))
{
}

bool ModuleFileCopy::sourceAllowed(const QString& source)
{
    // An empty root means no restriction, so it is tested before the paths are compared.
    if (m_componentsRoot.isEmpty() || platform::win::staysUnder(fsPath(m_componentsRoot), fsPath(source)))
        return true;
    m_log.writeLog(QStringLiteral("Файл вне папки компонентов не копируется = %1").arg(source));
    return false;
}

bool ModuleFileCopy::copyModuleFile(const QString& source, const QString& target, bool reportAlways, bool keepShipped)
{
    // A copy that the end of an earlier run cut off left its temporary file beside the target.
    const QString targetName = QFileInfo(target).fileName();
    // The predicate matches this target's name alone, so leftovers of other files in the folder
    // stay.
    platform::win::removeInterruptedReplacements(fsPath(QFileInfo(target).path()), [&](const std::string& name) {
        return QString::fromStdString(name) == targetName;
    });
    if (!m_switches.installMode) {
        platform::win::deleteFile(fsPath(target));
        if (m_switches.silentClean && !keepShipped)
            platform::win::deleteFile(fsPath(source));
        return true;
    }
    if (!sourceAllowed(source))
        return false;
    const platform::win::Status copied = platform::win::copyFile(fsPath(source), fsPath(target));
    if (!copied) {
        // A failure into a folder that does not exist stays out of the log unless the caller
        // insists; the return value still tells of it.
        if (reportAlways || QFileInfo(QFileInfo(target).absolutePath()).isDir())
            m_log.logFileError(target, statusText(copied));
        return false;
    }
    // The shipped file goes only once its copy is in place: deleting it first would lose the module altogether.
    if (m_switches.silentClean && !keepShipped)
        platform::win::deleteFile(fsPath(source));
    return true;
}

void ModuleFileCopy::copyModuleLibraries(const QString& targetDir, const QString& sourceDir, const QString& suffix)
{
    const QString olderMark = QStringLiteral("00020025");
    // Both paths must carry the mark; with one alone the library gets the plain stamp name, and a
    // failure into a missing folder is not logged.
    const bool olderInterface = sourceDir.contains(olderMark) && targetDir.contains(olderMark);
    if (!QFileInfo(sourceDir).isDir())
        return;
    for (const QString& file : filesWithSuffix(sourceDir, suffix)) {
        const ModuleFileName installed = makeModuleFileName(joinPath(sourceDir, file), olderInterface, m_log);
        // The read failure is already in the log; the remaining libraries are still handled.
        if (installed.name.isEmpty())
            continue;
        const QString target = joinPath(targetDir, installed.name);
        if (m_switches.installMode) {
            // Older versions go only after the new one is in place, so that a failed copy keeps the module.
            if (copyModuleFile(joinPath(sourceDir, file), target, olderInterface))
                removeOlderVersions(targetDir, installed.stem, suffix, installed.name);
        } else {
            // With no name to keep, versions other than the shipped one go too: a shipped
            // 001200010003.so also removes an installed 001200010002.so. The call after it deals
            // with cut copies and, with silent clean, the shipped file.
            removeOlderVersions(targetDir, installed.stem, suffix, QString());
            copyModuleFile(joinPath(sourceDir, file), target, olderInterface);
        }
    }
}

void ModuleFileCopy::removeOlderVersions(const QString& targetDir, const QString& stem, const QString& suffix,
                                         const QString& keep)
{
    for (const QString& name : filesWithSuffix(targetDir, suffix)) {
        // The new file shares the stem, so without the comparison with `keep` it would be deleted
        // along with the versions it replaces.
        if (name.startsWith(stem, Qt::CaseInsensitive) && name != keep)
            platform::win::deleteFile(fsPath(joinPath(targetDir, name)));
    }
    // Cut copies of any version of the module.
    platform::win::removeInterruptedReplacements(fsPath(targetDir), [&](const std::string& name) {
        const QString module = QString::fromStdString(name);
        return module.startsWith(stem, Qt::CaseInsensitive) && module.endsWith(suffix, Qt::CaseInsensitive);
    });
}

QStringList ModuleFileCopy::copySchemes(const QString& componentDir, const QString& targetDir)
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

void ModuleFileCopy::dropShippedSchemes(const QString& componentDir, const QStringList& failed)
{
    QString source = componentDir;
    if (!m_switches.silentClean || !appendExistingSubdir(source, QStringLiteral("SCHEMES")))
        return;
    for (const QString& scheme : filesWithSuffix(source, QStringLiteral(".zcs"))) {
        // `failed` has to hold the names from both copySchemes calls: a scheme missing from it is
        // deleted even if one of its copies did not succeed.
        if (!failed.contains(scheme))
            platform::win::deleteFile(fsPath(joinPath(source, scheme)));
    }
}

} // namespace installer
