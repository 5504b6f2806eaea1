#include "lines/qorInterface.h"

namespace pellimor {

qorInterface::qorInterface(qorController* owner, const _mapColumnPCell& row)
    : m_controller(owner), m_row(row), m_role(row.getText("#role"))
{
}

qorInterface::~qorInterface() = default;

// Entry point: the device checks and the device factory come with the lines' own work; until then no device is
// made.
qorDevice* qorInterface::processDeviceRow(const _mapColumnPCell&)
{
    return nullptr;
}

} // namespace pellimor
