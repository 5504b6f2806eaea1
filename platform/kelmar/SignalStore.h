// The signal space: the current state of every discrete, analog and counter. It knows nothing of who wrote a value
// or who is told about it; the runtime holds its lock around every call.
#pragma once

#include "platform/kelmar/Journal.h"
#include "platform/kelmar/Kelmar.h"

#include <cstdint>
#include <vector>

namespace kelmar {

class SignalStore {
public:
    struct Discret {
        uint16_t word = 0x8000;
        TTimeUs time{};
        uint32_t quality = 0;
    };

    // What a write left behind: the notification item, the value as the journal shows it, and whether it changed
    // the signal.
    struct Stored {
        TNotifyItem item{};
        double value = 0;
        bool changed = false;
    };

    SignalStore(uint32_t discretCount, uint32_t analogCount, uint32_t counterCount);

    bool inRange(SignalKind kind, uint32_t number) const;

    // Read and write only numbers in range. `word` is the discrete's word, the analog's flags or the counter's
    // status; `quality` is kept for discretes only.
    Discret discret(uint32_t number) const { return m_discrets[number]; }
    ANALOG analog(uint32_t number) const { return m_analogs[number]; }
    COUNTER counter(uint32_t number) const { return m_counters[number]; }
    Stored store(SignalKind kind, uint32_t number, uint32_t word, double value, const TTimeUs& time, uint32_t quality);

private:
    std::vector<Discret> m_discrets;
    std::vector<ANALOG> m_analogs;
    std::vector<COUNTER> m_counters;
};

} // namespace kelmar
