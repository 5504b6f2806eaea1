// Device types applied to devices: which Modbus class a device gets, the copy of a type's settings and signals
// into a new device, and the transfer of a type's presets into the rows that feed the component tables. A type
// is looked up among the workbook's types first, then among devices.xml's.
#include "catalogue/EncoderState.h"

#include "catalogue/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagSets.h"
#include "vocabulary/TagVocabulary.h"

#include "platform/text/Text.h"

namespace pellimor::cfgEncoder {

namespace text = platform::text;

namespace {

const stDeviceData* findDeviceType(std::string_view typeName)
{
    const UnitData& d = data();
    if (const auto it = d.workbookDevices.find(typeName); it != d.workbookDevices.end())
        return &it->second;
    if (const auto it = d.xmlDevices.find(typeName); it != d.xmlDevices.end())
        return &it->second;
    return nullptr;
}

// The device's type name: its "#module_type" as the workbook wrote it, before any translation.
std::string deviceTypeName(const _mapColumnPCell& deviceRow)
{
    return deviceRow.getText(makeSourceName(codes::interface::module_type->name));
}

bool usable(const std::string& value)
{
    return !value.empty() && value != "NULL";
}

// Adds a text cell unless the row has the tag already.
void addCell(_mapColumnPCell& row, const std::string& tag, const std::string& value)
{
    if (usable(value) && !tag.empty() && !row.contains(tag))
        row.setValue(tag, text::Variant(value));
}

} // namespace

bool isModbusDevice(const _mapColumnPCell& deviceRow)
{
    const stDeviceData* type = findDeviceType(deviceTypeName(deviceRow));
    return type && getValueOr(type->settings, *codes::interface::protocol, "") == "MODBUS";
}

bool loadDeviceTypeData(const std::string& typeName, _mapColumnPCell& parameterRow, _mapSignalRows& signalRows)
{
    const stDeviceData* type = findDeviceType(typeName);
    if (!type)
        return false;
    for (const auto& [tag, value] : type->settings)
        addCell(parameterRow, tag, value);
    for (const auto& [signal, cells] : type->signals) {
        for (const auto& [tag, value] : cells) {
            _mapColumnPCell& row = signalRows[signal]; // a signal with any attribute gets a row
            addCell(row, tag, value);
        }
    }
    return true;
}

void applySettingsData(_mapColumnPCell& deviceRow, _mapColumnPCell* lineRow)
{
    const std::string typeName = deviceTypeName(deviceRow);
    const stDeviceData* type = findDeviceType(typeName);
    if (!type)
        return;
    // The shared empty row stands for "no line row": what is meant for the line is dropped, never written there.
    if (lineRow == g_rowEmpty)
        lineRow = nullptr;
    for (const auto& [key, value] : type->presets) {
        if (key.empty() || value.empty()) {
            if (key.empty())
                logError(kStatusProblem, msg::kPresetFieldEmpty);
            if (value.empty())
                logError(kStatusProblem, msg::kPresetValueEmpty);
            continue;
        }
        const std::string component = deviceRow.getText(special::CustomMBUS_Task->name);
        const auto [table, field] = parseSettingKey(key, component);
        if (!table.isEmpty() && !component.empty() && !field.empty()) {
            const std::string tag = getAppendedFieldTag(table, field);
            if (table.component == "LLC" && lineRow)
                lineRow->setValue(tag, text::Variant(value));
            if (table != TaskTable("LLC", "Interfaces"))
                deviceRow.setValue(tag, text::Variant(value));
        } else if (component.empty()) {
            logError(kStatusProblem, msg::SYSERR_DEVICE_NO_CUSTOM_TASK_P1, {typeName});
        }
    }
}

std::pair<TaskTable, std::string> parseSettingKey(std::string_view key, std::string_view component)
{
    const std::string first = getDelimitedField(key, "::", 1);
    const std::string second = getDelimitedField(key, "::", 2);
    const std::string third = getDelimitedField(key, "::", 3);
    if (!third.empty())
        return {TaskTable(first, second), third};
    if (!second.empty())
        return {TaskTable(std::string(component), first), second};
    return {TaskTable(), std::string()};
}

void addSpaBusGeneralPoll(_mapStringString& signal, const _mapColumnPCell& row)
{
    namespace col = codes::devices;
    const std::string channel = row.getTagText(*col::ds_spa_channel);
    const std::string dataType = text::toUpper(row.getTagText(*col::ds_spa_dtype));
    const std::string parameter = row.getTagText(*col::ds_spa_param_no);
    if (channel.empty() && dataType.empty() && parameter.empty()) {
        addRowError(msg::kSpaGeneralPollParamsNotSet, row);
        return;
    }
    bool complete = true;
    for (const auto& [value, label] :
         {std::pair{&channel, "SPA-BUS::Канал"}, std::pair{&dataType, "SPA-BUS::Тип данных"},
          std::pair{&parameter, "SPA-BUS::Параметр"}}) {
        if (value->empty()) {
            addRowError(msg::ERROR_DEVICES_XLS_FIELD2_NOT_SET_P1, {label}, row);
            complete = false;
        }
    }
    if (dataType == "E") {
        addRowError(msg::kSpaGeneralPollTypeE, row);
        complete = false;
    }
    if (!complete)
        return;
    signal[special::MBUS_Register->name] = row.getTagText(*col::dev_signal_no);
    signal[special::SPABUS_EventFR_Flag->name] = "true";
    signal[special::SPABUS_EventFR_Channel->name] = channel;
    signal[special::SPABUS_EventFR_DataType->name] = dataType;
    signal[special::SPABUS_EventFR_FirstParam->name] = parameter;
    signal[special::SPABUS_EventFR_BitNum->name] = row.getTagText(*col::ds_spa_fr_bit);
}

} // namespace pellimor::cfgEncoder
