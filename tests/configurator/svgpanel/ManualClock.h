// A test clock for the SVG unit's timers: every timer made while it is installed ticks only when the clock is
// advanced, once per full interval passed.
#pragma once

#include "svgpanel/TTimer.h"

#include <algorithm>
#include <map>

namespace pellimor::svgpanel {

class ManualClock : public TimerClock {
public:
    ManualClock() { SetTimerClock(this); }
    ~ManualClock() override { SetTimerClock(nullptr); }

    void Attach(TTimer* timer) override { m_elapsed[timer] = 0; }
    void Detach(TTimer* timer) override { m_elapsed.erase(timer); }

    void Advance(int ms)
    {
        for (int step = 0; step < ms; ++step) {
            for (auto it = m_elapsed.begin(); it != m_elapsed.end();) {
                TTimer* timer = it->first;
                ++it; // a handler may free its own timer
                if (!timer->Enabled() || timer->Interval() <= 0)
                    continue;
                if (++m_elapsed[timer] >= timer->Interval()) {
                    m_elapsed[timer] = 0;
                    timer->Fire();
                }
            }
        }
    }

private:
    std::map<TTimer*, int> m_elapsed;
};

} // namespace pellimor::svgpanel
