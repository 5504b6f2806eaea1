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

#include <map>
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

    // ---- handlers of the sheets' rows ----
    void checkSubnets(const _mapColumnPCell& row);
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

} // namespace pellimor
