// The signal numbers an expression text mentions: every digit run outside quotes, each once, and runs too large for a
// signal number refused rather than wrapped.
#include "signals/ExpressionNumbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pellimor;

namespace {

// One row holds a text and the three results expected of a single scan of it. Rows list `numbers`
// in ascending order, not in text order: "d007 or 00" meets 7 first, yet its row says 0, 7.
struct ScanCase {
    const char* label;
    std::string text;
    // Goes to the scan as its second argument. With true, digits between quotes are left out; with
    // false, quotes have no effect and '12' counts as 12.
    bool quotesHide;
    std::vector<int> numbers;
    // Numbers met again after their first occurrence: "12, 15, 12" puts 12 here, while `numbers`
    // still holds it once.
    std::vector<int> repeated;
    // Runs above 2147483647 are kept as text because an int cannot hold them.
    std::vector<std::string> tooLarge;
};

class Scan : public testing::TestWithParam<ScanCase> {};

TEST_P(Scan, FindsEveryDigitRunOnce)
{
    const ScanCase& c = GetParam();
    const ExpressionNumbers found = scanExpressionNumbers(c.text, c.quotesHide);
    // Copied into a vector so that it can be compared with the table's list; the copy keeps the
    // collection's own order.
    EXPECT_EQ(std::vector<int>(found.numbers.begin(), found.numbers.end()), c.numbers);
    EXPECT_EQ(found.repeated, c.repeated);
    EXPECT_EQ(found.tooLarge, c.tooLarge);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Scan,
    testing::Values(ScanCase{"References", "d12 and not d15", true, {12, 15}, {}, {}},
                    ScanCase{"LeadingZeros", "d007 or 00", true, {0, 7}, {}, {}},
                    ScanCase{"RunAtTheEnd", "a1+a22", true, {1, 22}, {}, {}},
                    ScanCase{"Repeats", "12, 15, 12", false, {12, 15}, {12}, {}},
                    ScanCase{"QuotedPartsHidden", "d1 = 'd20' or d3 = \"x4\"", true, {1, 3}, {}, {}},
                    // Either quote closes what the other opened.
                    ScanCase{"MixedQuotes", "d5 'd6\" d7", true, {5, 7}, {}, {}},
                    ScanCase{"QuotesCountInGroupLists", "'12' \"15\"", false, {12, 15}, {}, {}},
                    ScanCase{"LargestNumber", "d2147483647", true, {2147483647}, {}, {}},
                    ScanCase{"OverflowRefused", "d2147483648 or d9", true, {9}, {}, {"2147483648"}},
                    ScanCase{"LongRunRefused", "d" + std::string(40, '9'), true, {}, {}, {std::string(40, '9')}},
                    ScanCase{"Cyrillic", "НЕ д12 ИЛИ д3", true, {3, 12}, {}, {}},
                    ScanCase{"Empty", "", true, {}, {}, {}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.label); });

TEST(ShownDigitRun, LongRunsAreCut)
{
    // Ten digits pass unchanged, though the value is too large for an int: length decides, not
    // value. Of 25 sevens the first 20 stay, followed by three dots.
    EXPECT_EQ(shownDigitRun("2147483648"), "2147483648");
    EXPECT_EQ(shownDigitRun(std::string(25, '7')), std::string(20, '7') + "...");
}

} // namespace
