#include "RecordingLogSink.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/mapColumnPCell.h"

#include "platform/text/Numbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace pellimor;

namespace {

class RowCellAccessors : public ::testing::Test {
protected:
    void SetUp() override { resetErrors(true); }
    void TearDown() override { resetErrors(false); }

    // The texts recorded for the test row, or nothing when it has none.
    static std::optional<std::string> rowErrors()
    {
        const auto errors = sheetErrors();
        const auto sheet = errors.find("Сигналы");
        if (sheet == errors.end())
            return std::nullopt;
        return sheet->second.at(21);
    }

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
        bool ok = !c.ok;
        EXPECT_EQ(row.getNumber("#precision", &ok), c.number);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(rowErrors(), c.error);
        if (c.error) {
            EXPECT_EQ(log.texts(), std::vector<std::string>{"ОШИБКА!!!   " + *c.error + "  (21)"});
        }

        resetErrors(true);
        EXPECT_EQ(row.getNumberOr("#precision", 5), c.ok && c.cell ? c.number : 5);
        EXPECT_EQ(rowErrors(), c.error);

        resetErrors(true);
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
    EXPECT_FALSE(row.isNumber("#aperture", true));
    EXPECT_EQ(rowErrors(), std::nullopt);
    bool ok = true;
    EXPECT_EQ(row.getNumber("#aperture", &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(rowErrors(), "Некорректное число = <>.");
}

TEST_F(RowCellAccessors, EachFailedReadIsReportedAgain)
{
    _mapColumnPCell row(21, "Сигналы");
    row.setValue("#bounce", Variant("x"));
    row.getNumber("#bounce");
    row.getNumberOr("#bounce", 1);
    EXPECT_EQ(rowErrors(), "Некорректное число = <x>.\nНекорректное число = <x>.");
    EXPECT_EQ(rowsWithErrors(), 1);
    EXPECT_EQ(errorStatus(), kStatusRowError);
}

TEST_F(RowCellAccessors, AValueWithoutTextLogsTheFallbackInsteadOfARowError)
{
    _mapColumnPCell row(21, "Сигналы");
    row.setValue("#scale_x0", Variant::null());
    bool ok = true;
    EXPECT_EQ(row.getNumber("#scale_x0", &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(row.getNumberOr("#scale_x0", 3), 3);
    EXPECT_FALSE(row.isNumber("#scale_x0", true));
    EXPECT_EQ(rowErrors(), std::nullopt);
    EXPECT_EQ(errorStatus(), kStatusProblem);
    EXPECT_EQ(log.texts(), std::vector<std::string>(3, kNullFallback));
}

TEST_F(RowCellAccessors, DecimalSeparatorSettingDoesNotChangeWhatIsRead)
{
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
    EXPECT_TRUE(_mapColumnPCell::cellValue(nullptr).isEmpty());
    const CellRef cell = g_lstCellValues->append(Variant("5"));
    EXPECT_EQ(_mapColumnPCell::cellValue(cell), Variant("5"));
}
