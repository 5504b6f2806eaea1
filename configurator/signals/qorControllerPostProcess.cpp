// The post-processing of a controller after the last sheet: it completes the controller from what its rows left
// behind (its lines finished, a default address, the module blocking signal, the archive server of a synchronised
// node dropped, its queued signals published to the main node, the signal counts in its node row, its IEC 61850
// server model).
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "iec61850/build61850ServerConfig.h"
#include "lines/qorInterface.h"
#include "model/qorConfiguration.h"
#include "signals/DisplayBlock.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

namespace {

// The module blocking signal a controller with test signals gets.
constexpr int kModuleBlockingSignal = 99998;

bool hasRows(const _mapComponentTables& tables, const _TaskTable& table)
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
    std::set<int> importedNumbers;
    resolveProhibitionSignals(importedNumbers);
    publishQueuedSignals();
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

} // namespace pellimor
