// A runtime for NORIK's unit tests: a signal space, configuration tables, a settable clock, and a record of every
// trace, write and fatal error, behind the runtime's own calls.
#pragma once

#include "NorikRuntime.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace fakert {

// ObjFatalError ends the task: here it throws this, and tests catch it.
struct FatalStop {
    uint32_t code;
    uint32_t argument;
};

struct DiscretWriteRecord {
    uint32_t number;
    uint16_t word;
    bool withTime;
    TTime time;
};

struct Bag {
    uint32_t recordSize;
    std::vector<uint8_t> bytes;
};

struct State {
    std::map<uint32_t, uint16_t> discrets; // absent: undefined (0x8000)
    std::map<uint32_t, TTimeUs> discretTimes;
    std::map<uint32_t, ANALOG> analogs; // absent: {0x8000, 0}
    std::map<uint32_t, Bag> bags;
    std::map<uint32_t, uint16_t> settings;
    TSysData system{};
    uint32_t timeAxis = 100000;
    TTime now{0, 1000};
    std::vector<std::string> traces;
    std::vector<DiscretWriteRecord> discretWrites;
    std::vector<std::pair<uint32_t, ANALOG>> analogWrites;
    std::vector<uint32_t> deletedBags;
    uint32_t discretReads = 0;
};

State& state();
// A fresh runtime: 102000 discretes, 2000 analogs, 100 counters, no tables.
void reset();

uint16_t discret(uint32_t number);
void setDiscret(uint32_t number, uint16_t word);
void setDiscret(uint32_t number, uint16_t word, TTime time);
ANALOG analog(uint32_t number);
void setAnalog(uint32_t number, uint16_t flags, float value);
// Moves both clocks on.
void advance(uint32_t milliseconds);
bool traced(const std::string& text);
// The last trace that begins with `prefix`, or "".
std::string lastTrace(const std::string& prefix);

template <typename Record> void addBag(uint32_t bag, const std::vector<Record>& records)
{
    Bag& target = state().bags[bag];
    target.recordSize = sizeof(Record);
    const auto* begin = reinterpret_cast<const uint8_t*>(records.data());
    target.bytes.assign(begin, begin + records.size() * sizeof(Record));
}

} // namespace fakert
