/*
 * Adds a receiver that no workbook row describes and keeps the number of its link signal.
 * finishLine picks an address, fills a row and hands it to processDeviceRow; createDevice
 * represents it as a Modbus device, and processDevice files a row only when it names a task.
 */
#include "lines/intfGPS.h"

#include "catalogue/EncoderHelpers.h"
#include "controller/qorController.h"
#include "devices/devExternMODBUS.h"
#include "lines/MasterRoleCheck.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

namespace {

constexpr const char* kReceiverType = "GPS NMEA PPS";

} // namespace

intfGPS::intfGPS(qorController* owner, _mapColumnPCell& lineRow) : qorInterface(owner, lineRow) {}

void intfGPS::checkRole(int checkCode)
{
    if (checkCode == 5)
        checkMasterRole(row());
    else
        qorInterface::checkRole(checkCode);
}

void intfGPS::finishLine()
{
    int address = 0;
    // Searches down from 255, so with 255 and 254 taken the receiver gets 253; with none free the
    // address stays 0. The workbook's devices must be in m_devices by now, or a later one could
    // claim the same address.
    for (int candidate = 255; candidate >= 1; --candidate) {
        if (!m_devices.count(candidate)) {
            address = candidate;
            break;
        }
    }
    // The receiver row lives as long as the controller: the receiver device keeps a pointer to it.
    _mapColumnPCell& receiver =
        m_controller ? m_controller->m_generatedRows.emplace_back() : m_ownedRows.emplace_back();
    const _mapColumnPCell& lineRow = row();
    receiver.setValue("#node_id", lineRow.getText("#node_id"));
    receiver.setValue("#controller_port", lineRow.getText("#controller_port"));
    receiver.setValue("#module_type", std::string(kReceiverType));
    receiver.setValue(makeSourceName("#module_type"), std::string(kReceiverType));
    receiver.setValue("#module_addr", address);
    receiver.setValue("#interface_type", std::string("GPS_GLONASS"));
    receiver.setValue(special::link_discret->name, 1);
    processDeviceRow(receiver);
}

qorDevice* intfGPS::createDevice(_mapColumnPCell& deviceRow)
{
    return new devExternMODBUS(m_controller, this, deviceRow);
}

void intfGPS::processDevice(_mapColumnPCell& deviceRow)
{
    const std::string& taskTag = special::CustomMBUS_Task->name;
    // The target table belongs to the task named in this cell, so a row without it has no table to
    // go to.
    if (!deviceRow.count(taskTag) || !m_controller)
        return;
    m_controller->appendDevice(TaskTable(deviceRow.getText(taskTag), "DeviceCONFIG"), deviceRow, 0);
}

void intfGPS::setLinkSignal(int number)
{
    if (m_linkSignalNumber == 0)
        m_linkSignalNumber = number;
}

} // namespace pellimor
