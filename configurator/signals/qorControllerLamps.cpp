// Signal lamps: a group of lamp columns of a signal row (line, module type, module address, channel, inversion)
// turned into an output of the controller that shows the signal: a copy of the row bound to the lamp's channel and
// appended to the discrete or analog output table.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "controller/ControllerHelpers.h"
#include "devices/DeviceHelpers.h"
#include "devices/qorDevice.h"
#include "signals/ChannelGroups.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

namespace {

bool hasInversionTag(const stCommandData& descriptor)
{
    const stTagData& tag = inversionTagOf(descriptor);
    return !tag.name.empty() || tag.column != -1;
}

} // namespace

void qorController::processLights(const _mapColumnPCell& row, bool generated, const stCommandData& descriptor)
{
    if (generated)
        return;
    const std::string& lineTag = lineTagOf(descriptor).name;
    const std::string& moduleNumTag = moduleNumTagOf(descriptor).name;
    if (!row.count(moduleNumTag) && !row.count(lineTag))
        return;

    _mapColumnPCell lamp = row.deepCopy();
    qorDevice* device = getDeviceByRow(lamp, lineTag, moduleNumTag, "qorController::processLights");
    if (!device) {
        reportMissingDevice(*this, row, lineTag, moduleNumTag, descriptor.name, kGroupMissingDevice);
        return;
    }

    const int signalClass = getSignalClass(row, false);
    lamp.erase("#inversion");
    if (signalClass == sigclass::kDiscrete) {
        lamp.setValue("#signal_globalnum", row.getInteger("#signalglobalnum_base") + descriptor.numberOffset);
        lamp.setValue("#signal_name", row.getText("#signal_name") + descriptor.nameSuffix);
    }
    const std::string& commandChannel = special::signal_command_channel->name;
    copyCellValue(lamp, moduleNumTag, "#module_num");
    copyCellValue(lamp, lineTag, "#magistral");
    copyCellValue(lamp, channelTagOf(descriptor).name, commandChannel);
    if (hasInversionTag(descriptor))
        copyCellValue(lamp, inversionTagOf(descriptor).name, special::signal_command_inversion->name);
    else if (&descriptor == &g_kpIndOffDescr)
        lamp.setValue(special::signal_command_inversion->name, std::string("true"));

    // A lamp whose channel the device refused is left out (the binding has reported why).
    if (!bindModuleChannel(*device, lamp, commandChannel, moduleTypeTagOf(descriptor), descriptor.name + ": ", 0))
        return;
    device->addCommand(lamp, descriptor);
    // The device binds the lamp's own channel column; the output takes its number from the copy.
    if (!acceptsChannel(lamp, channelTagOf(descriptor).name) || !acceptsChannel(lamp, commandChannel))
        return;
    // Another controller on the maker's bus writes its own records for the lamp.
    if (device->getKindCode() == devkind::kTolVANE)
        return;
    if (signalClass == sigclass::kDiscrete) {
        registerSignal(lamp);
        appendTableRecord(tables::DiscretProc_OutDiscrConfig, lamp, 1, 0);
    } else {
        appendTableRecord(tables::AnalogProc_OutAnalogConfig, lamp, 1, 0);
    }
}

} // namespace pellimor
