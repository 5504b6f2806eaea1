/*
 * Turns each signal row of a Modbus device into register access data and a parameter record. Both
 * processSignal and the acknowledgement path go through addCommand, which looks the channel's text
 * up in m_signalDescriptions, fills the row from the description found and builds a key that
 * decides whether a new parameter record is due. For a register with an acknowledgement,
 * addCommand calls addAcknowledgement, which calls addCommand once more under
 * kAcknowledgementMode. Whether a record was produced is remembered in m_bHasOwnPeriodTable, which
 * writeConfig reads, so it must run after the signals.
 */
#include "devices/devMODBUS.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerTagSets.h"
#include "controller/Messages.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "devices/LineTypes.h"
#include "kernel/Cfgbuginspector.h"
#include "vocabulary/SpecialTags.h"

#include <cmath>

namespace pellimor {

namespace {

const std::string& tagName(const stTagData* tag)
{
    return tag->name;
}

// The cell a descriptor's channel column is read from: the text as the workbook wrote it for a translated column.
std::string channelSourceTag(const stTagData& channel)
{
    return channel.kind == tagkind::withSource ? makeSourceName(channel.name) : channel.name;
}

} // namespace

devMODBUS::devMODBUS(qorController* controller, qorInterface* line, _mapColumnPCell& row)
    : qorDevice(controller, line, row, true)
{
    row.setValue(tagName(special::CustomMBUS_Task), std::string(tables::MODBUS_M_DeviceCONFIG.component));
    copyCellWithSource(row, m_typeSettings, tagName(special::device_type));
}

void devMODBUS::processSignal(_mapColumnPCell& row, bool)
{
    addCommand(row, g_moduleChannelDescr);
}

void devMODBUS::addCommand(_mapColumnPCell& row, const stCommandData& command)
{
    const stTagData& channelTag = command.tags[4];
    const std::string sourceTag = channelSourceTag(channelTag);
    // Read before the base class handles the channel, so the lookup below uses the text as it
    // stood on entry.
    const std::string identifier = row.getText(sourceTag);
    const bool acknowledgement = hasAttribute(kAcknowledgementMode);

    qorDevice::addCommand(row, command);

    const auto found = m_signalDescriptions.find(identifier);
    if (found == m_signalDescriptions.end()) {
        // A Modbus signal names a register its type describes; a plain number is refused like an unknown name.
        if (!identifier.empty() && row.isNumber(sourceTag, false)) {
            addRowError(msg::ERROR_SIGNAL_UNKNOWN_DEVICE_CHANNEL_P2, {identifier, this->row().getText("#module_type")},
                        row);
            refuseChannel(row, channelTag.name);
        }
        return;
    }
    const _mapColumnPCell& description = found->second;
    const int signalClass = getSignalClass(row, false);
    const std::string& procId = tagName(special::MBUS_ProcID);
    if (signalClass == sigclass::kDiscrete)
        row.setValue(procId, std::string("Обработка ДИСКРЕТОВ"));
    else if (signalClass == sigclass::kAnalog)
        row.setValue(procId, std::string("Обработка АНАЛОГОВ"));

    // The steps below work on "#module_channel" only, so a command that keeps its channel in
    // another column has it copied there first.
    if (channelTag.name != "#module_channel") {
        if (const auto cell = row.find(channelTag.name); cell != row.end() && cell->second)
            row.setValue("#module_channel", *cell->second);
    }
    for (const stTagData* tag : {special::MBUS_Register, special::MBUS_DataType, special::MBUS_TypeRequest,
                                 special::Signals_Count, special::AutoAlg_BitIndex})
        copyCellWithSource(row, description, tag->name);

    if (acknowledgement) {
        // The acknowledgement shares its description with the signal, so it is set apart here:
        // channel 5 becomes 30005, and the description's own acknowledgement request type and
        // register, where given, replace those just copied.
        row.setValue("#module_channel", row.getNumber("#module_channel") + 30000.0);
        if (const auto cell = description.find("#ds_mbus_fun_kvit"); cell != description.end() && cell->second)
            row.setValue(tagName(special::MBUS_TypeRequest), *cell->second);
        if (const auto cell = description.find("#ds_mbus_signal_kvit"); cell != description.end() && cell->second)
            row.setValue(tagName(special::MBUS_Register), *cell->second);
    }
    // Must follow the copying above, since the default applies only when the description gave no
    // data type. It has to be settled before the key is built, because the type is part of it.
    if (!row.count(tagName(special::MBUS_DataType)))
        row.setValue(tagName(special::MBUS_DataType),
                     std::string(signalClass == sigclass::kDiscrete ? "WORD" : "FLOAT"));
    const bool bitIndex = row.count(tagName(special::AutoAlg_BitIndex)) != 0;
    // Replaces the processing name chosen by signal class above, so this has to come after it.
    if (bitIndex && !acknowledgement)
        row.setValue(procId, std::string("Обработка СЧЕТЧИКОВ"));

    setAccessMark(row, description, identifier);

    // Signals with equal keys share one parameter record. For signal type T, request 3, register
    // 100 and WORD, a bit-indexed signal gets "T_3_100_WORD" whatever its channel, so the bits of
    // one register meet in one record. Without a bit index, channel 5 gives "T_3_100_WORD_5". An
    // acknowledgement keeps its channel in the key even with a bit index.
    std::string key = row.getText("#signal_type") + "_" + row.getText(tagName(special::MBUS_TypeRequest)) + "_" +
                      row.getText(tagName(special::MBUS_Register)) + "_" + row.getText(tagName(special::MBUS_DataType));
    if (!bitIndex || acknowledgement)
        key += "_" + row.getText("#module_channel");
    if (assignNamedIndex(*this, key, row)) {
        m_bHasOwnPeriodTable = true;
        if (m_controller) {
            // The record is made from a copy taken before the channel is renumbered below, so the
            // parameter table gets the original number and the signal row the new one.
            _mapColumnPCell parameter = row.deepCopy();
            m_controller->appendTableRecord(tables::MODBUS_M_ParamCONFIG, parameter,
                                            this->row().getInteger(tagName(special::MBUS_DeviceNumber)),
                                            lineInstanceNumber(m_line));
        }
        if (description.count(tagName(special::Signals_NoFromCount))) {
            // Channels are counted on from the description's first number: first number 10 and
            // channel 3 give 12. The range test comes before the cast because converting an
            // out-of-range double to int is undefined; such a result becomes 0.
            const double channel = std::trunc(description.getNumber(tagName(special::Signals_NoFromCount)) +
                                              row.getNumber("#module_channel") - 1);
            row.setValue("#module_channel",
                         channel >= -2147483648.0 && channel <= 2147483647.0 ? static_cast<int>(channel) : 0);
        }
    }

    // The mode test ends the recursion: the nested addCommand call finds the same description but
    // must not build another acknowledgement.
    if (description.count("#ds_mbus_signal_kvit") && !acknowledgement)
        addAcknowledgement(row, description);
}

void devMODBUS::setAccessMark(_mapColumnPCell& row, const _mapColumnPCell& description, const std::string& identifier)
{
    const auto copyCommandChannel = [&row] {
        if (const auto cell = row.find("#signal_globalnum"); cell != row.end() && cell->second)
            row.setValue(tagName(special::signal_command_channel), *cell->second);
    };
    // Request types 1 and 3 mark the signal as read, 7 to 10 as written, and 0 and 4 to 6 as both.
    // The kinds that can be written also get the signal's global number as command channel; other
    // types leave the row unmarked.
    switch (description.getInteger(tagName(special::MBUS_TypeRequest))) {
    case 1:
    case 3:
        row.setValue(std::string(kReadMarkTag), identifier);
        break;
    case 7:
    case 8:
    case 9:
    case 10:
        row.setValue(std::string(kWriteMarkTag), identifier);
        copyCommandChannel();
        break;
    case 0:
    case 4:
    case 5:
    case 6:
        row.setValue(std::string(kReadWriteMarkTag), identifier);
        copyCommandChannel();
        copyCellWithSource(row, description, "#ds_mbus_table_type");
        break;
    default:
        break;
    }
}

void devMODBUS::addAcknowledgement(_mapColumnPCell& row, const _mapColumnPCell& description)
{
    // Held until this method returns, so the addCommand call below takes its acknowledgement
    // branches.
    const DLifeTimeFlag mode(m_attributes, kAcknowledgementMode);
    // Erased before the copy is taken, so neither the signal nor its acknowledgement carries the
    // cell.
    row.erase(tagName(special::SignalFlag_KvitVal));

    _mapColumnPCell acknowledgement = row.deepCopy();
    // The number lies 11 below the signal's base: base 1041 gives 1030.
    acknowledgement.setValue("#signal_globalnum", row.getNumber("#signalglobalnum_base") + 30 - 41);
    const std::string sourceName = makeSourceName("#signal_name");
    const std::string name = row.count(sourceName) ? row.getText(sourceName) : row.getText("#signal_name");
    acknowledgement.setValue("#signal_name", name + "\\Квитация");
    addCommand(acknowledgement, g_moduleChannelDescr);
    // Has to follow addCommand, which settles the channel number that is copied here.
    if (const auto cell = acknowledgement.find("#module_channel"); cell != acknowledgement.end() && cell->second)
        acknowledgement.setValue(tagName(special::signal_command_channel), *cell->second);
    if (!m_controller)
        return;
    m_controller->registerSignal(acknowledgement);
    m_controller->appendTableRecord(tables::DiscretProc_OutDiscrConfig, acknowledgement, 1, 0);

    if (description.count("#ds_mbus_kvit_value")) {
        copyCellWithSource(acknowledgement, description, "#ds_mbus_kvit_value");
    } else {
        // Without an explicit value the acknowledgement writes the signal's own bit: bit 5 gives
        // 16, bit 32 gives 2147483648, which is why the value has 64 bits. A bit outside 1 to 32,
        // or no bit index, leaves 1.
        std::int64_t value = 1;
        if (description.count(tagName(special::AutoAlg_BitIndex))) {
            const int bit = description.getInteger(tagName(special::AutoAlg_BitIndex));
            if (bit >= 1 && bit <= 32)
                value = std::int64_t{1} << (bit - 1);
        }
        acknowledgement.setValue("#ds_mbus_kvit_value", value);
    }
    qorController::prepareSignalRecord(m_controller, acknowledgement);
}

void devMODBUS::writeConfig()
{
    qorDevice::writeConfig();
    if (lineTypeCode(m_line) != linetype::kModbusMaster || !m_controller)
        return;
    // Set before the period record is appended, so that a device without parameter records of its
    // own points to the shared table there.
    if (!m_bHasOwnPeriodTable)
        row().setValue(tagName(special::MBUS_DeviceNumber), 200);
    m_controller->appendTableRecord(tables::MODBUS_M_PeriodCONFIG, row(), 1, lineInstanceNumber(m_line));
}

} // namespace pellimor
