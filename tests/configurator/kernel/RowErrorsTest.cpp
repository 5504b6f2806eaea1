#include "kernel/RowErrors.h"

#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace pellimor;

namespace {

struct Recorded {
    std::string sheet;
    std::int32_t row;
    std::string text;
};

// The collector's rule, kept as plainly as it reads: a message into an empty entry becomes its text and counts the
// row, a later one follows a line feed.
struct PlainCollector {
    _mapSheetErrors errors;
    int counted = 0;
    void add(const Recorded& r)
    {
        std::string& entry = errors[r.sheet][r.row];
        if (entry.empty()) {
            entry = r.text;
            ++counted;
        } else {
            entry += '\n';
            entry += r.text;
        }
    }
};

// The rows of a sheet as the store hands them out, in its order.
std::vector<std::pair<std::int32_t, std::string>> rowsOf(const RowErrors& errors, std::string_view sheet)
{
    std::vector<std::pair<std::int32_t, std::string>> out;
    RowErrors::SheetRows rows = errors.rowsOf(sheet);
    std::int32_t row = 0;
    std::string_view text;
    while (rows.next(row, text))
        out.emplace_back(row, std::string(text));
    return out;
}

} // namespace

TEST(RowErrors, RowsComeInOrderWithTheirMessagesAsRecorded)
{
    struct Case {
        const char* name;
        std::vector<Recorded> recorded;
        std::vector<std::pair<std::int32_t, std::string>> signalsRows;
        int counted;
    };
    const std::vector<Case> cases = {
        {"one row, three messages",
         {{"Signals", 7, "a"}, {"Signals", 7, "b"}, {"Signals", 7, "c"}},
         {{7, "a\nb\nc"}},
         1},
        {"a later pass over earlier rows",
         {{"Signals", 9, "поздно"}, {"Signals", 7, "a"}, {"Signals", 9, "ещё"}, {"Signals", 8, "b"}},
         {{7, "a"}, {8, "b"}, {9, "поздно\nещё"}},
         3},
        {"other sheets in between", {{"Signals", 7, "a"}, {"Unit", 7, "узел"}, {"Signals", 7, "b"}}, {{7, "a\nb"}}, 2},
        {"empty messages first count the row each",
         {{"Signals", 5, ""}, {"Signals", 5, ""}, {"Signals", 5, "x"}},
         {{5, "x"}},
         3},
        {"an empty message after a text leaves a line feed",
         {{"Signals", 5, "x"}, {"Signals", 5, ""}, {"Signals", 5, "y"}},
         {{5, "x\n\ny"}},
         1},
        {"only empty messages", {{"Signals", 5, ""}, {"Signals", 5, ""}}, {{5, ""}}, 2},
        {"rows past 16 bits and below 1",
         {{"Signals", 65541, "a"}, {"Signals", -1, "b"}, {"Signals", 32768, "c"}, {"Signals", 0, "d"}},
         {{-1, "b"}, {0, "d"}, {32768, "c"}, {65541, "a"}},
         4},
        {"no errors of the sheet", {{"Unit", 4, "узел"}}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowErrors errors;
        for (const Recorded& r : c.recorded)
            errors.add(r.sheet, r.row, r.text);
        EXPECT_NO_THROW(errors.verify());
        EXPECT_EQ(rowsOf(errors, "Signals"), c.signalsRows);
        EXPECT_EQ(errors.countedRows(), c.counted);
        EXPECT_EQ(errors.hasSheet("Signals"), !c.signalsRows.empty());
        EXPECT_FALSE(errors.hasSheet("signals"));
        EXPECT_EQ(errors.size(), c.recorded.size());
    }
}

// Many errors of a few sheets, rows in and out of order, texts repeated and unique, empty ones among them: the store
// gives every row the text and the count the plain collector gives, also after appending one store to another.
TEST(RowErrors, AgreesWithThePlainCollectorOnManyErrors)
{
    std::mt19937 random(54);
    const std::vector<std::string> sheets = {"Signals", "Unit", "Сигналы", "Signals "};
    const std::vector<std::string> repeated = {"", "Аналог:  Не задан \"Класс тревоги\".",
                                               "Некорректное число = <два>."};
    const std::string longer(70000, 'x'); // longer than a block of the store's texts
    std::vector<Recorded> recorded;
    for (int i = 0; i < 60000; ++i) {
        Recorded r;
        r.sheet = sheets[random() % sheets.size()];
        r.row = random() % 10 == 0 ? static_cast<std::int32_t>(random() % 70000) - 5 : 7 + i / 6;
        const unsigned kind = random() % 600;
        r.text = kind == 0    ? longer
                 : kind < 200 ? "строка " + std::to_string(random() % 5000)
                              : repeated[random() % repeated.size()];
        recorded.push_back(std::move(r));
    }
    PlainCollector plain;
    RowErrors first, later;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        plain.add(recorded[i]);
        (i < recorded.size() / 2 ? first : later).add(recorded[i].sheet, recorded[i].row, recorded[i].text);
    }
    first.append(later);
    EXPECT_NO_THROW(first.verify());
    EXPECT_EQ(first.size(), recorded.size());
    EXPECT_EQ(first.toMap(), plain.errors);
    EXPECT_EQ(first.countedRows(), plain.counted);
    for (const std::string& sheet : sheets) {
        const auto& expected = plain.errors.at(sheet);
        EXPECT_EQ(rowsOf(first, sheet),
                  (std::vector<std::pair<std::int32_t, std::string>>(expected.begin(), expected.end())))
            << sheet;
    }
}

// Each message changed on its own (once however often it recurs) and joined gives what the change makes of the joined
// text: messages beyond the code page, damaged at their ends, empty ones first and between.
TEST(RowErrors, MessagesChangedOneByOneMakeTheChangedText)
{
    const std::vector<std::string> messages = {"", "Ошибка ΩK", "хвост \xD0", "\x82 начало", "€ и 😀", "ascii"};
    std::mt19937 random(7);
    RowErrors errors;
    for (int i = 0; i < 5000; ++i)
        errors.add("Signals", static_cast<std::int32_t>(random() % 900), messages[random() % messages.size()]);
    RowErrors::SheetRows plain = errors.rowsOf("Signals");
    RowErrors::SheetRows changed = errors.rowsOf("Signals");
    std::int32_t row = 0, changedRow = 0;
    std::string_view text, changedText;
    std::size_t rows = 0;
    while (plain.next(row, text)) {
        ASSERT_TRUE(changed.next(changedRow, changedText, platform::text::throughCp1251));
        EXPECT_EQ(changedRow, row);
        EXPECT_EQ(changedText, platform::text::throughCp1251(text)) << row;
        ++rows;
    }
    EXPECT_FALSE(changed.next(changedRow, changedText, platform::text::throughCp1251));
    EXPECT_GT(rows, 800u);
}

TEST(RowErrors, AStoreMovedAwayLeavesAnEmptyOneBehind)
{
    RowErrors errors;
    errors.add("Signals", 7, "a");
    RowErrors taken = std::move(errors);
    errors = RowErrors();
    errors.add("Unit", 4, "b");
    EXPECT_EQ(taken.toMap(), (_mapSheetErrors{{"Signals", {{7, "a"}}}}));
    EXPECT_EQ(errors.toMap(), (_mapSheetErrors{{"Unit", {{4, "b"}}}}));
    EXPECT_NO_THROW(taken.verify());
    EXPECT_NO_THROW(errors.verify());
}
