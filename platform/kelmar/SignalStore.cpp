/*
 * Keeps the latest state of every signal in one array per kind, indexed by signal number. A write
 * through store() overwrites the entry and returns what the notification and the journal need,
 * with a flag for whether the signal changed. Numbers are not checked there, so inRange() has to
 * be asked first.
 */
#include "platform/kelmar/SignalStore.h"

#include <cstring>

namespace kelmar {

namespace {

uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

} // namespace

SignalStore::SignalStore(uint32_t discretCount, uint32_t analogCount, uint32_t counterCount)
    : m_discrets(discretCount), m_analogs(analogCount, ANALOG{0x8000, 0.0f}),
      m_counters(counterCount, COUNTER{0x8000, 0})
{
}

bool SignalStore::inRange(SignalKind kind, uint32_t number) const
{
    switch (kind) {
    case SignalKind::Discret:
        return number < m_discrets.size();
    case SignalKind::Analog:
        return number < m_analogs.size();
    case SignalKind::Counter:
        return number < m_counters.size();
    }
    return false;
}

SignalStore::Stored SignalStore::store(SignalKind kind, uint32_t number, uint32_t word, double value,
                                       const TTimeUs& time, uint32_t quality)
{
    Stored stored;
    stored.item.number = number;
    stored.item.time = time;
    switch (kind) {
    case SignalKind::Discret: {
        auto& d = m_discrets[number];
        // Compared before the entry is overwritten. Time is left out: the same word and quality
        // with a new time is stored but is no change.
        stored.changed = d.word != word || d.quality != quality;
        d.word = static_cast<uint16_t>(word);
        d.time = time;
        d.quality = quality;
        stored.item.value = d.word;
        stored.item.word = quality;
        break;
    }
    case SignalKind::Analog: {
        auto& a = m_analogs[number];
        float newValue = static_cast<float>(value);
        // Compares bits, after narrowing to float as stored: a repeated identical NaN is no
        // change, while 0.0 over -0.0 is one.
        stored.changed = a.flags != word || std::memcmp(&a.value, &newValue, sizeof newValue) != 0;
        a.flags = static_cast<uint16_t>(word);
        a.value = newValue;
        stored.item.value = a.flags;
        // The item carries the float as raw bits: 1.0 travels as 0x3F800000.
        stored.item.word = floatBits(a.value);
        stored.value = a.value;
        break;
    }
    case SignalKind::Counter: {
        auto& c = m_counters[number];
        stored.changed = c.status != word || c.value != static_cast<uint32_t>(value);
        c.status = static_cast<uint16_t>(word);
        c.value = static_cast<uint32_t>(value);
        stored.item.value = c.status;
        stored.item.word = c.value;
        stored.value = c.value;
        break;
    }
    }
    return stored;
}

} // namespace kelmar
