/*
 * Prepares the device row of an IEC 60870-5-103 master device, binds its signals to the channel
 * descriptions of its type and files them in the command, discrete or analog parameter table.
 * Signals and commands share one path: processSignal checks the connection name and then goes
 * through addCommand. Oscillogram rows are only collected on arrival; writeConfig sorts them into
 * the name tables. A table number cell in the device row stays "0" until a row for that table is
 * met, when it takes the device number.
 */
#include "devices/devIEC_103.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "catalogue/Globals.h"
#include "controller/ControllerTagSets.h"
#include "controller/Messages.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "devices/DeviceNames.h"
#include "devices/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

namespace pellimor {

namespace {

using platform::text::trim;

// Records the message once for a "#" in the text and once for the first character a file name may not hold.
void reportNameChars(const platform::text::Message& message, const std::string& text, const _mapColumnPCell& row,
                     bool* reported = nullptr)
{
    if (text.find('#') != std::string::npos) {
        addRowError(message, {"#"}, row);
        // The flag is only ever set here, so the caller must start it at false.
        if (reported)
            *reported = true;
    }
    if (const char c = findInvalidNameChar(text)) {
        addRowError(message, {charToText(c)}, row);
        if (reported)
            *reported = true;
    }
}

} // namespace

devIEC_103::devIEC_103(qorController* controller, qorInterface* line, _mapColumnPCell& row)
    : qorDevice(controller, line, row, true)
{
    // The line appends the device row to its tables before any signal arrives; the cells completed later exist
    // from here on, so that their final values reach those rows.
    row.setValue(special::CustomMBUS_Task->name, std::string(tables::IEC103_Master_DeviceCONFIG.component));
    for (const stTagData* tag : {special::MEK103_TsTableNum, special::MEK103_TiTableNum, special::MEK103_TuTableNum,
                                 special::MEK103_DiscretsNames_TableNum, special::MEK103_AnalogsNames_TableNum})
        row.setValue(tag->name, std::string("0"));
    row.setValue(special::DeviceConnectionName->name, std::string("Без присоединения"));

    const std::string type = trim(row.getText(makeSourceName("#module_type")));
    reportNameChars(msg::ERROR_ILLEGAL_MODULE_TYPE_P1, type, row);

    // Without a short name the type stands in for it, and since the type was checked above, there
    // is nothing more to check.
    if (!row.count("#module_short_name")) {
        row.setValue("#module_short_name", type);
        return;
    }
    const std::string shortName = trim(row.getText("#module_short_name"));
    row.setValue("#module_short_name", shortName);
    bool reported = false;
    reportNameChars(msg::ERROR_ILLEGAL_MODULE_SHORT_NAME_P1, shortName, row, &reported);
    // A short name with a forbidden character gives way to the type; a bad type is reported but
    // still used.
    if (reported)
        row.setValue("#module_short_name", type);
}

// Must run before the signals are processed, because processSignal consults the Comtrade flag set
// here.
void devIEC_103::applyTypeSettings()
{
    qorDevice::applyTypeSettings();
    const std::string& tag = special::MEK103_ReadComtrade->name;
    const std::string text = trim(row().getText(tag));
    std::string flag;
    if (platform::text::toLower(text) == "true") {
        row().setValue(tag, 1);
        flag = "true";
    } else if (!text.empty()) {
        // Any other text is looked up as a dictionary value, and its key decides: "true" or a
        // positive number such as "2" turns reading on, "0" leaves it off.
        flag = platform::text::toLower(Globals::findDictionaryKey(text, 202));
    }
    const auto number = platform::text::parseInt64(flag);
    m_bReadsComtrade = flag == "true" || (number && *number > 0);
}

void devIEC_103::addOscillogramSignal(_mapColumnPCell& oscillogram)
{
    if (oscillogram.getText("#oscillo_signal_name").find(',') != std::string::npos)
        addRowError(msg::ERROR_BAD_SYMBOL_IN_OSC_SIGN_NAME_P1, {","}, oscillogram);
    // The row is kept even when its name was reported.
    m_oscillogramRows.push_back(oscillogram);
}

void devIEC_103::processSignal(_mapColumnPCell& signal, bool)
{
    const std::string connection = signal.getText("#signal_disp_name");
    if (!connection.empty()) {
        reportNameChars(msg::ERROR_RZA_UNIT_ILLEGAL_CONNECTION_NAME_P1, connection, signal);
        // The first non-empty name becomes the device's connection. A later, different one changes
        // nothing and is an error only when the device reads Comtrade files.
        if (m_connectionName.empty())
            m_connectionName = connection;
        else if (m_bReadsComtrade && connection != m_connectionName)
            addRowError(msg::kRzaConnectionNames, signal);
    }
    addCommand(signal, g_moduleChannelDescr);
}

// Binds through the base first, then completes the row from the type's channel description and
// files it. Rows without a description, or repeating a type and channel already filed, stop early
// and get no parameter record.
void devIEC_103::addCommand(_mapColumnPCell& signal, const stCommandData& command)
{
    const stTagData& channelTag = command.tags[4];
    const std::string sourceTag =
        channelTag.kind == tagkind::withSource ? makeSourceName(channelTag.name) : channelTag.name;
    // Read before the base call, so the description is looked up by the channel as the row gave
    // it, whatever the binding writes into the row.
    const std::string channel = signal.getText(sourceTag);

    qorDevice::addCommand(signal, command);

    const auto found = m_signalDescriptions.find(channel);
    if (found == m_signalDescriptions.end()) {
        // Only a numeric channel is reported as unknown here; an empty or non-numeric one ends
        // without a further message.
        if (!channel.empty() && signal.isNumber(sourceTag, false)) {
            addRowError(msg::ERROR_SIGNAL_UNKNOWN_DEVICE_CHANNEL_P2, {channel, row().getText("#module_type")}, signal);
            refuseChannel(signal, channelTag.name);
        }
        return;
    }
    const _mapColumnPCell& description = found->second;
    const std::string descriptionType = description.getText("#signal_type");
    // The key joins type and channel, such as "BI_12". A second signal with the same key keeps its
    // binding but adds no second table record.
    if (!m_signalKeys.insert(descriptionType + "_" + signal.getText(channelTag.name)).second)
        return;

    for (const stTagData* tag : {special::MBUS_DataType, special::MBUS_TypeRequest, special::MEK103_Information,
                                 special::MEK103_Pos, special::MEK103_Koef, special::MEK103_Nominal})
        copyCellWithSource(signal, description, tag->name);
    // The descriptor may hold the channel in another column, so it is copied to the common one
    // before the row is filed.
    if (const auto cell = signal.find(channelTag.name); cell != signal.end() && cell->second)
        signal.setValue("#module_channel", *cell->second);

    const std::string& dataTypeTag = special::MBUS_DataType->name;
    if (signal.count(dataTypeTag)) {
        const std::string dataType = signal.getText(dataTypeTag);
        // Only the part after the first underscore is kept: "TS_1" becomes "Тип ASDU 1", while
        // "30" without an underscore is used whole.
        const auto underscore = dataType.find('_');
        signal.setValue(dataTypeTag,
                        "Тип ASDU " + (underscore == std::string::npos ? dataType : dataType.substr(underscore + 1)));
    } else {
        signal.setValue(dataTypeTag, std::string("0"));
    }

    // The description's type picks out the outputs; the remaining rows go by the signal's own
    // class, and whatever is not discrete lands in the analog table.
    if (descriptionType == "BO") {
        markTable(special::MEK103_TuTableNum);
        appendDeviceTable(tables::IEC103_Master_ParamTuCONFIG, signal);
    } else if (getSignalClass(signal, false) == sigclass::kDiscrete) {
        markTable(special::MEK103_TsTableNum);
        appendDeviceTable(tables::IEC103_Master_ParamTsCONFIG, signal);
    } else {
        markTable(special::MEK103_TiTableNum);
        appendDeviceTable(tables::IEC103_Master_ParamTiCONFIG, signal);
    }
}

void devIEC_103::writeConfig()
{
    qorDevice::writeConfig();
    // Written only now because any signal may have supplied the name; with none, the default set
    // at construction stays.
    if (!m_connectionName.empty())
        row().setValue(special::DeviceConnectionName->name, trim(m_connectionName));
    bool discretes = false;
    bool analogs = false;
    // Rows that are neither discrete nor analog go to no table.
    for (_mapColumnPCell& oscillogram : m_oscillogramRows) {
        const int signalClass = getSignalClass(oscillogram, false);
        if (signalClass == sigclass::kDiscrete) {
            appendDeviceTable(tables::IEC103_Master_NameDiscCONFIG, oscillogram);
            discretes = true;
        } else if (signalClass == sigclass::kAnalog) {
            appendDeviceTable(tables::IEC103_Master_NameAnalogCONFIG, oscillogram);
            analogs = true;
        }
    }
    if (discretes)
        markTable(special::MEK103_DiscretsNames_TableNum);
    if (analogs)
        markTable(special::MEK103_AnalogsNames_TableNum);
}

void devIEC_103::appendDeviceTable(const TaskTable& table, _mapColumnPCell& signal)
{
    if (!m_controller)
        return;
    // Records are filed under the device number and the line's instance number.
    m_controller->appendTableRecord(table, signal, row().getInteger(special::device_number_by_IEC->name),
                                    lineInstanceNumber(m_line));
}

// Copies the device number into the given cell, so repeated calls for one table change nothing.
// Without a device number the initial "0" remains.
void devIEC_103::markTable(const stTagData* tableNumberTag)
{
    if (const auto cell = row().find(special::device_number_by_IEC->name); cell != row().end() && cell->second)
        row().setValue(tableNumberTag->name, *cell->second);
}

} // namespace pellimor
