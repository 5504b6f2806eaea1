// A runtime for NORIK's unit tests: a signal space, a settable clock, and a record of every trace, write and
// fatal error, behind the runtime's own calls.
#pragma once

#include "NorikRuntime.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fakert {

struct DiscretWriteRecord {
    uint32_t number;
    uint16_t word;
    bool withTime;
    TTime time;
};

struct State {
    std::map<uint32_t, uint16_t> discrets; // absent: undefined (0x8000)
    std::map<uint32_t, TTime> discretTimes;
    std::map<uint32_t, ANALOG> analogs; // absent: {0x8000, 0}
    uint32_t timeAxis = 100000;
    TTime now{0, 1000};
    std::vector<std::string> traces;
    std::vector<DiscretWriteRecord> discretWrites;
    std::vector<std::pair<uint32_t, ANALOG>> analogWrites;
    std::vector<std::pair<uint32_t, uint32_t>> fatals;
    uint32_t discretReads = 0;
};

State& state();
void reset();

uint16_t discret(uint32_t number);
void setDiscret(uint32_t number, uint16_t word);
void setDiscret(uint32_t number, uint16_t word, TTime time);
ANALOG analog(uint32_t number);
void setAnalog(uint32_t number, uint16_t flags, float value);
// Moves both clocks on.
void advance(uint32_t milliseconds);
bool traced(const std::string& text);

} // namespace fakert
