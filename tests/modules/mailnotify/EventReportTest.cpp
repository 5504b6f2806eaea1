// Report rows from gathered events (limits, sorting, bit dictionaries, duplicates, object texts) and the report's
// page and table, read back with Python's csv module and html.parser, hostile texts included.
#include "modules/mailnotify/EventReport.h"
#include "modules/mailnotify/ErrorCodes.h"
#include "modules/mailnotify/MailFile.h"
#include "modules/mailnotify/MailTaskData.h"
#include "modules/mailnotify/ReportRows.h"

#include "ReportCheck.h"
#include "TestSupport.h"
#include "norik/TestRuntime.h"

#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using mailnotify::ArcPeer;
using mailnotify::DArcEventRecord;
using platform::text::fromCp1251;
using platform::text::toCp1251;

// Events are put into peers by hand, turned into sorted rows by a report builder, and checked as
// rows or after being saved as a table and a page. The module's texts are in code page 1251, so
// they are converted before they meet the UTF-8 literals here. Times are given as offsets from
// this moment, which makes order and formatted dates predictable. The last test takes rows the
// whole way through a failing archiver into a queued mail.
constexpr uint32_t kEvent = 1741167780; // 2025-03-05 09:43:00 UTC

// Fields without a parameter stay zero through the value initialisation.
DArcEventRecord event(uint32_t seconds, uint16_t previous, uint16_t next, uint32_t user, uint32_t microseconds = 0)
{
    DArcEventRecord r{};
    r.seconds = seconds;
    r.microseconds = microseconds;
    r.previousState = previous;
    r.newState = next;
    r.userWord = user;
    return r;
}

class Report : public testing::Test {
protected:
    // The dictionary is read anew for each test, after the builder has already been constructed
    // with it.
    void SetUp() override
    {
        rt::reset();
        rt::start();
        mailnotify::parseExternDictFile(testsupport::fixturePath("mailnotify/dicts.xml").string(), m_dict);
    }
    void TearDown() override { rt::reset(); }

    // Peers go in by pointer because the builder also writes to them: the note about cut data ends
    // up in a peer's status.
    mailnotify::ReportData build(std::vector<ArcPeer*> peers, uint32_t max = 20000, int mode = 0)
    {
        mailnotify::ReportData data;
        m_builder.build(peers, max, mode, data);
        return data;
    }
    // The row's values may stand for a single bit, so the record's whole new state word is passed
    // too; the prefix depends on it.
    std::string state(const mailnotify::tViewRecord& row)
    {
        return fromCp1251(mailnotify::stateText(m_dict, static_cast<uint32_t>(row.pair->number), row.newValue,
                                                row.oldValue, row.pair->record.newState,
                                                mailnotify::StateChoice::Text));
    }

    // Must stay declared before m_builder, which is initialised from it, as members are
    // constructed in the order of declaration.
    mailnotify::ExternDict m_dict;
    mailnotify::ReportBuilder m_builder{m_dict}; // its texts outlive the rows that point at them
};

TEST(ReportRows, ParameterNumberOfCode)
{
    struct Case {
        const char* code;
        int32_t number;
    };
    // The cases fit a number that begins two characters after the "e", whatever stands between:
    // "Pe12" loses its 1 and gives 2. Without an "e", or without digits there, the result is 0.
    for (const Case& c : {Case{"Pe_12", 12}, Case{"Pe12", 2}, Case{"P_12", 0}, Case{"e", 0}, Case{"xe_100051", 100051},
                          Case{"Pe_x", 0}})
        EXPECT_EQ(mailnotify::parameterNumberOf(c.code), c.number) << c.code;
}

TEST_F(Report, RowsAreSortedSplitPerBitAndFreeOfDuplicates)
{
    ArcPeer a;
    a.paramNamesByCode = {{"Pe_100051", "Q1 state"}, {"Pe_100002", "Q1 position"}};
    // A bit dictionary from 0x5 to 0x3 with a valid previous state: bit 1 on and bit 2 off, both with texts.
    a.eventsByCode["Pe_100051"] = {event(kEvent + 5, 0x5, 0x3, 0x8001),
                                   // without a valid previous state the old value is the opposite of bit 0
                                   event(kEvent + 1, 0, 0x10, 7),
                                   // the prefix shows when its mask shares a bit with the new state word
                                   event(kEvent + 4, 0x20, 0x30, 0x8000)};
    // The same record twice gives one row; a result code of a dictionary that shows undefined values is a row.
    a.eventsByCode["Pe_100002"] = {event(kEvent + 3, 0, 1, 7), event(kEvent + 3, 0, 1, 7),
                                   event(kEvent + 2, 0, 0x8000 | 4, 7)};
    ArcPeer b;
    b.paramNamesByCode = {{"Pe_90", "command"}};
    b.eventsByCode["Pe_90"] = {event(kEvent, 0, 0x8000 | 4, 7)}; // hidden: its dictionary hides undefined values
    const auto data = build({&a, &b});
    // The total counts events as received. From 7, the duplicate and the hidden event go, and the
    // two-bit change adds a row: 7 - 1 - 1 + 1 = 6.
    EXPECT_EQ(data.total, 7u);
    ASSERT_EQ(data.rows.size(), 6u);
    std::vector<std::pair<uint32_t, std::string>> rows;
    for (const auto& row : data.rows)
        rows.emplace_back(row.pair->record.seconds - kEvent, state(row));
    // The events went in out of order and across codes, so this checks the sorting as well. At 5
    // seconds, 0x5 to 0x3 changes bits 1 and 2 and gives two rows of one time, the lower bit
    // first. At 4 seconds only bit 4 changes; the prefix comes from 0x20, as the row at 1 second
    // has 0x10 set and no prefix.
    const std::vector<std::pair<uint32_t, std::string>> expected{
        {1, "Опрос заблокирован"}, {2, ""},          {3, "Вкл"}, {4, "Замещение: Опрос заблокирован"},
        {5, "Бит 1 & \"вкл\""},    {5, "Бит 2 откл"}};
    EXPECT_EQ(rows, expected);
    // The state word was 0x8000 | 4. The row keeps 4, and its state text is empty.
    EXPECT_EQ(data.rows[1].newValue, 4) << "the result code";
}

TEST_F(Report, MoreEventsThanTheLimitAreCutWithANote)
{
    ArcPeer a;
    ArcPeer b;
    b.status = "tail";
    // One peer's events run backwards from +15000 to +1 and the other's forwards from 0 to +14999.
    // Most seconds occur in both and differ by one microsecond, so the order must also respect
    // microseconds.
    for (uint32_t i = 0; i < 15000; ++i) {
        a.eventsByCode["Pe_1"].push_back(event(kEvent + 15000 - i, 0, 1, 7));
        b.eventsByCode["Pe_2"].push_back(event(kEvent + i, 0, 1, 7, 1));
    }
    const auto data = build({&a, &b}, 20000);
    EXPECT_EQ(data.pairs.size(), 20000u);
    EXPECT_EQ(data.rows.size(), 20000u);
    // The comparison is by seconds and then microseconds; equal neighbours would pass.
    EXPECT_TRUE(std::is_sorted(data.pairs.begin(), data.pairs.end(), [](const auto& x, const auto& y) {
        return x.record.seconds != y.record.seconds ? x.record.seconds < y.record.seconds
                                                    : x.record.microseconds < y.record.microseconds;
    }));
    // The note goes to the first peer of the list, and the second keeps its own status.
    EXPECT_EQ(fromCp1251(a.status),
              "Превышено макс. кол-во обрабатываемых данных.\n    Получено данных (30000), уменьшено до (20000)\n\n");
    EXPECT_EQ(b.status, "tail");
}

TEST_F(Report, EventLayoutTakesObjectTexts)
{
    ArcPeer a;
    a.paramNamesByCode = {{"Pe_100002", "raw name"}, {"Pe_5", "low"}};
    a.eventsByCode["Pe_100002"] = {event(kEvent, 0, 1, 7)};
    a.eventsByCode["Pe_5"] = {event(kEvent + 1, 0, 1, 7)};
    // In mode 50 the dictionary's names take the place of the peer's: "raw name" is not shown for
    // 100002. Parameter 5 keeps the peer's name "low" and gets just the top object as its object
    // text.
    const auto data = build({&a}, 20000, 50);
    ASSERT_EQ(data.rows.size(), 2u);
    EXPECT_EQ(fromCp1251(data.rows[0].pair->objectText), "ПС1\\Ввод 1\\Яч.5");
    EXPECT_EQ(fromCp1251(*data.rows[0].pair->paramText), "Выключатель Q1\\Положение");
    EXPECT_EQ(fromCp1251(data.rows[1].pair->objectText), "ПС1");
    EXPECT_EQ(*data.rows[1].pair->paramText, "low");
}

// Texts from outside (parameter names from peers, the request's text from a sender) stay text in both files.
TEST_F(Report, HostileTextsStayTextInPageAndTable)
{
    // These cover a formula, the separator with quotes and a closing script tag, a line break
    // inside a value, and leading plus and minus signs.
    const std::string hostile[] = {"=HYPERLINK(\"x\")", "a;b \"q\" </script><script>alert(1)</script>", "line\r\nbreak",
                                   "+1", "-возврат из 00-"};
    ArcPeer a;
    for (int i = 0; i < 5; ++i) {
        // Codes run 100002, 101002 up to 104002, so each text belongs to a parameter of its own.
        // One second between events keeps the rows in the order of the array.
        const std::string code = "Pe_" + std::to_string(100002 + i * 1000);
        a.paramNamesByCode[code] = toCp1251(hostile[i]);
        // The third event carries result code 4 instead of a state, to fill the error column
        // checked below.
        a.eventsByCode[code] = {event(kEvent + static_cast<uint32_t>(i), 0, i == 2 ? 0x8000 | 4 : 1, 1)};
    }
    const auto data = build({&a});
    ASSERT_EQ(data.rows.size(), 5u);
    mailnotify::tRequestData request;
    request.type = 1;
    request.seconds = kEvent;
    request.microseconds = 250000;
    request.text = toCp1251("Пуск \"Q1\"</script>\\");
    mailnotify::ReportSettings settings;
    settings.objectId = "PS_1";
    settings.objectName = toCp1251("Подстанция <1>");
    settings.csvSeparator = ';';
    testsupport::TempDir dir;
    const std::string csv = (dir / "r.csv").string();
    const std::string html = (dir / "r.html").string();
    ASSERT_EQ(mailnotify::SaveAsCSV(csv, data.rows, settings, m_dict), 1);
    ASSERT_EQ(mailnotify::SaveAsHTML(html, data.rows, request, settings, m_dict), 1);
    EXPECT_EQ(mailnotify::SaveAsCSV(csv, data.rows, settings, m_dict), 0) << "an existing file is never reused";

    // Both files are read by Python's parsers, so a text that broke out of its cell would change
    // the number of rows, cells or scripts.
    const auto parsed = reporttest::parseReport(csv, ';', html);
    ASSERT_EQ(parsed.csv.size(), 6u);
    EXPECT_EQ(parsed.csv[0], (std::vector<std::string>{"Дата/Время", "Название параметра", "Диспетчер", "Класс тревоги",
                                                       "Расшифровка состояния", "Инф об ошибке"}));
    ASSERT_EQ(parsed.rows.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        const auto& line = parsed.csv[static_cast<std::size_t>(i) + 1];
        ASSERT_EQ(line.size(), 6u) << i;
        // The table puts an apostrophe before a leading "=" or "+", but not before "-". The page
        // shows each text unchanged.
        const std::string shown = hostile[i][0] == '=' || hostile[i][0] == '+' ? "'" + hostile[i] : hostile[i];
        EXPECT_EQ(line[1], shown) << i;
        EXPECT_EQ(line[2], "Администратор");
        const auto& cells = parsed.rows[static_cast<std::size_t>(i) + 1];
        ASSERT_EQ(cells.size(), 6u) << i;
        EXPECT_EQ(cells[1], hostile[i]) << i;
    }
    EXPECT_EQ(parsed.csv[1][0], "05.03.2025  09:43:00.000");
    EXPECT_EQ(parsed.csv[1][4], "Вкл");
    EXPECT_EQ(parsed.csv[3][4], "");
    // The result code's text, as the module's dictionary of result codes gives it (which another test of this
    // program may have loaded).
    EXPECT_EQ(parsed.csv[3][5], fromCp1251(mailnotify::errorText(4)));
    // One script: the footer, whose strings hold the texts escaped.
    ASSERT_EQ(parsed.scripts.size(), 1u);
    // The request's text is escaped for HTML first and then for a script string. Its last
    // backslash is doubled; a single one would take the closing quote into the string.
    EXPECT_NE(parsed.scripts[0].find("document.all(\"Event\").innerHTML=\"Пуск &quot;Q1&quot;&lt;/script&gt;\\\\\""),
              std::string::npos)
        << parsed.scripts[0];
    // 250000 microseconds are shown as 250 milliseconds.
    EXPECT_NE(parsed.scripts[0].find("innerHTML=\"05.03.2025  09:43:00.250\""), std::string::npos);
}

TEST(ReportValues, CsvQuotingAndFormulaPrefix)
{
    struct Case {
        const char* in;
        char separator;
        const char* out;
    };
    // Quoting depends on the separator in use: "a,b" needs none when it is a semicolon. Quotes
    // inside a value are doubled, and "-1" gets no apostrophe, so negative numbers stay as they
    // are.
    for (const Case& c : {Case{"plain", ';', "plain"}, Case{"a;b", ';', "\"a;b\""}, Case{"a,b", ';', "a,b"},
                          Case{"say \"hi\"", ',', "\"say \"\"hi\"\"\""}, Case{"=1+2", ',', "'=1+2"},
                          Case{"@x", ',', "'@x"}, Case{"-1", ',', "-1"}, Case{"", ',', ""}})
        EXPECT_EQ(mailnotify::csvValue(c.in, c.separator), c.out) << c.in;
    EXPECT_EQ(mailnotify::htmlEscape("<a href='x'>&\"</a>"), "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;");
    // The slash of "</" is escaped, so the text can't close the script element around it.
    EXPECT_EQ(mailnotify::scriptEscape("a\\b\"c\n</x"), "a\\\\b\\\"c\\n<\\/x");
}

// When the archiver fails the table is mailed as it is, and the report's folder is still removed.
TEST_F(Report, AFailingArchiverSendsTheTable)
{
    namespace fs = std::filesystem;
    testsupport::TempDir root;
    testsupport::ScopedEnv env("ORSALIND_ROOT", root.path().string());
    // The folders for the archiver, the working files, the unprocessed requests and server 0's
    // queue are made under the temporary root.
    for (const char* folder : {"mnt/mtd/bin", "tmp/EmailNotify", "mnt/user/EmailNotify/unprocessed_rq",
                               "mnt/user/EmailNotify/emailsToBeSent/0"})
        fs::create_directories(root / folder);
    testsupport::writeFile(root / "mnt/mtd/bin/7za", "#!/bin/sh\nexit 2\n");
    // A freshly written file isn't executable, and without this the script's own exit code 2 could
    // not be returned.
    fs::permissions(root / "mnt/mtd/bin/7za", fs::perms::owner_all);
    mailnotify::MailTaskData data{};
    std::strcpy(data.common.ObjectID, "PS_1");
    mailnotify::SmtpServerRow server{};
    std::strcpy(server.sender, "orsalind@test.local");
    data.smtpCount = 1;
    // The task data points at local objects, so it is taken back with setTaskData(nullptr) before
    // they go out of scope.
    data.smtpRows = &server;
    mailnotify::setTaskData(&data);
    // Called after setTaskData, because the header it prepares carries the object id and the
    // server's sender.
    mailnotify::prepareFixedHeader({"<a@test.local>"});

    ArcPeer a;
    a.paramNamesByCode["Pe_100002"] = "Q1";
    a.eventsByCode["Pe_100002"] = {event(kEvent, 0, 1, 7)};
    const auto report = build({&a});
    mailnotify::tRequestData request;
    request.type = 1;
    request.seconds = kEvent;
    mailnotify::exportDataNZip(report.rows, request, {&a});
    mailnotify::setTaskData(nullptr);

    std::vector<fs::path> mails;
    for (const auto& e : fs::directory_iterator(root / "mnt/user/EmailNotify/emailsToBeSent/0"))
        mails.push_back(e.path());
    ASSERT_EQ(mails.size(), 1u);
    auto parsed = testsupport::runFixtureScript("mailnotify/parse_mail.py", {mails[0].string()});
    // The attachment is named after the object and ends in .csv, so the plain table was sent in
    // place of an archive.
    EXPECT_NE(parsed.output.find("attachment: EVENT_PS_1_"), std::string::npos) << parsed.output;
    EXPECT_NE(parsed.output.find(".csv\n"), std::string::npos) << parsed.output;
    EXPECT_TRUE(fs::is_empty(root / "tmp/EmailNotify"));
    EXPECT_TRUE(fs::is_empty(root / "mnt/user/EmailNotify/unprocessed_rq"));
    const auto traces = rt::traces();
    // The traced result is 2, the exit code of the script standing in for 7za.
    EXPECT_TRUE(std::any_of(traces.begin(), traces.end(),
                            [](const std::string& line) { return line.find("(zip)) result(2") != std::string::npos; }));
}

} // namespace
