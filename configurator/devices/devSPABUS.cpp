#include "devices/devSPABUS.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerTagSets.h"
#include "controller/Messages.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "devices/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "platform/text/Numbers.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

namespace pellimor {

namespace {

// The highest SPA-BUS slave number: the protocol writes it in three decimal digits.
constexpr int kMaxSpaAddress = 999;

// The row's text of a column, read from the text as written for a translated column.
std::string channelText(const _mapColumnPCell& row, const stTagData& column)
{
    return row.getText(column.kind == tagkind::withSource ? makeSourceName(column.name) : column.name);
}

// Copies the description's cell into the row under the same tag, when the description has it.
void copyFromDescription(_mapColumnPCell& row, const _mapColumnPCell& description, const std::string& tag)
{
    copyCellWithSource(row, description, tag);
}

// Copies the description's cell `from` into the row's cell `to`, when the description has it.
void copyAs(_mapColumnPCell& row, const std::string& to, const _mapColumnPCell& description, const std::string& from)
{
    if (const auto cell = description.find(from); cell != description.end() && cell->second)
        row.setValue(to, *cell->second);
}

bool isEventCategory(const _mapColumnPCell& row)
{
    const std::string category = platform::text::toUpper(row.getText(special::MBUS_DataType->name));
    return category == "E" || category == "EVENT";
}

} // namespace

devSPABUS::devSPABUS(qorController* controller, qorInterface* line, _mapColumnPCell& r)
    : qorDevice(controller, line, r, true)
{
    r.setValue(special::CustomMBUS_Task->name, std::string("SPABus"));
    // The line files this row before any signal arrives; the numbers written later must reach that copy, so their
    // cells exist from the start.
    r.setValue(special::SPABUS_ListNum->name, std::string("0"));
    r.setValue(special::SPABUS_EventNum->name, std::string("0"));
}

int devSPABUS::instance() const
{
    return lineInstanceNumber(m_line);
}

void devSPABUS::checkAddress(int mode)
{
    if (mode != 2) {
        qorDevice::checkAddress(mode);
        return;
    }
    refuseAddressBeyond(kMaxSpaAddress);
}

void devSPABUS::processSignal(_mapColumnPCell& signal, bool flag)
{
    if (!flag) {
        addCommand(signal, g_moduleChannelDescr);
        return;
    }
    const DLifeTimeFlag offForm(m_attributes, kOffFormAttribute);
    addCommand(signal, g_moduleChannelDescr);
}

void devSPABUS::addCommand(_mapColumnPCell& signal, const stCommandData& command)
{
    // 1. The channel and its description.
    const stTagData& column = command.tags[4];
    const std::string channel = channelText(signal, column);
    qorDevice::addCommand(signal, command);
    const auto found = m_signalDescriptions.find(channel);
    if (found == m_signalDescriptions.end()) {
        const std::string cell = column.kind == tagkind::withSource ? makeSourceName(column.name) : column.name;
        if (!channel.empty() && signal.isNumber(cell, false)) {
            addRowError(msg::ERROR_SIGNAL_UNKNOWN_DEVICE_CHANNEL_P2, {channel, row().getText("#module_type")}, signal);
            refuseChannel(signal, column.name);
        }
        return;
    }
    const _mapColumnPCell& description = found->second;

    // 2. The processing kind and the request type.
    const std::string describedType = platform::text::toUpper(description.getText("#signal_type"));
    const int signalClass = getSignalClass(signal, false);
    if (signalClass == sigclass::kDiscrete) {
        signal.setValue(special::MBUS_ProcID->name, std::string("Обработка ДИСКРЕТОВ"));
        signal.setValue(special::SPABUS_RequestType->name, std::string(describedType == "BO" ? "1" : "0"));
    } else if (signalClass == sigclass::kAnalog) {
        signal.setValue(special::MBUS_ProcID->name, std::string("Обработка АНАЛОГОВ"));
        signal.setValue(special::SPABUS_RequestType->name, std::string(describedType == "AO" ? "1" : "0"));
    }

    // 3.-4. The protocol data, with a single parameter 0 by default.
    for (const stTagData* tag : {special::MBUS_DataType, special::SPABUS_Channel, special::SPABUS_FirstParam,
                                 special::SPABUS_LastParamaOrSize, special::AutoAlg_BitIndex})
        copyFromDescription(signal, description, tag->name);
    if (!signal.count(special::SPABUS_FirstParam->name))
        signal.setValue(special::SPABUS_FirstParam->name, std::string("0"));
    if (!signal.count(special::SPABUS_LastParamaOrSize->name))
        signal.setValue(special::SPABUS_LastParamaOrSize->name, *signal.at(special::SPABUS_FirstParam->name));

    // 5.-7. The parameter key of the signal, numbered once per device.
    const bool event = isEventCategory(signal);
    const int table = row().getInteger(special::link_index->name);
    std::string key = signal.getText("#signal_type") + "_" + signal.getText(special::SPABUS_Channel->name) + "_" +
                      signal.getText(special::MBUS_DataType->name) + "_";
    if (event)
        key += signal.getText("#module_channel") + "_" + description.getText(special::SPABUS_MultiEventList->name);
    else
        key += signal.getText(special::SPABUS_FirstParam->name) + "_" +
               signal.getText(special::SPABUS_LastParamaOrSize->name);
    const bool newKey = assignNamedIndex(*this, key, signal);

    if (!event) {
        // 8. Every plain value is a parameter row, also when its key is known.
        copyAs(row(), special::SPABUS_ListNum->name, row(), special::link_index->name);
        if (m_controller)
            m_controller->appendTableRecord(tables::SPABus_ParamList, signal, table, instance());
        return;
    }
    addEventSignal(signal, description, newKey, table);
}

void devSPABUS::addEventSignal(_mapColumnPCell& signal, const _mapColumnPCell& description, bool newKey, int table)
{
    // 9.1-9.2 One event row per item "parameter,value" of the event list.
    _mapColumnPCell event = signal.emptyCopy();
    copyCellWithSource(event, signal, "#module_channel");
    copyCellWithSource(event, signal, special::SPABUS_Channel->name);
    const std::string list = description.getText(special::SPABUS_MultiEventList->name);
    for (int n = 1;; ++n) {
        const std::string item = getDelimitedField(list, ";", n);
        if (item.empty())
            break;
        event.setValue(special::SPABUS_FirstParam->name, getDelimitedField(item, ",", 1));
        event.setValue(special::SPABUS_EventValue->name, getDelimitedField(item, ",", 2));
        _mapColumnPCell copy = event.deepCopy();
        if (m_controller)
            m_controller->appendTableRecord(tables::SPABus_EventList, copy, table, instance());
    }
    // 9.3
    copyAs(row(), special::SPABUS_EventNum->name, row(), special::link_index->name);

    // 9.4 The fault record read with the event.
    if (!description.count(special::SPABUS_EventFR_Flag->name))
        return;
    const bool counted = description.count(special::SPABUS_EventFR_BitNum->name) != 0;
    _mapColumnPCell fault = signal.deepCopy();
    copyFromDescription(fault, description, special::SPABUS_EventFR_Flag->name);
    fault.setValue("#module_channel", signal.getNumber("#module_channel") + (counted ? 30000.0 : 0.0));
    fault.setValue(special::MBUS_ProcID->name, std::string(counted ? "Обработка СЧЕТЧИКОВ" : "Обработка ДИСКРЕТОВ"));
    fault.setValue(special::SPABUS_RequestType->name, std::string("0"));
    copyAs(fault, special::MBUS_DataType->name, description, special::SPABUS_EventFR_DataType->name);
    copyAs(fault, special::SPABUS_Channel->name, description, special::SPABUS_EventFR_Channel->name);
    copyAs(fault, special::SPABUS_FirstParam->name, description, special::SPABUS_EventFR_FirstParam->name);
    copyAs(fault, special::SPABUS_LastParamaOrSize->name, description, special::SPABUS_EventFR_FirstParam->name);
    copyAs(fault, special::AutoAlg_BitIndex->name, description, special::SPABUS_EventFR_BitNum->name);

    // 9.5 The fault record is read once per key.
    if (newKey) {
        copyAs(row(), special::SPABUS_ListNum->name, row(), special::link_index->name);
        if (m_controller)
            m_controller->appendTableRecord(tables::SPABus_ParamList, fault, table, instance());
    }
    // A fault record with a bit number is also a bit-coded indication, kept in a counter of its own.
    if (counted && m_controller && m_controller->addBitCodedDiscrets(fault, hasAttribute(kOffFormAttribute))) {
        _mapColumnPCell counter = fault.deepCopy();
        counter.setValue("#signal_globalnum", 2.0 * signal.getInteger(makeSourceName("#signal_globalnum")));
        m_controller->appendTableRecord(tables::CounterProc_CounterCfg, counter, 1, 0);
    }
}

} // namespace pellimor
