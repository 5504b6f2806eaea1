#include "FakeRuntime.h"

#include <cstdarg>
#include <cstdio>

namespace fakert {

State& state()
{
    static State instance;
    return instance;
}

void reset() { state() = State{}; }

uint16_t discret(uint32_t number)
{
    const auto found = state().discrets.find(number);
    return found == state().discrets.end() ? 0x8000 : found->second;
}

void setDiscret(uint32_t number, uint16_t word) { setDiscret(number, word, state().now); }

void setDiscret(uint32_t number, uint16_t word, TTime time)
{
    state().discrets[number] = word;
    state().discretTimes[number] = time;
}

ANALOG analog(uint32_t number)
{
    const auto found = state().analogs.find(number);
    return found == state().analogs.end() ? ANALOG{0x8000, 0.0f} : found->second;
}

void setAnalog(uint32_t number, uint16_t flags, float value) { state().analogs[number] = ANALOG{flags, value}; }

void advance(uint32_t milliseconds)
{
    State& s = state();
    s.timeAxis += milliseconds;
    const uint64_t total = uint64_t{s.now.ms} + milliseconds;
    s.now.s += static_cast<uint32_t>(total / 1000);
    s.now.ms = static_cast<uint16_t>(total % 1000);
}

bool traced(const std::string& text)
{
    for (const std::string& line : state().traces) {
        if (line == text)
            return true;
    }
    return false;
}

} // namespace fakert

extern "C" {

uint16_t DiscretRead(uint32_t number)
{
    ++fakert::state().discretReads;
    return fakert::discret(number);
}

void DiscretGet(uint32_t number, uint16_t* word, TTime* time)
{
    *word = fakert::discret(number);
    const auto found = fakert::state().discretTimes.find(number);
    *time = found == fakert::state().discretTimes.end() ? TTime{0, 0} : found->second;
}

void DiscretWrite(uint32_t number, uint16_t word)
{
    fakert::state().discrets[number] = word;
    fakert::state().discretWrites.push_back({number, word, false, TTime{0, 0}});
}

void DiscretWriteWithTime(uint32_t number, uint16_t word, const TTime* time)
{
    fakert::setDiscret(number, word, *time);
    fakert::state().discretWrites.push_back({number, word, true, *time});
}

ANALOG AnalogRead(uint32_t number) { return fakert::analog(number); }

void AnalogGet(uint32_t number, ANALOG* record) { *record = fakert::analog(number); }

void AnalogWrite(uint32_t number, const ANALOG* record)
{
    fakert::state().analogs[number] = *record;
    fakert::state().analogWrites.push_back({number, *record});
}

uint32_t TimeAxis(void) { return fakert::state().timeAxis; }

void TimeGet(TTime* time) { *time = fakert::state().now; }

int TracePrintf(const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    fakert::state().traces.emplace_back(buffer);
    return length;
}

void ObjFatalError(uint32_t code, uint32_t argument) { fakert::state().fatals.emplace_back(code, argument); }
}
