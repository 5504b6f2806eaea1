// The device types and recalculation tables of devices.xml: every device and signal is checked and what is
// wrong is logged (the load goes on); a type served by a component of its own gets the link fields of that
// component's "DeviceCONFIG" table bound.
#include "catalogue/EncoderState.h"

#include "catalogue/Globals.h"
#include "catalogue/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagSets.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

namespace pellimor::cfgEncoder {

namespace text = platform::text;
using platform::text::FormatArg;

namespace {

using Device = std::shared_ptr<IXMLDevParams_DevicesList_Device>;
using Signal = std::shared_ptr<IXMLDevParams_DevicesList_Device_Signal>;

// The highest number an event signal may have without a message: 30000 passes and 30001 is
// reported.
constexpr int kMaxEventSignalNumber = 30000;

// The pointer is dereferenced unchecked, so it must not be null. The result refers to the tag's
// own name and lives as long as the tag does.
const std::string& tagName(const stTagData* tag)
{
    return tag->name;
}

// Logs a message about devices.xml as an error tied to no row.
void report(const platform::text::Message& message, std::initializer_list<FormatArg> args)
{
    logError(kStatusProblem, message, args);
}

// The fields that tie a device of the component to its line: the link index, the link state and the address.
void extendDeviceTable(const std::string& component)
{
    const auto& descriptions = data().taskDescriptions;
    const auto description = descriptions.find(component);
    // Both checks come before the component is activated. A failure is logged and ends the binding
    // alone: loadDevice goes on to the device's signals and presets.
    if (description == descriptions.end()) {
        report(msg::SYSERR_COMPONENT_NOT_FOUND_P2, {"[cfgEncoder::loadDevicesData] В system.xml", component});
        return;
    }
    if (!description->second.tables.contains("DeviceCONFIG")) {
        report(msg::SYSERR_COMPONENT_TABLE_NOT_FOUND_P3,
               {"[cfgEncoder::loadDevicesData]  system.xml", component, "DeviceCONFIG"});
        return;
    }
    const TaskTable table(component, "DeviceCONFIG");
    Globals::activateTaskVersion(component, QOR_Hardware::RV7, -1);
    stTaskTable* moduleTable = nullptr;
    // A failed call and a null table are treated alike: the function ends here without a message
    // of its own and binds nothing.
    if (!Globals::obtainTableFields(table, &moduleTable) || !moduleTable)
        return;
    // Both names are taken before the first field is bound: binding activates the component again.
    const std::string linkState = getConnStateFieldName(moduleTable->types);
    const std::string address = getPAddressFieldName(moduleTable->types);
    // LinkIndex is bound under a fixed name for any component that gets this far. The other two
    // fields are bound under the names found in the module's types, and an empty name skips the
    // field.
    appendCustomField(table, "LinkIndex", *special::link_index, true, text::Variant());
    if (!linkState.empty())
        appendCustomField(table, linkState, *special::link_discret, false, text::Variant());
    if (!address.empty())
        appendCustomField(table, address, *codes::interface::module_addr, true, text::Variant());
}

// The event list of an event signal: "parameter,value" pairs a to d joined by ";", or firstParam followed by ",0"
// when no pair is complete.
std::string eventList(const Signal& signal, const std::string& deviceId, const std::string& type)
{
    // The device and the type are filled in once; a '%' in them must not become a directive of the pair message.
    const auto prepared =
        text::format(msg::SYSERR_DEVICE_SPA_BUS_PARAMS_P4.text,
                     {text::replaceAll(deviceId, "%", "%%"), text::replaceAll(type, "%", "%%"), "%s", "%s"});
    if (!prepared)
        logFormatFailure(msg::SYSERR_DEVICE_SPA_BUS_PARAMS_P4);
    // The two "%s" arguments leave places for the parameter and the value, to be filled for each
    // pair. An id "A%1" goes in as "A%%1" and comes out of the second pass as "A%1". If the first
    // pass failed, the format is empty and the list is still built.
    const std::string format = prepared.value_or(std::string());
    std::string list;
    appendParamPair(list, signal->get_firstParam_a(), signal->get_value_a(), format, 'a');
    appendParamPair(list, signal->get_firstParam_b(), signal->get_value_b(), format, 'b');
    appendParamPair(list, signal->get_firstParam_c(), signal->get_value_c(), format, 'c');
    appendParamPair(list, signal->get_firstParam_d(), signal->get_value_d(), format, 'd');
    // A firstParam of "12" gives "12,0". If firstParam is empty too, the result is ",0", so the
    // list is never empty.
    if (list.empty())
        list = signal->get_firstParam() + ",0";
    return list;
}

// What loadSignal needs to know about the device across its signals. loadDevice makes a new one
// for each device, so signal numbers are compared within one device and not between devices.
struct DeviceContext {
    std::string id;
    std::string protocol;  // upper-cased
    std::string discret01; // the device's 0/1 value for inputs without their own
    // Kept per type, so an input and an output may share a number without a message.
    std::map<std::string, std::set<std::string>, std::less<>> usedNumbers; // signal type -> numbers
};

// Turns one signal element into cells of the device record. An unknown type or a repeated
// identifier ends the work early. Problems found after that are logged, and the signal stays in
// the record with the cells it has.
void loadSignal(const Signal& signal, DeviceContext& device, stDeviceData& record)
{
    const std::string id = text::trim(signal->get_id());
    const std::string type = text::toUpper(signal->get_type());
    const bool input = isInputSignalType(type);
    const bool output = isOutputSignalType(type);
    if (!input && !output) {
        report(msg::SYSERR_DEVICE_UNKNOWN_SIGNAL_TYPE_P2, {device.id, type});
        return;
    }
    // This must be asked before the next line, because operator[] creates the entry and the
    // identifier would then look repeated for each signal.
    const bool repeated = record.signals.contains(id);
    _mapStringString& cells = record.signals[id];
    if (repeated) {
        // The cells still belong to the first signal with this identifier, so the message shows
        // its type and register, then the identifier, type and number of the newcomer. The
        // newcomer changes nothing in the record.
        report(msg::SYSERR_DEVICE_DUBLICATE_SIGNAL_ID_P5, {device.id,
                                                           getValueOr(cells, *codes::signals::signal_type, "") + ", " +
                                                               getValueOr(cells, *special::MBUS_Register, ""),
                                                           id, type, signal->get_No()});
        return;
    }
    if (id.find(',') != std::string::npos)
        report(msg::SYSERR_DEVICE_ILLIGAL_ID_SYMBOL_P5, {device.id, type, id, signal->get_No(), ","});
    // The presence of the cell is the mark and its value stays empty. Signals of MODBUS devices
    // get neither mark here.
    if (device.protocol != "MODBUS")
        cells.try_emplace(std::string(input ? kReadMarkTag : kWriteMarkTag), std::string());

    // Upper-casing comes before the test, so "e" in the file makes an event signal as well.
    const std::string dataType = text::toUpper(signal->get_dataType());
    const bool event = dataType == "E";
    cells[tagName(codes::signals::signal_type)] = type;
    setIfNotEmpty(cells, tagName(special::MBUS_Register), signal->get_No());
    setIfNotEmpty(cells, codes::signals::module_channel->name, signal->get_cfgNo());
    setIfNotEmpty(cells, tagName(special::MBUS_DataType), dataType);
    setIfNotEmpty(cells, tagName(special::MBUS_TypeRequest), signal->get_function());
    setIfNotEmpty(cells, tagName(special::MEK103_Information), signal->get_information());
    setIfNotEmpty(cells, tagName(special::MEK103_Pos), signal->get_pos());
    setIfNotEmpty(cells, tagName(special::MEK103_Koef), signal->get_koef());
    setIfNotEmpty(cells, tagName(special::MEK103_Nominal), signal->get_nominal());
    setIfNotEmpty(cells, tagName(special::SPABUS_Channel), signal->get_spa_channel());
    setIfNotEmpty(cells, tagName(special::SPABUS_FirstParam), signal->get_firstParam());
    setIfNotEmpty(cells, tagName(special::AutoAlg_BitIndex), signal->get_No_bit());

    if (event) {
        cells[tagName(special::SPABUS_MultiEventList)] = eventList(signal, device.id, type);
        const std::string channelFR = signal->get_spa_channel_FR();
        const std::string dataTypeFR = signal->get_dataType_FR();
        const std::string firstParamFR = signal->get_firstParam_FR();
        // The three FR attributes go together. With none set the block is skipped silently, and
        // with one set all three are required.
        if (!channelFR.empty() || !dataTypeFR.empty() || !firstParamFR.empty()) {
            bool complete = true;
            // The loop does not stop at the first gap, so each missing attribute gets its own
            // message. With the channel and data type set and firstParam_FR empty, one message is
            // logged and no FR cell is written.
            for (const auto& [value, attribute] :
                 {std::pair{channelFR, "spa_channel_FR"}, std::pair{dataTypeFR, "dataType_FR"},
                  std::pair{firstParamFR, "firstParam_FR"}}) {
                if (value.empty()) {
                    report(msg::SYSERR_DEVICE_NO_SPA_BUS_EVENT_PARAM_P3, {device.id, type, attribute});
                    complete = false;
                }
            }
            if (complete) {
                cells[tagName(special::SPABUS_EventFR_Flag)] = "true";
                cells[tagName(special::SPABUS_EventFR_Channel)] = channelFR;
                cells[tagName(special::SPABUS_EventFR_DataType)] = dataTypeFR;
                cells[tagName(special::SPABUS_EventFR_FirstParam)] = firstParamFR;
                // The bit number is not among the required three and is stored even when it is
                // empty.
                cells[tagName(special::SPABUS_EventFR_BitNum)] = signal->get_No_bit_FR();
            }
        }
    }

    std::string values01 = signal->get_values_of_01();
    if (!values01.empty()) {
        if (const std::string problem = checkValuesOf01(values01); !problem.empty())
            report(msg::SYSERR_DEVICE_SIGNAL_BAD_DISCRT_01_VALS_P4, {device.id, type, id, problem});
    } else if (input) {
        // A signal's own value comes first. An input without one takes the device's default, while
        // an output without one is left without a value.
        values01 = device.discret01;
    }
    setIfNotEmpty(cells, tagName(special::Discret_01_Values), values01);

    if (const std::string kvit = signal->get_kvit_value(); !kvit.empty()) {
        // The text must parse as a 32-bit integer, but the cell keeps it as written in the file. A
        // bad value is logged and leaves no cell.
        if (text::parseInt32(kvit))
            cells[tagName(special::SignalFlag_KvitVal)] = kvit;
        else
            report(msg::SYSERR_DEVICE_SIGNAL_BAD_FIELD_VALUE_P5, {device.id, type, id, "kvit_value", kvit});
    }

    const std::string count = signal->get_count();
    const std::string fromCount = signal->get_No_from_count();
    if (!fromCount.empty() && count.empty()) {
        report(msg::SYSERR_DEVICE_SIGNAL_COUNT_NOT_SET_P3, {device.id, type, id});
    } else if (!count.empty() && fromCount.empty()) {
        report(msg::SYSERR_DEVICE_SIGNAL_NO_FROM_COUNT_NOT_SET_P3, {device.id, type, id});
    } else if (!count.empty()) {
        // Equal numbers are accepted: 3 of 3 is stored, while 4 of 3 is reported and neither cell
        // is written.
        if (textToNumber(fromCount) > textToNumber(count)) {
            report(msg::SYSERR_DEVICE_SIGNAL_BAD_NO_FROM_COUNT_P5, {device.id, type, id, fromCount, count});
        } else {
            cells[tagName(special::Signals_Count)] = count;
            cells[tagName(special::Signals_NoFromCount)] = fromCount;
        }
    }

    const std::string cfgNo = signal->get_cfgNo();
    // cfgNo takes the place of No in the checks below. With No "5" and cfgNo "12", the number
    // checked for repeats and for the event limit is "12".
    const std::string number = cfgNo.empty() ? signal->get_No() : cfgNo;
    auto& used = device.usedNumbers[type];
    // Numbers are compared as text, so "5" and "05" count as different. An empty number is never
    // inserted, so it cannot match here and falls through to the second message.
    if (used.contains(number))
        report(msg::SYSERR_DEVICE_DUBLICATE_SIGNAL_NUMS_P4, {device.id, type, number, id});
    else if (number.empty())
        report(msg::SYSERR_DEVICE_SIGNAL_NAME_NOT_SET_P3, {device.id, type, id});
    else
        used.insert(number);

    if (event && !number.empty()) {
        // A number that is no integer is reported like any other bad value of the signal and the load goes on.
        const auto value = text::parseInt32(number);
        if (!value)
            report(msg::SYSERR_DEVICE_SIGNAL_BAD_FIELD_VALUE_P5,
                   {device.id, type, id, cfgNo.empty() ? "No" : "cfgNo", number});
        else if (*value > kMaxEventSignalNumber)
            report(msg::SYSERR_DEVICE_MAX_SIGNAL_NUM_REACHED_P5, {device.id, type, id, kMaxEventSignalNumber, number});
    }
}

// Loads one device into the map. The first device with an identifier wins, and a later one is
// logged and skipped whole, signals and presets included. Identifiers are compared exactly as
// written.
void loadDevice(const Device& element, std::set<std::string>& seen, _mapDeviceData& devices)
{
    DeviceContext device;
    device.id = element->get_id();
    if (!seen.insert(device.id).second) {
        report(msg::SYSERR_DEVICE_ALREADY_DEFINED_P1, {device.id});
        return;
    }
    stDeviceData& record = devices[device.id];
    record.name = device.id;
    device.protocol = text::toUpper(element->get_protocol());
    setIfNotEmpty(record.settings, codes::interface::protocol->name, device.protocol);
    setIfNotEmpty(record.settings, tagName(special::device_type), element->get_extra_type());
    setIfNotEmpty(record.settings, tagName(special::CustomMBUS_Task), element->get_component());
    setIfNotEmpty(record.settings, tagName(special::ConfiguratorCustomName), element->get_configurator_name());

    // Read before the signals, because loadSignal takes the default 0/1 value from the context. If
    // the parameter is repeated the last valid value stays, and a bad one leaves the earlier value
    // in place.
    auto params = element->get_ExtraParams();
    for (int i = 0; i < params->count(); ++i) {
        auto param = params->item(i);
        if (!sameTextNoCase(param->get_id(), "Discret 0/1 values"))
            continue;
        const std::string value = param->get_value();
        if (const std::string problem = checkValuesOf01(value); !problem.empty())
            report(msg::SYSERR_DEVICE_SIGNAL_BAD_EXTRA_PARAM_P3, {device.id, param->get_id(), problem});
        else
            device.discret01 = value;
    }

    // The component is looked up in the stored settings, and a device without that cell binds no
    // table. Devices that name the same component each run the binding again.
    if (const auto component = record.settings.find(tagName(special::CustomMBUS_Task));
        component != record.settings.end())
        extendDeviceTable(component->second);

    auto signals = element->get_Signal();
    for (int i = 0; i < signals->count(); ++i)
        loadSignal(signals->item(i), device, record);
    auto presets = element->get_Settings();
    for (int i = 0; i < presets->count(); ++i) {
        auto preset = presets->item(i);
        // try_emplace keeps the first preset for a field and ignores later ones without a message.
        record.presets.try_emplace(preset->get_Field(), preset->get_value());
    }
}

} // namespace

// Without a root or a device map nothing is loaded, the recalculation tables included. A null
// tables pointer is allowed and limits the load to the devices.
void loadDevicesData(const std::shared_ptr<IXMLDevParams>& root, _mapDeviceData* devices, _mapTransformTables* tables)
{
    if (!root || !devices)
        return;
    std::set<std::string> seen;
    auto list = root->get_DevicesList();
    for (int i = 0; i < list->count(); ++i)
        loadDevice(list->item(i), seen, *devices);

    if (!tables)
        return;
    auto transforms = root->get_ATableTransformsList();
    for (int i = 0; i < transforms->count(); ++i) {
        auto table = transforms->item(i);
        // Names are trimmed and upper-cased before they are compared, so "t1 " and "T1" are the
        // same table.
        const std::string name = text::toUpper(text::trim(table->get_id()));
        auto [entry, added] = tables->try_emplace(name);
        // The first definition wins as a whole: the points of a repeated table are not added to
        // it. A table already in the map before this call counts as defined too.
        if (!added) {
            report(msg::SYSERR_TABLE_ALREADY_DEFINED_P1, {name});
            continue;
        }
        for (int p = 0; p < table->count(); ++p) {
            auto item = table->item(p);
            TransformPoint point;
            // Both values are stored as int, and each point made here has both keys.
            point[tagName(special::BufferValue1)] = text::Variant(static_cast<int>(item->get_EV()));
            point[tagName(special::BufferValue2)] = text::Variant(static_cast<int>(item->get_PV()));
            entry->second.push_back(std::move(point));
        }
    }
}

} // namespace pellimor::cfgEncoder
