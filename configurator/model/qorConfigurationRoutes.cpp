// Routes between the nodes of the maker's bus and the nodes that have a time source.
#include "model/qorConfiguration.h"

#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "model/Messages.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

// The mask gathers the kinds of all sources added, while the addresses are held per node; removing
// a node later takes out its address but leaves its kind bits set.
void qorConfiguration::addTimeSyncSource(const _mapColumnPCell& nodeRow, int kind)
{
    m_timeSourceMask |= kind;
    m_timeSourceNodes.insert(nodeRow.getText("#general_ip"));
}

void qorConfiguration::removeTimeSyncSource(const _mapColumnPCell& nodeRow)
{
    m_timeSourceNodes.erase(nodeRow.getText("#general_ip"));
}

// The text in the line's role cell picks the branch: a master line yields a route to the node at
// the device's address, a slave line makes its controller a receiver of time. Any other role
// changes nothing.
void qorConfiguration::appendRoute(const _mapColumnPCell& deviceRow, qorInterface* line, _mapColumnPCell& lineRow,
                                   qorController* controller)
{
    if (!line || !controller)
        return;
    const std::string role = lineRow.getText("#role");
    if (role == "QOR Мастер") {
        lineRow.setValue(special::syncperiod->name, 60);
        const int address = deviceRow.getInt32("#module_addr");
        qorController* destination = getControllerByAddress(address);
        if (!destination)
            return;
        // Routes are keyed by destination address, so the first one stands and a second master row
        // for it is reported before anything is linked.
        if (m_routes.count(address)) {
            addRowError(msg::ERROR_ROUTE_TO_ALREADY_DEFINED_P1, {address}, deviceRow);
            return;
        }
        // With module address 5 on a controller whose net address is 3, the route holds 5 and then
        // 3.
        _mapColumnPCell route = deviceRow.emptyCopy();
        route.setValue(special::BufferValue1->name, address);
        route.setValue(special::BufferValue2->name, controller->nodeRow().getInteger("#net_address"));
        m_routes.emplace(address, std::move(route));
        controller->appendAdjancedController(destination->nodeRow());
    } else if (role == "QOR Слейв") {
        controller->acceptTimeSync(line);
        m_archivingControllers.erase(controller);
        m_timeSourceNodes.erase(controller->getGeneralIp());
    }
}

// Null means no route leads to the address; otherwise the pointer refers to the stored row itself.
const _mapColumnPCell* qorConfiguration::getRouteByAddress(int address) const
{
    const auto it = m_routes.find(address);
    return it == m_routes.end() ? nullptr : &it->second;
}

} // namespace pellimor
