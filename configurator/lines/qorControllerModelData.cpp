// A controller's share of the module-configuration document: its "Unit" element and one "Device" element per
// module or device on its lines (other controllers on the bus and time receivers are not devices of the model).
#include "controller/qorController.h"

#include "catalogue/EncoderHelpers.h"
#include "catalogue/Globals.h"
#include "devices/qorDevice.h"
#include "lines/qorInterface.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

// Adds a new Unit on each call, so calling it twice for one controller writes that controller
// twice. m_nodeRow must be set before the call.
void qorController::writeXmlModelData(IXMLSSNorik& root, const TXMLItemOutlet& outlet)
{
    const _mapColumnPCell& row = *m_nodeRow;
    const auto unit = root.get_Units()->add();
    unit->set_Desc(row.getText("#descr"));
    unit->set_Ident(row.getText("#node_id"));
    unit->set_Type(row.getText(makeSourceName("#controller_type")));
    unit->set_Address(row.getInteger("#net_address"));
    unit->set_Num(row.getInteger("#net_address"));
    unit->set_Reserved(row.contains("#node_reserv"));
    unit->set_ArcNode(row.getInteger(special::ArcOneSecondCustomRec->name));
    unit->set_Core(Globals::hardwareName(getControllerKind(*this, true)));

    // Built on the first call and then shared by all controllers, since neither name depends on
    // the row.
    static const std::string sourceModuleType = makeSourceName("#module_type");
    static const std::string sourceShortName = makeSourceName("#module_short_name");
    for (const auto& [key, deviceRow] : m_deviceAddresses) {
        // An address can be held without a row behind it; such an entry gives no element.
        if (!deviceRow)
            continue;
        // Both matches are exact and case-sensitive, and each reads a different column, so either
        // one alone drops the row.
        if (deviceRow->getText(special::device_type->name) == "TolVANE" ||
            deviceRow->getText(sourceModuleType) == "GPS NMEA PPS")
            continue;
        // The result may be null: the element is then still written from the row, and just
        // RetrType is left out.
        const qorDevice* device = getRowTypePointer(*deviceRow, "qorController::writeXmlModelData", true);
        {
            const auto element = unit->add();
            element->set_Desc(deviceRow->getText(sourceShortName));
            element->set_Type(deviceRow->getText(sourceModuleType));
            element->set_Interface(deviceRow->getText("#controller_port"));
            element->set_Address(deviceRow->getInteger("#module_addr"));
            element->set_Num(deviceRow->getInteger("#module_num"));
            element->set_Reserved(deviceRow->contains("#m_reserv"));
            element->set_DevicePos(deviceRow->getText("#allocation"));
            if (deviceRow->contains("#retranslate_id"))
                element->set_RetrID(deviceRow->getText("#retranslate_id"));
            // The key is the one qorInterface::findProtocol stored, upper-cased protocol, space,
            // role: "modbus" with "Слейв" gives "MODBUS Слейв".
            if (device && device->m_line)
                element->set_RetrType(device->m_line->m_protocolKey);
        }
        outlet.completed(*unit);
    }
}

} // namespace pellimor
