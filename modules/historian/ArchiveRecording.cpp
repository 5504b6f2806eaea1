// Tessaly's recording: every reported change of a listed signal goes into each event archive of its kind, and the
// one-second period archives take the values of their signals once a second.
#include "modules/historian/Tessaly.h"

#include <algorithm>
#include <cstring>

namespace tessaly {

namespace {

struct Change {
    uint32_t number;
    TTimeUs time;
    uint16_t word;  // value word or status word
    uint32_t extra; // the discrete's 32-bit word, or the analog's or counter's value
};

template <class T> void put(uint8_t*& at, const T& value)
{
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
}

void record(uint8_t typeArc, const Change& change)
{
    for (Archive& archive : state().events) {
        if (archive.typeArc != typeArc ||
            !std::binary_search(archive.signals.begin(), archive.signals.end(), change.number))
            continue;
        uint8_t* at = archive.cache.append();
        put(at, change.number);
        put(at, change.time);
        if (typeArc == 3) {
            put(at, change.word);
            put(at, change.extra);
        } else {
            put(at, change.extra);
            put(at, change.word);
            put(at, uint32_t{0});
        }
    }
}

TTimeUs nowUs()
{
    TTimeUs now;
    TimeGetUs(&now);
    return now;
}

} // namespace

void onSignalChange(const TMessage* message)
{
    switch (message->type) {
    case KELMAR_MSG_DISCRET: {
        const auto* m = reinterpret_cast<const TMsgDiscret*>(message);
        TTimeUs time = m->time;
        if (time.s == 0)
            time = nowUs();
        record(3, Change{m->number, time, m->value, m->word});
        break;
    }
    case KELMAR_MSG_ANALOG:
    case KELMAR_MSG_COUNTER: {
        const auto* m = reinterpret_cast<const TMsgCounter*>(message);
        record(message->type == KELMAR_MSG_ANALOG ? 4 : 5, Change{m->number, nowUs(), m->status, m->value});
        break;
    }
    default:
        break;
    }
}

void splitNotifyList(TMessage* message)
{
    auto* m = reinterpret_cast<TMsgNotifyList*>(message);
    void* list = m->list;
    // An empty list has no element size; elements shorter than a change are read as far as they go.
    if (list && m->count > 0) {
        size_t elementSize = m->size / m->count;
        size_t taken = std::min<size_t>(elementSize, sizeof(TNotifyItem));
        for (uint32_t i = 0; i < m->count; ++i) {
            TNotifyItem item{};
            std::memcpy(&item, static_cast<const uint8_t*>(list) + i * elementSize, taken);
            TTimeUs time = item.time;
            if (time.s == 0)
                time = nowUs();
            record(3, Change{item.number, time, item.value, item.word});
        }
    }
    if (list)
        MemFree(list);
}

uint32_t periodTick()
{
    State& s = state();
    TTime now;
    TimeGet(&now);
    if (now.ms <= 99)
        return 100u - now.ms;
    if (now.s != s.lastPeriodSeconds) {
        s.lastPeriodSeconds = now.s;
        for (Archive& archive : s.periods) {
            if (archive.periodType != 1 || archive.periodValue != 1)
                continue;
            uint8_t* at = archive.cache.append();
            put(at, now.s);
            for (uint32_t number : archive.signals) {
                uint16_t status;
                uint32_t value;
                if (archive.typeArc == 1) {
                    ANALOG a = AnalogRead(number);
                    status = a.flags;
                    std::memcpy(&value, &a.value, sizeof value);
                } else {
                    COUNTER c = CounterRead(number);
                    status = c.status;
                    value = c.value;
                }
                put(at, static_cast<uint16_t>(status & 0x8000 ? status : 100));
                put(at, value);
            }
        }
    }
    return 1100u - now.ms;
}

} // namespace tessaly
