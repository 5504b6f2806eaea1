#include "devices/devAIST.h"

#include "devices/Messages.h"
#include "kernel/Cfgbuginspector.h"

namespace pellimor {

devAIST::devAIST(qorController* controller, qorInterface* line, _mapColumnPCell& row)
    : qorDevice(controller, line, row, false)
{
}

void devAIST::checkAddress(int mode)
{
    if (mode != 2)
        return;
    // A negative address is refused like one above the limit; 0 stays accepted, as for every device.
    const double address = row().getNumber("#module_addr");
    if (address > kMaxAddress || address < 0)
        addRowError(msg::ERROR_QOR_MODULE_MAX_ADDRESS_P2, {row().getText("#module_addr"), kMaxAddress}, row());
}

} // namespace pellimor
