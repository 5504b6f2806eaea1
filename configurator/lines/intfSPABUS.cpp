/*
 * Creates the devices of a SPA-BUS line and files them with the controller, leaving the role check
 * and the check for an empty line to inherited helpers.
 */
#include "lines/intfSPABUS.h"

#include "catalogue/Cfgdefs.h"
#include "controller/qorController.h"
#include "devices/devSPABUS.h"

namespace pellimor {

intfSPABUS::intfSPABUS(qorController* owner, _mapColumnPCell& row) : qorInterface(owner, row) {}

qorInterface* makeSpaBusLine(qorController* owner, _mapColumnPCell& row)
{
    return new intfSPABUS(owner, row);
}

void intfSPABUS::checkRole(int checkCode)
{
    checkSingleRole(checkCode, "Мастер");
}

qorDevice* intfSPABUS::createDevice(_mapColumnPCell& deviceRow)
{
    return new devSPABUS(m_controller, this, deviceRow);
}

void intfSPABUS::processDevice(_mapColumnPCell& deviceRow)
{
    // Only the master protocol files the device; the retranslation refusal below runs for every
    // row.
    if (m_protocolKey == "SPA-BUS Мастер" && m_controller)
        m_controller->appendDevice(tables::SPABus_DeviceCONFIG, deviceRow, m_instanceNumber);
    refuseDeviceRetranslation(deviceRow);
}

void intfSPABUS::finishLine()
{
    finishRequiringDevices();
}

} // namespace pellimor
