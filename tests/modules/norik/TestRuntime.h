// The runtime for NORIK's unit tests: the runtime library in-process, with one registered task whose thread the
// test's own thread acts as. Set the node up (counts, settings, tables) before start(); afterwards read and write
// its signals, move its clock and read its journal.
#pragma once

#include "platform/kelmar/Runtime.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rt {

struct Setup {
    uint32_t discretes = 102000;
    uint32_t analogs = 2000;
    uint32_t counters = 100;
    std::map<uint32_t, uint16_t> settings;
    std::map<uint32_t, std::pair<uint32_t, std::vector<uint8_t>>> bags; // BAG -> record size, bytes
};

inline constexpr TASKID kComponent = 7;

// Ends the runtime of the previous test and starts over with an empty setup.
void reset();
Setup& setup();
// Creates the runtime from the setup, registers the task and binds the calling thread to it.
void start();
kelmar::Runtime& runtime();

template <typename Record> void addBag(uint32_t bag, const std::vector<Record>& records)
{
    const auto* begin = reinterpret_cast<const uint8_t*>(records.data());
    setup().bags[bag] = {static_cast<uint32_t>(sizeof(Record)),
                         std::vector<uint8_t>(begin, begin + records.size() * sizeof(Record))};
}

uint16_t discret(uint32_t number);
// Writes by the test, without notifying anyone; with the current calendar time unless one is given.
void setDiscret(uint32_t number, uint16_t word);
void setDiscret(uint32_t number, uint16_t word, TTime time);
ANALOG analog(uint32_t number);
void setAnalog(uint32_t number, uint16_t flags, float value);

// Moves the clocks on.
void advance(uint32_t milliseconds);
TTime now();

// TracePrintf lines, in order.
std::vector<std::string> traces();
bool traced(const std::string& text);
// The last trace that begins with `prefix`, or "".
std::string lastTrace(const std::string& prefix);
std::vector<uint32_t> deletedBags();

struct Fatal {
    uint32_t code;
    uint32_t argument;
};
std::optional<Fatal> fatal();

} // namespace rt
