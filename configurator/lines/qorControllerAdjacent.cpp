// Links between nodes: the route-table rows towards another node and the device that stands for it (or for the
// gateway that polls it) on the controller's virtual link line "V16". Two address sets of the controller record
// what was done, so that every pair of nodes is handled once and a request passed from gateway to gateway ends.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/cfgEncoder.h"
#include "controller/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "lines/qorInterface.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

#include <algorithm>
#include <cmath>

namespace pellimor {

namespace {

// The virtual link line every controller has to the nodes it talks to over the network.
constexpr std::string_view kLinkPort = "V16";
// A node's device on the link line has the node's address as module address and this much more as module number.
constexpr int kLinkModuleNumberOffset = 90;

int integerOf(const _mapColumnPCell& row, std::string_view tag)
{
    return row.getInteger(tag);
}

// Sets the destination cell to a copy of the source row's cell, when the source has one.
void copyCell(_mapColumnPCell& destination, std::string_view destinationTag, const _mapColumnPCell& source,
              std::string_view sourceTag)
{
    if (const auto it = source.find(sourceTag); it != source.end() && it->second)
        destination.setValue(std::string(destinationTag), *it->second);
}

// The row of a route-table record: destination and next node.
_mapColumnPCell routeTableRow(int destination, int next)
{
    _mapColumnPCell row;
    row.setValue(special::BufferValue1->name, destination);
    row.setValue(special::BufferValue2->name, next);
    return row;
}

} // namespace

_mapColumnPCell* makeAdjacentControllerRow(qorController* controller, _mapColumnPCell templateRow, int address)
{
    _mapColumnPCell& row = controller->m_generatedRows.emplace_back();
    const std::pair<std::string_view, Variant> lineCells[] = {
        {"#controller_port", std::string(kLinkPort)},
        {"#module_type", std::string("TolVANE")},
        {"#protocol", std::string("QOR")},
        {"#role", std::string("Балансный")},
        {special::force_format->name, std::string("СТАФФИНГ")},
        {"#line_bytesize", 1000},
        {"#protocol_transport", std::string("UDP_IP")},
    };
    for (const auto& [tag, value] : lineCells) {
        if (!row.count(tag))
            row.setValue(tag, value);
    }
    const std::string frameTimeTag = cfgEncoder::getAppendedFieldTag(tables::LLC_F_Staffing, "FrameTime");
    if (!frameTimeTag.empty())
        row.setValue(frameTimeTag, 1000);

    if (templateRow.empty()) {
        row.setValue("#module_addr", std::string("0"));
        row.setValue("#module_num", std::string("0"));
        return &row;
    }
    const double moduleAddress = address != 0 ? address : templateRow.getNumber("#net_address");
    row.setValue("#module_addr", moduleAddress);
    copyCell(row, "#ip_transport", templateRow, "#general_ip");
    copyCell(row, "#mask_transport", templateRow, "#general_mask");
    if (address != 0) {
        if (const qorController* node = controller->m_configuration->getControllerByAddress(address)) {
            copyCell(row, "#ip_transport", node->nodeRow(), "#general_ip");
            copyCell(row, "#mask_transport", node->nodeRow(), "#general_mask");
        }
    }
    row.setValue("#module_num", moduleAddress + kLinkModuleNumberOffset);
    return &row;
}

bool qorController::appendAdjancedController(const _mapColumnPCell& otherRow)
{
    // 1.-2. The other node, not this one.
    if (!m_configuration->getControllerById(otherRow.getText("#node_id")))
        return false;
    const int own = integerOf(*m_nodeRow, "#net_address");
    const int addr = integerOf(otherRow, "#net_address");
    if (own == addr)
        return false;

    // 3. This node sits on another controller's bus: it reaches everything through that gateway, which is asked
    // to reach the other node in turn.
    if (const _mapColumnPCell* ownRoute = m_configuration->getRouteByAddress(own)) {
        if (!m_adjacentNodes.insert(addr).second)
            return true;
        const int gateway = integerOf(*ownRoute, special::BufferValue2->name);
        if (gateway == addr)
            return false;
        _mapColumnPCell route = routeTableRow(addr, gateway);
        appendTableRecord(tables::NetLevel_RouteTable, route, 1, 0);
        if (qorController* next = m_configuration->getControllerByAddress(gateway))
            next->appendAdjancedController(otherRow);
        else
            addRowError(msg::ERROR_GATE_NOT_FOUND_P1, {gateway}, otherRow);
        m_linkedNodes.insert(addr);
        return true;
    }

    // 4. This node is on the network; the other one may sit behind a gateway.
    int target = addr;
    if (const _mapColumnPCell* otherRoute = m_configuration->getRouteByAddress(addr)) {
        if (!m_adjacentNodes.insert(addr).second)
            return true;
        m_linkedNodes.insert(addr);
        const int gateway = integerOf(*otherRoute, special::BufferValue2->name);
        if (gateway == own)
            return true;
        target = gateway;
        _mapColumnPCell route = *otherRoute;
        appendTableRecord(tables::NetLevel_RouteTable, route, 1, 0);
    }

    // 5.-7. One device on the link line for the target, shared by every node behind it.
    if (findDeviceRow(kLinkPort, target))
        return false;
    if (!m_adjacentNodes.insert(target).second)
        return true;
    qorInterface* line = findInterface(kLinkPort);
    if (!line) {
        logError(kStatusProblem, msg::kNoLinkLine);
        return false;
    }
    _mapColumnPCell* deviceRow = makeAdjacentControllerRow(this, otherRow, target);
    if (!line->processDeviceRow(*deviceRow)) {
        logError(kStatusProblem, msg::SYSERR_CANT_CREATE_P2,
                 {"qorController::appendAdjancedController", "ExtendedDevice"});
        return false;
    }
    m_linkedNodes.insert(target);
    return true;
}

} // namespace pellimor
