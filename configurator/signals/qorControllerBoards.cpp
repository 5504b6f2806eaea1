// Board network settings: the rows of the "Ethernet" component that create the controller's network interfaces and
// set its switch, and the channel lines of an RV9-RS485_8 board in extension slot X1 or X2, which the controller
// reaches over UDP (the board's address, its UDP port and board channel, the controller's own address on the
// board's subnet, and, for a board's first line, the line on port X1 or X2).
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "lines/qorInterface.h"
#include "model/qorConfiguration.h"
#include "signals/BoardMessages.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <bit>
#include <cmath>

namespace pellimor {

namespace {

constexpr const char* kDefaultMask = "255.255.255.0";
constexpr int kFirstUdpPort = 3000;
constexpr int kControllerUdpPort = 4000;

// A subnet mask the controller's board address can be derived from: four fields, a run of ones followed by zeros,
// and at least two host addresses beside the network and broadcast addresses.
bool isUsableMask(std::string_view text)
{
    if (!isValidIpAddress(text, 255))
        return false;
    const std::uint32_t hosts = ~ipAddressFromString(text);
    return std::has_single_bit(hosts + 1) && hosts >= 3;
}

const Variant* cellOf(const _mapColumnPCell& row, std::string_view tag)
{
    const auto cell = row.find(std::string(tag));
    return cell != row.end() ? cell->second.get() : nullptr;
}

// Sets the target to a copy of the source cell's value, after removing it; nothing is set without a source.
void replaceCell(_mapColumnPCell& row, const std::string& target, const std::string& source)
{
    row.erase(target);
    if (const Variant* value = cellOf(row, source))
        row.setValue(target, Variant(*value));
}

void checkBoardIp(const _mapColumnPCell& row, const std::string& ip, bool onX1, const qorInterface* own,
                  const qorInterface* other)
{
    const std::string ownIp = own ? own->row().getText("#ip_transport") : std::string();
    const std::string otherIp = other ? other->row().getText("#ip_transport") : std::string();
    if (own && ownIp != ip)
        addRowError(onX1 ? msg::BOARD_X1_IP_ALREADY_SET_P1 : msg::BOARD_X2_IP_ALREADY_SET_P1, {ip}, row);
    else if (!own && other && otherIp == ip)
        addRowError(onX1 ? msg::BOARD_IP_OF_X2_P1 : msg::BOARD_IP_OF_X1_P1, {ip}, row);
}

} // namespace

void qorController::appendConfigSwitchRecord(const _mapColumnPCell& row)
{
    const Variant* discret = cellOf(row, special::Ethernet_NetStatDiscret->name);
    if (!discret)
        return;
    _mapColumnPCell record = row.emptyCopy();
    record.setValue(special::Ethernet_WorkMode->name, 15);
    record.setValue(special::BufferValue1->name, row.getText(special::Ethernet_NetStatDiscret->name));
    _mapColumnPCell stored = record.deepCopy();
    appendTableRecord(tables::Ethernet_ConfigSwitch, stored, 1, 0);
}

_mapColumnPCell* qorController::appendVlanInterfaceRecord(const std::string& name, const std::string& type,
                                                          const std::string& root, const std::string& vlan)
{
    _mapColumnPCell record = nodeRow().emptyCopy();
    record.setValue(special::EthName->name, name);
    record.setValue("#intf_type", type);
    record.setValue(special::EthROOT->name, root);
    record.setValue("#general_vlan", vlan);
    _mapColumnPCell stored = record.deepCopy();
    return appendTableRecord(tables::Ethernet_CreateInterface, stored, 1, 0);
}

void qorController::processBoardSettings(qorInterface& line)
{
    _mapColumnPCell& row = line.row();
    const bool onX1 = line.isOnBoardX1();
    const bool onX2 = line.isOnBoardX2();
    const std::string slot = onX2 ? "X2" : "X1";
    const std::string ip = platform::text::trim(row.getText("#ip_transport"));
    const std::string port = platform::text::trim(row.getText("#port_transport"));
    const double channelValue = row.getNumber("#interface_channel");
    const int channel =
        std::isfinite(channelValue) && std::fabs(channelValue) < 1e9 ? static_cast<int>(channelValue) : -1;

    // 1. The board's own address: one per slot, and the two slots' boards apart.
    if (!ip.empty() && isValidIpAddress(ip, 254)) {
        if (onX1)
            checkBoardIp(row, ip, true, m_boardX1Line, m_boardX2Line);
        else if (onX2)
            checkBoardIp(row, ip, false, m_boardX2Line, m_boardX1Line);
    } else if (!ip.empty()) {
        addRowError(msg::BOARD_BAD_IP_P1, {ip}, row);
    } else if (onX1 || onX2) {
        if (const qorInterface* first = onX1 ? m_boardX1Line : m_boardX2Line) {
            for (const std::string& tag : {std::string("#ip_transport"), makeSourceName("#ip_transport")}) {
                if (const Variant* value = cellOf(first->row(), tag))
                    row.setValue(tag, Variant(*value));
            }
        } else {
            row.setValue("#ip_transport", std::string(onX1 ? "192.168.0.15" : "192.168.0.16"));
        }
    }

    // 2. The UDP port, one per board.
    if (port.empty())
        row.setValue("#port_transport", channel + kFirstUdpPort);
    const std::string portText = platform::text::trim(row.getText("#port_transport"));
    if (const auto [used, added] = m_boardInterfaceNames.try_emplace(portText + "_P" + slot, row.m_nRow); !added)
        addRowError(msg::BOARD_UDP_PORT_USED_P2, {portText, used->second}, row);

    // 3. The controller's end: the subnet's highest address but one, and a UDP port of its own per line.
    std::string maskText = row.getText("#mask_transport");
    if (maskText.empty()) {
        maskText = kDefaultMask;
    } else if (!isUsableMask(maskText)) {
        addRowError(msg::BOARD_BAD_MASK_P1, {maskText}, row);
        maskText = kDefaultMask;
    }
    const std::uint32_t address = ipAddressFromString(row.getText("#ip_transport"));
    const std::uint32_t mask = ipAddressFromString(maskText);
    row.setValue(special::RV9_IP->name, ipAddressToString((address & mask) | (~mask - 1)));
    row.setValue(special::RV9_Port->name, line.getPortNumber() + kControllerUdpPort);

    // 4. The line's settings row.
    _mapColumnPCell settings = row.deepCopy();
    appendTableRecord(tables::LLC_SettingRS485_8, settings, onX2 ? 2 : 1, 0);

    // 5. The first line of a board: the board's own line on port X1 or X2, and for the controller's first board its
    // address on the boards' subnet.
    qorInterface*& boardLine = onX2 ? m_boardX2Line : m_boardX1Line;
    if ((onX1 || onX2) && !boardLine) {
        _mapColumnPCell board = row.deepCopy();
        board.setValue("#controller_port", slot);
        addInterface(board, std::string());
        appendTableRecord(tables::LLC_RS485_8, board, 1, 0);
        if (!m_boardX1Line && !m_boardX2Line) {
            replaceCell(board, "#general_vlan", "#transport_vlan");
            replaceCell(board, "#general_ip", special::RV9_IP->name);
            replaceCell(board, "#general_gateway", "#gateway_transport");
            board.setValue("#general_mask", maskText);
            if (board.count("#transport_vlan")) {
                board.setValue(special::EthName->name, "vlan" + board.getText("#transport_vlan"));
                appendCreateInterfaceRecord(board);
            }
            appendTableRecordLimited(tables::Ethernet_ConfigIPv4, board, 1, 0);
            appendTableRecordLimited(tables::Ethernet_ConfigIPv4MinMode, board, 1, 0);
            appendTableRecordLimited(tables::Ethernet_ConfigIPv4MinMode, board, 2, 0);
        }
        boardLine = &line;
    }

    // 6. The real port behind the line's virtual interface.
    row.setValue(special::ivirtual_realinterface->name, slot);

    // 7. The board channel, once per board.
    if (channel >= 1 && channel <= 8) {
        if (const auto [used, added] =
                m_boardInterfaceNames.try_emplace(std::to_string(channel) + "_C" + slot, row.m_nRow);
            !added)
            addRowError(msg::BOARD_CHANNEL_USED_P2, {channel, used->second}, row);
    } else if (channel == 0) {
        addRowError(msg::kBoardChannelMissing, row);
    } else {
        addRowError(msg::BOARD_CHANNEL_RANGE_P1, {row.getText("#interface_channel")}, row);
    }
}

} // namespace pellimor
