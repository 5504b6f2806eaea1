/*
 * Records a row error for a line whose "#role" is not exactly "Мастер"; an absent role counts too.
 */
#include "lines/MasterRoleCheck.h"

#include "kernel/Cfgbuginspector.h"
#include "lines/Messages.h"

namespace pellimor {

void checkMasterRole(const _mapColumnPCell& lineRow)
{
    if (lineRow.getText("#role") != "Мастер")
        addRowError(msg::ERROR_INVALID_PROTOCOL_ROLE_P2, {lineRow.getText("#protocol"), lineRow.getText("#role")},
                    lineRow);
}

} // namespace pellimor
