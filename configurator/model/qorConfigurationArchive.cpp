// The archive nodes of the substation: which archive node serves which local node, the marks of the nodes that
// carry the link to the upper level, the controllers that archive signals, and the running estimate of the space
// the archived signals take on each archive node.
#include "model/ArchiveMessages.h"
#include "model/qorConfiguration.h"

#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "platform/text/Numbers.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <cmath>
#include <memory>
#include <string>

namespace pellimor {

namespace {

// Every archive node starts with this much free space, in megabytes.
constexpr double kArchiveNodeSpaceMb = 16384.0;
// Below this many free megabytes an archive node has no room for further signals.
constexpr double kMinimumFreeSpaceMb = 900.0;
constexpr double kBytesPerRecord = 6.0;
// The factor is 1/1024 squared, so a megabyte here is 1048576 bytes.
constexpr double kMegabytesPerByte = 0.0009765625 * 0.0009765625;
// One-second records are kept for 31 days, every other period for two years.
constexpr double kOneSecondDays = 31.0;
constexpr double kStorageDays = 730.0;

// Records per day for a period of 1 of the unit the type text names, in the order the type is tested; 0 for a
// type that names no unit.
double recordsPerDay(const std::string& lowerType, bool& seconds)
{
    static const struct {
        const char* unit;
        double perDay;
    } units[] = {{"сек", 86400.0},    {"мин", 1440.0},     {"час", 24.0},       {"сут", 1.0},
                 {"мес", 1.0 / 31.0}, {"кварт", 1.0 / 91}, {"год", 1.0 / 365.0}};
    // The first unit stem found anywhere in the text wins, so a text holding two stems follows the
    // table order. The stems are lower case: the caller has to lower the text first. The flag is
    // written only on a match and otherwise keeps the caller's value.
    for (const auto& u : units) {
        if (lowerType.find(u.unit) != std::string::npos) {
            seconds = u.perDay == 86400.0;
            return u.perDay;
        }
    }
    return 0.0;
}

} // namespace

// Marks the link nodes first, then assigns every local node an archive node and a shared
// free-space counter. obtainArcRecordSize debits those counters, so it needs this pass to have run
// before it.
void qorConfiguration::checkArchiveNodes()
{
    // A station counts as present only when its origin is the workbook; a station object of
    // another origin does not.
    operatorStationPresent = m_operatorStation && m_operatorStation->m_origin == kOriginWorkbook;
    m_linkAdjacentController = nullptr;
    const auto markAdjacent = [this](qorController* controller) {
        m_linkAdjacentController = controller;
        controller->nodeRow().setValue(special::AdjToLinkContr->name, 1);
    };
    const auto firstLocalController = [this](const qorController* except) -> qorController* {
        for (const auto& [address, controller] : m_controllersByAddress) {
            if (controller != except && controller->isLocalControllerNode())
                return controller;
        }
        return nullptr;
    };

    // Without an archive node the link mark goes to the workbook's operator station, or else to
    // the default controller. No counters are made, and obtainArcRecordSize returns at once in
    // this case.
    if (!m_archiveNode) {
        if (operatorStationPresent) {
            m_operatorStation->nodeRow().setValue(special::LinkController->name, 1);
            if (qorController* adjacent = firstLocalController(m_operatorStation))
                markAdjacent(adjacent);
        } else if (m_defaultController) {
            m_defaultController->nodeRow().setValue(special::LinkController->name, 1);
        }
        return;
    }

    // A station that archives cannot be the adjacent node. The search then excludes nobody, so it
    // takes the first local controller it meets.
    if (operatorStationPresent && !isArchiveController(m_operatorStation->nodeRow()))
        markAdjacent(m_operatorStation);
    else if (qorController* adjacent = firstLocalController(nullptr))
        markAdjacent(adjacent);

    for (const auto& [address, node] : m_controllersByAddress) {
        if (!node->isLocalNode())
            continue;
        _mapColumnPCell& row = node->nodeRow();
        const std::string named = row.getText("#arc_signals");
        const bool archiveKind = isArchiveController(row);
        qorController* target = m_archiveNode;
        // An archive node serves itself whatever its cell names; naming a different existing node
        // only adds an error. Any other node takes the one it names, and a node that names none
        // keeps the default target.
        if (!named.empty() || archiveKind) {
            target = getControllerById(named);
            if (archiveKind) {
                if (target && target != node)
                    addRowError(msg::kArchiveNodeOnOtherArchiveNode, row);
                target = node;
            }
        }
        // Both faults fall back to the main archive node after the error, so the target is never
        // null below and the node still gets a counter.
        if (!target) {
            addRowError(msg::ERROR_ARC_CONTR_NOT_FOUND_P1, {named}, row);
            target = m_archiveNode;
        } else if (!isArchiveController(target->nodeRow())) {
            addRowError(msg::ERROR_CONTR_ISNT_ARC_CONTROLLER_P1, {named}, row);
            target = m_archiveNode;
        }

        // The counter is made once, when the first node of this target is met, in whatever order
        // the nodes come.
        if (!target->m_archiveFreeSpace)
            target->m_archiveFreeSpace = std::make_shared<double>(kArchiveNodeSpaceMb);
        if (node != target) {
            // The pointer is shared, not the number: signals of all clients draw on the same
            // space. The client's row also records the network address of its archive node.
            node->m_archiveFreeSpace = target->m_archiveFreeSpace;
            row.setValue(special::ArcOneSecondCustomRec->name, target->nodeRow().getInteger("#net_address"));
        }
        m_archiveClients[target].insert(node);
    }
}

// Null, non-local and time-sync accepting controllers are passed over silently.
void qorConfiguration::addArchivingController(qorController* controller)
{
    if (!controller || !controller->isLocalNode() || controller->acceptsTimeSync())
        return;
    m_archivingControllers.insert(controller);
}

// Turns the row's period into megabytes for the whole storage time and takes them from the counter
// its node shares with the archive node. The row is never refused here; problems are only
// reported.
void qorConfiguration::obtainArcRecordSize(const _mapColumnPCell& row)
{
    if (!m_archiveNode || getSignalClass(row, false) == sigclass::kDiscrete || !row.count("#archive_period") ||
        !row.count("#archive_period_type"))
        return;
    // This cell only chooses the message at the end. The storage time depends on the period
    // itself.
    const bool oneSecondRow = row.count(special::ArcOneSecondCustomRec->name) != 0;
    const double period = row.getNumber("#archive_period");
    const std::string type = platform::text::toLower(row.getText("#archive_period_type"));
    // A period between -1 and 1, such as 0.5, counts as no archiving, which also keeps zero out of
    // the division below. A period of 1.5 passes and is used with its fraction.
    if (std::trunc(period) == 0.0)
        return;

    bool seconds = false;
    const double perDay = recordsPerDay(type, seconds);
    if (perDay == 0.0) {
        addRowError(msg::ERROR_UNKNOWN_ARC_PERIOD_TYPE_P1, {type}, row);
        return;
    }

    const std::string nodeId = row.getText("#node_id");
    if (nodeId.empty()) {
        addRowError(msg::kArcSizeNoNodeId, row);
        return;
    }
    qorController* controller = getControllerById(nodeId);
    if (!controller) {
        addRowError(msg::kArcSizeUnknownNodeId, {nodeId}, row);
        return;
    }
    std::string archiveName = m_archiveNode->nodeRow().getText("#node_id");
    if (controller->nodeRow().count("#arc_signals"))
        archiveName = controller->nodeRow().getText("#arc_signals");

    // Only a period of exactly one second gets 31 days: 86400 × 31 × 6 bytes, about 15.3 MB. Two
    // seconds already gets 730 days: 43200 × 730 × 6 bytes, about 180.5 MB.
    const bool oneSecondCase = seconds && period == 1.0;
    const double records = perDay / period * (oneSecondCase ? kOneSecondDays : kStorageDays);
    const double megabytes = records * kBytesPerRecord * kMegabytesPerByte;
    // The counter comes from checkArchiveNodes, which skips non-local nodes, so their signals end
    // here with an error.
    if (!controller->m_archiveFreeSpace) {
        addRowError(msg::kArcSizeNoCounter, {nodeId}, row);
        return;
    }
    double& freeSpace = *controller->m_archiveFreeSpace;
    // The debit stays even when it crosses the limit, so each later row on this counter is
    // reported too. From 16384 MB, 1010 one-second signals leave about 905 MB; the next one falls
    // below 900 and gives the first error.
    freeSpace -= megabytes;
    if (freeSpace >= kMinimumFreeSpaceMb)
        return;
    if (oneSecondRow)
        addRowError(msg::ERROR_MIN_AVAL_SPACE_REACHED_P1, {archiveName}, row);
    else
        addRowError(msg::ERROR_MIN_AVAL_SPACE_REACHED_P3,
                    {archiveName, row.getText("#archive_period"), row.getText("#archive_period_type")}, row);
}

} // namespace pellimor
