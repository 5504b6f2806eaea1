// The file and folder access the installer's operations share: reading a file with a few tries (another program may
// hold it for a moment), folder listings and paths, and the XML input helpers (the text of an XML file in its declared
// encoding, skipping to a start element).
#pragma once

#include "platform/win/Status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstddef>
#include <filesystem>

namespace installer {

// An XML file the installer reads is never larger than this.
inline constexpr qint64 kMaxXmlBytes = 16 * 1024 * 1024;

struct FileRead {
    bool ok = false;
    bool openFailed = false; // the file could not be opened (a plain open failure, not reported for some files)
    bool missing = false;    // ... because it is not there
    QString error;           // the system's text for the failure
    QByteArray bytes;
};

// Opens `path` up to three times, 100 ms apart (no pause when the first try succeeds), and reads at most `maxBytes`
// bytes of it; with `whole`, a file longer than that is a failure.
FileRead readFileWithRetries(const QString& path, qint64 maxBytes, bool whole);

// The folder's subfolders (no "." and ".."), by name.
QStringList subfolders(const QString& folder);
// The folder's files whose names end with `suffix` (".xml", ".so"), compared ignoring case as the file patterns of
// the runtime's own platform do, by name.
QStringList filesWithSuffix(const QString& folder, const QString& suffix);
// "a" + "/" + "b" (no separator when `folder` is empty or `name` is).
QString joinPath(const QString& folder, const QString& name);
// When the folder `path` + "/" + `name` exists, makes `path` that folder and returns true; else leaves it.
bool appendExistingSubdir(QString& path, const QString& name);
std::filesystem::path fsPath(const QString& path);
QString fromFsPath(const std::filesystem::path& path);

// The system's text for a failed platform operation (its own finding when the system reported none).
QString statusText(const platform::win::Status& status);

// The text of an XML file: Windows-1251 when its declaration says so, else UTF-8 (a byte-order mark dropped).
QString decodeXml(const QByteArray& bytes);
// Reads on until the start of an element named `name`; false at the end of the document or at an error.
bool skipToStartElement(QXmlStreamReader& reader, QStringView name);

} // namespace installer
