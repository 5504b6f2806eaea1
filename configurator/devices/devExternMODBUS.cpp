/*
 * Construction copies the type and task cells from the inherited type settings into the device
 * row; signal handling stays with the base.
 */
#include "devices/devExternMODBUS.h"

#include "devices/DeviceHelpers.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

devExternMODBUS::devExternMODBUS(qorController* controller, qorInterface* line, _mapColumnPCell& row)
    : qorDevice(controller, line, row, true)
{
    copyCellWithSource(row, m_typeSettings, special::device_type->name);
    copyCellWithSource(row, m_typeSettings, special::CustomMBUS_Task->name);
}

} // namespace pellimor
