/*
 * Shared helpers for reading files, listing folders, joining paths and decoding XML. Failures are
 * handed back in the result rather than logged, so the caller decides what to report.
 */
#include "installer/InstallerFiles.h"

#include "platform/text/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

namespace installer {

FileRead readFileWithRetries(const QString& path, qint64 maxBytes, bool whole)
{
    FileRead result;
    QFile file(path);
    // Waits after the first and second failed tries only; the third, or a file that does not
    // exist, returns at once.
    for (int attempt = 0; attempt < 3 && !file.open(QIODevice::ReadOnly); ++attempt) {
        if (attempt == 2 || !file.exists()) {
            // A file that is not there will not appear by waiting for it.
            result.openFailed = true;
            result.missing = !file.exists();
            result.error = file.errorString();
            return result;
        }
        QThread::msleep(100);
    }
    // Without `whole` a longer file is no failure: its first maxBytes bytes are returned. Here
    // openFailed stays false, which lets callers tell this from a failed open.
    if (whole && file.size() > maxBytes) {
        result.error = QStringLiteral("File too large");
        return result;
    }
    result.bytes = file.read(maxBytes);
    // A failed read may also just return fewer bytes, so the error state decides.
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

QStringList subfolders(const QString& folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList filesWithSuffix(const QString& folder, const QString& suffix)
{
    QStringList matching;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            matching.append(name);
    }
    return matching;
}

QString joinPath(const QString& folder, const QString& name)
{
    // An empty folder must not yield "/name", which would point at the root.
    if (folder.isEmpty())
        return name;
    if (name.isEmpty())
        return folder;
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool appendExistingSubdir(QString& path, const QString& name)
{
    const QString candidate = joinPath(path, name);
    if (!QFileInfo(candidate).isDir())
        return false;
    path = candidate;
    return true;
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdString());
}

QString fromFsPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

QString statusText(const platform::win::Status& status)
{
    return QString::fromStdString(status.code != 0 ? platform::win::systemErrorText(status.code) : status.text);
}

QString decodeXml(const QByteArray& bytes)
{
    // The declaration is searched in the raw bytes taken as Latin-1, where every byte maps to one
    // character. A byte-order mark before it prevents the match, so such a file is read as UTF-8
    // whatever it declares.
    static const QRegularExpression declaration(QStringLiteral(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']([^"']*)["'])"));
    const QString head = QString::fromLatin1(bytes.left(256));
    const QString encoding = declaration.match(head).captured(1).toLower();
    if (encoding == u"windows-1251" || encoding == u"cp1251")
        return QString::fromStdString(platform::text::fromCp1251(std::string_view(bytes.constData(), bytes.size())));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

// Searches forward at any depth and consumes what it passes; after false the reader cannot be used
// for another search.
bool skipToStartElement(QXmlStreamReader& reader, QStringView name)
{
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == name)
            return true;
    }
    return false;
}

} // namespace installer
