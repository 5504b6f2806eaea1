/*
 * Hands construction to the base device and replaces its address check without calling it.
 */
#include "devices/devAIST.h"

namespace pellimor {

devAIST::devAIST(qorController* controller, qorInterface* line, _mapColumnPCell& row)
    : qorDevice(controller, line, row, false)
{
}

void devAIST::checkAddress(int mode)
{
    if (mode == 2)
        refuseAddressBeyond(kMaxAddress);
}

} // namespace pellimor
