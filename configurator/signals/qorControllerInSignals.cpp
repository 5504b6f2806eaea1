// Input signals of commands: a group of four columns of a command row (line, module type, module address, channel)
// that names a discrete input belonging to the command, such as a position of its control key, turned into an input
// row of the controller's discrete processing with its own number and name.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/DeviceData.h"
#include "controller/ControllerHelpers.h"
#include "devices/DeviceHelpers.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "model/RowTags.h"
#include "signals/AnalogMessages.h"
#include "signals/ChannelGroups.h"
#include "signals/DiscretMessages.h"

namespace pellimor {

namespace {

// The value of the row's cell, or an empty value for a cell the row lacks.
Variant cellOrEmpty(const _mapColumnPCell& row, const std::string& tag)
{
    const auto cell = row.find(tag);
    return cell == row.end() ? Variant() : _mapColumnPCell::cellValue(cell->second);
}

} // namespace

bool qorController::createInSignal(_mapColumnPCell& row, const stCommandData& descriptor)
{
    if (checkCommandColumns(row, descriptor) != GroupColumns::Complete)
        return false;
    const std::string& lineTag = lineTagOf(descriptor).name;
    const std::string& moduleNumTag = moduleNumTagOf(descriptor).name;
    qorDevice* device = getDeviceByRow(row, lineTag, moduleNumTag, "qorController::createInSignal");
    if (!device) {
        // A mistyped line or address would otherwise leave the input out without a word.
        reportMissingDevice(*this, row, lineTag, moduleNumTag, descriptor.name, kCommandMissingDevice);
        return false;
    }
    if (!translateCommandChannel(row, descriptor, descriptor.name + ": ", true))
        return false;

    _mapColumnPCell input = copyRowTags(row, g_signalKeyTags);
    input.setValue("#signal_globalnum", row.getNumber("#signalglobalnum_base") + descriptor.numberOffset);
    input.setValue("#signal_name", row.getText("#signal_name") + descriptor.nameSuffix);
    // The device compares the module type as the workbook wrote it; the group's column holds that text.
    const Variant moduleType = cellOrEmpty(row, moduleTypeTagOf(descriptor).name);
    input.setValue("#module_type", moduleType);
    input.setValue(makeSourceName("#module_type"), moduleType);
    input.setValue("#module_num", cellOrEmpty(row, moduleNumTag));
    input.setValue("#magistral", cellOrEmpty(row, lineTag));
    input.setValue("#module_channel", cellOrEmpty(row, channelTagOf(descriptor).name));

    device->processSignal(input, false);
    // A channel the device refused gives no input (the binding has reported it).
    if (!acceptsChannel(input, "#module_channel"))
        return false;
    if (const auto mark = input.find(kWriteMarkTag); mark != input.end()) {
        const std::string markText = input.getText(kWriteMarkTag);
        addRowError(msg::ERROR_SIGNAL_CHANNEL_WRITE_ONLY_P2,
                    {markText == "true" ? input.getText("#module_channel") : markText, input.getText("#module_type")},
                    input);
        return true;
    }
    appendTableRecord(input.count(kMbusReadWriteMark) ? tables::DiscretProc_OutDiscrConfigRead
                                                      : tables::DiscretProc_InDiscrConfig,
                      input, 1, 0);
    return true;
}

} // namespace pellimor
