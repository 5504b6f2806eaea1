// An interval timer whose ticks arrive on the user-interface thread's event loop. A test installs a TimerClock,
// and every timer made while it is installed ticks only when that clock is advanced.
#pragma once

#include <functional>
#include <memory>

class QTimer;

namespace pellimor::svgpanel {

class TTimer;

class TimerClock {
public:
    virtual ~TimerClock() = default;
    virtual void Attach(TTimer* timer) = 0;
    virtual void Detach(TTimer* timer) = 0;
};

// The clock that timers made from now on attach to; nullptr returns them to the event loop.
void SetTimerClock(TimerClock* clock);

class TTimer {
public:
    TTimer();
    virtual ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    int Interval() const { return m_interval; }
    void SetInterval(int ms);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);

    std::function<void()> OnTimer;

    // One tick: calls OnTimer when the timer is enabled and the handler set.
    void Fire();

private:
    void Restart();

    int m_interval = 1000;
    bool m_enabled = true;
    TimerClock* m_clock = nullptr;
    std::unique_ptr<QTimer> m_qtimer;
};

} // namespace pellimor::svgpanel
