// The diagnostics one node (the watcher) keeps of a controller it supervises: the route to it, its record in the
// watcher's device table, the link signals and the controller's status and operator-command signals.
#include "model/qorConfiguration.h"

#include "catalogue/Cfgdefs.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "signals/DiagnosticSignalRows.h"
#include "signals/Messages.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

namespace pellimor {

namespace {

// The watcher's link to controller a is a + 95950; controller a's own diagnostic block starts at (a - 1) x 1050.
constexpr int kWatcherLinkBase = 95950;
// Addresses count from 1 and each owns 1050 numbers; the offsets below are added to the block's
// base. For address 3 the base is 2100, giving link 2101, reserve link 2102, status 2124 and
// operator command 2125, while the watcher's own link number is 95953.
constexpr int kDiagnosticBlockSize = 1050;
constexpr int kLinkDiscret = 1;
constexpr int kReserveLinkDiscret = 2;
constexpr int kStatusSignal = 24;
constexpr int kOperatorCommandSignal = 25;

int networkAddress(const qorController& controller)
{
    return controller.nodeRow().getInteger("#net_address");
}

int diagnosticBlock(const qorController& controller)
{
    // The base itself is the last number of the preceding block, so an offset of at least 1 is
    // needed.
    return (networkAddress(controller) - 1) * kDiagnosticBlockSize;
}

std::string linkSignalName(const std::string& nodeId, int address)
{
    return platform::text::formatMessage(msg::LINK_SIGNAL_NAME_P2, {nodeId, address}).text;
}

} // namespace

// Two link numbers are in play: one from the watcher's range at 95950 and one from the
// controller's own block. The device record ties them together, and the state signals follow at
// the end.
void qorConfiguration::addControllerLinkDiagnostics(qorController& watcher, qorController& controller)
{
    const _mapColumnPCell& controllerRow = controller.nodeRow();
    const int address = networkAddress(controller);
    const std::string nodeId = getNodeIdText(controller);
    const int block = diagnosticBlock(controller);

    // An archive node reaches every node that archives on it already.
    if (!isArchiveController(watcher.nodeRow()))
        watcher.appendAdjancedController(controllerRow);

    // The node id comes from the watcher, so this signal belongs to it, while the name and device
    // status describe the controller being watched.
    _mapColumnPCell link;
    copyCellWithSource(link, watcher.nodeRow(), "#node_id");
    link.setValue("#signal_type", std::string("BI"));
    link.setValue("#signal_globalnum", address + kWatcherLinkBase);
    link.setValue("#signal_name", linkSignalName(nodeId, address));
    copyCellWithSource(link, controllerRow, special::NORIK_DeviceStatus->name);
    watcher.appendArchiveRecord(link, 4);
    addDictionaryObject(static_cast<std::uint32_t>(address + kWatcherLinkBase), "Equipments", 0, false, {});
    watcher.registerPublishedSignal(link, true, false);

    // The device record starts from an empty copy of the controller's row, so the cells it needs
    // are set one by one below.
    _mapColumnPCell device = controllerRow.emptyCopy();
    // A missing or null address cell leaves both the device index and the module address unset.
    if (const auto it = controllerRow.find("#net_address"); it != controllerRow.end() && it->second) {
        device.setValue(special::NORIK_DeviceIndex->name, *it->second);
        device.setValue("#module_addr", *it->second);
    }
    device.setValue("#protocol", 1);
    device.setValue("#controller_port", std::string("A"));
    device.setValue(special::NORIK_DeviceType->name, 1);
    // The controller's own link discrete goes in beside the watcher's link number: 2101 and 95953
    // for address 3.
    device.setValue(special::link_discret->name, block + kLinkDiscret);
    device.setValue(special::BufferValue1->name, address + kWatcherLinkBase);
    watcher.appendTableRecord(tables::NORIK_Devices, device, 1, 0);

    // The presence of the column decides, not its content. A node with it gets the reserve link
    // signal at offset 2 as a diagnostic signal; otherwise the plain link signal at offset 1 is
    // registered with the watcher.
    if (controllerRow.count("#node_reserv")) {
        _mapColumnPCell reserve = makeDiscreteSignalRow(
            block + kReserveLinkDiscret, nodeId + "\\Связь с соседним резервным контроллером", _mapColumnPCell());
        watcher.addDiagnosticSignalTo(&controller, reserve, "5", "_diagnostics", 0);
    } else {
        watcher.registerSignal(
            makeDiscreteSignalRow(block + kLinkDiscret, linkSignalName(nodeId, address), _mapColumnPCell()));
    }

    addControllerStateSignals(watcher, controller);
}

void qorConfiguration::addControllerStateSignals(qorController& watcher, qorController& controller)
{
    struct StateSignal {
        int offset;
        const char* suffix;
        const char* dictionary;
        const char* listType;
    };
    // To add a state signal, add a row here with an offset that no other signal of the block uses.
    static constexpr StateSignal kStateSignals[] = {
        {kStatusSignal, "\\Статус", "DeviceState", "773"},
        {kOperatorCommandSignal, "\\Опер. команда", "OperCommand", "521"},
    };
    const int block = diagnosticBlock(controller);
    const std::string nodeId = getNodeIdText(controller);
    for (const StateSignal& state : kStateSignals) {
        // The same row is registered with both nodes, so they share one global number; the archive
        // record and the diagnostic entry go to the watcher alone.
        _mapColumnPCell row = makeDiagnosticSignalRow(block + state.offset, nodeId + state.suffix, state.dictionary);
        controller.registerSignal(row);
        watcher.registerSignal(row);
        watcher.appendArchiveRecord(row, 4);
        watcher.addDiagnosticSignal(row, state.listType, "_diagnostics", 0);
    }
}

} // namespace pellimor
