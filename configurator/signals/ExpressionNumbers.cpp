/*
 * Extracts digit runs from an expression in a single pass, sorting them into distinct numbers,
 * repeats and runs too large for an int. The scan keeps an open run and closes it at a non-digit,
 * at a quote when quotes hide, or at the end of the text. Signs are not read, so "-7" yields 7.
 */
#include "signals/ExpressionNumbers.h"

#include <limits>

namespace pellimor {

namespace {

bool isQuote(char c)
{
    return c == '\'' || c == '"';
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

ExpressionNumbers scanExpressionNumbers(std::string_view text, bool quotesHide)
{
    ExpressionNumbers found;
    constexpr int kMax = std::numeric_limits<int>::max();
    bool inQuotes = false;
    std::size_t runStart = 0;
    bool inRun = false;
    int value = 0;
    bool overflow = false;

    const auto endRun = [&](std::size_t end) {
        if (!inRun)
            return;
        inRun = false;
        if (overflow) {
            found.tooLarge.emplace_back(text.substr(runStart, end - runStart));
            return;
        }
        // A number is listed as repeated once per further run: "5,5,5" gives numbers {5} and
        // repeated {5, 5}.
        if (!found.numbers.insert(value).second)
            found.repeated.push_back(value);
    };

    // Bytes suffice: a digit or a quote never occurs inside a multi-byte UTF-8 character.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quotesHide && isQuote(c)) {
            // A quote also ends a run, so 12'5'3 yields 12 and 3, not 123. An unclosed quote hides
            // the rest of the text.
            endRun(i);
            inQuotes = !inQuotes;
            continue;
        }
        if (quotesHide && inQuotes)
            continue;
        if (!isAsciiDigit(c)) {
            endRun(i);
            continue;
        }
        const int digit = c - '0';
        if (!inRun) {
            inRun = true;
            runStart = i;
            value = 0;
            overflow = false;
        }
        // The run stays open after overflow so that its full text is kept.
        if (overflow)
            continue;
        // Tested before multiplying, as signed overflow is undefined. With value 214748364, digit
        // 7 still fits and digit 8 does not.
        if (value > (kMax - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
    }
    // A run that reaches the end of the text has no following character to close it.
    endRun(text.size());
    return found;
}

std::string shownDigitRun(std::string_view run)
{
    constexpr std::size_t kShown = 20;
    if (run.size() <= kShown)
        return std::string(run);
    return std::string(run.substr(0, kShown)) + "...";
}

} // namespace pellimor
