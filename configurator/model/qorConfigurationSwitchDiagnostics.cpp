// The supervision of the substation's network switches by one node: a ping and an SNMP link signal per switch, its
// device record with status and operator-command signals, and one SNMP-polled state signal per switch port.
#include "model/qorConfiguration.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "model/Messages.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <array>

namespace pellimor {

namespace {

// Switch k (ascending address) owns the numbers 96050 + 50 k + 1 ... + 50.
constexpr int kSwitchBlockBase = 96050;
// The port families below number at most 28 ports, so a block is used up to base + 32 and stays
// clear of the next one. A model with more than 46 port numbers would run into the following
// switch's block.
constexpr int kSwitchBlockSize = 50;
constexpr int kPing = 1;
constexpr int kSnmp = 2;
constexpr int kStatus = 3;
constexpr int kFirstPort = 5;
// Serves both as the device type and as the offset that turns a switch address into its device
// index: address 12 gives 3012.
constexpr int kSwitchDeviceKind = 3000;
// The state of port i is its ifOperStatus in the IF-MIB interfaces table.
constexpr const char* kPortStateObject = "1.3.6.1.2.1.2.2.1.8.%i";

// One family of ports of a switch model: its count, its first number within the block (after kFirstPort) and the
// ifIndex before its first port.
struct PortFamily {
    const char* name;
    int count;
    // Families of one model that both have ports need ranges that do not overlap, or two ports
    // would get the same signal number.
    int numberOffset;
    int ifIndexBase;
};

struct SwitchModel {
    const char* name;
    std::array<PortFamily, 3> families; // FastEthernet, Gigabit, SFP
};

// Matches upper-case text only, so the caller converts the cell first. Any other text, an empty
// cell included, gets the CISCO IE3000 layout at the end.
SwitchModel switchModel(const std::string& typedKind)
{
    if (typedKind == "HIRSCHMANN")
        return {"HIRSCHMANN", {{{"FastEthernet", 24, 0, 0}, {"Gigabit", 0, 24, 10100}, {"SFP", 0, 24, 10100}}}};
    // The SFP ports continue both sequences after the 24 Gigabit ports: number offsets 24 to 27
    // and ifIndex 10125 to 10128.
    if (typedKind == "CISCO_2960")
        return {"CISCO C2960", {{{"FastEthernet", 0, 0, 10000}, {"Gigabit", 24, 0, 10100}, {"SFP", 4, 24, 10124}}}};
    if (typedKind == "SYMANITRON")
        return {"SYMANITRON", {{{"FastEthernet", 28, 0, 0}, {"Gigabit", 0, 24, 10100}, {"SFP", 0, 24, 10100}}}};
    return {"CISCO IE3000", {{{"FastEthernet", 24, 0, 10000}, {"Gigabit", 2, 24, 10100}, {"SFP", 0, 24, 10100}}}};
}

// A pattern that cannot be formatted yields an empty string, not an error.
std::string formatted(std::string_view pattern, std::initializer_list<platform::text::FormatArg> args)
{
    return platform::text::format(pattern, args).value_or(std::string());
}

} // namespace

void qorConfiguration::buildSwitchDiagnostics()
{
    // The archive node stands in only for a station that is a stub; with no station at all, the
    // search by address below decides.
    qorController* node = m_operatorStation;
    if (node && node->m_origin == kOriginStub)
        node = m_archiveNode;
    if (!node) {
        // The map runs in ascending address, so the lowest matching address up to 90 wins.
        for (const auto& [address, controller] : m_controllersByAddress) {
            if (address <= 90 && getControllerKind(*controller, false) == 1 &&
                controller->m_origin == kOriginWorkbook) {
                node = controller;
                break;
            }
        }
    }
    if (!node)
        return;
    qorController& watcher = *node;
    logMessage(msg::kSwitchDiagnosticsNode, {getNodeIdText(watcher)});

    // Written once per node, ahead of the loop, and only when there is a switch to poll.
    if (!m_extraNodes.empty())
        watcher.appendTableRecord(tables::SNMP_Client_CFG_PERIOD, watcher.nodeRow(), 1, 0);

    const int watcherAddress = watcher.nodeRow().getInteger("#net_address");
    int index = 0;
    for (auto& [address, switchRow] : m_extraNodes) {
        // The first switch gets base 96050 and the second 96100. The base follows the position,
        // not the address, so adding a switch with a lower address renumbers all those after it.
        const int base = kSwitchBlockBase + kSwitchBlockSize * index++;
        const SwitchModel model =
            switchModel(platform::text::toUpper(switchRow.getText(makeSourceName("#controller_type"))));
        const std::string nodeId = switchRow.getText("#node_id");
        const std::string label = nodeId.empty() ? std::to_string(address) : nodeId + ", " + std::to_string(address);
        const std::string displayName = formatted("%s [%s]", {model.name, label});

        // These cells go into the stored row itself, before the copies below are taken from it, so
        // that the ping, SNMP and port rows all start with them.
        switchRow.setValue("#signal_type", std::string("BI"));
        // When no subnet address can be formed, the row keeps the address it already has.
        if (const std::string ip = subnetAddress("#general_ip", address); !ip.empty())
            switchRow.setValue("#general_ip", ip);
        switchRow.setValue(special::ArcOneSecondCustomRec2->name, watcherAddress);
        switchRow.setValue(special::NORIK_DeviceStatus->name, base + kStatus);

        _mapColumnPCell ping = switchRow.deepCopy();
        ping.setValue("#signal_globalnum", base + kPing);
        ping.setValue("#signal_name", formatted("Связь с %s [%s]", {model.name, label}));
        // The ping signal names itself as its link signal, as the SNMP signal does further down.
        ping.setValue(special::link_discret->name, base + kPing);
        watcher.appendTableRecord(tables::Ping_Ping_CFG, ping, 1, 0);
        watcher.appendArchiveRecord(ping, 4);
        watcher.registerPublishedSignal(ping, true, false);
        addDictionaryObject(static_cast<std::uint32_t>(base + kPing), "Equipments", 0, false, {});

        _mapColumnPCell snmp = switchRow.deepCopy();
        snmp.setValue("#signal_globalnum", base + kSnmp);
        snmp.setValue("#signal_name", formatted("Связь с %s [%s] по SNMP", {model.name, label}));
        snmp.setValue(special::link_discret->name, base + kSnmp);
        // The SNMP row carries the watching node's id where that node has one; the ping and port
        // rows keep the switch's own.
        if (const auto it = watcher.nodeRow().find("#node_id"); it != watcher.nodeRow().end() && it->second)
            snmp.setValue("#node_id", *it->second);
        watcher.appendTableRecord(tables::SNMP_Client_CFG_SNMP_SERVERS, snmp, 1, 0);
        watcher.appendArchiveRecord(snmp, 4);
        watcher.registerPublishedSignal(snmp, true, false);
        addDictionaryObject(static_cast<std::uint32_t>(base + kSnmp), "Equipments", 0, false, {});

        _mapColumnPCell device = switchRow.emptyCopy();
        device.setValue(special::NORIK_DeviceIndex->name, address + kSwitchDeviceKind);
        device.setValue("#protocol", 6);
        device.setValue("#controller_port", std::string("V16"));
        device.setValue("#module_addr", address);
        // The device's link state follows the SNMP signal, not the ping.
        device.setValue(special::link_discret->name, base + kSnmp);
        device.setValue(special::NORIK_DeviceType->name, kSwitchDeviceKind);
        watcher.appendTableRecord(tables::NORIK_Devices, device, 1, 0);

        watcher.addDeviceDiagnostics(kSwitchDeviceKind, displayName, snmp);

        for (const PortFamily& family : model.families) {
            for (int i = 0; i < family.count; ++i) {
                // For the second switch, a CISCO_2960, the second SFP port gets 96100 + 5 + 24 + 1
                // = 96130 and polls ifIndex 10124 + 1 + 1 = 10126. Its name says port 2, because
                // the names count from 1 in each family.
                const int number = base + kFirstPort + family.numberOffset + i;
                _mapColumnPCell port = switchRow.deepCopy();
                port.setValue("#signal_globalnum", number);
                port.setValue("#signal_name",
                              formatted("%s [%s]\\порт %s %i", {model.name, label, family.name, i + 1}));
                port.setValue(special::MIB_String->name, formatted(kPortStateObject, {family.ifIndexBase + i + 1}));
                watcher.appendTableRecord(tables::SNMP_Client_CFG_SNMP_PARAMS, port, 1, 0);
                watcher.appendArchiveRecord(port, 4);
                watcher.registerPublishedSignal(port, true, false);
                // The ports of every switch model share this one dictionary.
                addDictionaryObject(static_cast<std::uint32_t>(number), "CISCO_IE3000_Ports", 0, false, {});
            }
        }
    }
}

} // namespace pellimor
