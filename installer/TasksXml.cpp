/*
 * Carries the task list between its XML file and a map. readTasksXml decodes and parses the file
 * and sets `loaded`; writeTasksXml does nothing without that flag, so reading has to come before
 * writing. Changes made in between live in the map alone, whose ordering makes equal lists give
 * equal bytes.
 */
#include "installer/TasksXml.h"

#include "installer/InstallerFiles.h"
#include "installer/InstallerLog.h"

#include "platform/text/Text.h"
#include "platform/win/Folders.h"

#include <QThread>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace installer {

void parseTasksXml(const QString& text, TaskMap& tasks)
{
    QXmlStreamReader reader(text);
    if (!skipToStartElement(reader, u"tasks") || !skipToStartElement(reader, u"taskmoduleList"))
        return;
    while (skipToStartElement(reader, u"taskmodule")) {
        const QXmlStreamAttributes attributes = reader.attributes();
        // Assignment rather than insertion lets the last duplicate win. An element without
        // ModulName goes under the empty name.
        tasks[attributes.value(QLatin1String("ModulName")).toString()] =
            attributes.value(QLatin1String("ModulSrcDir")).toString();
    }
}

QByteArray tasksXmlBytes(const TaskMap& tasks)
{
    QString elements;
    // The writer fills a string, not bytes, because the encoding and its character references are
    // made by hand below.
    QXmlStreamWriter writer(&elements);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("tasks"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    writer.writeStartElement(QStringLiteral("taskmoduleList"));
    for (const auto& [name, folder] : tasks) {
        writer.writeEmptyElement(QStringLiteral("taskmodule"));
        writer.writeAttribute(QStringLiteral("ModulName"), name);
        writer.writeAttribute(QStringLiteral("ModulSrcDir"), folder);
    }
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();

    // The writer begins the first element on a line of its own.
    std::string bytes = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
    for (const char32_t cp : platform::text::toUtf32(elements.toStdString())) {
        const char byte = platform::text::toCp1251Char(cp);
        // A question mark returned for another character means that Windows-1251 lacks it: U+00E9
        // is written as reference number 233, while a real question mark passes unchanged.
        if (byte == '?' && cp != U'?')
            bytes += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ';';
        else
            bytes += byte;
    }
    return QByteArray::fromStdString(bytes);
}

bool xmlCanCarry(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A surrogate pair is one character; half a pair on its own falls through to the range
        // test and fails it.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i; // U+10000 and above
            continue;
        }
        const bool carried = unit == 0x9 || unit == 0xA || unit == 0xD || (unit >= 0x20 && unit <= 0xD7FF) ||
                             (unit >= 0xE000 && unit <= 0xFFFD);
        if (!carried)
            return false;
    }
    return true;
}

void readTasksXml(TaskList& list, InstallerLog& log)
{
    const FileRead read = readFileWithRetries(list.file, kMaxXmlBytes, true);
    if (!read.ok) {
        if (!read.missing)
            log.logFileError(list.file, read.error);
        // A missing file counts as loaded, so that a first installation can create it; another
        // read error leaves the flag false and blocks the write.
        list.loaded = read.missing;
        return;
    }
    parseTasksXml(decodeXml(read.bytes), list.tasks);
    list.loaded = true;
}

void writeTasksXml(const TaskList& list, InstallerLog& log)
{
    if (list.file.isEmpty() || !list.loaded)
        return;
    const QByteArray bytes = tasksXmlBytes(list.tasks);
    platform::win::Status written;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            QThread::msleep(100);
        // `written` holds the status of the latest attempt, so the error logged after the third
        // failure is the last one.
        written =
            platform::win::writeFileAtomically(fsPath(list.file), std::string_view(bytes.constData(), bytes.size()),
                                               platform::win::FileAccess::KeepOrShared);
        if (written)
            return;
    }
    log.logFileError(list.file, statusText(written));
}

} // namespace installer
