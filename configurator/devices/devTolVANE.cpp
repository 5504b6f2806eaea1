#include "devices/devTolVANE.h"

namespace pellimor {

devTolVANE::devTolVANE(qorController* controller, qorInterface* line, _mapColumnPCell& row)
    : qorDevice(controller, line, row, false)
{
}

// A controller on the bus checks no channel. Its signals enter the base client's catalogue, which comes with the
// catalogue's own work; until then they are only accepted.
void devTolVANE::processSignal(_mapColumnPCell&, bool) {}
void devTolVANE::addCommand(_mapColumnPCell&, const stCommandData&) {}

} // namespace pellimor
