// The network interfaces a controller declares in "Ethernet"/"CreateInterface" (VLAN interfaces of its routes and
// boards): each name once.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

_mapColumnPCell* qorController::appendCreateInterfaceRecord(_mapColumnPCell& row)
{
    const std::string name = row.getText(special::EthName->name);
    if (!m_createdInterfaces.insert(name).second)
        return nullptr;
    return appendTableRecord(tables::Ethernet_CreateInterface, row, 1, 0);
}

} // namespace pellimor
