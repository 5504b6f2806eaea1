/*
 * Reports a signal row whose channel is accepted, unless that channel is 193; a channel not
 * accepted adds no message here. Commands are left to the base class.
 */
#include "devices/devMRK2.h"

#include "devices/DeviceHelpers.h"
#include "devices/Messages.h"
#include "kernel/Cfgbuginspector.h"

namespace pellimor {

devMRK2::devMRK2(qorController* controller, qorInterface* line, _mapColumnPCell& row)
    : qorDevice(controller, line, row, false)
{
}

void devMRK2::processSignal(_mapColumnPCell& signal, bool)
{
    if (acceptsChannel(signal, "#module_channel") && signal.getInt32("#module_channel") != 193)
        addRowError(msg::kMrk2HasNoInputs, signal);
}

} // namespace pellimor
