// The signal registry: every Signals-sheet row checked against the whole model, registered by its global number
// and handed to its node; the use of module input channels; the rows of the system signals.
#include "model/qorConfiguration.h"

#include "catalogue/EncoderHelpers.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "model/Messages.h"
#include "model/RegisterMessages.h"

#include "platform/text/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace pellimor {

namespace {

// The documents write a signal's connection id, dictionary id, analog alarm class, alarm sound and contact-bounce
// time into 32-bit fields. A number such a field cannot hold is reported once (unless the row has its error for the
// cell already) and dropped from the row, so that nothing writes it cut or wrapped and no later reader reports it
// again. A text is left to the readers, as it always was.
void dropUnwritableNumber(_mapColumnPCell& row, std::string_view tag, std::int64_t lowest, std::int64_t highest,
                          bool report)
{
    if (!row.isNumber(tag, false))
        return;
    const bool fits = report ? row.getWholeNumber(tag, lowest, highest).has_value()
                             : platform::text::wholeInRange(row.getNumber(tag), lowest, highest).has_value();
    if (!fits)
        row.erase(tag);
}

} // namespace

void qorConfiguration::addSignal(_mapColumnPCell& row)
{
    // 1. The node.
    const std::string nodeId = row.getText("#node_id");
    qorController* node = getControllerById(nodeId);
    if (!node) {
        if (nodeId.empty())
            addRowError(msg::ERROR_NO_NODE_ID, row);
        else
            addRowError(msg::ERROR_CONTROLLER_NAME_NOT_FOUND_P1, {nodeId}, row);
        return;
    }

    // 2.-5. The global number: present, in range, not taken. The range is tested before the number is registered,
    // so that a refused row holds no number that later steps would read as a live signal.
    if (!row.count("#signal_globalnum")) {
        addRowError(msg::kNoSignalGlobalNumber, row);
        return;
    }
    // A number no int holds is reported as such, and quoted by no other message.
    const std::optional<int> checkedNumber = row.lookupInteger("#signal_globalnum", true);
    if (!checkedNumber)
        return;
    const int number = *checkedNumber;
    if (number < 1) {
        addRowError(msg::ERROR_SIGNAL_MIN_GLOBAL_NUMBER_P2, {number, 1}, row);
        return;
    }
    if (number > kMaxSignalGlobalNumber) {
        addRowError(msg::ERROR_SIGNAL_MAX_GLOBAL_NUMBER_REACHED_P2, {number, kMaxSignalGlobalNumber}, row);
        return;
    }
    m_signalsByControllerFilled = false;
    if (!m_signals.try_emplace(number, stSignalData{node, &row}).second) {
        addRowError(msg::ERROR_SIGNAL_GLOBAL_NUMBER_ALREADY_EXIST_P1, {row.getText("#signal_globalnum")}, row);
        return;
    }

    // 6.-8. The names.
    const std::string dispName = row.getText("#signal_disp_name");
    const std::string module = row.getText("#module_short_name");
    std::string name = row.getText("#signal_name");
    if (name.empty())
        addRowError(msg::kNoSignalName, row);
    else if (!module.empty())
        name = module + "\\" + name;
    const std::string fullName = getSignalFullName(row, false);

    // 9. The connection the row names, and its dispatcher name, which the row then carries.
    bool unknownConnection = false;
    if (const std::string equipmentId = row.getText("#equipment_id"); !dispName.empty() || !equipmentId.empty()) {
        if (const auto connection = m_connections.find(equipmentId); connection != m_connections.end()) {
            if (connection->second.getText("#equipment_disp_name") != dispName) {
                addRowError(msg::ERROR_SIGNAL_ILLEGAL_EQUIP_NAME_P2, {equipmentId, dispName}, row);
                const auto name = connection->second.find("#equipment_disp_name");
                row.setValue("#signal_disp_name",
                             _mapColumnPCell::cellValue(name == connection->second.end() ? nullptr : name->second));
            }
        } else {
            addRowError(msg::ERROR_SIGNAL_UNKNOWN_EQUIP_NAME_P1, {equipmentId}, row);
            unknownConnection = true;
        }
    }

    // 10. Name uniqueness: within the feeder when the row has a dispatcher name, else among the unnamed ones.
    if (!dispName.empty()) {
        const auto [it, inserted] = m_signalNamesInConnection.try_emplace(fullName, number);
        if (!inserted)
            addRowError(msg::ERROR_SIGNAL_EQUIP_ID_ALREADY_USED_P3, {name, dispName, it->second}, row);
    } else {
        const auto [it, inserted] = m_signalNames.try_emplace(name, number);
        if (!inserted)
            addRowError(msg::ERROR_SIGNAL_EMPTY_EQUIP_ID_NAME_ALREADY_SET_P2, {name, it->second}, row);
    }

    // 11. The alarm class.
    if (row.count("#alarmclass") || row.count("#analog_alarmclass")) {
        row.setValue("#apts", std::string("true"));
        m_alarms.checkSignalAlarmClass(row, *this);
    } else if (getSignalClass(row, false) == sigclass::kAnalog) {
        int limits = 0;
        for (const char* tag : {"#lower_aver", "#lower_warn", "#upper_warn", "#upper_aver"})
            limits += row.count(tag) ? 1 : 0;
        if (limits >= 1 && limits <= 3)
            addRowError(msg::kAnalogLimitsIncomplete, row);
        if (limits >= 1)
            addRowError(msg::kAnalogNoAlarmClass, row);
    }

    // Numbers the documents write that their fields cannot hold go, once every check above has seen the cells.
    dropUnwritableNumber(row, "#equipment_id", 0, UINT32_MAX, !unknownConnection);
    // No dictionary has an id below 1: a negative one is a number the unsigned id field cannot hold.
    dropUnwritableNumber(row, "#dic_id", 0, INT32_MAX, true);
    // An analog's alarm class goes into the model's unsigned field; the check above did not read it when the row
    // also gives a discrete's class. The alarm sound goes into an unsigned field too, and chooses the dictionary
    // as an int.
    if (getSignalClass(row, false) == sigclass::kAnalog)
        dropUnwritableNumber(row, "#analog_alarmclass", 0, UINT32_MAX, true);
    dropUnwritableNumber(row, "#sound", 0, INT32_MAX, true);
    dropUnwritableNumber(row, "#bounce", INT32_MIN, INT32_MAX, true);

    // 12. The node; a row it refuses gives its number back.
    if (!node->addSignalRow(row, false)) {
        m_signals.erase(number);
        m_signalsByControllerFilled = false;
    }
}

const stSignalData& qorConfiguration::getSignalData(int globalNumber) const
{
    static const stSignalData none;
    const auto it = m_signals.find(globalNumber);
    return it == m_signals.end() ? none : it->second;
}

const std::vector<const qorConfiguration::SignalEntry*>&
qorConfiguration::controllerSignals(const qorController& controller) const
{
    if (!m_signalsByControllerFilled || m_signalsByControllerSize != m_signals.size()) {
        m_signalsByController.clear();
        for (const SignalEntry& entry : m_signals)
            m_signalsByController[entry.second.controller].push_back(&entry);
        m_signalsByControllerFilled = true;
        m_signalsByControllerSize = m_signals.size();
    }
    static const std::vector<const SignalEntry*> none;
    const auto it = m_signalsByController.find(&controller);
    return it == m_signalsByController.end() ? none : it->second;
}

void qorConfiguration::checkChannelUse(const _mapColumnPCell& row, bool derived)
{
    if (!row.count("#module_channel"))
        return;
    const std::string sourceChannel = makeSourceName("#module_channel");
    if (!row.count(sourceChannel)) {
        addRowError(msg::kNoSourceChannel, row);
        return;
    }
    const int number = row.getInteger(makeSourceName("#signal_globalnum"));
    if (number == 0) {
        addRowError(msg::kNoSourceGlobalNumber, row);
        return;
    }
    // A channel its device refused is no channel of the module.
    if (isRefusedChannel(row, "#module_channel"))
        return;

    std::string key = row.getText("#node_id");
    for (const char* tag : {"#magistral", "#module_num", "#signal_type", "#module_channel"})
        key += "_" + row.getText(tag);
    const auto [it, inserted] = m_channelUse.try_emplace(key, derived ? (number | kDoublePointChannelFlag) : number);
    if (inserted || row.getText("#is_channel_duplicate") == "true")
        return;
    const int used = it->second;
    addRowError(msg::ERROR_INPUT_MODULE_CHANNEL_ALREDY_USED_P4,
                {derived ? msg::kDoublePointPrefix : std::string_view(" "), row.getText(sourceChannel),
                 used & ~kDoublePointChannelFlag,
                 (used & kDoublePointChannelFlag) ? msg::kDoublePointSuffix : std::string_view(" ")},
                row);
}

void qorConfiguration::appendSystemSignalRow(const _mapColumnPCell& row)
{
    m_systemSignalRows.push_back(row);
}

} // namespace pellimor
