/*
 * Files the devices polled over IEC 60870-5-103 in the master component's tables and reports a
 * line that describes none. processDevice numbers a row's connection first and then appends the
 * row; finishLine lets the base finish before making its own check.
 */
#include "lines/intfMEK_103.h"

#include "catalogue/Cfgdefs.h"
#include "controller/qorController.h"
#include "devices/devIEC_103.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "lines/MasterRoleCheck.h"
#include "lines/Messages.h"

namespace pellimor {

intfMEK_103::intfMEK_103(qorController* owner, _mapColumnPCell& lineRow) : qorInterface(owner, lineRow)
{
    if (!lineRow.count("#line_speed"))
        lineRow.setValue("#line_speed", 38400);
}

void intfMEK_103::checkRole(int checkCode)
{
    if (checkCode == 5)
        checkMasterRole(row());
    else
        qorInterface::checkRole(checkCode);
}

qorDevice* intfMEK_103::createDevice(_mapColumnPCell& deviceRow)
{
    return new devIEC_103(m_controller, this, deviceRow);
}

void intfMEK_103::processDevice(_mapColumnPCell& deviceRow)
{
    if (m_protocolKey == "МЭК-103 Мастер" && m_controller) {
        getRowTypePointer(deviceRow, "intfMEK_103::processDevice", true);
        m_controller->assignConnectionNumber(deviceRow, isVirtualPort(true), true);
        m_controller->appendDevice(tables::IEC103_Master_DeviceCONFIG, deviceRow, m_instanceNumber);
        // Sector records of all the line's devices go to table 1 of the line's instance.
        m_controller->appendTableRecord(tables::IEC103_Master_SectorCONFIG, deviceRow, 1, m_instanceNumber);
    }
    // Stands outside the block above, so it applies even when nothing was filed: the identifier is
    // dropped and reported, while the rest of the row is kept.
    if (deviceRow.count("#retranslate_id")) {
        deviceRow.erase("#retranslate_id");
        addRowError(msg::kDeviceRetranslation, deviceRow);
    }
}

void intfMEK_103::finishLine()
{
    qorInterface::finishLine();
    if (describesNoDevice())
        addRowError(msg::kLineWithoutDevices, row());
}

} // namespace pellimor
