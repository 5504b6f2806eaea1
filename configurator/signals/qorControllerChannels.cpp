// Module channel translation: a group of line, module-address, channel and module-type columns of a row resolved to
// the device of the controller that the line and address name, and the row bound to the device's channel; without a
// device, the reason (line or address missing, no such line, no device at the address).
#include "controller/qorController.h"

#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerHelpers.h"
#include "devices/DeviceHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "signals/ChannelGroups.h"
#include "signals/DiscretMessages.h"

namespace pellimor {

// Filled by position: address missing, address unknown, line missing, line unknown. The P number
// in each name matches the count of values reportMissingDevice passes, so a replacement must take
// the same ones.
const MissingDeviceMessages kGroupMissingDevice{
    msg::ERROR_IN_GROUP_ADDRESS_NOT_SET_P1, msg::ERROR_IN_GROUP_ADDRESS_NOT_FOUND_P4,
    msg::ERROR_IN_GROUP_PORT_NOT_SET_P1, msg::ERROR_IN_GROUP_PORT_NOT_FOUND_P3};
const MissingDeviceMessages kCommandMissingDevice{
    msg::ERROR_COMMAND_N_ADDRESS_NOT_SET_P1, msg::ERROR_COMMAND_N_ADDRESS_NOT_FOUND_P4,
    msg::ERROR_COMMAND_N_PORT_NOT_SET_P1, msg::ERROR_COMMAND_N_PORT_NOT_FOUND_P3};

// An absent or null source leaves the target as it was, so a caller that must not keep an old
// value has to erase the target first.
void copyCellValue(_mapColumnPCell& row, const std::string& source, const std::string& target)
{
    if (const auto cell = row.find(source); cell != row.end() && cell->second)
        row.setValue(target, *cell->second);
}

const std::string& sourceNameTag()
{
    // Built on the first call, so it does not depend on the initialisation order of other files,
    // and the returned reference stays valid for later callers.
    static const std::string tag = makeSourceName("#signal_name");
    return tag;
}

// Tests only whether the columns are there, not what they hold. Incomplete means the error has
// already been added, so the caller reports nothing more; Absent is silent.
GroupColumns checkCommandColumns(const _mapColumnPCell& row, const stCommandData& descriptor)
{
    const bool hasLine = row.count(lineTagOf(descriptor).name) != 0;
    const bool hasAddress = row.count(moduleNumTagOf(descriptor).name) != 0;
    // A channel column on its own counts as no command and raises no error.
    if (!hasLine && !hasAddress)
        return GroupColumns::Absent;
    if (!hasLine) {
        addRowError(msg::ERROR_COMMAND_N_PORT_NOT_SET_P1, {descriptor.name}, row);
        return GroupColumns::Incomplete;
    }
    if (!hasAddress) {
        addRowError(msg::ERROR_COMMAND_N_ADDRESS_NOT_SET_P1, {descriptor.name}, row);
        return GroupColumns::Incomplete;
    }
    if (!row.count(channelTagOf(descriptor).name)) {
        addRowError(msg::ERROR_COMMAND_CHANNEL_NOT_SET_P1, {descriptor.name}, row);
        return GroupColumns::Incomplete;
    }
    return GroupColumns::Complete;
}

// Looks at the line first, because an address can be judged only on a line the controller has. One
// call adds at most one error.
void reportMissingDevice(const qorController& controller, const _mapColumnPCell& row, const std::string& lineTag,
                         const std::string& moduleNumTag, const std::string& prefix,
                         const MissingDeviceMessages& messages)
{
    const std::string lineText = row.getText(lineTag);
    if (controller.findInterface(lineText)) {
        if (!row.count(moduleNumTag))
            addRowError(messages.addressNotSet, {prefix}, row);
        // A module number no module number field holds is no address of a device: the read reports it.
        else if (const auto address = row.getWholeNumber(moduleNumTag, 0, INT32_MAX))
            addRowError(messages.addressNotFound,
                        {prefix, getNodeIdText(controller), lineText, static_cast<int>(*address)}, row);
    } else if (!row.count(lineTag)) {
        addRowError(messages.portNotSet, {prefix}, row);
    } else {
        addRowError(messages.portNotFound, {prefix, getNodeIdText(controller), lineText}, row);
    }
}

bool qorController::translateModuleChannel(_mapColumnPCell& row, const stTagData& lineTag,
                                           const stTagData& moduleNumTag, const stTagData& channelTag,
                                           const stTagData& moduleTypeTag, const std::string& prefix, bool report)
{
    // Once a device is found the binding's result is returned as it is, so false does not always
    // mean a missing device, and report plays no part there.
    if (qorDevice* device =
            getDeviceByRow(row, lineTag.name, moduleNumTag.name, "qorController::translateModuleChannel"))
        return bindModuleChannel(*device, row, channelTag.name, moduleTypeTag, prefix, 0);
    if (report)
        reportMissingDevice(*this, row, lineTag.name, moduleNumTag.name, prefix, kGroupMissingDevice);
    return false;
}

bool qorController::translateCommandChannel(_mapColumnPCell& row, const stCommandData& descriptor,
                                            const std::string& prefix, bool report)
{
    // A missing device gets the group messages here, not the command ones processSignalCommand
    // uses; boundChannel turns the report off and falls back to its default channel.
    return translateModuleChannel(row, lineTagOf(descriptor), moduleNumTagOf(descriptor), channelTagOf(descriptor),
                                  moduleTypeTagOf(descriptor), prefix, report);
}

} // namespace pellimor
