// The global signal numbers an expression text mentions: every maximal run of decimal digits is one number, whatever
// stands before it (a letter of a signal reference, an operator, a blank). Prohibition expressions hide quoted parts
// (an apostrophe or a double quote opens and closes them alike); group lists know no quotes.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pellimor {

struct ExpressionNumbers {
    std::set<int> numbers;             // ascending, each once
    std::vector<int> repeated;         // numbers met again after their first run, in text order
    std::vector<std::string> tooLarge; // digit runs whose value does not fit into an int (never recorded as numbers)
};

// Walks the text once; leading zeros are ignored ("007" is 7). A run whose value passes INT_MAX is not converted
// but kept as text in `tooLarge`, so a huge run can neither overflow nor stand for another signal.
ExpressionNumbers scanExpressionNumbers(std::string_view text, bool quotesHide);

// A digit run as messages show it: runs longer than 20 digits are cut and end in "...".
std::string shownDigitRun(std::string_view run);

} // namespace pellimor
