/*
 * Pins how numbers are read from text, written as text and narrowed from a double to an integer
 * range. Reading takes a comma or a point, while writing uses one separator that a setter changes
 * for later calls. Input that cannot be represented gives an empty optional, so the tables pair
 * each input with either a value or nothing.
 */
#include "platform/text/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace platform::text;

TEST(Numbers, ParseDoubleAcceptsCommaAndPoint)
{
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // The separator may occur once and there is no grouping, so "1,000.5" is refused and not read
    // as 1000.5. Digits may be absent on one side of the separator but not after an "e". "1e400"
    // is well formed but exceeds a double, and is refused where a plain conversion could give
    // infinity.
    const std::vector<Case> cases = {
        {"1,5", 1.5},    {"1.5", 1.5}, {" -2,25 ", -2.25}, {"+3", 3.0}, {"1e3", 1000.0}, {"1,5E-2", 0.015},
        {".5", 0.5},     {"5.", 5.0},  {"", {}},           {"abc", {}}, {"1,5,1", {}},   {"1.5.1", {}},
        {"1,000.5", {}}, {"1e", {}},   {"inf", {}},        {"nan", {}}, {"0x10", {}},    {"--1", {}},
        {"1 000", {}},   {"e5", {}},   {"1e400", {}},
    };
    for (const auto& c : cases) {
        const auto v = parseDouble(c.text);
        // This check must be the fatal kind: once it has passed, a value in v means c.value holds
        // one too, and dereferencing it below is valid.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << "'" << c.text << "'";
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
        }
    }
}

TEST(Numbers, ParseIntegersWithRanges)
{
    EXPECT_EQ(parseInt32(" 42 "), 42);
    // The lowest value has a magnitude one above INT32_MAX, so it cannot be read as a positive
    // int32 and then negated.
    EXPECT_EQ(parseInt32("-2147483648"), INT32_MIN);
    EXPECT_EQ(parseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(parseInt32("+7"), 7);
    EXPECT_EQ(parseInt32("7a"), std::nullopt);
    EXPECT_EQ(parseInt32("1,5"), std::nullopt);
    EXPECT_EQ(parseUInt32("4294967295"), 4294967295u);
    EXPECT_EQ(parseUInt32("-1"), std::nullopt);
    EXPECT_EQ(parseInt64("99999999999999999999"), std::nullopt);
    EXPECT_EQ(parseInt64(""), std::nullopt);
    // One sign at most: "+-5" is not a number.
    EXPECT_EQ(parseInt64("+-5"), std::nullopt);
    EXPECT_EQ(parseInt32("-+5"), std::nullopt);
    EXPECT_EQ(parseUInt32("+-0"), std::nullopt);
}

TEST(Numbers, FormatDoubleAsThePlatformShowsIt)
{
    struct Case {
        double value;
        std::string text;
    };
    // At most fifteen significant digits are shown, which hides the binary error of 0.1 + 0.2 and
    // ends 1/3 after fifteen threes. The exponent form begins at 1E15 and, for small values, below
    // 0,0001.
    const std::vector<Case> cases = {
        {0.0, "0"},         {1.5, "1,5"},
        {-2.25, "-2,25"},   {100.0, "100"},
        {0.1 + 0.2, "0,3"}, {1e20, "1E20"},
        {1.5e-7, "1,5E-7"}, {0.0001, "0,0001"},
        {0.00001, "1E-5"},  {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},     {1.0 / 3.0, "0,333333333333333"},
        {-0.5, "-0,5"},     {12345.678, "12345,678"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDouble(c.value), c.text) << c.value;
}

TEST(Numbers, DecimalSeparatorIsOneSetting)
{
    setDecimalSeparator('.');
    EXPECT_EQ(formatDouble(1.5), "1.5");
    // The comma has to be set again before the test ends, because the setting outlives it and the
    // table of formatted values above expects commas.
    setDecimalSeparator(',');
    EXPECT_EQ(formatDouble(1.5), "1,5");
    EXPECT_EQ(parseDouble(formatDouble(2.75)), 2.75);
}

// A value past a field's range is refused, never held at an end: also past the 64-bit range, where a cast alone
// would be undefined. A fraction is no whole number for any range, never truncated or rounded.
TEST(Numbers, AWholeNumberInARangeRefusesWhatTheRangeCannotHold)
{
    constexpr std::int64_t int32Min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
    // As a double this bound rounds up to 2^63, so comparing a value with the converted bound
    // would let 2^63 through. The lowest bound, -2^63, is exact and therefore accepted.
    constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
    const struct {
        double value;
        std::int64_t lowest, highest;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {2.0, int32Min, int32Max, 2},
        {2.9, int32Min, int32Max, std::nullopt},
        {-2.9, int32Min, int32Max, std::nullopt},
        {-0.5, 0, 4294967295, std::nullopt},
        {3.0000000001, int32Min, int32Max, std::nullopt},
        {2147483647.0, int32Min, int32Max, int32Max},
        {2147483647.9, int32Min, int32Max, std::nullopt},
        {2147483648.0, int32Min, int32Max, std::nullopt},
        {-2147483648.0, int32Min, int32Max, int32Min},
        {-2147483649.0, int32Min, int32Max, std::nullopt},
        {4294967295.0, 0, 4294967295, 4294967295},
        {4294967296.0, 0, 4294967295, std::nullopt},
        {-1.0, 0, 4294967295, std::nullopt},
        {0.0, 1, int32Max, std::nullopt},
        {1e20, int64Min, int64Max, std::nullopt},
        {-1e20, int64Min, int64Max, std::nullopt},
        {9223372036854775807.0, int64Min, int64Max, std::nullopt}, // the double is 2^63
        {-9223372036854775808.0, int64Min, int64Max, int64Min},
        {std::numeric_limits<double>::infinity(), int64Min, int64Max, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), int64Min, int64Max, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wholeInRange(c.value, c.lowest, c.highest), c.expected)
            << c.value << " in " << c.lowest << ".." << c.highest;
}
