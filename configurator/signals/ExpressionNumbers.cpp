#include "signals/ExpressionNumbers.h"

#include <climits>

namespace pellimor {

ExpressionNumbers scanExpressionNumbers(std::string_view text, bool skipQuoted)
{
    ExpressionNumbers found;
    bool quoted = false;
    std::string run;
    const auto endRun = [&found, &run] {
        if (run.empty())
            return;
        long long value = 0;
        bool tooBig = false;
        for (const char digit : run) {
            value = value * 10 + (digit - '0');
            if (value > INT_MAX) {
                tooBig = true;
                break;
            }
        }
        if (tooBig) {
            found.tooBig.push_back(run);
        } else {
            found.numbers.insert(static_cast<int>(value));
            found.inOrder.push_back(static_cast<int>(value));
        }
        run.clear();
    };
    for (const char c : text) {
        if (skipQuoted && (c == '\'' || c == '"')) {
            endRun();
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c >= '0' && c <= '9')
            run.push_back(c);
        else
            endRun();
    }
    endRun();
    return found;
}

} // namespace pellimor
