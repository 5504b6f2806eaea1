// Device types that a workbook defines on its Devices and Client61850 sheets: the rows are first collected per
// device (checking what belongs to the device as a whole), then checked signal by signal according to the
// device's protocol and turned into device types that stand ahead of devices.xml's for the run. Every problem is
// recorded against the row it comes from, so that it is written back into the workbook.
#include "catalogue/EncoderState.h"

#include "catalogue/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/Messages.h"
#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagSets.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <span>

namespace pellimor::cfgEncoder {

namespace text = platform::text;

namespace {

namespace col = codes::devices;

// Upper limit for the parameter number of an event signal. parseSignal accepts 30000 itself and
// reports 30001.
constexpr int kMaxEventParameterNumber = 30000;

std::string cellText(const _mapColumnPCell& row, const stTagData* tag)
{
    return row.getTagText(*tag);
}

// Tests only that the row has a cell under the tag; what the cell holds is not looked at. Code
// that needs a value compares the text from cellText with an empty string instead.
bool hasCell(const _mapColumnPCell& row, const stTagData* tag)
{
    return row.contains(tag->name);
}

const std::string& name(const stTagData* tag)
{
    return tag->name;
}

// True when every cell of the row is under one of the tags (a row without cells too).
bool hasOnlyTags(const _mapColumnPCell& row, const std::set<std::string, std::less<>>& tags)
{
    for (const auto& [tag, value] : row)
        if (!isKeyInMap(tags, tag))
            return false;
    return true;
}

// A preset or an extra parameter of a device row: a (key, value) pair of which both or neither must be given.
void collectPair(const _mapColumnPCell& row, const stTagData* keyTag, const stTagData* valueTag,
                 std::string_view keyLabel, std::string_view valueLabel, _mapStringString& pairs)
{
    // A half-filled pair is reported under the label of the missing half and is not stored, but
    // the caller goes on with the rest of the row. With "Baud" as key and no value, the message
    // names valueLabel.
    const std::string key = cellText(row, keyTag);
    const std::string value = cellText(row, valueTag);
    if (key.empty() && value.empty())
        return;
    if (value.empty()) {
        addRowError(msg::ERROR_DEVICES_XLS_FIELD_NOT_SET_P1, {valueLabel}, row);
        return;
    }
    if (key.empty()) {
        addRowError(msg::ERROR_DEVICES_XLS_FIELD_NOT_SET_P1, {keyLabel}, row);
        return;
    }
    // The first value given for a key stays: try_emplace leaves an existing entry alone, so a
    // later row of the same device cannot change it.
    pairs.try_emplace(key, value);
}

// The columns a protocol reads its signals from; a protocol outside the table has no signals.
struct ProtocolColumns {
    std::string_view protocol;
    const stTagData* const* dataType; // null: the protocol has none
    const stTagData* const* function;
};

// Finds the table entry by exact comparison, so callers pass the protocol already upper-cased and
// with "MODBUS (ASCII)" reduced to "MODBUS". Null means that the device's signals are not parsed
// at all; parseDevice relies on this before it calls parseSignal.
const ProtocolColumns* protocolColumns(std::string_view protocol)
{
    static const ProtocolColumns table[] = {
        {"QOR", &col::ds_mbus_dtype, &col::ds_mbus_fun},
        {"MODBUS", &col::ds_mbus_dtype, &col::ds_mbus_fun},
        {"МЭК-103", &col::ds_103_dtype, &col::ds_103_fun},
        {"SPA-BUS", &col::ds_spa_dtype, nullptr},
        {"МЭК", nullptr, nullptr},
        {"61850", nullptr, nullptr},
    };
    for (const ProtocolColumns& columns : table)
        if (columns.protocol == protocol)
            return &columns;
    return nullptr;
}

// A field of a signal description that its protocol carries in a field of fixed width.
struct RangedField {
    const stTagData* const* column;
    std::string_view label;
    std::int64_t lowest;
    std::int64_t highest;
};

// The fields a protocol's frames carry in fixed widths: Modbus registers in 16 bits and the request types the
// runtime's Modbus task knows, the function type and information number of IEC 60870-5-103 in one octet each.
std::span<const RangedField> rangedFields(std::string_view protocol)
{
    // The arrays are static because the returned span only refers to them; a local array would be
    // gone once the function returns.
    static const RangedField modbus[] = {
        {&col::dev_signal_no, "MODBUS::Номер параметра", 0, 65535},
        {&col::ds_mbus_fun, "MODBUS::Номер функции (FUN)", 0, 10},
        {&col::ds_mbus_signal_kvit, "MODBUS::Номер параметра квитирования", 0, 65535},
        {&col::ds_mbus_fun_kvit, "MODBUS::Номер функции квитирования", 0, 10},
    };
    static const RangedField iec103[] = {
        {&col::ds_103_fun, "МЭК-103::Номер функции (FUN)", 0, 255},
        {&col::ds_103_inf, "МЭК-103::Номер информации (INF)", 0, 255},
    };
    if (protocol == "MODBUS")
        return modbus;
    if (protocol == "МЭК-103")
        return iec103;
    // With an empty span the loop in hasCarriedFields has nothing to test, so signals of the
    // remaining protocols pass.
    return {};
}

// True when every ranged field the row gives holds a whole number its protocol carries; each one that does not is
// reported, and the signal is not described.
bool hasCarriedFields(const _mapColumnPCell& row, std::string_view protocol)
{
    bool carried = true;
    for (const RangedField& field : rangedFields(protocol)) {
        // An absent field is no error here. Fields that must be given are demanded later by
        // parseSignal through putRequiredSetting.
        if (!hasCell(row, *field.column))
            continue;
        const std::string value = text::trim(cellText(row, *field.column));
        // A MODBUS parameter number of 65535 passes, 65536 is reported with the bounds 0 and
        // 65535, and text that is no whole number gets the bad-number message instead.
        const auto number = text::parseInt64(value);
        if (!number)
            addRowError(msg::ERROR_BAD_NUMBER_P1, {value}, row);
        else if (*number < field.lowest || *number > field.highest)
            addRowError(msg::ERROR_DEVICES_XLS_FIELD_OUT_OF_RANGE_P4, {field.label, value, field.lowest, field.highest},
                        row);
        // The loop goes on after a failure so that one run reports each bad field of the row. The
        // test of number comes before its dereference, and a result that has become false stays
        // false.
        carried = carried && number && *number >= field.lowest && *number <= field.highest;
    }
    return carried;
}

// A signal row is analog for the device model when its signal type, as written, is exactly "AI" or "AO".
bool isAnalogSignalRow(const _mapColumnPCell& row)
{
    const std::string type = row.getTagText(*codes::signals::signal_type);
    return type == "AI" || type == "AO";
}

// The general-poll row and the event rows of a SPA-BUS event signal: one event list, one parameter number and one
// channel for all of them.
void parseSpaBusEvents(std::vector<_mapColumnPCell>& rows, _mapStringString& cells)
{
    int number = 0;
    int channel = -1;
    std::string events;
    for (const _mapColumnPCell& row : rows) {
        const int n = row.getInt32(name(col::dev_signal_no));
        // Zero stands for "no number seen yet", so the first non-zero number becomes the one the
        // later rows must repeat. After 12, a row with 13 is reported as differing and a row with
        // 0 as having no number.
        if (number != 0 && n != number) {
            addRowError(n != 0 ? msg::kEventParamNoDiffers : msg::kParamNoNotSet, row);
            continue;
        }
        number = n;
        // A cell in this column makes the row the general-poll row. It is handled before the data
        // type and channel tests, so it needs no "E" and does not take part in the channel
        // comparison.
        if (hasCell(row, col::ds_spa_fr)) {
            // The flag in the signal's cells shows that a general poll is already there; a further
            // such row is reported and changes nothing.
            if (isKeyInMap(cells, *special::SPABUS_EventFR_Flag))
                addRowError(msg::kSpaGeneralPollAlreadySet, row);
            else
                addSpaBusGeneralPoll(cells, row);
            continue;
        }
        if (text::toUpper(cellText(row, col::ds_spa_dtype)) != "E") {
            addRowError(msg::kSpaNoGeneralPollFlag, row);
            continue;
        }
        const int ch = row.getInt32(name(col::ds_spa_channel));
        // The channel is -1 until the first event row sets it, which lets that row through
        // whatever its channel. After channel 2, a row with 3 is reported as a bad channel and a
        // row with 0 as a missing one.
        if (channel >= 0 && ch != channel) {
            if (ch != 0)
                addRowError(msg::ERROR_DEVICES_XLS_SPA_BAD_EVENT_CHANNEL, row);
            else
                addRowError(msg::ERROR_DEVICES_XLS_SPA_FIELD_NOT_SET_P1, {"\"Канал\""}, row);
            continue;
        }
        channel = ch;
        if (!hasCell(row, col::ds_spa_param_no))
            addRowError(msg::ERROR_DEVICES_XLS_SPA_FIELD_NOT_SET_P1, {"\"Параметр\""}, row);
        if (!hasCell(row, col::ds_spa_event_val))
            addRowError(msg::ERROR_DEVICES_XLS_SPA_FIELD_NOT_SET_P1, {"\"Значение события\""}, row);
        // The list joins "parameter,value" entries with semicolons: rows with parameter 3, value 1
        // and parameter 4, value 0 give "3,1;4,0".
        if (!events.empty())
            events += ';';
        events += cellText(row, col::ds_spa_param_no) + "," + cellText(row, col::ds_spa_event_val);
    }
    cells[name(special::MBUS_Register)] = std::to_string(number);
    cells[name(special::MBUS_DataType)] = "E";
    cells[name(special::SPABUS_Channel)] = std::to_string(channel);
    // A signal with a general-poll row and no event rows gets no event list.
    if (!events.empty())
        cells[name(special::SPABUS_MultiEventList)] = events;
}

// Working state of one device while parseDevice runs. It is shared by the device's signals, which
// is how a parameter number used twice is noticed, and it is dropped when the device is done.
struct DeviceParse {
    std::string protocol;                                                  // "MODBUS (ASCII)" counts as "MODBUS"
    std::string discret01;                                                 // the 0/1 value of inputs without their own
    std::map<std::string, std::set<std::string>, std::less<>> usedNumbers; // signal type -> parameter numbers
};

// Turns the collected rows of one signal into its cells in the device record. The first row
// supplies the type, the settings and the place for most messages; further rows occur only for
// SPA-BUS and are read by parseSpaBusEvents. An unknown type or a field out of range ends the work
// before the signal is entered in the record, while later problems are reported and the remaining
// checks still run.
void parseSignal(std::vector<_mapColumnPCell>& rows, DeviceParse& device, stDeviceData& record)
{
    _mapColumnPCell& row = rows.front();
    const std::string& protocol = device.protocol;
    // Dereferenced without a test: parseDevice returns before its signal loop when the protocol
    // has no table entry.
    const ProtocolColumns& columns = *protocolColumns(protocol);
    const std::string signalName = text::trim(cellText(row, col::dev_signal_name));
    const std::string type = text::toUpper(cellText(row, col::dev_signal_type));
    const bool input = isInputSignalType(type);
    const bool output = isOutputSignalType(type);

    // The device model's class test reads the type as written under the Signals sheet's code.
    if (const auto typeCell = row.find(name(col::dev_signal_type)); typeCell != row.end()) {
        // Taken as a copy, not a reference, because the two setValue calls below change the row
        // that holds the cell.
        const Variant typeValue = *typeCell->second; // the cell may move as the tags are added
        row.setValue(name(codes::signals::signal_type), typeValue);
        row.setValue(makeSourceTag(*codes::signals::signal_type).name, typeValue);
    }
    if (!input && !output) {
        if (type.empty())
            addRowError(msg::ERROR_DEVICES_XLS_FIELD_NOT_SET_P1, {"Тип сигнала"}, row);
        else
            addRowError(msg::ERROR_SIGNAL_UNKNOWN_TYPE_P1, {type}, row);
        return;
    }
    if (signalName.find(',') != std::string::npos)
        addRowError(msg::ERROR_DEVICES_XLS_ILLIGAL_ID_SYMBOL_P1, {","}, row);
    // Must precede the access to record.signals, because operator[] would create the signal even
    // if it were then refused.
    if (!hasCarriedFields(row, protocol))
        return;

    _mapStringString& cells = record.signals[signalName];
    // Except under MODBUS, the direction of the signal is marked by the presence of one of two
    // tags with an empty value. Both flags cannot be false here, so a signal that is no input is
    // an output.
    if (protocol != "MODBUS")
        cells.try_emplace(std::string(input ? kReadMarkTag : kWriteMarkTag), std::string());
    const std::string dataType = columns.dataType ? text::toUpper(cellText(row, *columns.dataType)) : std::string();
    // More than one row implies SPA-BUS, since addWorkbookDeviceRow refuses a second row under the
    // same signal name for the other protocols. Such a signal counts as an event even if its first
    // row is the general-poll row without "E".
    const bool event = dataType == "E" || rows.size() > 1;
    cells[name(codes::signals::signal_type)] = type;
    cells[makeSourceTag(*codes::signals::signal_type).name] = type;

    // For SPA-BUS events parseSpaBusEvents writes the register and the data type from all the
    // rows, so they are not demanded from the first row here.
    if (!(protocol == "SPA-BUS" && event)) {
        putRequiredSetting(cells, name(special::MBUS_Register), cellText(row, col::dev_signal_no), row,
                           "Номер параметра");
        if (protocol == "MODBUS" || protocol == "SPA-BUS")
            putRequiredSetting(cells, name(special::MBUS_DataType), dataType, row, protocol + "::Тип данных");
        else if (protocol == "МЭК-103")
            setIfNotEmpty(cells, name(special::MBUS_DataType), dataType);
    }
    if (columns.function)
        putRequiredSetting(cells, name(special::MBUS_TypeRequest), cellText(row, *columns.function), row,
                           protocol + "::Номер функции (FUN)");
    if (protocol == "MODBUS") {
        setIfNotEmpty(cells, name(codes::signals::module_channel), cellText(row, col::ds_mbus_cfgnum));
        setIfNotEmpty(cells, name(special::AutoAlg_BitIndex), cellText(row, col::ds_mbus_bit));
        for (const stTagData* tag :
             {col::ds_mbus_fun_kvit, col::ds_mbus_signal_kvit, col::ds_mbus_kvit_value, col::ds_mbus_table_type})
            setIfNotEmpty(cells, name(tag), cellText(row, tag));
    }
    if (protocol == "МЭК-103") {
        putRequiredSetting(cells, name(special::MEK103_Information), cellText(row, col::ds_103_inf), row,
                           protocol + "::Номер информации (INF)");
        // Position, coefficient and nominal value are demanded of analog signals only; a discrete
        // signal lacking them gets no message.
        if (isAnalogSignalRow(row)) {
            putRequiredSetting(cells, name(special::MEK103_Pos), cellText(row, col::ds_103_apos), row,
                               protocol + "::Позиция (POS)");
            putRequiredSetting(cells, name(special::MEK103_Koef), cellText(row, col::ds_103_akoef), row,
                               protocol + "::Коэф. трансф.");
            putRequiredSetting(cells, name(special::MEK103_Nominal), cellText(row, col::ds_103_anominal), row,
                               protocol + "::Номинальное значение");
        }
    }
    if (protocol == "SPA-BUS") {
        if (!event) {
            putRequiredSetting(cells, name(special::SPABUS_Channel), cellText(row, col::ds_spa_channel), row,
                               protocol + "::Канал");
            putRequiredSetting(cells, name(special::SPABUS_FirstParam), cellText(row, col::ds_spa_param_no), row,
                               protocol + "::Параметр");
        } else {
            parseSpaBusEvents(rows, cells);
        }
    }

    // The signal's own 0/1 value goes before the device's default. The default is given to inputs
    // only, so an output without a value of its own stays without one.
    std::string values01 = cellText(row, col::ds_value_of_01);
    if (!values01.empty()) {
        if (const std::string problem = checkValuesOf01(values01); !problem.empty())
            addRowError(msg::ERROR_DEVICES_XLS_BAD_VALUES_OF_01_P1, {problem}, row);
    } else if (input) {
        values01 = device.discret01;
    }
    setIfNotEmpty(cells, name(special::Discret_01_Values), values01);

    // The value is stored as the text of the cell; the conversion serves only as a check that it
    // is a 32-bit integer.
    if (const std::string kvit = cellText(row, col::ds_kvit_value); !kvit.empty()) {
        if (text::parseInt32(kvit))
            cells[name(special::SignalFlag_KvitVal)] = kvit;
        else
            addRowError(msg::ERROR_DEVICES_XLS_BAD_FIELD_VALUE_P2, {"kvit_value", kvit}, row);
    }

    // Count and number within the count belong together: one without the other is reported and
    // neither is stored. With a count of 4, number 4 is accepted and number 5 is reported.
    if (protocol == "MODBUS") {
        const std::string count = cellText(row, col::ds_mbus_count);
        const std::string fromCount = cellText(row, col::ds_mbus_no_from_count);
        if (!fromCount.empty() && count.empty()) {
            addRowError(msg::ERROR_DEVICES_XLS_FIELD2_NOT_SET_P1, {"MODBUS::Количество"}, row);
        } else if (!count.empty() && fromCount.empty()) {
            addRowError(msg::ERROR_DEVICES_XLS_FIELD2_NOT_SET_P1, {"MODBUS::Номер из кол-ва"}, row);
        } else if (!count.empty()) {
            if (textToNumber(fromCount) > textToNumber(count)) {
                addRowError(msg::ERROR_DEVICES_XLS_F1_MUS_BE_MORE_F2_P4,
                            {"MODBUS::Номер из кол-ва", fromCount, "MODBUS::Количество", count}, row);
            } else {
                cells[name(special::Signals_Count)] = count;
                cells[name(special::Signals_NoFromCount)] = fromCount;
            }
        }
    }

    // The number checked for repeats is the configuration number when a MODBUS row has that cell,
    // otherwise the parameter number. Two MODBUS signals may therefore share a register if their
    // configuration numbers differ.
    std::string number = cellText(row, col::dev_signal_no);
    if (protocol == "MODBUS" && hasCell(row, col::ds_mbus_cfgnum))
        number = cellText(row, col::ds_mbus_cfgnum);
    // Numbers are compared as text and separately for each signal type, so an AI and a DI of the
    // same device may both use 5. An empty number is never inserted, hence a missing one is
    // reported as missing and not as a repeat.
    auto& used = device.usedNumbers[type];
    if (used.contains(number))
        addRowError(msg::ERROR_DEVICES_XLS_PARAM_NO_ALR_USED_P1, {number}, row);
    else if (number.empty())
        addRowError(msg::kParamNoNotSet, row);
    else
        used.insert(number);

    // Only events are held to the limit, and a missing number has already been reported just
    // above.
    if (event && !number.empty()) {
        // A number that is no integer is this row's error; the other devices and sheets are read all the same.
        const auto value = text::parseInt32(number);
        if (!value)
            addRowError(msg::ERROR_BAD_NUMBER_P1, {number}, row);
        else if (*value > kMaxEventParameterNumber)
            addRowError(msg::ERROR_DEVICES_XLS_SPA_MAX_PARAM_NO_REACHED_P1, {std::to_string(kMaxEventParameterNumber)},
                        row);
    }
}

// Builds the device type in a fixed order: protocol, settings taken over from devices.xml,
// presets, extra parameters, then signals. The extra parameters have to come before the signals,
// because they supply the 0/1 default that parseSignal gives to inputs.
void parseDevice(stUnparsedDeviceData& unparsed)
{
    stDeviceData& record = data().workbookDevices[unparsed.name];
    record.name = unparsed.name;
    // The ASCII variant is handled as plain MODBUS from here on and survives only as the
    // device_type setting. Without this the protocol table would not match and the signals would
    // be skipped.
    const bool ascii = unparsed.protocol == "MODBUS (ASCII)";
    DeviceParse device;
    device.protocol = ascii ? std::string("MODBUS") : unparsed.protocol;
    setIfNotEmpty(record.settings, name(codes::interface::protocol), device.protocol);
    if (ascii)
        record.settings[name(special::device_type)] = "ASCII";

    const auto& xml = data().xmlDevices;
    // A workbook type stands ahead of the devices.xml type of the same name, so the one setting
    // that its protocol needs from there is carried over. Other protocols take nothing.
    if (const auto described = xml.find(unparsed.name); described != xml.end()) {
        const stTagData* kept = device.protocol == "MODBUS" ? special::CustomMBUS_Task
                                : device.protocol == "QOR"  ? special::ConfiguratorCustomName
                                                            : nullptr;
        if (kept)
            setIfNotEmpty(record.settings, name(kept), getValueOr(described->second.settings, *kept, ""));
    }
    record.presets = unparsed.presets;

    for (const auto& [id, value] : unparsed.extraParams) {
        if (sameTextNoCase(id, "Discret 0/1 values")) {
            // Extra parameters are kept as plain text pairs without their row, so a bad value goes
            // to the log with the device name and the parameter ID. The device then has no
            // default.
            if (const std::string problem = checkValuesOf01(value); !problem.empty())
                logError(kStatusProblem, msg::SYSERR_DEVICE_SIGNAL_BAD_EXTRA_PARAM_P3, {unparsed.name, id, problem});
            else
                device.discret01 = value;
        }
        if (device.protocol == "МЭК" && sameTextNoCase(id, "МЭК:  Общий опрос (сек)"))
            setIfNotEmpty(record.settings, name(special::MEK_Interrogate), value);
    }

    // A device of another protocol still becomes a device type with its settings and presets, but
    // its signals are not read.
    if (!protocolColumns(device.protocol))
        return;
    for (auto& [signalName, rows] : unparsed.signals)
        parseSignal(rows, device, record);
}

} // namespace

// Has to run before the rows of a new run are added, since it drops the device types and any rows
// left from the previous one. The tag set does not depend on the workbook, so it is filled once
// and kept.
void resetWorkbookDevices()
{
    UnitData& d = data();
    d.workbookDevices.clear();
    d.unparsedDevices.clear();
    if (!d.deviceRowTags.empty())
        return;
    for (const stTagData* tag : {col::not_use, col::error, col::device_name, col::device_protocol, col::settings_field,
                                 col::settings_value, col::extra_params_id, col::extra_params_value})
        d.deviceRowTags.insert(tag->name);
}

// Files one row under its device and, if it describes a signal, under that signal. Nothing is
// judged by protocol yet, because signals and extra parameters that belong together may be spread
// over several rows; parseWorkbookDevices does that once the rows are in.
void addWorkbookDeviceRow(const _mapColumnPCell& row)
{
    const std::string deviceName = text::trim(cellText(row, col::device_name));
    const std::string protocol = text::trim(text::toUpper(cellText(row, col::device_protocol)));
    if (deviceName.empty()) {
        addRowError(msg::kDeviceNameNotSet, row);
        return;
    }
    // The name IEC is reserved in any letter case and cannot be given to a workbook device.
    if (text::toUpper(deviceName) == "IEC") {
        addRowError(msg::ERROR_DEVICE_CANT_BE_REDEFINED_P1, {deviceName}, row);
        return;
    }
    stUnparsedDeviceData& device = data().unparsedDevices[deviceName];
    // An empty name marks an entry that operator[] has just created, as empty device names were
    // refused above. The first row of a device thereby fixes its protocol.
    if (device.name.empty())
        device = stUnparsedDeviceData(deviceName, protocol);
    // Later rows must repeat the protocol of the first one; a blank cell differs too, unless the
    // first was blank. The whole row is dropped, including its presets and its signal.
    if (protocol != device.protocol) {
        addRowError(msg::ERROR_DEVICES_XML_DEVICE_ALR_EXIST_P1, {deviceName}, row);
        return;
    }
    collectPair(row, col::settings_field, col::settings_value, "Преднастройки::Поле", "Преднастройки::Значение",
                device.presets);
    collectPair(row, col::extra_params_id, col::extra_params_value, "Доп. параметры::ID", "Доп. параметры::Значение",
                device.extraParams);
    // A row with nothing but device-level columns describes no signal, so a missing signal name is
    // no error for it. One cell under another column makes the name required.
    if (hasOnlyTags(row, data().deviceRowTags))
        return;

    const std::string signalName = text::trim(cellText(row, col::dev_signal_name));
    if (signalName.empty()) {
        addRowError(msg::kSignalNameNotSet, row);
        return;
    }
    auto& rows = device.signals[signalName];
    // SPA-BUS spreads one signal over a general-poll row and several event rows, so its rows pile
    // up. For other protocols the first row is kept and a repeated name is reported.
    if (device.protocol == "SPA-BUS" || rows.empty())
        rows.push_back(row);
    else
        addRowError(msg::ERROR_DEVICES_XLS_SIGNAL_NAME_ALR_USED_P1, {signalName}, row);
}

void parseWorkbookDevices()
{
    UnitData& d = data();
    for (auto& [deviceName, device] : d.unparsedDevices)
        parseDevice(device);
    // The collected rows are no longer needed once the device types exist, and parsing them again
    // would only repeat their messages.
    d.unparsedDevices.clear();
}

} // namespace pellimor::cfgEncoder
