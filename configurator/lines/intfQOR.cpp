/*
 * Sorts the device rows of a QOR line by kind and files each with the matching runtime component.
 * createDevice chooses the class from the type text; processDevice then sends the row to
 * processBusController, processConsole or processModule and finally deals with retranslation.
 * Panels, adjacent nodes and linked nodes are recorded in the controller, where they are shared
 * with its other lines. finishLine runs after the rows and may make a device itself, which goes
 * through the same path as a row that was read in.
 */
#include "lines/intfQOR.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerTagSets.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "devices/devDisplay.h"
#include "devices/devDorvik.h"
#include "devices/devMRK2.h"
#include "devices/devRV7_AIN6.h"
#include "devices/devSAB16.h"
#include "devices/devTolVANE.h"
#include "devices/devVEK16.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/ModelState.h"
#include "lines/Messages.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

namespace pellimor {

intfQOR::intfQOR(qorController* owner, _mapColumnPCell& lineRow) : qorInterface(owner, lineRow)
{
    // An explicit speed wins over the default below, which applies to the two media "ML" and "MH"
    // in either letter case: "ml" without a speed gets 1200.
    if (isVirtualPort(false) || lineRow.count("#line_speed"))
        return;
    const std::string medium = platform::text::toUpper(lineRow.getText("#interface_type"));
    if (medium == "ML" || medium == "MH")
        lineRow.setValue("#line_speed", 1200);
}

std::uint32_t intfQOR::getTypeCode() const
{
    if (m_protocolKey == "QOR Слейв")
        return linetype::kQorSlave;
    if (m_protocolKey == "QOR Мастер")
        return linetype::kQorMaster;
    if (m_protocolKey == "QOR Балансный")
        return linetype::kQorBalanced;
    return linetype::kQor;
}

qorDevice* intfQOR::createDevice(_mapColumnPCell& deviceRow)
{
    const std::string type = deviceRow.getText("#module_type");
    qorController* owner = m_controller;
    // The tests run from top to bottom and the first match decides. This one looks for a part
    // anywhere in the type text and is case-sensitive, so a longer type name that includes "VEK16"
    // still becomes a devVEK16.
    const auto contains = [&type](const char* part) { return type.find(part) != std::string::npos; };
    if (contains("VEK16"))
        return new devVEK16(owner, this, deviceRow);
    if (contains("MRK2"))
        return new devMRK2(owner, this, deviceRow);
    if (contains("SAB16-T05"))
        return new devSAB16(owner, this, deviceRow);
    if (contains("RV7-AIN6-I20"))
        return new devRV7_AIN6(owner, this, deviceRow);
    // The test for an empty type is needed because searching for an empty string succeeds at
    // position 0, which would turn every row without a type into a display.
    if (!type.empty() && std::string_view(";CONSOLE;KESTRA;VOLTRA;").find(type) != std::string_view::npos)
        return new devDisplay(owner, this, deviceRow);
    if (platform::text::toUpper(platform::text::trim(type)) == "DORVIK")
        return new devDorvik(owner, this, deviceRow);
    if (contains("TolVANE"))
        return new devTolVANE(owner, this, deviceRow);
    return new qorDevice(owner, this, deviceRow, false);
}

void intfQOR::processDevice(_mapColumnPCell& deviceRow)
{
    qorDevice* device = getRowTypePointer(deviceRow, "intfQOR::processDevice", true);
    if (deviceRow.getText(special::device_type->name) == "TolVANE") {
        // This branch goes by the row's device type text, while the next one asks the device
        // object. A row whose device pointer is null can therefore still be handled here, or fall
        // through to processModule, which accepts null.
        processBusController(deviceRow);
    } else if (device && device->isKind(devkind::kDisplayMask) == devkind::kDisplayMask) {
        processConsole(deviceRow);
    } else if (!processModule(deviceRow, device)) {
        return;
    }

    // The refusal comes before the line's identifier is copied into the device row below, so it
    // sees only what the device row brought itself.
    refuseDeviceRetranslation(deviceRow);
    // Retranslation over this protocol is named on the line's row; a controller on the line carries it, once per
    // identifier of the protocol family.
    if (device && device->getKindCode() == devkind::kTolVANE && row().count("#retranslate_id") && m_controller) {
        copyCellWithSource(deviceRow, row(), "#retranslate_id");
        m_controller->addRetranslationRow(deviceRow, this);
    }
}

void intfQOR::processBusController(_mapColumnPCell& deviceRow)
{
    if (deviceRow.getText("#module_type") == "RV7" && !deviceRow.count("#ip_transport"))
        addRowError(msg::kBusControllerIpMissing, deviceRow);
    qorConfiguration* configuration = m_controller ? m_controller->m_configuration : nullptr;
    // The text "0" stands for a link without an IP address, and the transport checks are skipped
    // for it.
    if (deviceRow.getText("#ip_transport") != "0")
        checkTransportSettings(deviceRow);
    if (m_controller)
        m_controller->appendDevice(tables::NetLevel_HLinkConfig, deviceRow, 0);
    if (!isVirtualPort(true) && getTypeCode() == linetype::kQorBalanced && configuration) {
        const int address = deviceRow.getInt32("#module_addr");
        if (configuration->getControllerByAddress(address)) {
            if (!(settingsWord & kSettingRs485Link))
                addRowError(msg::kInternalBalancedLink, deviceRow);
            // Entering the address in both sets marks the node as reached over this line.
            // qorController::appendAdjancedController stops when the address is already in
            // m_adjacentNodes, so it makes no second device for the same node on the virtual link
            // line. The entry is made whether or not the error above was reported.
            m_controller->m_adjacentNodes.insert(address);
            m_controller->m_linkedNodes.insert(address);
        }
    }
}

void intfQOR::processConsole(_mapColumnPCell& deviceRow)
{
    if (isVirtualPort(true) || !m_controller)
        return;
    // The interface name must be in the row before the row is appended; port 3, for example, gives
    // "Интерфейс 3".
    deviceRow.setValue(special::displayinterface->name, "Интерфейс " + deviceRow.getText("#controller_port"));
    m_controller->appendDevice(tables::Display_DeviceList, deviceRow, 0);
}

bool intfQOR::processModule(_mapColumnPCell& deviceRow, qorDevice* device)
{
    if (!m_controller)
        return true;
    // A row without a device gets kind 0, so it can still be filed as a bus module at the end.
    const std::uint32_t kind = device ? device->getKindCode() : 0;
    if (kind == devkind::kPx4n8Mrk3m) {
        deviceRow.setValue(special::Module_Modify->name, 115);
        device->appendModuleInit("01 E0 C1 01 01 00 00 01");
    }
    if (kind == devkind::kDorvik) {
        auto* panel = static_cast<devDorvik*>(device);
        const std::string key = platform::text::toUpper(deviceRow.getText(makeSourceName("#controller_port"))) + "-" +
                                platform::text::toUpper(deviceRow.getText("#module_addr"));
        // The panel is entered before the map's size is read, so indexes start at 1: the first
        // panel gets 1, and a second with another port or address gets 2. The same index then ties
        // the panel's settings record to its device record.
        m_controller->m_dorvikPanels[key] = panel;
        panel->m_panelIndex = static_cast<int>(m_controller->m_dorvikPanels.size());
        _mapColumnPCell settings;
        settings.setValue(special::BufferValue1->name, 1);
        settings.setValue(special::BufferValue2->name, 1);
        m_controller->appendTableRecord(tables::Dorvik_Settings, settings, 1, panel->m_panelIndex);
        m_controller->appendDevice(tables::Dorvik_Devices, deviceRow, panel->m_panelIndex);
        // False makes processDevice return at once, so a panel row passes neither the
        // retranslation refusal nor the bus driver records below.
        return false;
    }
    // The driver parameters belong to the line and not to a module, so they are written when the
    // device count stands at 1 and not repeated for later modules.
    if (m_deviceCount == 1) {
        _mapColumnPCell speed;
        speed.setValue(special::busdriver_param->name, 1);
        speed.setValue(special::BufferValue1->name, 0.4);
        m_controller->appendTableRecordPlain(tables::BUS_driver_Parms, speed, 1);
        _mapColumnPCell base;
        base.setValue(special::busdriver_param->name, 9);
        base.setValue(special::BufferValue1->name, 99997);
        m_controller->appendTableRecord(tables::BUS_driver_Parms, base, 1, 0);
    }
    m_controller->appendDevice(tables::BUS_driver_LusoConfig, deviceRow, 0);
    return true;
}

void intfQOR::finishLine()
{
    qorInterface::finishLine();
    _mapColumnPCell& lineRow = row();
    // When the node row has "#sync_by_iec" or the controller has a GPS line, this line's own mark
    // for accepting time is dropped.
    if (m_controller && m_controller->acceptsTimeSync() && lineRow.count(special::syncaccepted->name) &&
        (m_controller->nodeRow().count("#sync_by_iec") || m_controller->m_gpsLine))
        lineRow.erase(special::syncaccepted->name);
    if (!m_devices.empty())
        return;
    // The line's role is tested by its type code: resolving the protocol has already replaced the row's role text.
    if (lineRow.count("#retranslate_id") && getTypeCode() != linetype::kQorMaster) {
        // The row is kept in m_ownedRows and not in a local variable, so it still exists after
        // this call for whatever holds a reference to it.
        _mapColumnPCell& device = m_ownedRows.emplace_back(lineRow.emptyCopy());
        copyCellWithSource(device, lineRow, "#controller_port");
        copyCellWithSource(device, lineRow, "#node_id");
        device.setValue("#module_type", std::string("TolVANE"));
        // "0" is a starting value, set first so that the line's own module address can replace it
        // in the copy that follows.
        device.setValue("#module_addr", std::string("0"));
        copyCellWithSource(device, lineRow, "#module_addr");
        // On a virtual port the "0" makes processBusController leave out the transport checks.
        if (isVirtualPort(true))
            device.setValue("#ip_transport", std::string("0"));
        // This leads back to processDevice, which copies the identifier from the line's row and
        // adds the retranslation row.
        processDeviceRow(device);
        return;
    }
    // An empty line is accepted without an error on a generated controller, on the "RV7-GSM"
    // interface and on a virtual port.
    const bool generated = m_controller && m_controller->m_origin == kOriginGenerated;
    if (!generated && lineRow.getText("#interface_type") != "RV7-GSM" && !isVirtualPort(false) && describesNoDevice())
        addRowError(msg::kLineWithoutDevices, lineRow);
}

} // namespace pellimor
