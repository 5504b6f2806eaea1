// Command signals: one command of a signal row (switch on, switch off, circuit test, the selections of a
// select-before-operate device, the command a master sends to a polled device) turned into a discrete output of the
// controller on the addressed device, its number and name written back into the row, a reserve twin for a device
// with a reserve, a completion discrete for a master's command, and the row's two auxiliary discretes.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/DeviceData.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerHelpers.h"
#include "devices/DeviceHelpers.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "signals/ChannelGroups.h"
#include "signals/DiscretMessages.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

namespace {

// A copy of the row filed among the controller's discretes under the number and name the row keeps under the
// descriptor's tags.
void registerAuxDiscret(qorController& controller, const _mapColumnPCell& row, const stCommandData& descriptor)
{
    _mapColumnPCell aux = row.deepCopy();
    aux.setValue("#signal_type", std::string("BI"));
    aux.setValue("#signal_name", aux.getText(nameTagOf(descriptor).name));
    copyCellValue(aux, numberTagOf(descriptor).name, "#signal_globalnum");
    controller.registerSignal(aux);
}

// The completion discrete of a command the controller as a master sends to a polled device, once per device, base
// number and channel (the device remembers the keys for the run), with a copy for the reserve device.
void addMasterCompletion(qorController& controller, qorDevice& device, _mapColumnPCell& row,
                         const _mapColumnPCell& command, int reserve)
{
    const std::string key = row.getText("#signalglobalnum_base") + "_" +
                            device.row().getText(special::link_index->name) + "_" + row.getText("#module_channel");
    if (!assignNamedIndex(device, key, row))
        return;
    _mapColumnPCell completion = command.deepCopy();
    completion.setValue("#signal_globalnum",
                        row.getInteger("#signalglobalnum_base") + g_masterResultDescr.numberOffset);
    completion.setValue("#signal_name", row.getText("#signal_name") + g_masterResultDescr.nameSuffix);
    controller.appendTableRecord(tables::DiscretProc_OutDiscrConfigReal, completion, 1, 0);
    if (reserve != 0) {
        _mapColumnPCell copy = completion.deepCopy();
        controller.appendTableRecord(tables::DiscretProc_OutDiscrConfigReal, copy, 1, 0)
            ->setValue(special::Device_ModuleNum->name, reserve);
    }
}

} // namespace

bool qorController::processSignalCommand(_mapColumnPCell& row, const stCommandData& descriptor, bool* refused)
{
    if (refused)
        *refused = false;
    if (checkCommandColumns(row, descriptor) != GroupColumns::Complete)
        return false;
    const std::string& lineTag = lineTagOf(descriptor).name;
    const std::string& moduleNumTag = moduleNumTagOf(descriptor).name;
    const int base = row.getInteger("#signalglobalnum_base");

    _mapColumnPCell command = row.deepCopy();
    command.setValue("#signal_globalnum", base + descriptor.numberOffset);
    command.setValue("#signal_name", row.getText("#signal_name") + descriptor.nameSuffix);
    // The row names its commands also when no device answers them.
    row.setValue(numberTagOf(descriptor).name, base + descriptor.numberOffset);
    row.setValue(nameTagOf(descriptor).name, command.getText("#signal_name"));

    qorDevice* device = getDeviceByRow(command, lineTag, moduleNumTag, "qorController::processSignalCommand");
    if (!device) {
        // The command was given: its missing device (or a module number no field holds) is what was reported.
        reportMissingDevice(*this, command, lineTag, moduleNumTag, descriptor.name, kCommandMissingDevice);
        if (refused)
            *refused = true;
        return false;
    }
    device->addCommand(command, descriptor);
    // A channel the device refused makes no command, as a missing device does (the binding has reported it).
    if (!acceptsChannel(command, channelTagOf(descriptor).name)) {
        if (refused)
            *refused = true;
        return false;
    }
    const std::uint32_t kind = device->getKindCode();
    if (kind == devkind::kIecMaster)
        row.setValue(special::SignalFlag_Cmd_IEC104->name, std::string("-"));
    if (&descriptor == &g_onDescr)
        row.setValue(special::NORIK_DeviceIndex_TU_ON->name, device->row().getInteger("#module_num"));
    else if (&descriptor == &g_offDescr)
        row.setValue(special::NORIK_DeviceIndex_TU_OFF->name, device->row().getInteger("#module_num"));

    const std::string& commandChannel = special::signal_command_channel->name;
    copyCellValue(command, channelTagOf(descriptor).name, commandChannel);
    copyCellValue(command, moduleNumTag, "#module_num");
    copyCellValue(command, lineTag, "#magistral");
    if (const auto channel = command.find(commandChannel); channel != command.end() && channel->second)
        row.setValue(commandChannel, *channel->second);

    createAuxDiscret(row);

    const int reserve = command.getInteger(special::mekmaster_reservnum->name);
    // Another controller on the maker's bus writes its own records for the command.
    if (kind != devkind::kTolVANE) {
        registerSignal(command);
        appendTableRecord(tables::DiscretProc_OutDiscrConfig, command, 1, 0);
        if (reserve != 0) {
            _mapColumnPCell twin = command.deepCopy();
            twin.setValue("#signal_globalnum", base + 5);
            twin.setValue("#signal_name", row.getText(sourceNameTag()) + "\\ТУ. 2");
            registerSignal(twin);
            appendTableRecord(tables::DiscretProc_OutDiscrConfig, twin, 1, 0)
                ->setValue(special::Device_ModuleNum->name, reserve);
        }
    }
    if (command.count(special::Retr_MasterTU_Completed_Mark->name))
        addMasterCompletion(*this, *device, row, command, reserve);
    if (command.count(kReadMarkTag))
        addRowError(msg::ERROR_COMMAND_N_SIGN_CHANNEL_READ_ONLY_P2, {descriptor.name, command.getText(kReadMarkTag)},
                    row);
    return true;
}

void qorController::createAuxDiscret(_mapColumnPCell& row)
{
    const int base = row.getInteger("#signalglobalnum_base");
    if (!row.count(nameTagOf(g_tuCommandDescr).name)) {
        row.setValue(nameTagOf(g_tuCommandDescr).name, row.getText(sourceNameTag()) + g_tuCommandDescr.nameSuffix);
        row.setValue(numberTagOf(g_tuCommandDescr).name, base + g_tuCommandDescr.numberOffset);
        registerAuxDiscret(*this, row, g_tuCommandDescr);
    }
    if (!row.count(nameTagOf(g_completionDescr).name)) {
        row.setValue(nameTagOf(g_completionDescr).name, row.getText("#signal_name") + g_completionDescr.nameSuffix);
        row.setValue(numberTagOf(g_completionDescr).name, base + g_completionDescr.numberOffset);
        registerAuxDiscret(*this, row, g_completionDescr);
    }
}

} // namespace pellimor
