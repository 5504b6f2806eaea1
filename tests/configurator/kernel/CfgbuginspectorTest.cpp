/*
 * Checks how errors are collected per sheet and row, how they reach the log, and which row a
 * sheet's data starts at. The collector's state is global to the process, so the fixture resets it
 * around each of its tests and puts a recording sink in place of the real log. A test reports
 * through addRowError, logError or logMessage, then compares the map from sheetErrors, the row
 * count, the status bits and the recorded lines. Errors can also be taken out and given back,
 * which must leave texts and counts as if they had stayed. The firstDataRow tests need none of
 * this state and run without the fixture.
 */
#include "kernel/Cfgbuginspector.h"
#include "RecordingLogSink.h"
#include "kernel/mapColumnPCell.h"

#include "platform/text/DateTime.h"
#include "platform/win/Notifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace pellimor;

namespace {

class Collector : public ::testing::Test {
protected:
    // The state outlives a test, so errors left by an earlier one would otherwise change the
    // counts and status checked here. The argument false leaves the log alone, so clearCount still
    // starts from zero.
    void SetUp() override { resetErrors(false); }
    void TearDown() override { resetErrors(false); }

    RecordingLogSink log;
    // Declared after the log it refers to, so it is destroyed first and the log outlives it.
    ScopedLogSink scopedLog{log};
};

} // namespace

TEST_F(Collector, JoinsMessagesOfOneRowAndCountsRows)
{
    const _mapColumnPCell row(12, "Сигналы");
    addRowError("первая", row);
    addRowError("вторая", _mapColumnPCell(row)); // a copy files its errors under the row it was copied from
    // The same row number on another sheet is a separate entry: three messages give two counted
    // rows.
    addRowError("на другом листе", _mapColumnPCell(12, "Узлы"));

    const _mapSheetErrors errors = sheetErrors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors.at("Сигналы").at(12), "первая\nвторая");
    EXPECT_EQ(errors.at("Узлы").at(12), "на другом листе");
    EXPECT_EQ(rowsWithErrors(), 2);
    EXPECT_EQ(errorStatus(), kStatusRowError);
    EXPECT_TRUE(hasSheetErrors("Сигналы"));
    // Sheet names are compared with their case, Cyrillic letters included.
    EXPECT_FALSE(hasSheetErrors("сигналы"));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"ОШИБКА!!!   первая  (12)", "ОШИБКА!!!   вторая  (12)",
                                                     "ОШИБКА!!!   на другом листе  (12)"}));
}

// An empty message still counts its row, but the entry's text stays empty. The next message then
// finds no text to join to: it gets no leading line break, and the row is counted a second time,
// giving 2 for one row.
TEST_F(Collector, EmptyMessageLeavesTheRowToBeCountedAgain)
{
    const _mapColumnPCell row(4, "Unit");
    addRowError("", row);
    addRowError("текст", row);
    EXPECT_EQ(sheetErrors().at("Unit").at(4), "текст");
    EXPECT_EQ(rowsWithErrors(), 2);
}

TEST_F(Collector, RowsPast16BitsKeepTheirOwnEntries)
{
    // The values collide if a row number is cut to 16 bits: 65541 is 65536 + 5 and would fall on
    // row 5, and 32768 would become -32768.
    const std::vector<std::int32_t> rows = {32767, 32768, -32768, 65541, 5, -1};
    for (std::int32_t n : rows)
        addRowError("ошибка " + std::to_string(n), _mapColumnPCell(n, "Signals"));
    const _mapRowErrors entries = sheetErrors().at("Signals");
    ASSERT_EQ(entries.size(), rows.size());
    for (std::int32_t n : rows)
        EXPECT_EQ(entries.at(n), "ошибка " + std::to_string(n));
    EXPECT_EQ(rowsWithErrors(), 6);
    EXPECT_EQ(log.texts().at(3), "ОШИБКА!!!   ошибка 65541  (65541)");
}

TEST_F(Collector, StatusBits)
{
    struct Case {
        const char* name;
        bool message, error, rowError;
        int status;
    };
    // The status is a set of bits: logError with kStatusProblem sets 1, a row error sets 2, and
    // both together give 3. A plain message sets none.
    const std::vector<Case> cases = {
        {"nothing", false, false, false, 0}, {"plain message", true, false, false, 0},
        {"logError", false, true, false, 1}, {"row error", false, false, true, 2},
        {"both kinds", true, true, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bits add up until a reset, so without this each case would also show those of the cases
        // before it.
        resetErrors(false);
        if (c.message)
            logMessage("сообщение");
        if (c.error)
            logError(kStatusProblem, "ошибка без строки");
        if (c.rowError)
            addRowError("ошибка строки", _mapColumnPCell(9, "Unit"));
        EXPECT_EQ(errorStatus(), c.status);
        EXPECT_EQ(hasSheetErrors("Unit"), c.rowError);
    }
}

TEST_F(Collector, LinesCarryTheDateAndTime)
{
    logMessage("Страница открыта");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d\d\.\d\d\.\d{4} \d{1,2}:\d\d:\d\d  Страница открыта)")))
        << lines[0];
}

// The date and time of each line are those of the moment it was logged, also when the second changes between two
// lines: logged on both sides of a change of second, each line shows the time read just before or just after it.
TEST_F(Collector, EachLineShowsTheSecondItWasLoggedIn)
{
    using Clock = std::chrono::system_clock;
    const auto stampOf = [](Clock::time_point when) {
        const auto parts = platform::text::toLocalParts(when);
        return platform::text::formatDate(parts) + " " + platform::text::formatTime(parts);
    };
    // Rounds up to the next whole second, so logging runs from about 20 ms before the change to 20
    // ms after it. From 10.3 s, for example, it sleeps until 10.98 and logs until 11.02.
    const auto nextSecond = std::chrono::ceil<std::chrono::seconds>(Clock::now());
    std::this_thread::sleep_until(nextSecond - std::chrono::milliseconds(20));
    std::vector<std::pair<std::string, std::string>> bounds;
    while (Clock::now() < nextSecond + std::chrono::milliseconds(20)) {
        const auto before = Clock::now();
        logMessage("строка");
        // The second stamp is read after the line was logged, so the two stamps bracket the moment
        // of logging.
        bounds.emplace_back(stampOf(before), stampOf(Clock::now()));
    }
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), bounds.size());
    // Without a change of second in the span, a stale time would go unnoticed and the test would
    // prove nothing.
    ASSERT_NE(bounds.front().first, bounds.back().second) << "the lines did not span a change of second";
    std::size_t wrong = 0;
    std::string first;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Date and time are joined by one space, so the first double space ends the stamp.
        const std::string stamp = lines[i].substr(0, lines[i].find("  "));
        // A line logged right at the change may carry either stamp. The increment is reached only
        // when both differ, so wrong counts the bad lines and first keeps the earliest.
        if (stamp != bounds[i].first && stamp != bounds[i].second && wrong++ == 0)
            first = lines[i] + " between " + bounds[i].first + " and " + bounds[i].second;
    }
    EXPECT_EQ(wrong, 0u) << "the first: " << first;
}

TEST_F(Collector, WithoutASinkTheTextGoesToAMessageBox)
{
    platform::win::RecordingNotifier boxes;
    platform::win::ScopedNotifier scopedBoxes(boxes);
    setLogSink(nullptr);
    logError(kStatusProblem, "до окна");
    // The sink goes back before the checks, since a failed ASSERT leaves the test at once.
    setLogSink(&log);

    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "до окна");
    EXPECT_EQ(boxes.boxes()[0].buttons, platform::win::BoxButtons::Ok);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(errorStatus(), kStatusProblem);
}

TEST_F(Collector, ResetForgetsErrorsAndClearsTheLogOnlyWhenAsked)
{
    addRowError("ошибка", _mapColumnPCell(7, "Dicts"));
    logError(kStatusProblem, "проблема");

    resetErrors(false);
    EXPECT_EQ(errorStatus(), 0);
    EXPECT_EQ(rowsWithErrors(), 0);
    EXPECT_TRUE(sheetErrors().empty());
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.clearCount(), 0);

    logMessage("ещё строка");
    resetErrors(true);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(log.clearCount(), 1);
}

// The write-back takes the errors out to write them where they lie; one that cannot finish gives them back, and
// the collector is then as if they had never left, errors recorded meanwhile after them.
TEST_F(Collector, TakenErrorsGivenBackComeFirstAndCountTheirRowsOnce)
{
    addRowError("первая", _mapColumnPCell(7, "Signals"));
    addRowError("вторая", _mapColumnPCell(7, "Signals"));
    addRowError("узел", _mapColumnPCell(3, "Unit"));
    const _mapSheetErrors before = sheetErrors();

    RowErrors taken = takeSheetErrors();
    EXPECT_EQ(taken.toMap(), before);
    EXPECT_TRUE(sheetErrors().empty());
    // Taking the errors empties the map but leaves the row count and the status as they were.
    EXPECT_EQ(rowsWithErrors(), 2);
    EXPECT_EQ(errorStatus(), kStatusRowError);

    addRowError("позже", _mapColumnPCell(7, "Signals"));        // a row that had errors
    addRowError("новая строка", _mapColumnPCell(9, "Signals")); // one that had none
    addRowError("новый лист", _mapColumnPCell(5, "Dicts"));
    restoreSheetErrors(std::move(taken));

    const _mapSheetErrors after = sheetErrors();
    EXPECT_EQ(after.at("Signals"), (_mapRowErrors{{7, "первая\nвторая\nпозже"}, {9, "новая строка"}}));
    EXPECT_EQ(after.at("Unit"), (_mapRowErrors{{3, "узел"}}));
    EXPECT_EQ(after.at("Dicts"), (_mapRowErrors{{5, "новый лист"}}));
    EXPECT_EQ(after.size(), 3u);
    // Rows 7 and 9 of Signals, 3 of Unit and 5 of Dicts: row 7 had errors both before and after
    // the taking, yet counts once.
    EXPECT_EQ(rowsWithErrors(), 4);
}

TEST_F(Collector, MessagesThatCannotBeFormattedLogTheirIdentifierAndNeverReachARow)
{
    using platform::text::Message;
    // Needs exactly two texts; a missing argument or a number in place of a text makes formatting
    // fail.
    constexpr Message twoTexts{"TEST_TWO_TEXTS_P2", "Компонент <%s>, таблица <%s>."};
    const _mapColumnPCell row(8, "Interface");
    const std::string fallback = "СИСТЕМНАЯ ОШИБКА!   Некорректное содержание сообщения =  TEST_TWO_TEXTS_P2";

    struct Case {
        const char* name;
        std::function<void()> report;
        std::string logged;
        int status;
        bool onRow;
    };
    const std::vector<Case> cases = {
        {"row error formatted",
         [&] {
             addRowError(twoTexts, {"System", "Main"}, row);
         },
         "ОШИБКА!!!   Компонент <System>, таблица <Main>.  (8)", kStatusRowError, true},
        {"row error short of an argument", [&] { addRowError(twoTexts, {"System"}, row); }, fallback, kStatusProblem,
         false},
        {"row error with a number for a text",
         [&] {
             addRowError(twoTexts, {"System", 5}, row);
         },
         fallback, kStatusProblem, false},
        {"plain message failing", [&] { logMessage(twoTexts, {}); }, fallback, kStatusProblem, false},
        {"plain message formatted",
         [&] {
             logMessage(twoTexts, {"a", "b"});
         },
         "Компонент <a>, таблица <b>.", 0, false},
        {"error failing",
         [&] {
             logError(kStatusProblem, twoTexts, {1, 2});
         },
         fallback, kStatusProblem, false},
        {"arguments that fail themselves", [&] { logFormatFailure(twoTexts); }, fallback, kStatusProblem, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared too, because each case compares its whole content with a single line.
        resetErrors(true);
        c.report();
        EXPECT_EQ(log.texts(), std::vector<std::string>{c.logged});
        EXPECT_EQ(errorStatus(), c.status);
        EXPECT_EQ(hasSheetErrors("Interface"), c.onRow);
    }
}

TEST(FirstDataRow, EverySheetCode)
{
    const std::map<std::string, int> expected = {
        {"Description", 4},  {"Unit", 4},         {"Interface", 5}, {"Signals", 7}, {"Alarms", 3},  {"Equipments", 3},
        {"Oscillograms", 5}, {"ConfigRoutes", 3}, {"Dicts", 3},     {"Devices", 6}, {"Sensors", 3}, {"EmailNotify", 4},
        {"Client61850", 6},  {"Server61850", 5},  {"signals", 0},   {"FILES", 0},   {"", 0},
    };
    for (const auto& [name, row] : expected)
        EXPECT_EQ(firstDataRow(name), row) << name;
}

TEST(FirstDataRow, WorkbookNamesAreFoundOnlyWhenAsked)
{
    const std::map<std::string, std::string, std::less<>> defines = {
        {"Description", "Описание"}, {"Unit", "Узлы"}, {"Signals", "Сигналы"}};
    std::vector<std::string> asked;
    // Records each code it is asked about, so the test can see how far the search went.
    const SheetNameOfCode localName = [&](std::string_view code) {
        asked.emplace_back(code);
        const auto it = defines.find(code);
        return it == defines.end() ? std::string() : it->second;
    };

    EXPECT_EQ(firstDataRow("Сигналы"), 0);
    EXPECT_EQ(firstDataRow("Сигналы", localName), 7);
    // Codes are tried in sheet order and the search stops at the match, so nothing after Signals
    // is asked for.
    EXPECT_EQ(asked, (std::vector<std::string>{"Description", "Unit", "Interface", "Signals"}));

    asked.clear();
    EXPECT_EQ(firstDataRow("Unit", localName), 4);
    // Unit matches by its own code before its workbook name is needed; only Description, tried
    // earlier, had to be looked up.
    EXPECT_EQ(asked, std::vector<std::string>{"Description"});

    // A code without a Define gives an empty name, which matches no sheet.
    EXPECT_EQ(firstDataRow("", localName), 0);
}
