/*
 * Writes the events of a request as a web page and a CSV table, packs both into a zip archive and
 * passes that on for mailing. exportDataNZip drives it: it copies the settings, mails a plain note
 * when there are no rows, otherwise lets SaveAsHTML and SaveAsCSV write into a temporary folder,
 * runs the archiver, makes the mail and cleans up. Both writers take time and state texts from
 * rowTexts and write through ReportFile, so page and table agree. Report text is windows-1251 in
 * memory, while literals are UTF-8 and converted on the way out.
 */
#include "modules/mailnotify/EventReport.h"

#include "modules/mailnotify/ErrorCodes.h"
#include "modules/mailnotify/MailFile.h"
#include "modules/mailnotify/MailOs.h"
#include "modules/mailnotify/MailTaskData.h"
#include "modules/mailnotify/MailUtils.h"
#include "modules/mailnotify/TextConversion.h"
#include "modules/mailnotify/UsersDic.h"

#include "platform/kelmar/Kelmar.h"
#include "platform/text/Text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mailnotify {

namespace {

constexpr const char* kOp = "exportDataNZip";
constexpr uint32_t kUnixFrom1980 = 315532800u;
// The reportMode value that selects the event layout (time, object, text, state); other values
// give the alarm layout with six columns.
constexpr int kEventLayout = 50;
constexpr int kMaxNameCounter = 32767;
constexpr std::size_t kMaxPath = 512;

std::string cp(const char* utf8)
{
    return platform::text::toCp1251(utf8);
}

std::string alarmTime(const TBinTime& t)
{
    return formatText(40, "%02d.%02d.%d  %02d:%02d:%02d.%03d", t.day, t.month, t.year, t.hour, t.minute, t.second,
                      t.ms);
}

// A moment that alarmTime writes as 05.03.2024  14:07:09.042 reads 05-03-24 14:07:09.042 here:
// dashes, a two-digit year and one space.
std::string eventLayoutTime(const TBinTime& t)
{
    return formatText(40, "%02d-%02d-%02d %02d:%02d:%02d.%03d", t.day, t.month, t.year % 100, t.hour, t.minute,
                      t.second, t.ms);
}

std::string windowTime(uint32_t unixSeconds)
{
    const TBinTime t = eventTime(unixSeconds, 0);
    return formatText(40, "%0*d.%0*d.%0*d %0*d:%0*d:%0*d", 2, t.day, 2, t.month, 2, t.year % 100, 2, t.hour, 2,
                      t.minute, 2, t.second);
}

// The cells of one row, shared by the page and the table.
struct RowTexts {
    std::string time;
    std::string colour;
    std::string state; // the state cell of the alarm layout (empty for a result code)
    std::string error; // the error cell of the alarm layout
    // The single state cell of the event layout: the error text of a result code, else the state
    // text, else the number.
    std::string eventState;
};

// Looks texts up in the dictionary, so the caller must hold dictionaryMutex. A result code is
// yellow, has an error text and leaves state empty; a normal value takes colour and state from the
// dictionary and leaves error empty.
RowTexts rowTexts(const tViewRecord& row, const ExternDict& dict, int reportMode)
{
    RowTexts t;
    const tArcSortPair& pair = *row.pair;
    const auto number = static_cast<uint32_t>(pair.number);
    t.time = reportMode == kEventLayout ? eventLayoutTime(pair.time) : alarmTime(pair.time);
    if (isResultCode(pair.record)) {
        t.colour = "yellow";
        t.error = errorText(row.newValue);
        t.eventState = t.error;
    } else {
        t.colour = stateText(dict, number, row.newValue, row.oldValue, pair.record.newState, StateChoice::Colour);
        t.state = stateText(dict, number, row.newValue, row.oldValue, pair.record.newState, StateChoice::Text);
        t.eventState = t.state;
    }
    // A value without a text still shows something in the event layout: new value 3 gives "3". The
    // alarm cells stay empty instead.
    if (t.eventState.empty())
        t.eventState = std::to_string(row.newValue);
    return t;
}

// A report file written through one buffered stream; a failed write fails the whole file.
class ReportFile {
public:
    // A file that cannot be created is just logged here; callers must ask opened() before they
    // write, because the write methods and finish use the stream unchecked.
    explicit ReportFile(const std::string& path, const char* op) : m_path(path), m_op(op)
    {
        m_file = createNewFile(path);
        if (!m_file)
            logPrintf("%s, %s:  can't open '%s' for 'w', err(%s)", kComponent, op, path.c_str(), std::strerror(errno));
        else
            logPrintf("%s, %s:  out(%s) started...", kComponent, op, path.c_str());
    }
    ~ReportFile()
    {
        if (m_file)
            std::fclose(m_file);
    }
    bool opened() const { return m_file != nullptr; }
    // Writes windows-1251 text as it is, unescaped. A short write sets a flag that stays set, so
    // callers need not test their writes; finish gives the verdict.
    void raw(const std::string& text)
    {
        if (!text.empty() && std::fwrite(text.data(), 1, text.size(), m_file) != text.size())
            m_failed = true;
    }
    void lit(const char* utf8) { raw(cp(utf8)); }
    // The pause before row 0 and every 1000th row keeps the controller responsive.
    void rowStart(std::size_t n)
    {
        // 2500 rows pause at 0, 1000 and 2000, about one second in all.
        if (n % 1000 == 0) {
            logPrintf("%s, %s:  n(%d)", kComponent, m_op, static_cast<int>(n));
            waitMs(350);
        }
    }
    int finish()
    {
        // Buffered data can fail as late as the flush or the close, so both count. fclose stands
        // on the left of && so that it runs even after an earlier failure.
        bool ok = !m_failed && std::fflush(m_file) == 0;
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
        if (!ok)
            logPrintf("%s, %s:  write '%s' failed, err(%s)", kComponent, m_op, m_path.c_str(), std::strerror(errno));
        return ok ? 1 : 0;
    }

private:
    std::string m_path;
    const char* m_op;
    std::FILE* m_file = nullptr;
    bool m_failed = false;
};

// With a cell id the row has a label and an empty cell, which the script of htmlFooter finds by
// that id and fills; the two widths add up to 900, as in 210 and 690. Without an id it is a spacer
// row and a label across both columns.
void htmlInfoRow(ReportFile& f, int width, const char* label, const char* cellId)
{
    if (cellId) {
        f.lit("<tr>\n");
        f.lit(formatText(400,
                         "<td align=\"left\" style=\"border-style: none;\" nowrap width=\"%d\">\n  <p "
                         "style=\"margin-left: 5\">%s</p>\n</td>\n",
                         width, label)
                  .c_str());
        f.lit(formatText(400,
                         "<td width=\"%d\" id=\"%s\" align=\"left\" style=\"border-style: none;\">\n  &nbsp;\n</td>\n",
                         900 - width, cellId)
                  .c_str());
    } else {
        f.lit("<tr>\n  <td style=\"border-style: none;\" nowrap >&nbsp;</td>\n</tr>\n");
        f.lit("<tr>\n");
        f.lit(formatText(400,
                         "<td align=\"left\" style=\"border-style: none;\" nowrap width=\"%d\" colspan=\"2\">\n  <p "
                         "style=\"margin-left: 5\">%s</p>\n</td>\n",
                         width, label)
                  .c_str());
    }
    f.lit("</tr>\n");
}

// content goes out raw: text from events or the dictionary has to pass htmlEscape before it comes
// here.
void cell(ReportFile& f, const char* width, const std::string& content)
{
    f.lit("<td width=\"");
    f.lit(width);
    f.lit("\">\n  <font size=\"2\">");
    f.raw(content);
    f.lit("</font>\n</td>\n");
}

// The widths add up to 100% and go column by column with those of htmlAlarmRow; htmlEventHeaderRow
// and htmlEventRow are paired the same way.
void htmlAlarmHeaderRow(ReportFile& f)
{
    f.lit("<tr bgcolor=\"#CCCCCC\" align=\"center\">\n");
    cell(f, "13%", cp("Дата/Время"));
    cell(f, "31%", cp("Название параметра"));
    cell(f, "7%", cp("Диспетчер"));
    cell(f, "4%", cp("Класс тревоги"));
    cell(f, "20%", cp("Расшифровка состояния"));
    cell(f, "25%", cp("Инф об ошибке"));
    f.lit("</tr>\n");
}

void htmlEventHeaderRow(ReportFile& f)
{
    f.lit("<tr bgcolor=\"#CCCCCC\" align=\"center\">\n");
    cell(f, "22%", cp("Дата/Время"));
    cell(f, "29%", cp("Идентификатор объекта"));
    cell(f, "35%", cp("Текст события"));
    cell(f, "14%", cp("Состояние"));
    f.lit("</tr>\n");
}

// Opens the table row and leaves the closing tag to the caller. The colour can come from the
// dictionary, hence the escaping inside the attribute.
void rowStart(ReportFile& f, const RowTexts& t)
{
    f.lit("<tr bgcolor=\"");
    f.raw(htmlEscape(t.colour));
    f.lit("\" align=\"center\">\n");
}

void htmlAlarmRow(ReportFile& f, const tViewRecord& row, const RowTexts& t, const ExternDict& dict)
{
    const tArcSortPair& pair = *row.pair;
    rowStart(f, t);
    cell(f, "13%", t.time);
    cell(f, "31%", htmlEscape(*pair.paramText));
    cell(f, "7%", htmlEscape(userName(dict, pair.record.userWord)));
    cell(f, "4%", htmlEscape(alarmClassText(dict, static_cast<uint32_t>(pair.number))));
    cell(f, "20%", htmlEscape(t.state));
    cell(f, "25%", htmlEscape(t.error));
    f.lit("</tr>\n");
}

void htmlEventRow(ReportFile& f, const tViewRecord& row, const RowTexts& t)
{
    rowStart(f, t);
    cell(f, "22%", t.time);
    cell(f, "29%", htmlEscape(row.pair->objectText));
    cell(f, "35%", htmlEscape(*row.pair->paramText));
    cell(f, "14%", htmlEscape(t.eventState));
    f.lit("</tr>\n");
}

// The script fills the three cells of the heading. Its values are page text inside JavaScript strings: escaped for
// both, so that no text from a peer or a sender can end the string or the script.
void htmlFooter(ReportFile& f, const std::string& object, const std::string& eventText, const std::string& time)
{
    auto line = [&](const char* id, const std::string& value) {
        f.lit("  document.all(\"");
        f.lit(id);
        f.lit("\").innerHTML=\"");
        // The browser undoes the script string first and the HTML second, so the HTML escape is
        // applied first. Quotes and < are entities by then, which leaves backslashes and line
        // breaks for scriptEscape.
        f.raw(scriptEscape(htmlEscape(value)));
        f.lit("\"\n");
    };
    // Comes after the tables, because the script looks up cells that must already exist in the
    // page.
    f.lit("<script language=\"JavaScript\">\n");
    line("ObjectID", object);
    line("Event", eventText);
    line("EventTime", time);
    f.lit("</script>\n</body>\n</html>\n");
}

// Collects the status texts of the peers that left one, under a common heading. The result is
// empty when no peer has a status, and exportDataNZip relies on that to leave the notes out.
std::string notesOf(const std::vector<ArcPeer*>& peers)
{
    std::string notes;
    for (const ArcPeer* peer : peers)
        if (!peer->status.empty())
            notes += cp("Note:     ") + peer->status + "\n";
    if (!notes.empty())
        notes = cp("\nNote: (*) Архивные данные могут быть неполными по следующим причинам:\n\n") + notes;
    return notes;
}

bool exists(const std::string& path)
{
    std::string bytes;
    int error = 0;
    // An error other than ENOENT counts as existing: a file that is there but cannot be read must
    // not have its name reused.
    return readFileBounded(path, 0, bytes, error) || error != ENOENT;
}

} // namespace

// Covers quoted attributes as well as text. Going through the input once keeps the & of a new
// entity from being escaped again: a&b becomes a&amp;b.
std::string htmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// For text between double quotes in a script. A backslash is put between < and /, which leaves the
// meaning of the string unchanged but keeps the HTML parser from seeing an end tag.
std::string scriptEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == '"')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '<' && i + 1 < text.size() && text[i + 1] == '/')
            out += "<\\";
        else
            out += c;
    }
    return out;
}

// With ; as separator, a;b becomes "a;b" while a,b stays as it is; a quote inside is doubled. A
// leading =, + or @ gets an apostrophe in front, so that a spreadsheet takes =1+2 as text instead
// of computing it.
std::string csvValue(const std::string& text, char separator)
{
    std::string value = text;
    if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '@'))
        value.insert(value.begin(), '\'');
    if (value.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos)
        return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// One copy serves the whole report, so page, table and mail use the same values. A separator of 0
// becomes a comma, and the object id is made fit for the file name built in exportDataNZip.
ReportSettings reportSettings()
{
    const MailTaskData& data = taskData();
    ReportSettings s;
    s.objectId = safeNameComponent(fieldText(data.common.ObjectID, sizeof data.common.ObjectID));
    s.objectName = fieldText(data.common.ObjectName, sizeof data.common.ObjectName);
    s.timeBefore = data.common.time_before;
    s.timeAfter = data.common.time_after;
    s.csvSeparator = data.csvSeparator ? data.csvSeparator : ',';
    s.reportMode = data.reportMode;
    return s;
}

// Returns 1 when the page is written whole and 0 otherwise. Rows come out in the order given.
int SaveAsHTML(const std::string& path, const std::vector<tViewRecord>& rows, const tRequestData& request,
               const ReportSettings& settings, const ExternDict& dict)
{
    ReportFile f(path, "SaveAsHTML");
    if (!f.opened())
        return 0;
    const bool events = settings.reportMode == kEventLayout;
    f.lit("<html>\n<head>\n<meta http-equiv=\"Content-Language\" content=\"ru\" />\n<meta http-equiv=\"Content-Type\" "
          "content=\"text/html; charset=windows-1251\" />\n<title>Отчет по аварии</title>\n</head>\n<body>\n<p "
          "align=\"right\">\n  <b><font face=\"Arial\" size=\"4\">");
    f.raw(htmlEscape(settings.objectName));
    f.lit(
        "</font></b>\n</p>\n<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\"    style=\"border-collapse: "
        "collapse;border-left-width: 0; border-right-width: 0; border-bottom-width: 0\"    bordercolor=\"#111111\" "
        "width=\"100%\" id=\"ReportHeader\">\n<tr>\n  <td width=\"100%\" align=\"center\" colspan=\"2\" "
        "bgcolor=\"#FF0000\">\n    <p align=\"left\" style=\"margin-left: 5\">\n      <font color=\"#FFFFFF\"><b><span "
        "lang=\"ru\">Отчет по аварии</span></b></font>\n    </p>\n  </td>\n</tr>\n");
    htmlInfoRow(f, 210, "<b>Объект:</b>", "ObjectID");
    htmlInfoRow(f, 210, "Пусковое событие:", "Event");
    htmlInfoRow(f, 210, "Время пускового события:", "EventTime");
    htmlInfoRow(f, 900, "Перечень зарегистрированных событий:", nullptr);
    f.lit("</table>\n");
    f.lit("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" style=\"border-collapse: collapse; "
          "border-left-width: 0; border-right-width: 0\" bordercolor=\"#111111\" width=\"100%\"id=\"Events\">\n");
    if (events)
        htmlEventHeaderRow(f);
    else
        htmlAlarmHeaderRow(f);
    for (std::size_t n = 0; n < rows.size(); ++n) {
        f.rowStart(n);
        const RowTexts t = rowTexts(rows[n], dict, settings.reportMode);
        if (events)
            htmlEventRow(f, rows[n], t);
        else
            htmlAlarmRow(f, rows[n], t, dict);
    }
    f.lit("</table>\n");
    const TBinTime when = eventTime(request.seconds, request.microseconds);
    // The event layout names the object by its id, the alarm layout by its name.
    if (events)
        htmlFooter(f, settings.objectId, request.text, eventLayoutTime(when));
    else
        htmlFooter(f, settings.objectName, request.text, alarmTime(when));
    return f.finish();
}

// Has the result values of SaveAsHTML. Event rows have four columns, a fixed comma and no heading
// line; alarm rows have six under a heading, with the configured separator.
int SaveAsCSV(const std::string& path, const std::vector<tViewRecord>& rows, const ReportSettings& settings,
              const ExternDict& dict)
{
    ReportFile f(path, "SaveAsCSV");
    if (!f.opened())
        return 0;
    const bool events = settings.reportMode == kEventLayout;
    const char s = events ? ',' : settings.csvSeparator;
    const std::string sep(1, s);
    if (!events) {
        f.lit("Дата/Время");
        for (const char* heading :
             {"Название параметра", "Диспетчер", "Класс тревоги", "Расшифровка состояния", "Инф об ошибке"}) {
            f.raw(sep);
            f.lit(heading);
        }
        f.lit("\r\n");
    }
    for (std::size_t n = 0; n < rows.size(); ++n) {
        f.rowStart(n);
        const tViewRecord& row = rows[n];
        const RowTexts t = rowTexts(row, dict, settings.reportMode);
        if (events) {
            // Commas in the state become spaces, so they never cause quoting in this column.
            std::string state = t.eventState;
            for (char& c : state)
                if (c == ',')
                    c = ' ';
            f.raw(t.time + sep + csvValue(row.pair->objectText, s) + sep + csvValue(*row.pair->paramText, s) + sep +
                  csvValue(state, s) + "\r\n");
            continue;
        }
        const auto number = static_cast<uint32_t>(row.pair->number);
        f.raw(t.time + sep + csvValue(*row.pair->paramText, s) + sep +
              csvValue(userName(dict, row.pair->record.userWord), s) + sep + csvValue(alarmClassText(dict, number), s) +
              sep + csvValue(t.state, s) + sep + csvValue(t.error, s) + "\r\n");
    }
    return f.finish();
}

void exportDataNZip(const std::vector<tViewRecord>& rows, const tRequestData& request,
                    const std::vector<ArcPeer*>& peers)
{
    const ReportSettings settings = reportSettings();
    const std::string notes = notesOf(peers);
    const TTime when{static_cast<uint16_t>(request.microseconds / 1000 % 1000), request.seconds - kUnixFrom1980};
    const unsigned flags = static_cast<unsigned>(request.type) | kMailEvent;
    // No events still means a mail, but without attachment. The window named is one second wider
    // at both ends: for an event at second 1000 with 60 before and 30 after, it runs from 939 to
    // 1031.
    if (rows.empty()) {
        const std::string format = cp("Note: (*) Архивные данные за период времени с \"%s\" по \"%s\" отсутствуют.");
        const std::string text =
            formatText(400, format.c_str(), windowTime(request.seconds - settings.timeBefore - 1).c_str(),
                       windowTime(request.seconds + settings.timeAfter + 1).c_str()) +
            notes;
        makeMail(flags, &when, request.text.c_str(), nullptr, text.c_str());
        return;
    }

    // A private folder of our own under the module's 0700 folder: nothing outside decides what lies in it, so the
    // archiver's wildcard and the removal afterwards touch our two files only.
    const std::string tmpRoot = controllerPath(kTmpDir);
    int error = 0;
    const std::string folder = makeTemporaryFolder(tmpRoot + "/" + std::to_string(TimeAxis()) + "_", error);
    if (folder.empty()) {
        logPrintf("%s, %s:  Could not create dir = %s\n", kComponent, kOp, tmpRoot.c_str());
        return;
    }
    TTime now{};
    TimeGet(&now);
    TBinTime t{};
    ZTimeToBin(&now, &t);
    // Begins with a slash and ends with a dot, so that a folder fits in front and an extension
    // behind. The time is that of the export, not of the event.
    std::string base = formatText(255, "/EVENT_%s_%02d-%02d-%d_%02d-%02d-%02d_%03d.", settings.objectId.c_str(), t.day,
                                  t.month, t.year, t.hour, t.minute, t.second, t.ms);
    // Converts the name in its own buffer before paths are built from it, so page, table and
    // archive carry the same bytes.
    convertWinToDos(base.data());
    const std::string page = folder + base + "html";
    const std::string table = folder + base + "csv";
    // The page has the longer extension, so this test covers the table too. The folder is still
    // empty here and can be removed at once.
    if (page.size() >= kMaxPath) {
        removeEmptyFolder(folder);
        return;
    }
    int html = 0;
    int csv = 0;
    {
        // Held over both files, so that page and table are made from the same dictionary. The
        // pauses of rowStart fall under the lock: 2500 rows keep it for at least 2.1 seconds. The
        // block ends before the archiver runs.
        std::lock_guard lock(dictionaryMutex());
        html = SaveAsHTML(page, rows, request, settings, externDict());
        csv = SaveAsCSV(table, rows, settings, externDict());
    }
    if (!html || !csv) {
        logPrintf("%s, %s:  SaveAsHTML = %d, SaveAsCSV = %d", kComponent, kOp, html, csv);
        return;
    }

    const std::string stem = controllerPath(kRequestDir) + "/" + base;
    std::string archive = stem + "zip";
    // A taken name gets a counter before the extension: the dot at the end of stem is cut off, so
    // the name ends in _1.zip, then _2.zip.
    for (int n = 1; exists(archive) && n <= kMaxNameCounter; ++n)
        archive = stem.substr(0, stem.size() - 1) + "_" + std::to_string(n) + ".zip";
    const std::string archiver = controllerPath("/mnt/mtd/bin/7za");
    const std::string pattern = folder + "/*";
    const int result = SystemCommandExec(archiver.c_str(), "a", "-bd", "-tzip", archive.c_str(), pattern.c_str(),
                                         "-mcl=on", static_cast<const char*>(nullptr), 180000u);
    std::string attachment = archive;
    if (result != 0) {
        logPrintf("%s, %s:  (zip)) result(%d, %d, %s)\n", kComponent, kOp, result, errno, std::strerror(errno));
        // Without an archive the table goes out as it is, rather than a mail whose report is missing.
        removeFile(archive);
        attachment = table;
    }
    waitMs(2000);
    makeMail(flags, &when, request.text.c_str(), attachment.c_str(), notes.empty() ? nullptr : notes.c_str());
    // The table may itself be the attachment, so neither file goes before makeMail has returned.
    removeFile(page);
    removeFile(table);
    // The folder goes last, after its files, and only if its path starts with our own root.
    if (folder.compare(0, tmpRoot.size() + 1, tmpRoot + "/") == 0)
        removeEmptyFolder(folder);
}

} // namespace mailnotify
