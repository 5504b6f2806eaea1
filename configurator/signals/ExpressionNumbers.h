// The global signal numbers a signal expression or a group list mentions: every maximal run of decimal digits,
// whatever stands before it. Runs too long for a signal number are kept apart rather than wrapped or cut.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pellimor {

struct ExpressionNumbers {
    std::set<int> numbers;
    // Each number in the order it was met, repeats included.
    std::vector<int> inOrder;
    // Runs of digits whose value is past the largest signal number, as written.
    std::vector<std::string> tooBig;
};

// `skipQuoted`: the apostrophe and the double quote both open and close a quoted part, and digits in it are not
// numbers (expressions); without it every digit counts (group lists).
ExpressionNumbers scanExpressionNumbers(std::string_view text, bool skipQuoted);

} // namespace pellimor
