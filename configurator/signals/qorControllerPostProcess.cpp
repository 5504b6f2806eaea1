// The post-processing of a controller after the last sheet: it completes the controller from what its rows left
// behind (its lines finished, a default address, the module blocking signal, the archive server of a synchronised
// node dropped, the addresses a redundant node pings, its generalised signals and prohibition references resolved,
// its operator signals, its queued signals published to the main node, the buffers of its busy archive lists, the
// signal counts in its node row, its IEC 61850 server model).
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "iec61850/build61850ServerConfig.h"
#include "kernel/ModelState.h"
#include "lines/qorInterface.h"
#include "model/qorConfiguration.h"
#include "signals/DisplayBlock.h"
#include "vocabulary/SpecialTags.h"

#include <set>

namespace pellimor {

namespace {

// The module blocking signal a controller with test signals gets.
constexpr int kModuleBlockingSignal = 99998;
// An archive list that buffers more events than this gets a buffer of its own size.
constexpr int kDefaultEventBuffer = 1000;
// The list type of the discrete event lists in the archive server's "cfgEvent" table.
constexpr const char* kDiscretEventListType = "3";

bool hasRows(const _mapComponentTables& tables, const TaskTable& table)
{
    const _mapTableNumbers* numbered = tables.findTable(table);
    if (!numbered)
        return false;
    for (const auto& [number, rows] : *numbered) {
        if (!rows.empty())
            return true;
    }
    return false;
}

} // namespace

void qorController::postProcess()
{
    finishLines();
    addDefaultGeneralAddress();
    if (m_bTestSignalsAdded) {
        _mapColumnPCell blocking;
        blocking.setValue("#signal_type", std::string("BI"));
        blocking.setValue("#signal_globalnum", std::to_string(kModuleBlockingSignal));
        blocking.setValue("#signal_name", std::string("Блокировка модулей"));
        registerSignal(blocking);
    }
    // A node that takes its time over a line keeps no archive server of its own.
    if (acceptsTimeSync() && hasRows(*this, tables::TessalyTCP_IP_cfgServer))
        removeTable(tables::TessalyTCP_IP_cfgServer);
    addReservePartnerAddresses();
    // Signals of other nodes that the generalized signals and the control prohibitions of this node import; the
    // operator signals hand them on to the node's model document.
    std::set<int> importedNumbers;
    resolveGeneralizedSignals(importedNumbers);
    resolveProhibitionSignals(importedNumbers);
    addOperatorSignals(importedNumbers);
    publishQueuedSignals();
    sizeArchiveBuffers();
    appendDisplayParamBlocks(*this);
    writeSignalCounts();
    build61850ServerConfig(*this);
}

void qorController::finishLines()
{
    // Lines on the extension boards X1 and X2 are finished with their boards, unless their port is virtual.
    for (const auto& [port, line] : m_lines) {
        if (line && (line->isVirtualPort(false) || !line->isOnExtensionBoard()))
            line->finishLine();
    }
}

void qorController::addDefaultGeneralAddress()
{
    _mapColumnPCell& row = nodeRow();
    if (row.count("#general_ip") || hasRows(*this, tables::Ethernet_ConfigIPv4) ||
        getControllerType(*this, false) != "RV7")
        return;
    row.setValue("#general_ip", std::string("0"));
    appendTableRecord(tables::Ethernet_ConfigIPv4, row, 1, 0);
    appendTableRecord(tables::Ethernet_ConfigIPv4MinMode, row, 1, 0);
    appendTableRecord(tables::Ethernet_ConfigIPv4MinMode, row, 2, 0);
}

void qorController::publishQueuedSignals()
{
    qorController* main = m_configuration->m_defaultController;
    if (!isLocalNode() || !main)
        return;
    _mapColumnPCell source = nodeRow().deepCopy();
    source.setValue(special::basemaster_typeextrasuffix->name, std::string("_diagnostics"));
    source.setValue(special::base_master_listtype->name, std::string("773"));
    for (_mapColumnPCell& signal : m_publishedSignals)
        main->addToBaseClientCatalog(source, signal, 0);
}

bool qorController::appendReserveValue(const std::string& address)
{
    if (address.empty())
        return false;
    _mapColumnPCell row;
    row.setValue(special::unitreserv_paramindex->name, 1);
    row.setValue(special::unitreserv_value->name, address);
    appendTableRecord(tables::TolvaneReserve_CommonConfig, row, 1, 0);
    return true;
}

void qorController::addReservePartnerAddresses()
{
    const _mapColumnPCell& row = nodeRow();
    if (!row.count("#node_reserv"))
        return;
    // A KVR pair that is reserved over RS-485 has no network partner to ping.
    if (getControllerKind(*this, false) == 2 && row.count("#node_reserve_rs485"))
        return;
    const std::string ownId = getNodeIdText(*this);
    int count = 0;
    for (const auto& [address, target] : m_configuration->m_pingTargetsByAddress) {
        if (count >= maxIpCount)
            break;
        if (target.nodeId == ownId)
            continue;
        if (appendReserveValue(target.ipAddress))
            ++count;
    }
}

void qorController::sizeArchiveBuffers()
{
    // Each discrete event list buffers the events its signals may raise at once (the list's load); a list that
    // needs more than the default buffer, and a node whose lists together do, get a buffer of that size.
    _mapTableNumbers* events = findTable(tables::TessalyTCP_IP_cfgEvent);
    std::map<int, _mapColumnPCell*> listRows;
    if (events) {
        for (auto& [number, rows] : *events) {
            for (_mapColumnPCell& row : rows) {
                if (row.getText(special::base_master_listtype->name) == kDiscretEventListType)
                    listRows.emplace(row.getInteger(special::signal_ArcListNum->name), &row);
            }
        }
    }
    long long total = 0;
    for (const auto& [list, load] : m_discretArcListLoad) {
        total += load;
        const auto found = listRows.find(list);
        if (load > kDefaultEventBuffer && found != listRows.end())
            found->second->setValue(special::ArcEventBufferSize->name, load);
    }
    if (total > kDefaultEventBuffer)
        nodeRow().setValue(special::ArcEventBufferSize->name, static_cast<std::int64_t>(total));
}

} // namespace pellimor
