// Node rows: the Unit sheet's rows (and the nodes the model makes itself) turned into controllers, network
// switches and the filed parameter, interface, IPv4 and MTU parts; the operator-station role; optical port speeds.
#include "model/qorConfiguration.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerTagSets.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "model/Messages.h"
#include "model/RowTags.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <array>
#include <cstdint>

namespace pellimor {

namespace {

// The largest addresses of the workbook's nodes and switches; a row beyond them is reported and still made.
constexpr int kMaxNodeAddress = 90;
constexpr int kMaxSwitchAddress = 254;
// The largest address the model can number. A node's signal numbers are 1050 for each address, and those of the
// KVR node it may be given lie some 32000 addresses higher; a switch's device number is its address and a kind code.
// Up to here they all stay well within the 32-bit numbers of the runtime; beyond it they would wrap.
constexpr int kMaxNumberedAddress = 1000000;

bool isSwitchKind(std::string_view kind)
{
    return kind == "CISCO" || kind == "HIRSCHMANN" || kind == "CISCO_2960" || kind == "SYMANITRON";
}

bool isStationKind(std::string_view kind)
{
    return kind == "КЛН_ВС" || kind == "ЗНЕВ" || kind == "КЛН_ВС_10" || kind == "ЗНЕВ_10" || kind == "KVR_СЕРВЕР";
}

bool isArchiveKind(std::string_view kind)
{
    return kind == "ЗНЕВ" || kind == "ЗНЕВ_10" || kind == "KVR_СЕРВЕР";
}

bool isKnownKind(std::string_view kind)
{
    return kind == "RV7" || kind == "KVR" || kind == "КЛН_ВС" || kind == "ЗНЕВ" || kind == "KVR_СЕРВЕР" ||
           kind == "RV9" || kind == "КЛН_ВС_10" || kind == "ЗНЕВ_10";
}

// The rank of a station kind for the operator-station role: the lower rank wins. The second-generation kinds
// rank with their first-generation kinds, so that exactly one node keeps the role.
int stationRank(std::string_view kind)
{
    if (kind == "КЛН_ВС" || kind == "КЛН_ВС_10")
        return 1;
    if (kind == "ЗНЕВ" || kind == "ЗНЕВ_10")
        return 2;
    if (kind == "KVR_СЕРВЕР")
        return 3;
    return 4;
}

// One part of a Unit row: its tag list, node-id column and not-use column.
struct NodeRowPart {
    const TagList& tags;
    const char* nodeIdTag;
    const char* notUseTag;
};

} // namespace

qorController* qorConfiguration::addController(const _mapColumnPCell& sourceRow, int origin)
{
    // The model keeps its own copy of the row, values included: what the node writes into its row stays in the
    // model.
    _mapColumnPCell row = sourceRow.deepCopy();
    const std::string rawKind = platform::text::toUpper(row.getText(makeSourceName("#controller_type")));
    const bool isSwitch = isSwitchKind(rawKind);

    if (platform::text::wholeInRange(row.getNumberOr("#node_param", -1), INT32_MIN, INT32_MAX) == 31)
        recordOpticalPortSpeed(row.getText("#param_node_id"), row.getText("#node_arg1"));

    if (rowHasAnyTag(row, g_nodeDetailTags)) {
        const std::array<NodeRowPart, 4> parts = {{
            {g_nodeParamTags, "#param_node_id", "#param_not_use"},
            {g_nodeInterfaceTags, "#intf_node_id", "#intf_not_use"},
            {g_nodeIPv4Tags, "#ipv4_node_id", "#ipv4_not_use"},
            {g_nodeMtuTags, "#mtu_node_id", "#mtu_not_use"},
        }};
        for (const NodeRowPart& part : parts) {
            const std::string nodeId = row.getText(part.nodeIdTag);
            if (!nodeId.empty() && !row.count(part.notUseTag))
                m_nodeInterfaceRows[nodeId].push_back(copyRowTags(row, part.tags));
        }
    }

    if (!rowHasAnyTag(row, g_nodeTags))
        return nullptr;
    removeRowTags(row, g_nodeDetailTags);
    if (row.count("#not_use"))
        return nullptr;

    const std::string nodeId = row.getText("#node_id");
    if (!row.count("#node_id") && !isSwitch) {
        addRowError(msg::ERROR_NO_NODE_ID, row);
        return nullptr;
    }
    if (row.count("#node_id") && m_controllersById.count(nodeId)) {
        addRowError(msg::ERROR_CONTROLLER_NAME_ALREADY_EXIST_P1, {nodeId}, row);
        return nullptr;
    }
    // A row refused for its network address makes no node: its fault is the row's one error, and the side rows it
    // gives its own node say nothing more of a node that was not made.
    const auto refused = [this, &nodeId, &row]() -> qorController* {
        if (const auto side = m_nodeInterfaceRows.find(nodeId); side != m_nodeInterfaceRows.end())
            side->second.remove_if([&row](const _mapColumnPCell& part) {
                return part.m_nRow == row.m_nRow && part.m_strSheet == row.m_strSheet;
            });
        return nullptr;
    };
    if (!row.count("#net_address")) {
        addRowError(msg::ERROR_NO_NET_ADDRESS, row);
        return refused();
    }
    bool numeric = true;
    const int address = row.getInt32("#net_address", &numeric);
    if (!numeric)
        return refused(); // the number accessor has reported the cell
    // An address below 1 would put the node's signal block below the first global number.
    if (address < 1) {
        addRowError(msg::ERROR_CONTROLLER_MIN_ADDRESS_P2, {address, 1}, row);
        return refused();
    }
    // Beyond the addresses the model can number, the row is reported with its range and makes nothing.
    if (address > kMaxNumberedAddress) {
        addRowError(msg::ERROR_CONTROLLER_MAX_ADDRESS_REACHED_P2,
                    {address, isSwitch ? kMaxSwitchAddress : kMaxNodeAddress}, row);
        return refused();
    }
    if (m_controllersByAddress.count(address)) {
        addRowError(msg::ERROR_CONTROLLER_ADDRESS_ALREADY_EXIST_P1, {address}, row);
        return refused();
    }
    if (m_reservedAddresses.count(address)) {
        addRowError(msg::ERROR_CONTROLLER_ADDRESS_RESERVED_P1, {address}, row);
        return refused();
    }

    if (isSwitch) {
        if (address > kMaxSwitchAddress)
            addRowError(msg::ERROR_CONTROLLER_MAX_ADDRESS_REACHED_P2, {address, kMaxSwitchAddress}, row);
        m_extraNodes.insert_or_assign(address, row);
        return nullptr;
    }

    _mapColumnPCell* nodeRow = &m_nodeRows.emplace_back(std::move(row));
    qorController* node =
        isStationKind(rawKind) ? new contrKLNVS(this, nodeRow, origin) : new qorController(this, nodeRow, origin);
    if (node->isStub())
        settleStationRole(node);

    if (isArchiveKind(rawKind)) {
        m_archiveClients[node];
        if (!m_archiveNode)
            m_archiveNode = node;
    }

    if (nodeRow->count("#controller_type")) {
        const std::string kind = getControllerType(*node, false);
        if (!isKnownKind(kind))
            addRowError(msg::ERROR_CONTROLLER_UNKNOWN_TYPE_P1, {kind}, *nodeRow);
    } else {
        addRowError(msg::ERROR_NO_CONTROLLER_TYPE, *nodeRow);
    }
    if (origin == kOriginWorkbook && address > kMaxNodeAddress)
        addRowError(msg::ERROR_CONTROLLER_MAX_ADDRESS_REACHED_P2, {address, kMaxNodeAddress}, *nodeRow);

    addControllerSystemSignals(*node);

    m_controllersById[nodeRow->getText("#node_id")] = node;
    m_controllersByAddress[address] = node;
    operatorStationPresent = m_operatorStation && m_operatorStation->m_origin == kOriginWorkbook;
    return node;
}

void qorConfiguration::settleStationRole(qorController* node)
{
    qorController* holder = m_operatorStation;
    if (!holder || holder->m_origin == kOriginStub) {
        delete holder;
        m_operatorStation = node;
        node->m_equipmentSignals = &m_systemSignalRows;
        return;
    }
    // Both source forms are read after construction, which has given second-generation kinds their
    // first-generation names.
    if (stationRank(getControllerType(*node, true)) < stationRank(getControllerType(*holder, true))) {
        holder->clearStub();
        m_operatorStation = node;
        node->m_equipmentSignals = &m_systemSignalRows;
    } else {
        node->clearStub();
    }
}

void qorConfiguration::recordOpticalPortSpeed(const std::string& nodeId, std::string_view argument)
{
    int port = 0;
    int speed = 0;
    if (argument == "1.100" || argument == "1.1000" || argument == "2.100" || argument == "2.1000") {
        port = argument[0] - '0';
        speed = argument.size() == 5 ? 100 : 1000;
    }
    bool matched = false;
    for (speedPort_information& record : m_opticalPortSpeeds) {
        if (record.nodeId != nodeId)
            continue;
        matched = true;
        if (port == 1)
            record.speedPort1 = speed;
        else if (port == 2)
            record.speedPort2 = speed;
    }
    if (!matched)
        m_opticalPortSpeeds.push_back({nodeId, port == 1 ? speed : 0, port == 2 ? speed : 0});
}

void qorConfiguration::checkOpticalPortSpeeds(const _mapColumnPCell& parameterRow)
{
    const std::string nodeId = parameterRow.getText("#param_node_id");
    bool opticalPair = false;
    for (const intf_Port_information& ports : m_prpPorts)
        opticalPair = opticalPair || (ports.firstPort == "port1" && ports.secondPortOrVlan == "port2");
    for (const speedPort_information& record : m_opticalPortSpeeds) {
        if (record.nodeId == nodeId && record.speedPort1 != record.speedPort2 && opticalPair)
            addRowError(msg::ERROR_OPTICAL_PORT_SPEEDS_P1, {nodeId}, parameterRow);
    }
}

} // namespace pellimor
