/*
 * Calls OnTimer periodically, driven either by a QTimer or by the clock installed when the timer
 * was constructed; in the QTimer case both setters restart it, so a change begins a full new
 * interval.
 */
#include "svgpanel/TTimer.h"

#include <QTimer>

namespace pellimor::svgpanel {

namespace {
TimerClock* gTimerClock = nullptr;
} // namespace

void SetTimerClock(TimerClock* clock)
{
    gTimerClock = clock;
}

TTimer::TTimer() : m_clock(gTimerClock)
{
    if (m_clock) {
        m_clock->Attach(this);
        return;
    }
    m_qtimer = std::make_unique<QTimer>();
    QObject::connect(m_qtimer.get(), &QTimer::timeout, [this] { Fire(); });
    Restart();
}

TTimer::~TTimer()
{
    if (m_clock)
        m_clock->Detach(this);
}

void TTimer::SetInterval(int ms)
{
    m_interval = ms;
    Restart();
}

void TTimer::SetEnabled(bool value)
{
    m_enabled = value;
    Restart();
}

void TTimer::Fire()
{
    if (m_enabled && OnTimer)
        OnTimer();
}

void TTimer::Restart()
{
    if (!m_qtimer)
        return;
    m_qtimer->stop();
    // An interval of zero or less leaves the timer stopped, whereas QTimer given 0 would fire on
    // every pass of the event loop.
    if (m_enabled && m_interval > 0)
        m_qtimer->start(m_interval);
}

} // namespace pellimor::svgpanel
