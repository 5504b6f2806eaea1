// The ConfigRoutes sheet: static routes of a node to further IPv4 subnets. The address a row gives must be the
// subnet's own network address; a route with a VLAN leaves through that VLAN's interface, which the node declares.
#include "model/qorConfiguration.h"

#include "catalogue/Cfgdefs.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "model/Messages.h"
#include "model/RegisterMessages.h"
#include "model/RowTags.h"
#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagSets.h"

#include "platform/text/Numbers.h"

namespace pellimor {

std::string applySubnetMask(std::string_view address, std::string_view mask)
{
    if (!isValidIpAddress(address, 254) || !isValidIpAddress(mask, 255))
        return std::string();
    std::string network;
    std::string_view a = address;
    std::string_view m = mask;
    for (int part = 0; part < 4; ++part) {
        const std::size_t aDot = a.find('.');
        const std::size_t mDot = m.find('.');
        const auto aValue = platform::text::parseUInt32(a.substr(0, aDot));
        const auto mValue = platform::text::parseUInt32(m.substr(0, mDot));
        if (!aValue || !mValue)
            return "Err";
        network += platform::text::formatInt(*aValue & *mValue);
        if (part < 3)
            network += ".";
        a = aDot == std::string_view::npos ? std::string_view() : a.substr(aDot + 1);
        m = mDot == std::string_view::npos ? std::string_view() : m.substr(mDot + 1);
    }
    return network;
}

void qorConfiguration::addConfigRoute(const _mapColumnPCell& sheetRow)
{
    // The interface cells written below belong to this copy of the row.
    _mapColumnPCell row = sheetRow;
    if (!row.count("#node_id")) {
        addRowError(msg::ERROR_NO_NODE_ID, row);
        return;
    }
    namespace c = codes::routes;
    // A VLAN no field holds (the check reports it and takes it from the row) refuses the route as an out-of-range
    // one does: the route would otherwise leave through the interface without the VLAN.
    const bool vlanGiven = row.count("#subnet_vlan") != 0;
    if (!checkNetworkSettings(row, *c::subnet_vlan, *c::subnet_ip, *c::subnet_mask, *c::subnet_gateway, {}, false,
                              false) ||
        (vlanGiven && !row.count("#subnet_vlan")))
        return;

    const std::string ip = row.getText("#subnet_ip");
    const std::string network = applySubnetMask(ip, row.getText("#subnet_mask"));
    if (network.empty()) {
        // Only a missing address or mask is left here (the network check refused any malformed one); a route
        // without them would otherwise be dropped, or filed without its subnet, without a word.
        if (!row.count("#subnet_ip"))
            addRowError(msg::kRouteNoSubnetIp, row);
        if (!row.count("#subnet_mask"))
            addRowError(msg::kRouteNoSubnetMask, row);
        return;
    }
    if (ip != network) {
        if (network == "Err")
            addRowError(msg::kRouteSubnetUnreadable, row);
        else
            addRowError(msg::ERROR_CONFIG_ROUTES_BAD_SUBNET_IP_AND_MASK_P1, {network}, row);
        return;
    }

    const std::string nodeId = row.getText("#node_id");
    qorController* node = getControllerById(nodeId);
    if (!node) {
        addRowError(msg::ERROR_CONTROLLER_NAME_NOT_FOUND_P1, {nodeId}, row);
        return;
    }
    const std::string intf = getTrimmedCellText(row, "#subnet_intf_name", "eth0");
    if (!row.count("#subnet_vlan")) {
        row.setValue(special::EthName->name, intf);
    } else {
        row.setValue(special::EthName->name, "vlan" + row.getText("#subnet_vlan"));
        row.setValue(special::EthROOT->name, intf);
        node->appendCreateInterfaceRecord(row);
    }
    node->appendTableRecord(tables::Ethernet_ConfigIPv4_Route, row, 1, 0);
}

} // namespace pellimor
