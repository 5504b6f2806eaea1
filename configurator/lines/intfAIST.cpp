/*
 * Files a line's upper level in the AIST slave's setup table. processDevice gives a device row the
 * line's retranslation identifier and appends the row; finishLine sends a row built from the
 * line's own cells the same way when none came. Both rely on m_deviceCount, which already includes
 * the row being processed.
 */
#include "lines/intfAIST.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "devices/devAIST.h"
#include "kernel/Cfgbuginspector.h"
#include "lines/Messages.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

intfAIST::intfAIST(qorController* owner, _mapColumnPCell& row) : qorInterface(owner, row)
{
    if (!isVirtualPort(true) && !row.count("#line_speed"))
        row.setValue("#line_speed", kDefaultSpeed);
}

qorInterface* makeAistLine(qorController* owner, _mapColumnPCell& row)
{
    return new intfAIST(owner, row);
}

void intfAIST::checkRole(int checkCode)
{
    checkSingleRole(checkCode, "Слейв");
}

qorDevice* intfAIST::createDevice(_mapColumnPCell& deviceRow)
{
    return new devAIST(m_controller, this, deviceRow);
}

void intfAIST::processDevice(_mapColumnPCell& deviceRow)
{
    if (m_deviceCount > 1)
        addRowError(msg::kAistSecondDevice, deviceRow);
    refuseDeviceRetranslation(deviceRow);
    // The upper level is the one the line names: its identifier, never the device row's own.
    deviceRow.erase(makeSourceName("#retranslate_id"));
    copyCellWithSource(deviceRow, row(), "#retranslate_id");
    // Limited to the first row, so the line's identifier is registered once.
    if (deviceRow.count("#retranslate_id") && m_deviceCount == 1 && m_controller)
        m_controller->addRetranslationRow(deviceRow, this);

    // Channels 0 and 1 become 6, channel 2 and up become 9; a second pass over the same row would
    // turn 6 into 9.
    deviceRow.setValue("#interface_channel", deviceRow.getNumber("#interface_channel") < 2 ? 6 : 9);
    deviceRow.setValue(special::mek_slave_instance_number->name, m_instanceNumber);
    if (m_controller)
        m_controller->appendDevice(tables::AIST_Slave_SetupInterface, deviceRow, m_instanceNumber);
}

void intfAIST::finishLine()
{
    if (m_deviceCount != 0)
        return;
    const _mapColumnPCell& lineRow = row();
    // Held in m_ownedRows so that the row outlives this call. The retranslation identifier is not
    // copied below, because processDevice takes it from the line.
    _mapColumnPCell& device = m_ownedRows.emplace_back(lineRow.emptyCopy());
    for (const char* tag : {"#node_id", "#controller_port", "#module_addr"})
        copyCellWithSource(device, lineRow, tag);
    device.setValue("#module_type", std::string("АИСТ"));
    device.setValue(makeSourceName("#module_type"), std::string("АИСТ"));
    processDeviceRow(device);
}

} // namespace pellimor
