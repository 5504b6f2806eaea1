// The model of one substation, built anew for every run from the workbook's sheets.
//
// What stands here so far is the part the workbook reader hands rows to and reads back: the mode flags, the
// PRP/HSR lists and the retranslation directions the reader fills, the controller lookup, and the entry points of
// the row handlers. The handlers' checks and the registries they fill (nodes, signals, feeders, dictionaries,
// alarms, routes, e-mail settings) come with the configuration model's own work; until then each entry point
// accepts its row and does nothing with it.
#pragma once

#include "kernel/mapColumnPCell.h"
#include "kernel/stRetranslation.h"
#include "kernel/stTagData.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pellimor {

class qorController;

// One interface row of the Unit sheet: node id ("#intf_node_id"), interface type ("#intf_type"), first port
// ("#intf_num1"), second port or VLAN ("#intf_2or_vlan").
struct intf_Port_information {
    std::string nodeId;
    std::string interfaceType;
    std::string firstPort;
    std::string secondPortOrVlan;
};

class qorConfiguration {
public:
    qorConfiguration(bool checkOnly, bool generateOnly);
    ~qorConfiguration();
    qorConfiguration(const qorConfiguration&) = delete;
    qorConfiguration& operator=(const qorConfiguration&) = delete;

    // The controller of that node id (exact comparison), or null.
    qorController* getControllerById(std::string_view nodeId) const;

    // ---- standard dictionaries, networks and subnets ----
    // Writes the twenty standard dictionaries into the dictionaries document (a build's model, not a check's).
    void createStandardDictionaries();
    // Checks the Description sheet's subnet row (main and reserve subnet) and keeps a copy of it in m_subnetRow.
    void checkSubnets(const _mapColumnPCell& row);
    // Checks the row's VLAN, IP address, mask and gateway, each only where the row holds it, and reports against
    // the row, naming the network `networkName`; true when every value given is valid. With `registerIp` a valid
    // address enters m_usedIpAddresses (the first network keeps it); with `reportDuplicate` too, an address another
    // network took first is an error. A VLAN cell that is not a number is reported and removed from the row.
    bool checkNetworkSettings(_mapColumnPCell& row, const stTagData& vlan, const stTagData& ip, const stTagData& mask,
                              const stTagData& gateway, std::string_view networkName, bool reportDuplicate,
                              bool registerIp);
    // The subnet row as checked; after a valid check its "#general_ip" and "#reserve_ip" cells hold only the
    // network prefix, up to and including the last '.' ("192.168.10.").
    _mapColumnPCell m_subnetRow;
    // IP address, as written -> the network that registered it first.
    std::map<std::string, std::string, std::less<>> m_usedIpAddresses;

    // ---- handlers of the sheets' rows ----
    void addSetting(const _mapColumnPCell& row, bool checkOnly);
    qorController* addController(const _mapColumnPCell& row, int origin);
    void checkArchiveNodes();
    void addNodeInterfaces();
    void addConfigRoute(const _mapColumnPCell& row);
    void addConnection(const _mapColumnPCell& row);
    void addAlarm(const _mapColumnPCell& row);
    void addOscillogramSignal(const _mapColumnPCell& row);
    void addDictionary(const _mapColumnPCell& row);
    void addEmailSettings(const _mapColumnPCell& row);
    void readSubstationDescription(bool checkOnly);
    void addControlBlock(const _mapColumnPCell& row);
    void addSignal(const _mapColumnPCell& row);

    // Node ids of the Unit sheet's interface rows whose type names PRP or HSR, and those rows' ports.
    std::vector<std::string> m_prpNodeIds;
    std::vector<intf_Port_information> m_prpPorts;
    bool m_bCheckOnly;
    bool m_bGenerateOnly;
    // The retranslation directions named by the Signals sheet's header.
    _mapRetranslations m_retranslations;
    // Every controller of the configuration by node id; owned.
    std::map<std::string, qorController*, std::less<>> m_controllersById;
    // The node that carries the e-mail notification component; null until chosen.
    qorController* m_compNode = nullptr;
};

// ---- rows and addresses of the network ----
// True when the row holds a cell under the name of any tag of the set (tried in order); false for an empty set.
bool rowHasAnyTag(const _mapColumnPCell& row, std::span<const stTagData> tags);
// A dotted IPv4 address: four parts of decimal digits, none above `maximum` (254 for addresses and gateways, 255
// for masks), the first not 0, nothing after the fourth.
bool isValidIpAddress(std::string_view text, std::uint32_t maximum);
// The address of the "VLAN+100" scheme: the last octet plus 100, modulo 256, where 0 and 255 become 1. The
// address is replaced by the result, which is also returned; a last octet above 154 is reported against the row,
// with the row's own "#general_ip".
std::string shiftIpForVlan(std::string& address, const _mapColumnPCell& row);

} // namespace pellimor
