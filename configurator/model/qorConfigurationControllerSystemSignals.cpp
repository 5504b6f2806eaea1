// The system part a node receives the moment the model makes it: its capacity counters and link line, and for a
// local node its subnet addresses, Ethernet diagnostics, memory-limit signal, reserve-subnet interface, redundancy
// records and signals, and its entry among the ping targets of the redundant partners.
//
// Every node owns 1050 global signal numbers from 1050 × (network address − 1); the signals made here take fixed
// offsets in that block.
#include "model/qorConfiguration.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/Globals.h"
#include "catalogue/cfgEncoder.h"
#include "controller/ControllerTagSets.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "model/Messages.h"
#include "model/RowTags.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Format.h"

#include <array>

namespace pellimor {

namespace {

constexpr int kSignalBlockSize = 1050;

// Offsets of the node's system signals in its block.
constexpr int kReserveLinkOffset = 2;
constexpr int kFullSyncOffset = 8;
constexpr int kServerLinkOffset = 12;
constexpr int kHalfSetOffset = 14;
constexpr int kBadPowerOffset = 16;
constexpr int kMemoryLimitOffset = 20;
// Ports count from 1 and are added to the offset, so six ports take 31 to 36 here and 41 to 46 for
// the reserve subnet. More than ten ports would make the two ranges overlap.
constexpr int kEthernetPortOffset = 30;
constexpr int kReservePortOffset = 40;

constexpr int kMemoryLimitPercent = 80;

// The standard dictionary of Ethernet port states; its first letter is the Cyrillic capital Ie.
constexpr const char* kEthernetPortsDictionary = "ЕthernetPorts";

// When formatting yields no value the bare pattern becomes the name, so a signal is never left
// without one.
std::string formatName(std::string_view pattern, std::initializer_list<platform::text::FormatArg> args)
{
    return platform::text::format(pattern, args).value_or(std::string(pattern));
}

// A deep copy of the row that is a discrete signal of the node with that number and name.
_mapColumnPCell newSignalRow(const _mapColumnPCell& from, int number, const std::string& name)
{
    _mapColumnPCell signal = from.deepCopy();
    signal.setValue("#signal_type", std::string("BI"));
    signal.setValue("#signal_name", name);
    signal.setValue("#signal_globalnum", number);
    return signal;
}

// The cell under the tag (and its text as typed, where the source row keeps one) copied from one row to another.
void copyCell(const _mapColumnPCell& from, _mapColumnPCell& to, std::string_view tag)
{
    // A cell that is missing or holds a null pointer is skipped, and the target keeps what it had
    // under that name.
    for (const std::string& name : {std::string(tag), makeSourceName(tag)}) {
        const auto it = from.find(name);
        if (it != from.end() && it->second)
            to.setValue(name, *it->second);
    }
}

// The interfaces of a subnet's VLAN (the row's "#general_vlan"): with PRP a VLAN interface on each port and the PRP
// interface over both, else the VLAN interface the row itself describes. The row takes the name of the interface its
// addresses go to.
void appendVlanInterfaces(qorController& controller, _mapColumnPCell& row, std::array<_mapColumnPCell*, 3>& slots,
                          bool prp)
{
    const std::string vlan = row.getText("#general_vlan");
    // For VLAN 10 with PRP the records are vlan10_1 on port1, vlan10_2 on port2 and prp10 over
    // these two, in slots 0 to 2. Without PRP only slot 0 is filled, with vlan10.
    if (prp) {
        slots[0] = controller.appendVlanInterfaceRecord("vlan" + vlan + "_1", "VLAN", "port1", vlan);
        slots[1] = controller.appendVlanInterfaceRecord("vlan" + vlan + "_2", "VLAN", "port2", vlan);
        slots[2] =
            controller.appendVlanInterfaceRecord("prp" + vlan, "PRP", "vlan" + vlan + "_1", "vlan" + vlan + "_2");
        row.setValue(special::EthName->name, "prp" + vlan);
        return;
    }
    row.setValue(special::EthName->name, "vlan" + vlan);
    // The name has to be set before this copy, since the interface record is built from the copy.
    _mapColumnPCell copy = row.deepCopy();
    slots[0] = controller.appendCreateInterfaceRecord(copy);
}

// Appends one index and value pair to the redundancy component's common table. The two cells are
// written into the caller's own row, so a row used again carries the last pair until the next call
// overwrites it.
void setCommonParameter(qorController& controller, _mapColumnPCell& row, int index, const Variant& value)
{
    row.setValue(special::unitreserv_paramindex->name, index);
    row.setValue(special::unitreserv_value->name, value);
    controller.appendTableRecord(tables::TolvaneReserve_CommonConfig, row, 1, 0);
}

} // namespace

_mapColumnPCell makeSignalRow(const std::string& signalType, std::int32_t number, const std::string& name,
                              const _mapColumnPCell& templateRow)
{
    // Only an empty copy of the template is used, so none of its cell values reach the new signal,
    // unlike newSignalRow, which keeps them all.
    _mapColumnPCell row = templateRow.emptyCopy();
    row.setValue("#signal_type", signalType);
    row.setValue("#signal_name", name);
    row.setValue("#signal_globalnum", static_cast<std::int64_t>(number));
    return row;
}

// True for a node whose id is not in the PRP list; an empty list therefore gives true for every
// node.
bool qorConfiguration::lacksPrpInterface(std::string_view nodeId) const
{
    for (const std::string& id : m_prpNodeIds) {
        if (id == nodeId)
            return false;
    }
    return true;
}

// One system signal of a node: registered and published, archived with the device events, and a dictionary object.
static void publishSystemSignal(qorConfiguration& model, qorController& controller, _mapColumnPCell& signal,
                                const std::string& dictionary, bool keepAsSystemRow)
{
    controller.registerPublishedSignal(signal, true, keepAsSystemRow);
    controller.appendArchiveRecord(signal, 4);
    // The number is read back from the row, so the signal must already carry "#signal_globalnum"
    // when it comes here.
    const auto number = static_cast<std::uint32_t>(signal.getInteger("#signal_globalnum"));
    model.addDictionaryObject(number, dictionary, 0, false, std::string());
}

// Works in stages on the node's own row: counters for every node, then, for local nodes only, main
// subnet, memory limit, reserve interface, redundancy and ping entry. Later stages read cells that
// earlier ones wrote into the row, so their order matters.
void qorConfiguration::addControllerSystemSignals(qorController& controller)
{
    _mapColumnPCell& row = controller.nodeRow();

    // The capacity counters stay in the row: every later copy of it carries them.
    row.setValue(special::system_discrets_count->name, 150000);
    row.setValue(special::system_analogs_count->name, 50000);
    row.setValue(special::system_counters_count->name, 10000);
    controller.appendTableRecord(tables::System_Main, row, 1, 0);
    processController(controller);

    // Other nodes stop here and get no entry among the ping targets.
    if (!controller.isLocalNode())
        return;

    const std::string nodeId = getNodeIdText(controller);
    const int address = row.getInteger("#net_address");
    // Address 3 gives base 2100: its memory-limit signal is 2120 and its first Ethernet port 2131.
    // Address 1 gives base 0.
    const int base = kSignalBlockSize * (address - 1);
    const bool secondGeneration = getControllerKind(controller, true) == 4;
    // The port count bounds both the main and the reserve diagnostics loops below.
    const int ports = secondGeneration ? 6 : 2;
    const bool prp = (settingsWord & kSettingPrp) != 0;
    const bool useSubnet = m_subnetRow.count("#general_use_subnet") != 0;
    const auto publish = [&](_mapColumnPCell& signal, const std::string& dictionary, bool keepAsSystemRow = false) {
        publishSystemSignal(*this, controller, signal, dictionary, keepAsSystemRow);
    };

    // Stays default-constructed for a node that skips the subnet part, or that is no HUB while the
    // subnet is not in use; it is still stored at the end.
    stPingData ping;
    const bool plainKvrNode = getControllerKind(controller, false) == 2 && !controller.isKvrServer();
    if (!plainKvrNode) {
        // The node's addresses in the two subnets; a subnet that was refused gives it none.
        if (getControllerType(controller, true) == "HUB") {
            // A HUB is pinged at its reserve-subnet address and gets no subnet cells in its row.
            ping = stPingData(subnetAddress("#reserve_ip", address));
        } else {
            const std::string mainAddress = subnetAddress("#general_ip", address);
            const std::string reserveAddress = subnetAddress("#reserve_ip", address);
            // An empty address is not written, so the row keeps any cell it had. The address
            // records below also test for empty text before they are appended.
            if (!mainAddress.empty())
                row.setValue("#general_ip", mainAddress);
            if (useSubnet) {
                ping = stPingData(nodeId, mainAddress);
                for (const char* tag : {"#general_vlan", "#general_mask", "#general_gateway"})
                    copyCell(m_subnetRow, row, tag);
                if (!reserveAddress.empty())
                    row.setValue("#reserve_ip", reserveAddress);
                for (const char* tag : {"#reserve_vlan", "#reserve_mask", "#reserve_gateway"})
                    copyCell(m_subnetRow, row, tag);

                if (controller.isLocalControllerNode()) {
                    const char* portName = "%s\\Дискрет диагностики сети Ethernet  (порт %i).";
                    // The deep copy is taken after the subnet cells were added, so the port
                    // signals carry them; cells written to the row from here on do not reach them.
                    _mapColumnPCell ethernet =
                        newSignalRow(row, base + kEthernetPortOffset + 1, formatName(portName, {nodeId, 1}));
                    ethernet.setValue(special::Ethernet_NetStatDiscret->name, base + kEthernetPortOffset + 1);
                    if (prp) {
                        ethernet.setValue(special::Ethernet_WorkMode->name, 7);
                        // When both subnets have a VLAN, appendVlanInterfaces makes a PRP
                        // interface for each of them. If either lacks one, prp0 is made directly
                        // over the two physical ports.
                        if (!(row.count("#general_vlan") && row.count("#reserve_vlan"))) {
                            // Starting from an empty copy keeps the subnet's VLAN out of this
                            // record, where the "#general_vlan" cell holds the second port
                            // instead.
                            _mapColumnPCell prpInterface = ethernet.emptyCopy();
                            prpInterface.setValue(special::EthName->name, std::string("prp0"));
                            prpInterface.setValue("#intf_type", std::string("PRP"));
                            prpInterface.setValue(special::EthROOT->name, std::string("port1"));
                            prpInterface.setValue("#general_vlan", std::string("port2"));
                            controller.m_createInterfaceRow =
                                controller.appendTableRecord(tables::Ethernet_CreateInterface, prpInterface, 1, 0);
                        }
                    }
                    // Comes after the PRP branch on purpose of order: with both settings on, this
                    // "0" replaces the work mode 7.
                    if (settingsWord & kSettingSimpleSwitch)
                        ethernet.setValue(special::Ethernet_WorkMode->name, std::string("0"));
                    // Written to the node's row, so the IPv4 records appended from it further down
                    // carry the cell.
                    if (settingsWord & kSettingNoIpFilter)
                        row.setValue("#ip_filter", std::string("false"));
                    controller.appendConfigSwitchRecord(ethernet);
                    publish(ethernet, kEthernetPortsDictionary);
                    for (int port = 2; port <= ports; ++port) {
                        // Copied from the first port's row, so each further port also carries that
                        // row's work mode and the number of port 1 in its net-state cell. Only
                        // type, name and number are new.
                        _mapColumnPCell signal = newSignalRow(ethernet, base + kEthernetPortOffset + port,
                                                              formatName(portName, {nodeId, port}));
                        publish(signal, kEthernetPortsDictionary);
                    }
                }

                // Has to run before the IPv4 records: it puts into the row the name of the
                // interface that the addresses belong to.
                if (row.count("#general_vlan"))
                    appendVlanInterfaces(controller, row, controller.m_vlanRows, prp);

                if (lacksPrpInterface(nodeId) && !mainAddress.empty())
                    controller.m_ipv4Row = controller.appendTableRecord(tables::Ethernet_ConfigIPv4, row, 1, 0);

                // A redundant node gets two minimum-mode records, with its own address and with
                // the shifted one. The field is assigned each time and ends up holding the result
                // for the second record.
                if (row.count("#node_reserv") && !mainAddress.empty()) {
                    controller.m_ipv4Row = controller.appendTableRecord(tables::Ethernet_ConfigIPv4MinMode, row, 1, 0);
                    // The shift is made on a deep copy, so the node's row keeps its real address
                    // for the redundancy part.
                    _mapColumnPCell shifted = row.deepCopy();
                    std::string shiftedIp = shifted.getText("#general_ip");
                    shifted.setValue("#general_ip", shiftIpForVlan(shiftedIp, shifted));
                    controller.m_ipv4Row =
                        controller.appendTableRecord(tables::Ethernet_ConfigIPv4MinMode, shifted, 2, 0);
                }
            }
            // A count no 32-bit field holds is reported once and goes: the next node reads none.
            if (m_subnetRow.getNumber("#general_max_ip_count") != 0) {
                // The subnet row is shared by all nodes, which is why erasing the bad cell keeps
                // the error from repeating: the cell then reads as 0 and this block is skipped.
                bool fits = true;
                const std::int32_t count = m_subnetRow.getInt32("#general_max_ip_count", &fits);
                if (fits)
                    maxIpCount = count;
                else
                    m_subnetRow.erase("#general_max_ip_count");
            }
        }
    }

    if (isArchiveController(row)) {
        // Takes only the signal key tags from the node's row, so its addresses and counters stay
        // out of this signal.
        _mapColumnPCell memory = copyRowTags(row, g_signalKeyTags);
        memory.setValue("#signal_type", std::string("BI"));
        memory.setValue("#signal_name",
                        formatName("%s\\Превышение лимита памяти  (%i%%)", {nodeId, kMemoryLimitPercent}));
        memory.setValue("#signal_globalnum", base + kMemoryLimitOffset);
        publish(memory, "SetUnset_At1");
        // Two records go to the storage table: index 1 with the limit of 80 percent, index 2 with
        // the number of the signal just published, 2120 for address 3.
        for (const auto& [index, value] :
             {std::pair{1, kMemoryLimitPercent}, std::pair{2, base + kMemoryLimitOffset}}) {
            _mapColumnPCell storage;
            storage.setValue(special::BufferValue1->name, index);
            storage.setValue(special::BufferValue2->name, value);
            controller.appendTableRecord(tables::ArchiveClientTCP_IP_CFG_ARC_STORAGE3, storage, 1, 0);
        }
    }

    // The reserve subnet's interface. A redundancy component of version 1 takes its reserve address otherwise.
    const int reserveVersion = cfgEncoder::getTaskVersion(tables::TolvaneReserve_CommonConfig.component);
    const bool redundant = row.count("#node_reserv") != 0;
    // For a redundant node with component version 1 this row stays empty, and the copy of the
    // interface name into the address records further down then finds nothing.
    _mapColumnPCell reserve = row.emptyCopy();
    if (reserveVersion > 1 || !redundant) {
        reserve.setValue(special::EthName->name, getMainInterfaceName());
        reserve.setValue(special::EthROOT->name, getMainInterfaceName());
        // The reserve cells move under the general tags because appendVlanInterfaces and the IPv4
        // table, shared with the main subnet, take their values from there.
        for (const auto& [from, to] :
             {std::pair{"#reserve_vlan", "#general_vlan"}, std::pair{"#reserve_ip", "#general_ip"},
              std::pair{"#reserve_mask", "#general_mask"}, std::pair{"#reserve_gateway", "#general_gateway"}}) {
            const auto it = row.find(from);
            if (it != row.end() && it->second)
                reserve.setValue(to, *it->second);
        }
        // With a VLAN this replaces the main interface name set above by that of the VLAN or PRP
        // interface.
        if (reserve.count("#general_vlan"))
            appendVlanInterfaces(controller, reserve, controller.m_reserveVlanRows, prp);
        // A redundant node is left out, since its reserve addresses go into the redundancy
        // component's own address table below.
        if (!redundant && useSubnet && !m_subnetRow.getText("#reserve_ip").empty())
            controller.m_reserveIpv4Row = controller.appendTableRecord(tables::Ethernet_ConfigIPv4, reserve, 1, 0);
    }

    if (redundant && useSubnet) {
        const bool rs485Kvr = getControllerKind(controller, false) == 2 && row.count("#node_reserve_rs485");
        // The partner's address lies 100 above the node's, or directly after it for a node of kind
        // 2 with an RS-485 reserve link: node 5 pairs with 105 or with 6.
        const std::string partnerAddress =
            subnetAddress("#reserve_ip", static_cast<std::int64_t>(address) + (rs485Kvr ? 1 : 100));
        if (rs485Kvr) {
            // The neighbouring address is set aside for the partner. A node that already has it is
            // reported on that node's own row, and the work here goes on.
            m_reservedAddresses.insert(address + 1);
            if (const qorController* taken = getControllerByAddress(address + 1))
                addRowError(msg::ERROR_CONTROLLER_ADDRESS_RESERVED_P1, {address + 1}, taken->nodeRow());
        }

        _mapColumnPCell own = row.deepCopy();
        _mapColumnPCell partner = row.deepCopy();
        if (!partnerAddress.empty())
            partner.setValue("#reserve_ip", partnerAddress);
        // Both records name the interface chosen for the reserve subnet, so that row must be
        // complete by now.
        for (_mapColumnPCell* record : {&own, &partner}) {
            if (row.count("#reserve_vlan"))
                record->setValue(special::unitreserv_usevlan->name, true);
            copyCell(reserve, *record, special::EthName->name);
        }
        const TaskTable& addressTable =
            reserveVersion == 1 ? tables::TolvaneReserve_ConfigIP : tables::TolvaneReserve_ConfigIPv4;
        controller.appendTableRecord(addressTable, own, 1, 0);
        controller.appendTableRecord(addressTable, partner, 1, 0);

        // The signals from here on follow one pattern: build the row, publish it, then reuse the
        // same row to pass its number as a common parameter. For address 3 the link is signal
        // 2102, given as parameter 3. This is the only one kept as a system row.
        _mapColumnPCell link = newSignalRow(own, base + kReserveLinkOffset,
                                            formatName("%s\\Связь с соседним резервным контроллером", {nodeId}));
        publish(link, "Equipments", true);
        setCommonParameter(controller, link, 3, base + kReserveLinkOffset);

        _mapColumnPCell sync = newSignalRow(own, base + kFullSyncOffset,
                                            formatName("%s\\Дискрет полной синхронизации с резервным", {nodeId}));
        publish(sync, "Sync");
        setCommonParameter(controller, sync, 5, base + kFullSyncOffset);

        // Reduced to the signal key tags first, so this signal and its parameter record carry none
        // of the node's address cells.
        _mapColumnPCell halfSet = newSignalRow(copyRowTags(own, g_signalKeyTags), base + kHalfSetOffset,
                                               formatName("%s\\Номер полукомплекта", {nodeId}));
        publish(halfSet, "-");
        setCommonParameter(controller, halfSet, 6, base + kHalfSetOffset);

        if (row.count("#node_reserve_rs485")) {
            const std::string port = row.getText("#node_reserve_rs485");
            // The same cell is passed on in two forms: a controller gets the key found for it in
            // dictionary 121 as parameter 4, a KVR node gets the text itself as parameter 10.
            if (controller.isLocalControllerNode())
                setCommonParameter(controller, own, 4, Globals::findDictionaryKey(port, 121));
            else if (controller.isLocalKvrNode())
                setCommonParameter(controller, own, 10, port);
        }

        if (secondGeneration) {
            _mapColumnPCell server =
                newSignalRow(own, base + kServerLinkOffset, formatName("%s\\Дискрет связи с сервером", {nodeId}));
            publish(server, "Server");
            setCommonParameter(controller, server, 11, base + kServerLinkOffset);
            // No signal is published here: parameter 12 refers to the number of the main subnet's
            // first port, which the Ethernet diagnostics above use. The copy keeps the parameter
            // cells out of the row that later signals are built from.
            _mapColumnPCell firstPort = own.deepCopy();
            setCommonParameter(controller, firstPort, 12, base + kEthernetPortOffset + 1);
            _mapColumnPCell power = newSignalRow(own, base + kBadPowerOffset,
                                                 formatName("%s\\Дискрет статуса \"Плохое питание\" ", {nodeId}));
            publish(power, "-");
            setCommonParameter(controller, power, 14, base + kBadPowerOffset);
        }

        if (controller.isLocalControllerNode()) {
            for (int port = 1; port <= ports; ++port) {
                _mapColumnPCell signal =
                    newSignalRow(own, base + kReservePortOffset + port,
                                 formatName("%s\\Дискрет диагностики сети Ethernet, рез. (порт %i).", {nodeId, port}));
                publish(signal, kEthernetPortsDictionary);
                // Every reserve port is published, but only the first one's number is handed over,
                // as parameter 7.
                if (port == 1)
                    setCommonParameter(controller, signal, 7, base + kReservePortOffset + 1);
            }
        }
    }

    // Reached by every local node, even one whose ping data stayed empty. An entry already present
    // for the address is kept, since emplace does not overwrite.
    m_pingTargetsByAddress.emplace(address, ping);
}

} // namespace pellimor
