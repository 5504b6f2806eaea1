#include "lines/intfMEK_61850.h"

#include "catalogue/Cfgdefs.h"
#include "controller/qorController.h"
#include "devices/devIEC_61850.h"

namespace pellimor {

intfMEK_61850::intfMEK_61850(qorController* owner, _mapColumnPCell& row) : qorInterface(owner, row)
{
    // The line's protocol is never resolved against the link layer's words; device types fit it by this name.
    m_formatKey = "61850";
}

qorInterface* makeIec61850Line(qorController* owner, _mapColumnPCell& row)
{
    return new intfMEK_61850(owner, row);
}

void intfMEK_61850::checkRole(int checkCode)
{
    checkSingleRole(checkCode, "Мастер");
}

qorDevice* intfMEK_61850::createDevice(_mapColumnPCell& deviceRow)
{
    return new devIEC_61850(m_controller, this, deviceRow);
}

void intfMEK_61850::processDevice(_mapColumnPCell& deviceRow)
{
    if (m_protocolKey == "61850 Слейв" || !m_controller)
        return;
    m_controller->checkDeviceAddress(deviceRow, true);
    // The row itself is filed, so that the connection name the device writes at the end reaches the table.
    m_controller->appendTableRecord(tables::IEC61850_Client_DeviceCONFIG, deviceRow, 1, 0);
}

void intfMEK_61850::finishLine()
{
    finishRequiringDevices();
}

} // namespace pellimor
