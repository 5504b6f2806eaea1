/*
 * Binds signal rows to a console's module channel and turns the type cell of the device row into a
 * kind code. The channel is bound before the signal class is checked, so a row reported as not
 * discrete has already been through the binding.
 */
#include "devices/devDisplay.h"

#include "devices/DeviceHelpers.h"
#include "devices/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/stTagData.h"

namespace pellimor {

devDisplay::devDisplay(qorController* controller, qorInterface* line, _mapColumnPCell& row)
    : qorDevice(controller, line, row, false)
{
}

void devDisplay::processSignal(_mapColumnPCell& signal, bool flag)
{
    static const stTagData moduleType = stTagData::withKind("#module_type", tagkind::withSource);
    bindModuleChannel(*this, signal, "#module_channel", moduleType, " ", 0);
    if (!flag)
        checkDiscreteOnly(*this, signal);
}

std::uint32_t devDisplay::getKindCode() const
{
    const std::string type = row().getText("#module_type");
    if (type == "CONSOLE")
        return devkind::kConsole;
    if (type == "KESTRA")
        return devkind::kKestra;
    if (type == "VOLTRA")
        return devkind::kVoltra;
    // The comparisons are exact, so an unlisted type or another letter case gives 0, without an
    // error.
    return 0;
}

void checkDiscreteOnly(const qorDevice& device, _mapColumnPCell& row)
{
    if (getSignalClass(row, false) != sigclass::kDiscrete)
        addRowError(msg::ERROR_MODULE_SIGNAL_CAN_BE_ONLY_DISCRET_P1, {device.getModuleType(true)}, row);
}

} // namespace pellimor
