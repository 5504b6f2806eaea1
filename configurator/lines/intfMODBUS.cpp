/*
 * Turns the device rows of a Modbus line into records of the task that polls them. createDevice
 * picks the device class from the row, processDevice files the row with the built-in task or with
 * the task the row names, and finishLine, which needs the complete device list, adds the shared
 * parameter table if some device relies on it. The running m_deviceCount serves as the device
 * number, so the order of the rows decides the numbering.
 */
#include "lines/intfMODBUS.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/cfgEncoder.h"
#include "controller/qorController.h"
#include "devices/devExternMODBUS.h"
#include "devices/devMODBUS.h"
#include "kernel/Cfgbuginspector.h"
#include "lines/MasterRoleCheck.h"
#include "lines/Messages.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

intfMODBUS::intfMODBUS(qorController* owner, _mapColumnPCell& lineRow) : qorInterface(owner, lineRow)
{
    // A speed given in the row is kept; 38400 only fills in a missing cell.
    if (!lineRow.count("#line_speed"))
        lineRow.setValue("#line_speed", 38400);
}

std::uint32_t intfMODBUS::getTypeCode() const
{
    if (m_protocolKey == "MODBUS Слейв")
        return linetype::kModbusSlave;
    if (m_protocolKey == "MODBUS Мастер")
        return linetype::kModbusMaster;
    return linetype::kModbus;
}

void intfMODBUS::checkRole(int checkCode)
{
    if (checkCode == 5)
        checkMasterRole(row());
    else
        qorInterface::checkRole(checkCode);
}

qorDevice* intfMODBUS::createDevice(_mapColumnPCell& deviceRow)
{
    if (cfgEncoder::isModbusDevice(deviceRow))
        return new devMODBUS(m_controller, this, deviceRow);
    return new devExternMODBUS(m_controller, this, deviceRow);
}

void intfMODBUS::processDevice(_mapColumnPCell& deviceRow)
{
    if (m_protocolKey == "MODBUS Мастер" && m_controller) {
        const std::string& taskTag = special::CustomMBUS_Task->name;
        const std::string task = deviceRow.getText(taskTag);
        // A row without a task cell falls to the built-in task, just like one that names it. Any
        // other name leads to the DeviceCONFIG table of that task, and no device number is set for
        // it here.
        if (!deviceRow.count(taskTag) || task == tables::MODBUS_M_DeviceCONFIG.component) {
            // The built-in task's device number is the number of its own parameter table; the shared table takes
            // the place of number 200, so a two-hundredth device would mix its parameters with the shared ones.
            if (m_deviceCount == kSharedParameterTable)
                addRowError(msg::kModbusDeviceNumberTaken, {m_deviceCount}, deviceRow);
            deviceRow.setValue(special::MBUS_DeviceNumber->name, m_deviceCount);
            m_controller->appendDevice(tables::MODBUS_M_DeviceCONFIG, deviceRow, m_instanceNumber);
        } else {
            m_controller->appendDevice(TaskTable(task, "DeviceCONFIG"), deviceRow, m_instanceNumber);
        }
    }
    if (deviceRow.count("#retranslate_id")) {
        // The cell is removed as well as reported, so code that reads the row later finds no
        // retranslation request in it.
        deviceRow.erase("#retranslate_id");
        addRowError(msg::kDeviceRetranslation, deviceRow);
    }
}

void intfMODBUS::finishLine()
{
    qorInterface::finishLine();
    bool sharedTableNeeded = false;
    for (const auto& [address, device] : m_devices) {
        // The cast gives null for devices of other classes, so only a devMODBUS without a period
        // table of its own calls for the shared table. One such device is enough, and the table is
        // written once however many there are.
        if (const auto* modbus = dynamic_cast<const devMODBUS*>(device); modbus && !modbus->hasOwnPeriodTable())
            sharedTableNeeded = true;
    }
    _mapColumnPCell& lineRow = row();
    if (sharedTableNeeded && m_controller) {
        _mapColumnPCell parameter = lineRow.emptyCopy();
        parameter.setValue(special::MBUS_TypeRequest->name, 1);
        parameter.setValue(special::MBUS_Register->name, 1);
        parameter.setValue("#signal_globalnum", 1);
        parameter.setValue("#module_channel", 1);
        parameter.setValue(special::MBUS_DataType->name, std::string("WORD"));
        parameter.setValue(special::MBUS_ProcID->name, std::string("Обработка ДИСКРЕТОВ"));
        m_controller->appendTableRecord(tables::MODBUS_M_ParamCONFIG, parameter, kSharedParameterTable,
                                        m_instanceNumber);
    }
    if (describesNoDevice())
        addRowError(msg::kLineWithoutDevices, lineRow);
}

} // namespace pellimor
