// The displayed text of numbers and texts under number format codes, as Excel shows them with Russian regional
// settings (decimal comma, no-break space between thousands).
#include "platform/excel/NumberFormat.h"

#include <gtest/gtest.h>

using platform::excel::NumberFormat;

namespace {

std::string shown(const std::string& code, double value)
{
    std::string out;
    NumberFormat(code).appendNumber(out, value);
    return out;
}

const std::string nbsp = "\xC2\xA0";

} // namespace

TEST(NumberFormatTest, ShowsNumbersAsExcelDoes)
{
    struct Case {
        std::string code;
        double value;
        std::string text;
    } cases[] = {
        // General: at most eleven characters, then scientific
        {"General", 0, "0"},
        {"General", 42, "42"},
        {"General", -7, "-7"},
        {"General", 3.14159, "3,14159"},
        {"General", 0.1 + 0.2, "0,3"},
        {"General", 1.0 / 3, "0,333333333"},
        {"General", 12345678901, "12345678901"},
        {"General", 123456789012, "1,23457E+11"},
        {"General", 0.00001234, "1,234E-05"},
        {"General", 1234.5678901234, "1234,56789"},
        // integers and fixed decimals, halves away from zero on the decimal value
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00", 3.14159, "3,14"},
        {"0.00", 2.675, "2,68"},
        {"0.00", -0.001, "0,00"},
        {"0.0#", 1.5, "1,5"},
        {"000", 7, "007"},
        // thousands and scaling
        {"#,##0", 1234567, "1" + nbsp + "234" + nbsp + "567"},
        {"#,##0.00", -1234.5, "-1" + nbsp + "234,50"},
        {"#,##0", 999, "999"},
        {"0.0,", 12345, "12,3"},
        // percent and exponent
        {"0%", 0.25, "25%"},
        {"0.00%", 0.125, "12,50%"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.00E+00", 0.00012, "1,20E-04"},
        // sections, literals, conditions
        {"0.00;(0.00);\"zero\"", -2, "(2,00)"},
        {"0.00;(0.00);\"zero\"", 0, "zero"},
        {"0\" кВ\"", 110, "110 кВ"},
        {"[Red][<0]\"neg\";[>=100]\"big\";0", 150, "big"},
        {"[$-419]0.0", 1.25, "1,3"},
        {"#,##0\\ \"₽\"", 1500, "1" + nbsp + "500 ₽"},
        {"@", 12, "12"},
        // dates and times
        {"dd.mm.yyyy", 45356, "05.03.2024"},
        {"d/m/yy", 45356, "5.3.24"},
        {"dd.mm.yyyy h:mm", 45356.6041666667, "05.03.2024 14:30"},
        {"hh:mm:ss", 0.5 + 1.0 / 86400 * 0.6, "12:00:01"},
        {"[h]:mm", 1.5, "36:00"},
        {"h:mm AM/PM", 0.75, "6:00 PM"},
        {"d mmmm yyyy", 45356, "5 март 2024"},
        {"ddd dd.mm", 45356, "Вт 05.03"},
        {"mm:ss.0", 1.0 / 86400 * 61.25, "01:01,3"},
        {"dd.mm.yyyy", 60, "29.02.1900"},
        {"dd.mm.yyyy", 1, "01.01.1900"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.code, c.value), c.text) << c.code << " " << c.value;
}

TEST(NumberFormatTest, ShowsTextsThroughTheTextSection)
{
    struct Case {
        std::string code, value, text;
    } cases[] = {
        {"General", "abc", "abc"},
        {"@", "007", "007"},
        {"0.00", "text", "text"},
        {"0;-0;0;\"<\"@\">\"", "x", "<x>"},
        {"@\" kV\"", "110", "110 kV"},
    };
    for (const auto& c : cases) {
        std::string out;
        NumberFormat(c.code).appendText(out, c.value);
        EXPECT_EQ(out, c.text) << c.code;
    }
}

TEST(NumberFormatTest, KnowsWhichFormatsAreDates)
{
    EXPECT_TRUE(NumberFormat(NumberFormat::builtinCode(14)).isDate());
    EXPECT_TRUE(NumberFormat(NumberFormat::builtinCode(22)).isDate());
    EXPECT_TRUE(NumberFormat("[h]:mm").isDate());
    EXPECT_FALSE(NumberFormat(NumberFormat::builtinCode(0)).isDate());
    EXPECT_FALSE(NumberFormat("0.00\" h\"").isDate());
    EXPECT_FALSE(NumberFormat("#,##0").isDate());
    EXPECT_EQ(NumberFormat::builtinCode(14), "dd.mm.yyyy");
}
