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
    const std::vector<Case> cases = {
        {"1,5", 1.5},    {"1.5", 1.5}, {" -2,25 ", -2.25}, {"+3", 3.0}, {"1e3", 1000.0}, {"1,5E-2", 0.015},
        {".5", 0.5},     {"5.", 5.0},  {"", {}},           {"abc", {}}, {"1,5,1", {}},   {"1.5.1", {}},
        {"1,000.5", {}}, {"1e", {}},   {"inf", {}},        {"nan", {}}, {"0x10", {}},    {"--1", {}},
        {"1 000", {}},   {"e5", {}},   {"1e400", {}},
    };
    for (const auto& c : cases) {
        const auto v = parseDouble(c.text);
        ASSERT_EQ(v.has_value(), c.value.has_value()) << "'" << c.text << "'";
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
        }
    }
}

TEST(Numbers, ParseIntegersWithRanges)
{
    EXPECT_EQ(parseInt32(" 42 "), 42);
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
    setDecimalSeparator(',');
    EXPECT_EQ(formatDouble(1.5), "1,5");
    EXPECT_EQ(parseDouble(formatDouble(2.75)), 2.75);
}

TEST(Numbers, TruncationToInt32HoldsAtTheEndsOfTheRange)
{
    const struct {
        double value;
        std::int32_t expected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {65536.0, 65536},
        {2147483647.9, 2147483647},
        {1e12, 2147483647},
        {-1e12, -2147483647 - 1},
        {std::numeric_limits<double>::infinity(), 2147483647},
        {-std::numeric_limits<double>::infinity(), -2147483647 - 1},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(truncateToInt32(c.value), c.expected) << c.value;
}
