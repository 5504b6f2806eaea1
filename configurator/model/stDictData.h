// A user dictionary of the Dicts sheet: the texts of a signal's states and of a command's value, and the standard
// dictionaries it has been combined with.
#pragma once

#include "kernel/mapColumnPCell.h"

#include <cstdint>
#include <set>
#include <string>

namespace pellimor {

struct stDictData {
    // The fields from the Dicts row: the id truncated, the name as read, every other text trimmed.
    explicit stDictData(const _mapColumnPCell& row);

    // Both state texts are given.
    bool hasStateTexts() const { return !value0.empty() && !value1.empty(); }
    // Both the command value and its text are given.
    bool hasCommand() const { return !cmdValue.empty() && !cmdText.empty(); }

    std::int32_t id = 0;
    std::string name;
    std::string value0;
    std::string value1;
    std::string dp00;
    std::string dp11;
    std::string cmdValue;
    std::string cmdText;
    // The standard dictionaries a signal combined with this one ("GeneralStateD", "Command", ...).
    std::set<std::string> baseDictionaries;
};

// One dictionary object kept back until the signals are all registered: it is written only when its source signal
// turns out to be registered.
struct stHandleData {
    stHandleData(std::int32_t sourceNumber, std::int32_t number, std::string dictionaryName, std::string alarmClass)
        : sourceNumber(sourceNumber), number(number), dictionaryName(std::move(dictionaryName)),
          alarmClass(std::move(alarmClass))
    {
    }

    std::int32_t sourceNumber;
    std::int32_t number;
    std::string dictionaryName;
    std::string alarmClass;
};

// A dictionary object ("CfgParam") or an analog input's unit ("AParam") of a build. They come by the thousand with
// the signals, so they are kept this small until the dictionaries document is written: each becomes its element only
// then, to be written and let go. Their texts repeat: each is held once, by whoever keeps the records.
struct stDictionaryObject {
    std::uint32_t number;
    bool substitution; // its texts are shown behind the substitution prefix
    const std::string* dictionaryName;
    const std::string* alarmClass; // none when empty
};

struct stAnalogUnit {
    std::int64_t number;
    const std::string* unit;
};

} // namespace pellimor
