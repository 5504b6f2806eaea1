/*
 * Serves the runtime's C calls from one in-memory State, so the component under test and the test
 * itself work on the same signal maps, tables and clock. The fakert functions are the test's side:
 * they set inputs, move time and look through the traces. The extern "C" functions are the
 * component's side: they read the same maps and also log writes, traces and table deletions for
 * later assertions. Values set from the test's side bypass the write logs, so those logs hold what
 * came through the runtime calls. The State lives as long as the process, so reset() has to run
 * between independent cases.
 */
#include "FakeRuntime.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace fakert {

State& state()
{
    static State instance;
    return instance;
}

void reset()
{
    // Replacing the whole State also empties the logs and restores the clock defaults. The limits
    // come afterwards because the new State holds a zeroed system record.
    state() = State{};
    state().system.maxDiscret = 102000;
    state().system.maxAnalog = 2000;
    state().system.maxCounter = 100;
}

uint16_t discret(uint32_t number)
{
    // find() is used rather than operator[], so reading an absent number yields 0x8000 without
    // creating an entry.
    const auto found = state().discrets.find(number);
    return found == state().discrets.end() ? 0x8000 : found->second;
}

void setDiscret(uint32_t number, uint16_t word)
{
    // Stamps the value with the current fake time, so advance() between two calls gives them
    // different times.
    setDiscret(number, word, state().now);
}

void setDiscret(uint32_t number, uint16_t word, TTime time)
{
    state().discrets[number] = word;
    state().discretTimes[number] = kelmarTimeToUs(time);
}

ANALOG analog(uint32_t number)
{
    const auto found = state().analogs.find(number);
    return found == state().analogs.end() ? ANALOG{0x8000, 0.0f} : found->second;
}

void setAnalog(uint32_t number, uint16_t flags, float value)
{
    state().analogs[number] = ANALOG{flags, value};
}

void advance(uint32_t milliseconds)
{
    State& s = state();
    s.timeAxis += milliseconds;
    // Carries whole seconds out of the milliseconds: 900 ms plus 250 gives 1150, so one second is
    // added and 150 ms remain. The 64-bit sum cannot wrap for a large argument.
    const uint64_t total = uint64_t{s.now.ms} + milliseconds;
    s.now.s += static_cast<uint32_t>(total / 1000);
    s.now.ms = static_cast<uint16_t>(total % 1000);
}

bool traced(const std::string& text)
{
    for (const std::string& line : state().traces) {
        // The whole line has to match, including a trailing newline where the format has one.
        if (line == text)
            return true;
    }
    return false;
}

std::string lastTrace(const std::string& prefix)
{
    for (auto line = state().traces.rbegin(); line != state().traces.rend(); ++line) {
        // rfind from position 0 can match only at the start of the line, which makes it a prefix
        // test.
        if (line->rfind(prefix, 0) == 0)
            return *line;
    }
    return "";
}

} // namespace fakert

struct KelmarTask {};
struct KelmarBag {
    uint32_t number;
};

namespace {
KelmarTask g_task;
} // namespace

extern "C" {

TASK Self(void)
{
    return &g_task;
}
TASKID TaskGetCompID(TASK)
{
    return 7;
}

void ObjFatalError(uint32_t code, uint32_t argument)
{
    // Throwing keeps control from returning to the caller; everything logged before this point
    // stays in the State for the test to inspect.
    throw fakert::FatalStop{code, argument};
}

uint16_t DiscretRead(uint32_t number)
{
    // Counts reads made through this call; DiscretGet and the test's own discret() leave the
    // counter alone.
    ++fakert::state().discretReads;
    return fakert::discret(number);
}

void DiscretGet(uint32_t number, uint16_t* word, TTimeUs* time, uint32_t* quality)
{
    *word = fakert::discret(number);
    if (time) {
        // A value that has no recorded time gets a zero time.
        const auto found = fakert::state().discretTimes.find(number);
        *time = found == fakert::state().discretTimes.end() ? TTimeUs{0, 0} : found->second;
    }
    if (quality)
        *quality = 0;
}

void DiscretWrite(uint32_t number, uint16_t word)
{
    fakert::state().discrets[number] = word;
    // The stored time of the discrete is left as it was; the log entry has withTime false and a
    // zero time.
    fakert::state().discretWrites.push_back({number, word, false, TTime{0, 0}});
}

void DiscretWriteWithTime(uint32_t number, uint16_t word, const TTimeUs* time, uint32_t)
{
    fakert::state().discrets[number] = word;
    fakert::state().discretTimes[number] = *time;
    fakert::state().discretWrites.push_back({number, word, true, kelmarTimeFromUs(*time)});
}

ANALOG AnalogRead(uint32_t number)
{
    return fakert::analog(number);
}

void AnalogGet(uint32_t number, ANALOG* record)
{
    *record = fakert::analog(number);
}

void AnalogWrite(uint32_t number, const ANALOG* record)
{
    fakert::state().analogs[number] = *record;
    fakert::state().analogWrites.push_back({number, *record});
}

int BagExist(TASKID, uint32_t bag)
{
    return fakert::state().bags.count(bag) ? 1 : 0;
}

HBAG BagOpen(TASKID, uint32_t bag, uint32_t* recordSize, uint32_t* count)
{
    const auto found = fakert::state().bags.find(bag);
    // For an absent table the two output arguments stay untouched, so the caller must check the
    // handle first.
    if (found == fakert::state().bags.end())
        return nullptr;
    *recordSize = found->second.recordSize;
    *count = static_cast<uint32_t>(found->second.bytes.size() / found->second.recordSize);
    // The caller owns this handle until BagClose deletes it.
    return new KelmarBag{bag};
}

int BagRead(HBAG bag, uint32_t index, void* buffer)
{
    const fakert::Bag& data = fakert::state().bags.at(bag->number);
    // The record must lie wholly inside the data: with 30-byte records in 60 bytes, index 1 ends
    // at 60 and is read, while index 2 would end at 90 and returns 0.
    if (std::size_t{index + 1} * data.recordSize > data.bytes.size())
        return 0;
    std::memcpy(buffer, data.bytes.data() + std::size_t{index} * data.recordSize, data.recordSize);
    return 1;
}

void BagClose(HBAG bag)
{
    delete bag;
}

int BagRAMDeleteEx(TASKID, uint32_t bag)
{
    // The request is logged even when no such table exists, so tests can check which numbers were
    // asked for.
    fakert::state().deletedBags.push_back(bag);
    return fakert::state().bags.erase(bag) ? 1 : 0;
}

int TableFromBag(TTable* table, uint32_t bag, uint32_t recordSize, uint32_t rowSize)
{
    *table = TTable{0, rowSize, nullptr};
    const auto found = fakert::state().bags.find(bag);
    if (found == fakert::state().bags.end() || found->second.recordSize != recordSize)
        return 0;
    const uint32_t count = static_cast<uint32_t>(found->second.bytes.size() / recordSize);
    table->count = count;
    // Zeroed rows leave the bytes beyond recordSize at zero when rowSize is larger; rowSize must
    // not be smaller than recordSize. An empty table still gets one row allocated.
    table->rows = std::calloc(count == 0 ? 1 : count, rowSize);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(static_cast<uint8_t*>(table->rows) + std::size_t{i} * rowSize,
                    found->second.bytes.data() + std::size_t{i} * recordSize, recordSize);
    return 1;
}

void TableFree(TTable* table)
{
    // Freeing a null pointer does nothing, so a table that failed to load can be passed here too.
    std::free(table->rows);
    *table = TTable{0, 0, nullptr};
}

const TSysData* CoreSYSDATA(void)
{
    return &fakert::state().system;
}

int smGetValue(uint32_t id, uint16_t* value, void*)
{
    const auto found = fakert::state().settings.find(id);
    if (found == fakert::state().settings.end())
        return 0;
    *value = found->second;
    return 1;
}

uint32_t TimeAxis(void)
{
    return fakert::state().timeAxis;
}

void TimeGet(TTime* time)
{
    *time = fakert::state().now;
}

void TimeGetUs(TTimeUs* time)
{
    *time = kelmarTimeToUs(fakert::state().now);
}

void TracePrintf(const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    // Text beyond 4095 characters is cut off, since the last byte is kept for the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    fakert::state().traces.emplace_back(buffer);
}
}
