// The network of each node in detail, from the Unit sheet's side tables: node parameters, extra interfaces, their
// IPv4 addresses and MTUs become the node's "Ethernet" rows, each checked against what the node declares.
#include "model/qorConfiguration.h"

#include "catalogue/Cfgdefs.h"
#include "controller/ControllerTagSets.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "model/Messages.h"
#include "model/RowTags.h"
#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagSets.h"

#include <cmath>
#include <set>

namespace pellimor {

namespace {

// The interfaces every node has without an interface row.
const std::set<std::string, std::less<>>& predefinedInterfaces()
{
    static const std::set<std::string, std::less<>> names = {"eth0",  "port1", "port2", "port3",
                                                             "port4", "port5", "port6"};
    return names;
}

// The parameter codes a node's switch records take.
constexpr int kFirstUnknownParameter = 2000;
constexpr int kOpticalPortSpeeds = 31;

// Copies the source's cell under another tag when the source has it.
void copyAs(_mapColumnPCell& target, const std::string& targetTag, const _mapColumnPCell& source,
            std::string_view sourceTag)
{
    if (const auto it = source.find(sourceTag); it != source.end() && it->second)
        target.setValue(targetTag, *it->second);
}

} // namespace

void qorConfiguration::addNodeInterfaces()
{
    namespace net = codes::network;
    for (auto& [nodeId, rows] : m_nodeInterfaceRows) {
        if (rows.empty())
            continue;
        qorController* controller = getControllerById(nodeId);
        if (!controller) {
            addRowError(msg::kUnknownInterfaceNode, {nodeId}, rows.front());
            continue;
        }
        std::set<std::string, std::less<>> interfaces = predefinedInterfaces();

        for (_mapColumnPCell& row : rows) {
            if (row.count("#param_node_id")) {
                // A code that is not a number was reported when the row was filed, which reads the code of every
                // Unit row; read again here, it is no second fault of the row. A code past the int range is no known
                // parameter either, and a fraction is no code: the number's error, and no record.
                const double value = row.isNumber("#node_param", false) ? row.getNumber("#node_param") : -1;
                if (value != std::trunc(value)) {
                    row.lookupInteger("#node_param", true);
                    continue;
                }
                const int code =
                    value > -2.0 && value < kFirstUnknownParameter ? static_cast<int>(value) : kFirstUnknownParameter;
                if (code == -1 && row.count("#node_param"))
                    addRowError(msg::kUnknownNodeParameter, {row.getText("#node_param")}, row);
                if (code == kOpticalPortSpeeds)
                    checkOpticalPortSpeeds(row);
                if (code >= 0 && code < kFirstUnknownParameter)
                    controller->appendNodeSwitchRecord(copyRowTags(row, g_nodeParamTags));
            } else if (row.count("#intf_node_id")) {
                _mapColumnPCell derived = row.emptyCopy();
                copyAs(derived, special::EthName->name, row, "#intf_name");
                copyAs(derived, "#intf_type", row, "#intf_type");
                copyAs(derived, special::EthROOT->name, row, "#intf_num1");
                copyAs(derived, "#general_vlan", row, "#intf_2or_vlan");
                controller->appendTableRecord(tables::Ethernet_CreateInterface, derived, 1, 0);
                const std::string name = row.getText("#intf_name");
                if (!name.empty() && interfaces.count(name))
                    addRowError(msg::kInterfaceAlreadyDescribed, {name, row.getText("#intf_node_id")}, row);
                else
                    interfaces.insert(name);
            } else if (row.count("#ipv4_node_id")) {
                _mapColumnPCell derived = row.emptyCopy();
                copyAs(derived, special::EthName->name, row, "#ipv4_name");
                copyAs(derived, "#general_ip", row, "#ipv4_ip");
                copyAs(derived, "#general_mask", row, "#ipv4_mask");
                copyAs(derived, "#general_gateway", row, "#ipv4_gate");
                copyAs(derived, "#ip_filter", row, "#ipv4_ipfilter");
                const std::string network = platform::text::formatMessage(msg::kNodeIpv4Network, {nodeId}).text;
                checkNetworkSettings(derived, *net::general_vlan, *net::general_ip, *net::general_mask,
                                     *net::general_gateway, network, true, true);
                controller->appendTableRecord(tables::Ethernet_ConfigIPv4, derived, 1, 0);
            }
        }

        // An MTU may name an interface that a later row declares.
        for (_mapColumnPCell& row : rows) {
            if (!row.count("#mtu_node_id"))
                continue;
            const std::string name = row.getText("#mtu_name");
            const std::string owner = row.getText("#mtu_node_id");
            if (name.empty() || !interfaces.count(name)) {
                addRowError(msg::kInterfaceNotDescribed, {name, owner}, row);
                continue;
            }
            // A size in whole bytes: a fraction of a byte is cut off. A number no field holds is the cell's one
            // error; a text reads as 0, which is no size either.
            bool fits = true;
            const int mtu = row.getTruncatedInt32("#mtu_value", &fits);
            if (!fits && row.isNumber("#mtu_value", false))
                continue;
            if (mtu < 1) {
                addRowError(msg::kMtuNotPositive, {name, owner}, row);
                continue;
            }
            _mapColumnPCell derived = row.emptyCopy();
            derived.setValue(special::EthName->name, name);
            derived.setValue(special::BufferValue1->name, mtu);
            controller->appendTableRecord(tables::Ethernet_ConfigMTU, derived, 1, 0);
        }
    }
}

int getEthernetRedundancyCode()
{
    if (settingsWord & kSettingPrp)
        return 7;
    return (settingsWord & kSettingSimpleSwitch) ? 0 : 1;
}

} // namespace pellimor
