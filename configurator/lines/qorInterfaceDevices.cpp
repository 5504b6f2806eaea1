// The device rows of a line: the common path of every protocol from a device row to its device, its link-layer
// rows and its place among the line's devices.
#include "lines/qorInterface.h"

#include "catalogue/Cfgdefs.h"
#include "controller/ControllerTagSets.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "devices/devIEC.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "lines/Messages.h"
#include "model/RowTags.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Numbers.h"

namespace pellimor {

qorDevice* qorInterface::processDeviceRow(_mapColumnPCell& r)
{
    const _mapColumnPCell& lineRow = row();
    copyCellWithSource(r, lineRow, "#controller_port");
    const bool reserveRow = r.count(special::mekmaster_reservnum->name) != 0;

    int address = -1;
    if (getTypeCode() != linetype::kIecSlave && !reserveRow) {
        if (!r.count("#module_addr")) {
            addRowError(msg::kDeviceAddressMissing, r);
            return nullptr;
        }
        // An address no int holds is refused below, after the device's own check of its addresses.
        const std::optional<int> given = r.lookupInteger("#module_addr");
        address = given.value_or(-1);
        if (given && m_devices.count(address)) {
            addRowError(msg::ERROR_DEVICE_ADDR_ALREADY_DEFINED_P2, {address, r.getText("#controller_port")}, r);
            return nullptr;
        }
    }

    qorDevice* device = createDevice(r);
    if (!device)
        return nullptr;
    std::unique_ptr<qorDevice> owned(device);
    m_bCurrentDeviceActive = true;

    if (!isVirtualPort(false)) {
        if (rowHasAnyTag(r, g_interfaceTransportTags))
            addRowError(msg::ERROR_CANT_PROCESS_NET_LEVEL_P1, {r.getText("#controller_port")}, r);
    } else {
        const bool onBoard = isOnExtensionBoard();
        if (rowHasAnyTag(r, g_interfaceLineTags) && !onBoard)
            addRowError(msg::ERROR_CANT_PROCESS_PHYS_LEVEL_P1, {r.getText("#controller_port")}, r);
        if (onBoard) {
            copyCellWithSource(r, lineRow, "#ip_transport");
            copyCellWithSource(r, lineRow, "#port_transport");
        }
    }
    if (!r.count("#interface_channel"))
        copyCellWithSource(r, lineRow, "#interface_channel");
    if (!r.count("#line_parity"))
        copyCellWithSource(r, lineRow, "#line_parity");

    if (m_controller && m_controller->isLocalNode())
        device->checkAddress(2);
    // An address no int holds, that no check of the device's own has refused (it has none, or its node is not
    // local), is refused as a number no field holds; an IEC device's line checks every address of its devices
    // itself, and names the range.
    if (!device->m_bRefused && !dynamic_cast<devIEC*>(device) && r.isNumber("#module_addr", false) &&
        !r.lookupInteger("#module_addr", true))
        device->m_bRefused = true;
    // A refused row still counts as described on the line, so that no default device takes its place.
    if (device->m_bRefused) {
        ++m_deviceCount;
        m_detachedDevices.push_back(std::move(owned));
        return nullptr;
    }
    if (m_controller)
        m_controller->processDevice(r);

    ++m_deviceCount;
    if (!r.count(special::link_index->name))
        r.setValue(special::link_index->name, m_deviceCount);

    const int moduleNumber = r.getInteger("#module_num");
    // Read without a word: an address no int holds is refused, here or by the line below.
    const int moduleAddress = r.lookupInteger("#module_addr").value_or(0);
    const std::string nodeId = m_controller ? getNodeIdText(*m_controller) : std::string();

    if (device->getKindCode() != devkind::kTolVANE)
        r.setValue(special::link_discret->name, 1);
    if (!r.count("#m_reserv"))
        copyCellWithSource(r, lineRow, "#m_reserv");

    device->applyTypeSettings();
    processDevice(r);
    if (device->m_bRefused) {
        m_detachedDevices.push_back(std::move(owned));
        return nullptr;
    }

    emitDeviceStatusSignals(device, r, moduleNumber, moduleAddress, nodeId, reserveRow);

    if (r.count("#m_reserv")) {
        bool passed = true;
        const std::uint32_t code = getTypeCode();
        if (code != linetype::kQorMaster && code != linetype::kModbusMaster && code != linetype::kIec103 &&
            code != linetype::kSpaBus) {
            addRowError(msg::kReserveProtocol, r);
            passed = false;
        }
        if (m_mediumValue != "RS485" && m_mediumValue != "RV7-RS485_4") {
            addRowError(msg::kReserveBoard, r);
            passed = false;
        }
        const std::string linePort = getInterfacePort(this);
        if (isVirtualPort(false) || (linePort != "C" && linePort != "D")) {
            addRowError(msg::kReservePort, r);
            passed = false;
        }
        if (passed)
            emitSegmentSignals(r, moduleNumber, moduleAddress, nodeId);
    }

    if (m_bCurrentDeviceActive) {
        if (getTypeCode() != linetype::kIec61850 && m_controller) {
            m_controller->appendTableRecord(m_protocolTable, r, 1, 0);
            if (m_mediumKey != "GPS_GLONASS")
                m_controller->appendTableRecord(m_mediumTable, r, 1, 0);
            if (m_formatValue != "АИСТ")
                m_controller->appendTableRecord(m_formatTable, r, 1, 0);
        }
        if (m_devices.emplace(address, device).second)
            owned.release();
    }
    if (owned)
        m_detachedDevices.push_back(std::move(owned));

    if (r.getText("#module_type").find("Меркурий-23") != std::string::npos && m_controller)
        m_controller->appendTableRecordPlain(tables::Merc230_AR_WIN_NoUse, r, 1);
    return device;
}

} // namespace pellimor
