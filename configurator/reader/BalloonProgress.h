// The progress of a long step of a run on the run's balloon: the balloon's text as it stood when the step began,
// " =  ", the whole percentage done and "%". The balloon is shown again only when the whole percentage changes, so
// that thousands of rows or error cells update it at most a hundred times; 0 % is never shown.
#pragma once

#include "platform/win/Notifier.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pellimor {

// The balloons of a run stay this long.
inline constexpr int kRunBalloonMs = 30000;

class BalloonProgress {
public:
    // `total` steps make 100 %; with none, nothing is shown.
    BalloonProgress(std::string_view title, platform::win::BalloonKind kind, std::int64_t total);

    // One more step done.
    void stepDone();

private:
    std::string m_title;
    platform::win::BalloonKind m_kind;
    std::string m_prefix;
    std::int64_t m_total;
    std::int64_t m_done = 0;
    int m_shown = 0;
};

} // namespace pellimor
