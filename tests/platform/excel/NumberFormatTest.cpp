// The displayed text of numbers and texts under number format codes, as Excel shows them with Russian regional
// settings (decimal comma, no-break space between thousands).
#include "platform/excel/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using platform::excel::NumberFormat;

namespace {

// Builds a new format for each call and lets it append to an empty string, so the result is
// exactly what appendNumber adds, with nothing left over from an earlier case.
std::string shown(const std::string& code, double value)
{
    std::string out;
    NumberFormat(code).appendNumber(out, value);
    return out;
}

// U+00A0 in UTF-8, two bytes. Expected texts are joined from this constant because inside a
// literal the character would look just like an ordinary space, and the comparison is byte by
// byte.
const std::string nbsp = "\xC2\xA0";

} // namespace

TEST(NumberFormatTest, ShowsNumbersAsExcelDoes)
{
    // Rounding works on the decimal a user sees, not on the stored double: 2.675 is held slightly
    // below that value, yet has to show 2,68. A comma after the last digit place divides by a
    // thousand, so 12345 under "0.0," becomes 12.345 and shows 12,3. A negative number that rounds
    // to zero loses its sign, as -0.001 under 0.00 does.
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
        // what a part may still say but no cell holds: an error whatever the format
        {"0.00;-0.00", std::numeric_limits<double>::quiet_NaN(), "#ЧИСЛО!"},
        {"0.00", std::numeric_limits<double>::infinity(), "#ЧИСЛО!"},
        {"dd.mm.yyyy", std::numeric_limits<double>::infinity(), "#ЧИСЛО!"},
    };
    // EXPECT_EQ lets the loop run on after a mismatch, so one run reports all failing rows; the
    // streamed code and value tell them apart.
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.code, c.value), c.text) << c.code << " " << c.value;
}

// Where a format has a fourth section, the text goes through it with @ replaced by the text, so x
// comes out between angle brackets. A format made just for numbers, such as 0.00, leaves the text
// as it is, and the text 007 keeps its zeros because it is not turned into a number.
TEST(NumberFormatTest, ShowsTextsThroughTheTextSection)
{
    struct Case {
        std::string code, value, text;
    } cases[] = {
        {"General", "abc", "abc"},          {"@", "007", "007"},           {"0.00", "text", "text"},
        {"0;-0;0;\"<\"@\">\"", "x", "<x>"}, {"@\" kV\"", "110", "110 kV"},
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
    // The h stands inside quotes, so it is literal text and must not make the format a date; a
    // search for date letters that ignored quoting would fail here.
    EXPECT_FALSE(NumberFormat("0.00\" h\"").isDate());
    EXPECT_FALSE(NumberFormat("#,##0").isDate());
    EXPECT_EQ(NumberFormat::builtinCode(14), "dd.mm.yyyy");
}

// Both ways of formatting must give the same bytes for each code and value, so a change to either
// one that alters rounding, sign or grouping shows up here without an expected text having been
// written for it.
TEST(NumberFormatTest, FastPathShowsWhatTheGeneralMachineryShows)
{
    // The formats the fast path takes, and neighbours that it must leave to the general machinery.
    const std::vector<std::string> codes = {"General",
                                            "0",
                                            "0.00",
                                            "#,##0",
                                            "#,##0.00",
                                            "0.0",
                                            "0.000",
                                            "#,##0.0000",
                                            "000000",
                                            "#",
                                            "#.00",
                                            "#,###",
                                            "[Red]0.00",
                                            "[$-419]#,##0.00",
                                            "0.000000000000000",
                                            "00000000000000000000.0",
                                            "000000000000000000000",
                                            "0.00;-0.00",
                                            "0.0%",
                                            "0\" кВ\"",
                                            "#,##0,",
                                            "0.0#",
                                            "?0.00",
                                            "0.00E+00",
                                            "dd.mm.yyyy"};

    // Hand-picked edges: negative zero, the neighbours of 10, the smallest and largest doubles,
    // infinities and NaN. 99999999999.5 has eleven whole digits and rounds up to twelve, past the
    // width General allows. 9007199254740993 has no double of its own and is stored as
    // 9007199254740992.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1,
                                  -1,
                                  0.5,
                                  2.675,
                                  1.005,
                                  0.125,
                                  0.0001,
                                  0.00009999,
                                  0.1 + 0.2,
                                  1.0 / 3,
                                  123456.789,
                                  99999999999.5,
                                  1e11,
                                  1e11 - 0.5,
                                  1e15,
                                  1e15 - 1,
                                  999999999999999.9,
                                  9007199254740993.0,
                                  std::nextafter(10.0, 0.0),
                                  std::nextafter(10.0, 20.0),
                                  std::nextafter(0.001, 1.0),
                                  5e-324,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // A fixed seed gives the same values in each run, so a reported difference can be reproduced.
    // Adding or removing a draw changes the values after it.
    std::mt19937_64 rng(20240305);
    // Gives 0 to n - 1; n must not be zero, since it is the divisor.
    auto below = [&](std::uint64_t n) { return rng() % n; };
    for (int i = 0; i < 6000; ++i) {
        const int decimals = static_cast<int>(below(16));
        const double scale = std::pow(10.0, decimals);
        // The bound runs from 10 to 10^16, so the integer has at most sixteen digits; above 2^53
        // the conversion to double may round it.
        const double digits = static_cast<double>(below(static_cast<std::uint64_t>(std::pow(10.0, 1 + below(16)))));
        double v = 0;
        switch (i % 4) {
        case 0: // a decimal of a few places, as cells hold them
            // Parsing text gives the double nearest to the decimal: digits 2675 with 3 decimals
            // become 2675e-3, which is 2.675.
            v = std::strtod(
                (std::to_string(static_cast<std::uint64_t>(digits)) + "e-" + std::to_string(decimals)).c_str(),
                nullptr);
            break;
        case 1: // the same, one step off
            v = std::nextafter(digits / scale, below(2) ? 0.0 : 1e300);
            break;
        case 2: // any double of a wide range
            // Shifting by 11 leaves 53 random bits, which a double holds exactly; the exponent
            // from -100 to 9 then spreads the values from tiny fractions to just below 2^62.
            v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(below(110)) - 100);
            break;
        default: // a half at the last place shown
            // Aims at a rounding tie: digits 12 and a divisor of 100 give 0.125, which lies
            // halfway for a format with two decimals.
            v = (digits + 0.5) / std::pow(10.0, static_cast<double>(below(4)));
        }
        values.push_back(below(2) ? -v : v);
    }

    std::vector<std::string> differences;
    for (const auto& code : codes) {
        const NumberFormat format(code);
        for (const double v : values) {
            std::string fast, general;
            format.appendNumber(fast, v);
            format.appendNumberGeneral(general, v);
            // Stops collecting at ten differences, though the loops run on, so a broken path gives
            // a short report instead of thousands of entries.
            if (fast != general && differences.size() < 10) {
                char value[40];
                // Seventeen significant digits identify a double uniquely, so the reported value
                // can be put back into a test unchanged.
                std::snprintf(value, sizeof value, "%.17g", v);
                differences.push_back(code + " " + value + ": \"" + fast + "\" instead of \"" + general + "\"");
            }
        }
    }
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
}
