/*
 * Looks up what a report row displays, going from the parameter number to its parameter data and
 * on to the dictionary entry. Anything not found yields an empty string, which the row builder
 * uses to leave out bits without a text.
 */
#include "modules/mailnotify/ReportTexts.h"

#include "modules/mailnotify/UsersDic.h"

#include "platform/text/Text.h"

namespace mailnotify {

bool isResultCode(const DArcEventRecord& record)
{
    return (record.newState & 0x8000) != 0;
}

std::string prefixText(const ExternDict& dict, uint32_t number, uint16_t word)
{
    const stParamData* param = dict.param(number);
    // A zero mask means the prefix applies to every word; otherwise one common bit is enough.
    if (!param || (param->prefixMask != 0 && (param->prefixMask & word) == 0))
        return {};
    return param->prefix;
}

std::string stateText(const ExternDict& dict, uint32_t number, uint16_t newValue, uint16_t oldValue,
                      uint16_t newStateWord, StateChoice choice)
{
    const stParamData* param = dict.param(number);
    if (!param || !param->dictionary)
        return {};
    const stDictData& d = *param->dictionary;
    bool on = true;
    uint32_t key = newValue;
    if (d.isBit) {
        // A bit dictionary is keyed by the changed bit: new 0 and old 4 give key 4 with the "off"
        // text, new 4 and old 0 the same key with the "on" text.
        key = static_cast<uint32_t>(newValue ^ oldValue);
        on = (newValue & ~oldValue) != 0;
    }
    auto it = d.entries.find(key);
    if (it == d.entries.end())
        return {};
    const stDictEntry& entry = it->second;
    if (choice == StateChoice::Colour)
        return on ? entry.colorOn : entry.colorOff;
    const std::string& text = on ? entry.textOn : entry.textOff;
    return text.empty() ? text : prefixText(dict, number, newStateWord) + text;
}

std::string alarmClassText(const ExternDict& dict, uint32_t number)
{
    const stParamData* param = dict.param(number);
    return param ? param->alarmClass : std::string();
}

std::string userName(const ExternDict& dict, uint32_t userWord)
{
    // Bit 15 is a flag and not part of the id, so 0x8001 is user 1.
    const uint32_t id = userWord & ~0x8000u;
    if (id == 1) {
        static const std::string administrator = platform::text::toCp1251("Администратор");
        return administrator;
    }
    std::string name = usersDicName(id);
    if (!name.empty())
        return name;
    auto client = dict.clients.find(id);
    return client == dict.clients.end() ? std::string() : client->second;
}

} // namespace mailnotify
