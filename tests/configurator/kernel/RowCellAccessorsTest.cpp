/*
 * Checks how the cells of a row are read as numbers: what each reader returns, how it sets its
 * flag, and what it records as an error of the row and in the log. The fixture's tests fill cells
 * through setValue, call the readers and look up the errors kept under the sheet's name and the
 * row's number. Those errors outlive a row object, and a text already recorded for a row is not
 * recorded again, so resetErrors(true) must come between reads that are judged apart. The last
 * test reads a value straight from its handle and needs no errors.
 */
#include "RecordingLogSink.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/mapColumnPCell.h"

#include "platform/text/Numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace pellimor;

namespace {

class RowCellAccessors : public ::testing::Test {
protected:
    // Starts a new run for each test, so errors left by an earlier one cannot suppress those
    // expected here.
    void SetUp() override { resetErrors(true); }
    void TearDown() override { resetErrors(false); }

    // The texts recorded for the test row, or nothing when it has none.
    static std::optional<std::string> rowErrors()
    {
        const auto errors = sheetErrors();
        const auto sheet = errors.find("Сигналы");
        if (sheet == errors.end())
            return std::nullopt;
        // at() throws when the sheet has errors but row 21 has none, so an error filed under a
        // wrong row fails the test instead of passing for no error.
        return sheet->second.at(21);
    }

    // Declared before scopedLog, which refers to it: members are built in this order and destroyed
    // in reverse, so the sink outlives its use.
    RecordingLogSink log;
    ScopedLogSink scopedLog{log};
};

const std::string kNullFallback =
    "СИСТЕМНАЯ ОШИБКА!   Некорректное содержание сообщения =  L\"Некорректное число = <%s>.\"";

} // namespace

TEST_F(RowCellAccessors, NumericReadsOfEveryKindOfCell)
{
    struct Case {
        const char* name;
        std::optional<Variant> cell; // nullopt: the row has no such cell
        double number;               // getNumber's result
        bool ok;                     // getNumber's flag
        bool isNumber;
        std::optional<std::string> error; // the row error that a failed read records
    };
    // An absent or empty cell reads as 0 with the flag set, yet is not a number; true reads as -1.
    // A refused text also gives 0, so only the flag tells it from a real zero.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, 0, true, false, std::nullopt},
        {"zero", Variant("0"), 0, true, true, std::nullopt},
        {"decimal comma", Variant("1,5"), 1.5, true, true, std::nullopt},
        {"decimal point", Variant("1.5"), 1.5, true, true, std::nullopt},
        {"blanks around", Variant(" -12 "), -12, true, true, std::nullopt},
        {"exponent", Variant("2,5E3"), 2500, true, true, std::nullopt},
        {"set as a number", Variant(7), 7, true, true, std::nullopt},
        {"set as floating", Variant(0.25), 0.25, true, true, std::nullopt},
        {"set true", Variant(true), -1, true, true, std::nullopt},
        {"set false", Variant(false), 0, true, true, std::nullopt},
        {"set empty", Variant(), 0, true, false, std::nullopt},
        {"text", Variant("abc"), 0, false, false, "Некорректное число = <abc>."},
        {"two separators", Variant("1,5.2"), 0, false, false, "Некорректное число = <1,5.2>."},
        {"placeholder in the text", Variant("%s%d"), 0, false, false, "Некорректное число = <%s%d>."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _mapColumnPCell row(21, "Сигналы");
        if (c.cell)
            row.setValue("#precision", *c.cell);

        resetErrors(true);
        // Starts as the opposite of what is expected, so a reader that leaves the flag alone
        // fails.
        bool ok = !c.ok;
        EXPECT_EQ(row.getNumber("#precision", &ok), c.number);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(rowErrors(), c.error);
        if (c.error) {
            // The log line wraps the row's text in a prefix and the row's number. Exactly one line
            // is expected, which counts on resetErrors(true) having emptied the log of earlier
            // cases.
            EXPECT_EQ(log.texts(), std::vector<std::string>{"ОШИБКА!!!   " + *c.error + "  (21)"});
        }

        resetErrors(true);
        // The fallback 5 stands in for an absent cell and for a refused text, but not for a cell
        // set to an empty value, which still reads as 0.
        EXPECT_EQ(row.getNumberOr("#precision", 5), c.ok && c.cell ? c.number : 5);
        EXPECT_EQ(rowErrors(), c.error);

        resetErrors(true);
        // With false the question is quiet. Nothing is recorded, so the same question with true
        // can follow without a reset.
        EXPECT_EQ(row.isNumber("#precision", false), c.isNumber);
        EXPECT_EQ(rowErrors(), std::nullopt);
        EXPECT_EQ(row.isNumber("#precision", true), c.isNumber);
        EXPECT_EQ(rowErrors(), c.error);
    }
}

TEST_F(RowCellAccessors, EmptyTextIsNotANumberButOnlyGetNumberSaysSo)
{
    _mapColumnPCell row(21, "Сигналы");
    row.setValue("#aperture", Variant(""));
    // Even when asked to report, isNumber records nothing here, so the error found below comes
    // from getNumber alone.
    EXPECT_FALSE(row.isNumber("#aperture", true));
    EXPECT_EQ(rowErrors(), std::nullopt);
    bool ok = true;
    EXPECT_EQ(row.getNumber("#aperture", &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(rowErrors(), "Некорректное число = <>.");
}

// Every reader of a cell would say the same of it: a row is told once, also through a copy of it, which stands
// for the same sheet row; another text of the row and another row are told their own, and a new run starts afresh.
TEST_F(RowCellAccessors, ARowIsToldOnceHoweverManyReadersRefuseACell)
{
    _mapColumnPCell row(21, "Сигналы");
    row.setValue("#bounce", Variant("x"));
    // A number, but not a whole one: the integer readers below refuse it, which gives row 21 its
    // second text.
    row.setValue("#precision", Variant(2.5));
    row.getNumber("#bounce");
    row.getNumberOr("#bounce", 1);
    row.getInteger("#bounce");
    const _mapColumnPCell copy = row;
    copy.isNumber("#bounce", true);
    row.getInteger("#precision");
    row.lookupInteger("#precision", true);
    _mapColumnPCell other(22, "Сигналы");
    other.setValue("#bounce", Variant("x"));
    other.getNumber("#bounce");
    // The texts stand in the order they were first met, joined by a line break, and 2.5 is written
    // with a comma.
    EXPECT_EQ(rowErrors(), "Некорректное число = <x>.\nНекорректное число = <2,5>.");
    EXPECT_EQ(sheetErrors().at("Сигналы").at(22), "Некорректное число = <x>.");
    // Two different texts of row 21 and one of row 22; the repeated refusals add no line. The
    // count below is of rows, hence 2.
    EXPECT_EQ(log.texts().size(), 3u);
    EXPECT_EQ(rowsWithErrors(), 2);
    EXPECT_EQ(errorStatus(), kStatusRowError);

    resetErrors(true);
    row.getNumber("#bounce");
    EXPECT_EQ(rowErrors(), "Некорректное число = <x>.");
}

// The readers of whole numbers take a number only when it is whole and in their range: a fraction is never cut to
// its whole part, and a number past the range is never held at an end. Either is reported as no number, like a
// text; an absent cell reads as 0.
TEST_F(RowCellAccessors, WholeNumberReadsRefuseFractionsAndNumbersPastTheirRange)
{
    struct Case {
        const char* name;
        std::optional<Variant> cell;
        // 64 bits hold the results of both the signed and the unsigned reader, and nullopt stands
        // for a refusal.
        std::optional<std::int64_t> int32; // getInt32 (ok) or nothing
        std::optional<std::int64_t> uint32;
        std::optional<std::int64_t> truncated; // getTruncatedInt32
        std::optional<std::int64_t> lookup;    // lookupInteger: a text reads as 0, as getNumber has it
    };
    // The limits show at 2147483648 (2^31), too large for int32 but not for uint32, and at
    // 4294967296 (2^32), too large for both. Truncation cuts toward 0, so -0.5 gives 0, but it
    // does not widen the range.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, 0, 0, 0, 0},
        {"whole", Variant(12), 12, 12, 12, 12},
        {"whole floating", Variant(12.0), 12, 12, 12, 12},
        {"whole text with a comma", Variant("12,0"), 12, 12, 12, 12},
        {"fraction", Variant(2.5), std::nullopt, std::nullopt, 2, std::nullopt},
        {"fraction below 0", Variant(-0.5), std::nullopt, std::nullopt, 0, std::nullopt},
        {"fraction as text", Variant("3,7"), std::nullopt, std::nullopt, 3, std::nullopt},
        {"negative", Variant(-1), -1, std::nullopt, -1, -1},
        {"past int", Variant(2147483648.0), std::nullopt, 2147483648, std::nullopt, std::nullopt},
        {"past unsigned", Variant(4294967296.0), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"past every field", Variant(1e20), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"text", Variant("abc"), std::nullopt, std::nullopt, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _mapColumnPCell row(21, "Сигналы");
        if (c.cell)
            row.setValue("#module_num", *c.cell);
        // Starts a new run for each reader, since a text recorded by the one before would not be
        // recorded again and the refusal would look quiet.
        const auto read = [](auto reader) {
            resetErrors(true);
            bool ok = false;
            const std::int64_t value = reader(&ok);
            const bool quiet = rowErrors() == std::nullopt;
            EXPECT_EQ(ok, quiet) << "a refused number is reported, a taken one is not";
            return ok ? std::optional<std::int64_t>(value) : std::nullopt;
        };
        EXPECT_EQ(read([&row](bool* ok) { return row.getInt32("#module_num", ok); }), c.int32);
        EXPECT_EQ(read([&row](bool* ok) { return row.getUInt32("#module_num", ok); }), c.uint32);
        EXPECT_EQ(read([&row](bool* ok) { return row.getTruncatedInt32("#module_num", ok); }), c.truncated);
        // lookupInteger has no flag and returns an optional, so it is called outside the helper
        // and needs its own reset.
        resetErrors(true);
        EXPECT_EQ(row.lookupInteger("#module_num"), c.lookup);
    }
}

TEST_F(RowCellAccessors, AValueWithoutTextLogsTheFallbackInsteadOfARowError)
{
    _mapColumnPCell row(21, "Сигналы");
    // Null is not the empty value of the first test: that one reads as 0 with the flag set, while
    // null is refused.
    row.setValue("#scale_x0", Variant::null());
    bool ok = true;
    EXPECT_EQ(row.getNumber("#scale_x0", &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(row.getNumberOr("#scale_x0", 3), 3);
    EXPECT_FALSE(row.isNumber("#scale_x0", true));
    EXPECT_EQ(rowErrors(), std::nullopt);
    EXPECT_EQ(errorStatus(), kStatusProblem);
    // One line for each of the three readers. The fallback is not filed under a row, so it is not
    // held to one report as row errors are.
    EXPECT_EQ(log.texts(), std::vector<std::string>(3, kNullFallback));
}

TEST_F(RowCellAccessors, DecimalSeparatorSettingDoesNotChangeWhatIsRead)
{
    // The setting outlives the test, so it is saved here and put back at the end. The checks
    // between are EXPECTs, which do not return early and skip that.
    const char saved = platform::text::decimalSeparator();
    _mapColumnPCell row(21, "Сигналы");
    row.setValue("#tr_primary", Variant("0,4"));
    row.setValue("#tr_secondary", Variant("0.4"));
    for (char separator : {',', '.'}) {
        platform::text::setDecimalSeparator(separator);
        EXPECT_EQ(row.getNumber("#tr_primary"), 0.4);
        EXPECT_EQ(row.getNumber("#tr_secondary"), 0.4);
    }
    platform::text::setDecimalSeparator(saved);
}

TEST(RowCellValue, CopiesTheValueOrGivesEmpty)
{
    // A null handle is a valid argument and gives an empty value, so callers need not test for it
    // first.
    EXPECT_TRUE(_mapColumnPCell::cellValue(nullptr).isEmpty());
    const CellRef cell = g_lstCellValues->append(Variant("5"));
    EXPECT_EQ(_mapColumnPCell::cellValue(cell), Variant("5"));
}
