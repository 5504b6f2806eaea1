/*
 * Counts finished steps and turns them into a percentage appended to the balloon text captured at
 * construction, so successive updates do not pile up.
 */
#include "reader/BalloonProgress.h"

#include "platform/text/Numbers.h"

namespace pellimor {

BalloonProgress::BalloonProgress(std::string_view title, platform::win::BalloonKind kind, std::int64_t total)
    : m_title(title), m_kind(kind), m_prefix(platform::win::notifier().balloonText()), m_total(total)
{
}

void BalloonProgress::stepDone()
{
    ++m_done;
    if (m_total <= 0)
        return;
    // Truncated, not rounded: of 3000 steps, the first 29 give 0, which equals the initial
    // m_shown, and step 30 shows 1.
    const auto percent = static_cast<int>(static_cast<double>(m_done) * 100.0 / static_cast<double>(m_total));
    if (percent == m_shown)
        return;
    m_shown = percent;
    platform::win::notifier().balloon(m_title, m_prefix + " =  " + platform::text::formatInt(percent) + "%", m_kind,
                                      kRunBalloonMs);
}

} // namespace pellimor
