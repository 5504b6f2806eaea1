// Quenby's source selection: target signals follow one of up to four source columns, the column chosen by four
// selector discretes. The state lives in the task's data area; everything runs on the task's one thread.
#pragma once

#include "platform/kelmar/Kelmar.h"

#include <cstdint>

namespace quenby {

inline constexpr uint32_t kColumns = 4;
inline constexpr uint32_t kRowSize = 4 + 4 * kColumns; // target, then the source of each column
inline constexpr int32_t kNoColumn = -1;

enum TableIndex : uint32_t { Discrets = 0, Analogs = 1, Counters = 2 };

// The task's data area. The runtime zero-fills it; loadSources gives it its starting values.
struct QuenbyData {
    uint8_t channels[3];          // notification channels: discrete, analog, counter
    uint32_t selectors[kColumns]; // selector discretes; 0: not used
    int32_t column;               // the selected column, or kNoColumn
    TTable tables[3];             // source tables by TableIndex: rows of kRowSize bytes
};

QuenbyData& data();

// Reads the configuration and subscribes every selector and source; any error stops the task.
void loadSources();
void loadSourceTable(uint32_t table, uint32_t bag, uint32_t limit, uint32_t code);
void sortBySource(int32_t column, bool on);
void selectSource(uint32_t selector, uint16_t word);

void copyDiscretSource(uint32_t number, uint16_t word, const TTimeUs& time, uint32_t quality);
void copyAnalogSource(uint32_t number, uint16_t status, uint32_t value);
void copyCounterSource(uint32_t number, uint16_t status, uint32_t value);

// One message of the task's loop: copies what it carries and sets its result word (1, or 0xFFFF when unknown).
void handleMessage(HMESSAGE message);

} // namespace quenby
