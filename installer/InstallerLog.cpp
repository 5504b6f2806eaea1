/*
 * Appends time-stamped entries to a log file whose path is fixed at construction, and remembers
 * that something was logged.
 */
#include "installer/InstallerLog.h"

#include "installer/InstallerFiles.h"
#include "platform/win/Folders.h"

#include <QDateTime>

#include <string_view>
#include <utility>

namespace installer {

namespace {

QString logFolder()
{
    // TMP may hold several folders separated by semicolons; the first is used. If no folder is
    // found at all, the path is the bare file name, relative to the current folder.
    const QString tmp = qEnvironmentVariable("TMP").section(u';', 0, 0);
    if (!tmp.isEmpty())
        return tmp;
    const auto folder = platform::win::privateTempFolder();
    return folder ? fromFsPath(*folder) : QString();
}

} // namespace

InstallerLog::InstallerLog() : m_path(joinPath(logFolder(), QStringLiteral("morvane_log.txt"))) {}

InstallerLog::InstallerLog(QString path) : m_path(std::move(path)) {}

void InstallerLog::writeLog(const QString& message)
{
    const QString entry =
        QStringLiteral("\r\n[%1]   %2")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy  hh:mm:ss.zzz")), message);
    const QByteArray bytes = entry.toUtf8();
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // One immediate second try; its result is ignored, and the flag below is set even if nothing
    // was written.
    if (!platform::win::appendToFile(fsPath(m_path), text))
        platform::win::appendToFile(fsPath(m_path), text);
    m_errorsLogged = true;
}

void InstallerLog::logFileError(const QString& file, const QString& systemErrorText)
{
    writeLog(systemErrorText + QStringLiteral(" = ") + file);
}

} // namespace installer
