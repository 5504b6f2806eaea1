// Morvane's error log: a UTF-8 text file that is only appended to, one entry "\r\n[dd.MM.yyyy  hh:mm:ss.zzz]   text"
// each, so that the file begins with an empty line and no entry ends with a line break. Every operation of the
// installer reports here; a run that wrote any entry ends with the question whether to open it.
#pragma once

#include <QString>

namespace installer {

class InstallerLog {
public:
    // The log in the first folder of TMP; without TMP, in the user's private temporary folder, never in the root of
    // the file system and never in a shared folder under a name another user could have planted.
    InstallerLog();
    explicit InstallerLog(QString path);

    const QString& path() const { return m_path; }
    // Set by every entry, also one that could not be written.
    bool errorsLogged() const { return m_errorsLogged; }

    void writeLog(const QString& message);
    // "<system error text> = <file>".
    void logFileError(const QString& file, const QString& systemErrorText);

private:
    QString m_path;
    bool m_errorsLogged = false;
};

} // namespace installer
