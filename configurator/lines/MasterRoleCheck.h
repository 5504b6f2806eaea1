// The role rule of the lines on which the controller only polls (Modbus, IEC 60870-5-103, the GPS receiver): the
// line's role, as the workbook wrote it, must be "Мастер".
#pragma once

#include "kernel/mapColumnPCell.h"

namespace pellimor {

// Records the row error of an unsupported role against the line row; nothing for "Мастер".
void checkMasterRole(const _mapColumnPCell& lineRow);

} // namespace pellimor
