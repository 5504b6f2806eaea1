// The texts a report shows for a row: the state text and colour from the parameter's dictionary with its prefix, the
// alarm class, the user's name and the text of a result code. All windows-1251.
#pragma once

#include "modules/mailnotify/ArcClient.h"
#include "modules/mailnotify/ExternDict.h"

#include <cstdint>
#include <string>

namespace mailnotify {

struct tArcSortPair;

// One report row: the new and old value of the state (or the result code) and the event it stands for.
struct tViewRecord {
    uint16_t newValue = 0;
    uint16_t oldValue = 0;
    const tArcSortPair* pair = nullptr;
};

enum class StateChoice { Text, Colour };

bool isResultCode(const DArcEventRecord& record);
std::string stateText(const ExternDict& dict, uint32_t number, uint16_t newValue, uint16_t oldValue,
                      uint16_t newStateWord, StateChoice choice);
std::string prefixText(const ExternDict& dict, uint32_t number, uint16_t word);
std::string alarmClassText(const ExternDict& dict, uint32_t number);
// Call with dictionaryMutex held.
std::string userName(const ExternDict& dict, uint32_t userWord);

} // namespace mailnotify
