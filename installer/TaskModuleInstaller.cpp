#include "installer/TaskModuleInstaller.h"

#include "installer/InstallerFiles.h"
#include "platform/win/Folders.h"
#include "platform/win/Shell.h"

#include <QDateTime>

#include <cstring>
#include <iostream>
#include <string>

using namespace installer;

namespace {

// The log lies in the first folder of TMP; without TMP, in the user's private temporary folder, never in the
// root of the file system and never in a shared folder under a name another user could have planted.
QString logFolder()
{
    const QString tmp = qEnvironmentVariable("TMP").section(u';', 0, 0);
    if (!tmp.isEmpty())
        return tmp;
    const auto folder = platform::win::privateTempFolder();
    return folder ? fromFsPath(*folder) : QString();
}

} // namespace

TaskModuleInstaller::TaskModuleInstaller() : logPath(joinPath(logFolder(), QStringLiteral("morvane_log.txt"))) {}

void TaskModuleInstaller::run(int argc, char** argv)
{
    scanArguments(argc, argv);
    install();
    writeTasksXml();
    if (errorsLogged)
        askToOpenLog();
}

void TaskModuleInstaller::scanArguments(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-remove") == 0)
            installMode = false;
        else if (std::strcmp(argv[i], "-silent_clean") == 0)
            silentClean = true;
        else if (std::strcmp(argv[i], "-unattended") == 0)
            unattended = true;
    }
}

void TaskModuleInstaller::writeLog(const QString& message)
{
    const QString entry =
        QStringLiteral("\r\n[%1]   %2")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy  hh:mm:ss.zzz")), message);
    const QByteArray bytes = entry.toUtf8();
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!platform::win::appendToFile(fsPath(logPath), text))
        platform::win::appendToFile(fsPath(logPath), text);
    errorsLogged = true;
}

void TaskModuleInstaller::logFileError(const QString& file, const QString& systemErrorText)
{
    writeLog(systemErrorText + QStringLiteral(" = ") + file);
}

void TaskModuleInstaller::logMissingValue(const QString& keyPath, const QString& value)
{
    if (!silentClean)
        writeLog(QStringLiteral("Не найден ключ Реестра = %1\\%2").arg(keyPath, value));
}

void TaskModuleInstaller::askToOpenLog()
{
    std::cerr << "Ошибки при установке\n"
              << "Обнаружены ошибки при установке компонентов. Открыть лог?\n"
              << logPath.toStdString() << "\n[y/N] " << std::flush;
    std::string answer;
    if (unattended || !std::getline(std::cin, answer)) {
        std::cerr << "\n";
        return;
    }
    const QString text = QString::fromStdString(answer).trimmed().toLower();
    if (text.startsWith(u'y') || text.startsWith(u'д'))
        platform::win::shellOpen(fsPath(logPath));
}
