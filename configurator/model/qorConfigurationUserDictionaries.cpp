// User dictionaries of the Dicts sheet, and the choice of the dictionary a signal or a command uses: a standard
// dictionary, or its combination with a user dictionary the row names by id.
#include "model/qorConfiguration.h"

#include "devices/DeviceHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "model/Messages.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <cstdint>
#include <optional>

namespace pellimor {

namespace {

std::string trimmedText(const _mapColumnPCell& row, std::string_view tag)
{
    return platform::text::trim(row.getText(tag));
}

// A user dictionary's id: a whole number from 1 on that its 32-bit field holds; nothing for any other cell.
std::optional<std::int32_t> dictionaryId(const _mapColumnPCell& row)
{
    const auto id = platform::text::wholeInRange(row.getNumber("#dic_id"), 1, INT32_MAX);
    return id ? std::optional<std::int32_t>(static_cast<std::int32_t>(*id)) : std::nullopt;
}

} // namespace

stDictData::stDictData(const _mapColumnPCell& row)
    : id(dictionaryId(row).value_or(0)), name(row.getText("#dic_name")), value0(trimmedText(row, "#value0")),
      value1(trimmedText(row, "#value1")), dp00(trimmedText(row, "#dp_00")), dp11(trimmedText(row, "#dp_11")),
      cmdValue(trimmedText(row, "#cmd_val")), cmdText(trimmedText(row, "#cmd_text"))
{
}

void qorConfiguration::addDictionary(const _mapColumnPCell& row)
{
    if (!row.count("#dic_id")) {
        addRowError(msg::kNoDictionaryId, row);
        return;
    }
    const std::optional<std::int32_t> checkedId = dictionaryId(row);
    if (!checkedId) {
        addRowError(msg::ERROR_BAD_DICTIONARY_ID_P1, {row.getText("#dic_id")}, row);
        return;
    }
    const std::int32_t id = *checkedId;
    if (!row.count("#dic_name")) {
        addRowError(msg::kNoDictionaryName, row);
        return;
    }
    const bool has0 = !trimmedText(row, "#value0").empty();
    const bool has1 = !trimmedText(row, "#value1").empty();
    const bool hasValue = !trimmedText(row, "#cmd_val").empty();
    const bool hasText = !trimmedText(row, "#cmd_text").empty();
    // State texts come in pairs; a dictionary of a command alone has none.
    if (!(has0 && has1) && !(!has0 && !has1 && (hasValue || hasText))) {
        addRowError(msg::kNoDictionaryStateTexts, row);
        return;
    }
    if (hasValue && !hasText) {
        addRowError(msg::kNoDictionaryCommandText, row);
        return;
    }
    if (hasText && !hasValue) {
        addRowError(msg::kNoDictionaryCommandValue, row);
        return;
    }
    if (!m_userDictionaries.try_emplace(id, row).second)
        addRowError(msg::ERROR_DICTIONARY_EXISTS_P1, {id}, row);
}

namespace {

// The user dictionary the row names, combined with the standard name when the user dictionary has the texts this
// kind of signal needs; the row's dictionary name must then match the user dictionary's.
std::string combineWithUserDictionary(std::map<std::int32_t, stDictData>& dictionaries, const _mapColumnPCell& row,
                                      std::string name, bool (stDictData::*hasTexts)() const)
{
    // An id its field cannot hold has been reported by the number accessor; the row keeps the standard name.
    const std::int32_t id = row.getInt32("#dic_id");
    if (id == 0)
        return name;
    const auto it = dictionaries.find(id);
    if (it == dictionaries.end()) {
        addRowError(msg::ERROR_UNKNOWN_DICTIONARY_ID_P1, {id}, row);
        return name;
    }
    stDictData& dictionary = it->second;
    if (!(dictionary.*hasTexts)())
        return name;
    dictionary.baseDictionaries.insert(name);
    name += "_" + std::to_string(id);
    if (dictionary.name != row.getText("#signal_dic_name")) {
        if (!row.count("#signal_dic_name"))
            addRowError(msg::ERROR_NO_SIGNAL_DICTIONARY_NAME_P1, {id}, row);
        else
            addRowError(msg::ERROR_SIGNAL_DICTIONARY_NAME_P2, {row.getText("#signal_dic_name"), id}, row);
    }
    return name;
}

} // namespace

std::string qorConfiguration::getDiscreteDictionaryName(const _mapColumnPCell& row)
{
    if (getSignalClass(row, false) == sigclass::kAnalog)
        return "GeneralStateA";
    std::string name = "GeneralStateD";
    if (row.count("#apts")) {
        switch (row.getInt32("#sound")) {
        case 1:
            name = "APTS_State";
            break;
        case 2:
            name = "APTS_State_At_0";
            break;
        case 4:
            name = "GeneralStateD";
            break;
        default:
            break;
        }
    }
    return combineWithUserDictionary(m_userDictionaries, row, name, &stDictData::hasStateTexts);
}

std::string qorConfiguration::getCommandDictionaryName(const _mapColumnPCell& row)
{
    if (getSignalClass(row, false) == sigclass::kAnalog)
        return "Command";
    return combineWithUserDictionary(m_userDictionaries, row, "Command", &stDictData::hasCommand);
}

void qorConfiguration::exportUserDictionaries()
{
    if (m_bCheckOnly)
        return;
    const auto list = m_dictionaries->get_DictsList();
    for (const auto& [id, dictionary] : m_userDictionaries) {
        for (const std::string& base : dictionary.baseDictionaries) {
            const auto dict = list->add();
            dict->set_id(base + "_" + std::to_string(id));
            dict->set_type("3");
            dict->set_name(dictionary.name);
            dict->set_inheritsFrom(base);
            const auto param = dict->add();
            if (base == "Command") {
                param->set_value(dictionary.cmdValue);
                param->set_text(dictionary.cmdText);
                continue;
            }
            param->set_bit("0");
            param->set_text_1(dictionary.value1);
            param->set_text_0(dictionary.value0);
            if (base == "APTS_State")
                param->set_color_1("clRed");
            else if (base == "APTS_State_At_0")
                param->set_color_0("clRed");
            const struct {
                const std::string& text;
                const char* bit;
                const char* back;
            } doublePoint[] = {{dictionary.dp00, "8", "-возврат из 00-"}, {dictionary.dp11, "9", "-возврат из 11-"}};
            for (const auto& state : doublePoint) {
                if (state.text.empty())
                    continue;
                const auto extra = dict->add();
                extra->set_bit(state.bit);
                extra->set_text_1(state.text);
                extra->set_text_0(state.back);
                extra->set_color_1("0xFCEA83");
            }
        }
    }
}

} // namespace pellimor
