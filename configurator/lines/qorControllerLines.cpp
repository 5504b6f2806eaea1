// The lines of a controller: an Interface row becomes the line of its application protocol (the line factory), gets
// its physical and network level, its number within its protocol family and its "LLC" rows, and is entered under
// its port.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerTagSets.h"
#include "controller/LineMessages.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/ModelState.h"
#include "lines/LineFactory.h"
#include "lines/Messages.h"
#include "lines/qorInterface.h"
#include "model/RowTags.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

namespace pellimor {

namespace {

// The insert succeeds once per kind, so many lines of the same kind leave a single message.
void noticeUnbuiltLineKind(const std::string& kind)
{
    if (unbuiltLineKinds.insert(kind).second)
        logMessage(msg::kLineKindNotBuilt, {kind});
}

// The network row of a line on a virtual port: a deep copy of the line row with the network settings of one network
// (main or reserve) moved into the node's general columns.
_mapColumnPCell networkRow(const _mapColumnPCell& lineRow, const std::array<const char*, 5>& columns)
{
    _mapColumnPCell copy = lineRow.deepCopy();
    // Values are read from the line row, not from the copy, and a missing or null cell leaves the
    // copy's column as it was.
    const auto take = [&](const char* from, const std::string& to) {
        if (const auto cell = lineRow.find(from); cell != lineRow.end() && cell->second)
            copy.setValue(to, *cell->second);
    };
    take(columns[0], special::EthROOT->name);
    take(columns[0], special::EthName->name);
    take(columns[1], "#general_vlan");
    take(columns[2], "#general_ip");
    take(columns[3], "#general_mask");
    take(columns[4], "#general_gateway");
    // This must follow the copying above: with VLAN 12 the name becomes "vlan12" in place of the
    // parent interface, while EthROOT still names the parent.
    if (copy.count("#general_vlan"))
        copy.setValue(special::EthName->name, "vlan" + copy.getText("#general_vlan"));
    return copy;
}

// A 104 slave line listens on its transport port: a port TCP cannot carry is reported, and the line is refused with
// its devices (a port that is no number was reported where it was read).
bool slavePortRefused(qorInterface& line)
{
    // Only a slave line of the IEC family on a virtual port with a transport port given can be
    // refused. A missing port passes, because processLineLevels fills in 2404 later.
    const _mapColumnPCell& row = line.row();
    if (line.isKind(linetype::kFamilyMask) != linetype::kIec || row.getText("#role") != "Слейв" ||
        !line.isVirtualPort(true) || !row.count("#port_transport"))
        return false;
    bool isNumber = true;
    const double port = row.getNumber("#port_transport", &isNumber);
    if (!isNumber)
        return true;
    // A port no int holds (a fraction too) is reported as such, never as the end of the range.
    const std::optional<int> shown = row.lookupInteger("#port_transport", true);
    // 1 and 65535 are accepted; 0 and 70000 fit an int, so they are named in the range error below
    // and refuse the line.
    if (shown && port >= 1 && port <= 65535)
        return false;
    if (shown)
        addRowError(msg::ERROR_BAD_TCP_IP_PORT_P1, {*shown}, row);
    return true;
}

} // namespace

// The controller owns its lines; they are made and deleted where line classes are known.
qorController::~qorController()
{
    // Each line is held under one key of this map; aliases hold port names and not pointers, so no
    // line is deleted twice.
    for (auto& [port, line] : m_lines) {
        delete line;
        line = nullptr;
    }
}

// A null line is ignored, so the result of a failed look-up can be passed straight in.
void qorController::acceptTimeSync(qorInterface* line)
{
    if (!line)
        return;
    line->row().setValue(special::syncaccepted->name, std::string("true"));
    m_bAcceptsTimeSync = true;
}

// Checks come first, then the line is made, its levels are processed and its aliases entered. A
// reserve port in use, or a missing protocol or role, is reported here without stopping; the later
// failures return null. A non-empty virtualName marks the link line of a GSM board, made from
// within addGsmBoardInterface.
qorInterface* qorController::addInterface(_mapColumnPCell& row, const std::string& virtualName)
{
    std::string port = row.getText("#controller_port");
    if (port.empty()) {
        addRowError(msg::kNoLinePort, row);
        return nullptr;
    }
    if (port == m_rs485ReservePort)
        addRowError(msg::ERROR_INTERFACE_USED_BY_RESERVE_P1, {port}, row);
    if (!row.count("#protocol"))
        addRowError(msg::kNoLineProtocol, row);
    if (!row.count("#role"))
        addRowError(msg::kNoLineRole, row);
    if (m_lines.count(port)) {
        // Only a board's alias (a real port standing for the virtual one) names a board; the typed spelling of the
        // port itself is an alias too and names none.
        for (const auto& [realPort, virtualPort] : m_portAliases) {
            // With "C" standing for "V15", a new row for "V15" is told that "E15" is taken by the
            // board on "C".
            if (virtualPort == port && !platform::text::equalsIgnoreCase(realPort, port)) {
                addRowError(msg::ERROR_REAL_INTERFACE_ALREADY_USED_P2, {"E" + port.substr(1), realPort}, row);
                return nullptr;
            }
        }
        addRowError(msg::ERROR_INTERFACE_ALREADY_DEFINED_P1, {port}, row);
        return nullptr;
    }
    // The link row carries the type "RV7-GSM" as well; without the test for an empty virtualName
    // it would ask for a board again and recurse. On success the row already names the virtual
    // port, so createLine below builds the line there.
    if (virtualName.empty() && row.getText("#interface_type") == "RV7-GSM") {
        port = addGsmBoardInterface(row);
        if (port.empty())
            return nullptr;
    }
    qorInterface* line = createLine(row);
    if (!line)
        return nullptr;
    // The refusal has to come before processLineLevels, which enters the line in m_lines; at this
    // point the line can be deleted without leaving a pointer there.
    if (slavePortRefused(*line)) {
        // Its device rows go with it, without a word of their own.
        delete line;
        // The row must not keep a pointer to the deleted line. The remembered port lets
        // isUnbuiltLinePort answer for the line's devices.
        row.erase(special::ClassPtr->name);
        m_unbuiltLinePorts.insert(port);
        return nullptr;
    }
    if (line->getTypeCode() == linetype::kGps) {
        if (m_gpsLine) {
            addRowError(msg::kSecondGpsLine, row);
            delete line;
            return nullptr;
        }
        m_bTimeSource = true;
        m_gpsLine = line;
        if (m_configuration)
            m_configuration->addTimeSyncSource(*m_nodeRow, 1);
    }
    processLineLevels(port, line);
    if (line->isVirtualPort(false)) {
        if (const std::string typed = row.getText(makeSourceName("#controller_port")); !typed.empty())
            m_portAliases.emplace(typed, port);
    }
    // From here on findInterface leads from the board's real port to the virtual one. emplace
    // keeps an alias that already exists.
    if (!virtualName.empty())
        m_portAliases.emplace(port, virtualName);
    return line;
}

// Three outcomes: a known protocol with a maker gives a line, a known one without a maker gives a
// notice and a remembered port but no row error, and an unknown or empty one gives a row error.
qorInterface* qorController::createLine(_mapColumnPCell& row)
{
    const std::string protocol = platform::text::toUpper(row.getText("#protocol"));
    if (const LineKind* kind = findLineKind(protocol)) {
        if (kind->make)
            return kind->make(this, row);
        noticeUnbuiltLineKind(kind->protocol);
        m_unbuiltLinePorts.insert(row.getText("#controller_port"));
        return nullptr;
    }
    if (!protocol.empty())
        addRowError(msg::ERROR_APP_PROTOCOL_NOT_VALID_P1, {protocol}, row);
    else
        addRowError(msg::kNoLineProtocol, row);
    return nullptr;
}

bool qorController::isUnbuiltLinePort(std::string_view port) const
{
    return m_unbuiltLinePorts.count(std::string(port)) != 0;
}

// The order matters: the physical and network level first, then the role and codes, then what
// depends on the final code, and last the LLC_Interfaces record and the entry in m_lines. Errors
// found here are reported, but the line is still entered.
void qorController::processLineLevels(const std::string& port, qorInterface* line)
{
    if (!line)
        return;
    _mapColumnPCell& row = line->row();
    std::uint32_t code = line->getTypeCode();
    const bool virtualPort = line->isVirtualPort(false);
    const bool onBoard = line->isOnExtensionBoard();
    // These two protocols skip the LLC tables and resolveCodes, and their lines keep the row they
    // were made with.
    const bool noLlc = code == linetype::kIec61850 || code == linetype::kNtp;

    if (onBoard && getControllerKind(*this, true) != 4)
        addRowError(msg::kBoardOnlyRv9, row);

    if (virtualPort) {
        if (onBoard) {
            processBoardSettings(*line);
            row.setValue("#interface_type", std::string("UDP_IP"));
            // A board line keeps a speed it was given; the other virtual lines below are always
            // set to 307200.
            if (!row.count("#line_speed"))
                line->setLineSpeed(307200);
        } else {
            const std::string board = row.getText("#interface_type");
            if (!board.empty() && board != "RV7-GSM")
                addRowError(msg::ERROR_CANT_PROCESS_PHYS_LEVEL_P1, {row.getText("#controller_port")}, row);
            if (const auto transport = row.find("#protocol_transport"); transport != row.end() && transport->second)
                line->setInterfaceType(*transport->second);
            line->setLineSpeed(307200);
            // Address records are made only for the local node. The VLAN interface is filed ahead
            // of the IPv4 record, whose EthName already refers to it as "vlan" plus the number.
            if (row.count("#ip_transport") && isLocalNode()) {
                _mapColumnPCell network = networkRow(row, {"#transport_intf_eth", "#transport_vlan", "#ip_transport",
                                                           "#mask_transport", "#gateway_transport"});
                if (network.count("#general_vlan"))
                    appendCreateInterfaceRecord(network);
                appendTableRecord(tables::Ethernet_ConfigIPv4, network, 1, 0);
            }
        }
        if (!noLlc) {
            appendTableRecord(tables::LLC_Interfaces_V, row, 1, 0);
            appendTableRecord(tables::LLC_Interface_Crypto, row, 1, 0);
        }
        // The reserve network repeats these steps with its own columns, for board lines too, and
        // its settings are also handed to the configuration for checking.
        if (row.count("#rsrv_ip_transport") && isLocalNode()) {
            _mapColumnPCell network =
                networkRow(row, {"#rsrv_transport_intf_eth", "#rsrv_transport_vlan", "#rsrv_ip_transport",
                                 "#rsrv_mask_transport", "#rsrv_gateway_transport"});
            if (network.count("#general_vlan"))
                appendCreateInterfaceRecord(network);
            appendTableRecord(tables::Ethernet_ConfigIPv4, network, 1, 0);
            if (m_configuration) {
                static const stTagData vlan = stTagData::withKind("#general_vlan", tagkind::optional);
                static const stTagData ip = stTagData::withKind("#general_ip", tagkind::optional);
                static const stTagData mask = stTagData::withKind("#general_mask", tagkind::optional);
                static const stTagData gateway = stTagData::withKind("#general_gateway", tagkind::optional);
                m_configuration->checkNetworkSettings(network, vlan, ip, mask, gateway,
                                                      "Резервн. Магистрали " + row.getText("#controller_port") + " [" +
                                                          row.getText("#node_id") + "]",
                                                      true, true);
            }
        }
    } else {
        if (rowHasAnyTag(row, g_interfaceTransportTags) && !onBoard)
            addRowError(msg::ERROR_CANT_PROCESS_NET_LEVEL_P1, {row.getText("#controller_port")}, row);
        if (!row.count("#line_speed"))
            row.setValue("#line_speed", 307200);
    }

    if (m_origin != kOriginGenerated) {
        line->checkRole(5);
        line->checkRole(2);
    }
    if (!noLlc)
        line->resolveCodes();
    // The role is known now: the codes of the lines whose code depends on it are read again.
    code = line->getTypeCode();

    // A size given in the row wins. An IEC line gets 2000 on a virtual port off the board and 300
    // elsewhere; families not listed get no default.
    if (!row.count("#line_bytesize")) {
        switch (line->isKind(linetype::kFamilyMask)) {
        case linetype::kModbus:
        case linetype::kIec103Family:
            row.setValue("#line_bytesize", 300);
            break;
        case linetype::kSpaBusFamily:
            row.setValue("#line_bytesize", 400);
            break;
        case linetype::kIec:
            row.setValue("#line_bytesize", virtualPort && !onBoard ? 2000 : 300);
            break;
        default:
            break;
        }
    }

    // Each family counts its own lines, so an IEC line between two Modbus lines does not shift the
    // Modbus numbers. The break lets one line advance one counter only, the first whose bit
    // matches.
    for (const auto& [bit, counter] :
         {std::pair{linetype::kIec, &m_iecLineCount}, std::pair{linetype::kModbus, &m_modbusLineCount},
          std::pair{linetype::kSpaBusFamily, &m_spaBusLineCount}, std::pair{linetype::kAist, &m_aistLineCount},
          std::pair{linetype::kIec103Family, &m_iec103LineCount}}) {
        if (code & bit) {
            line->m_instanceNumber = (*counter)++;
            break;
        }
    }

    if (code == linetype::kIecSlave && virtualPort && !onBoard) {
        // The default is written before the port is registered, so two slave lines without a port
        // collide on 2404 and the second is reported.
        if (!row.count("#port_transport"))
            row.setValue("#port_transport", 2404);
        // A port TCP cannot carry has refused the line already.
        const int tcpPort = row.getInteger("#port_transport");
        if (!m_tcpPorts.emplace(tcpPort, row).second)
            addRowError(msg::ERROR_MEK_SLAVE_TCP_IP_PORT_ALREADY_IN_USE_P1, {tcpPort}, row);
    }

    if (row.count("#retranslate_id")) {
        if (code == linetype::kIecSlave) {
            if (const auto sync = row.find("#sync_by_iec"); sync != row.end() && sync->second) {
                m_bTimeSource = true;
                if (m_configuration)
                    m_configuration->addTimeSyncSource(*m_nodeRow, 2);
                // The node row takes over the line's setting together with its source cell; if
                // several lines carry one, the last processed wins.
                m_nodeRow->setValue("#sync_by_iec", *sync->second);
                if (const auto source = row.find(makeSourceName("#sync_by_iec")); source != row.end() && source->second)
                    m_nodeRow->setValue(makeSourceName("#sync_by_iec"), *source->second);
            }
        } else if (code != linetype::kAist && code != linetype::kQorSlave && code != linetype::kQorBalanced) {
            addRowError(msg::kRetranslationNotSupported, row);
        }
    }

    if (code == linetype::kQorMaster) {
        _mapColumnPCell addParm;
        addParm.setValue(special::BufferValue1->name, 16);
        addParm.setValue(special::BufferValue2->name, std::string("0"));
        // The flag object has a name so that it lives to the end of this block and covers the
        // append; as an unnamed temporary it would be gone before it.
        const DLifeTimeFlag flag(m_attributes, caSkipEqualRow);
        appendTableRecord(tables::System_AddParm, addParm, 1, 0);
    }

    // Filed last, so that the defaults, codes and port set above are in the record. The line then
    // works on the stored row, and changes made through the local row after this point need not
    // reach it.
    if (!noLlc)
        line->setRow(appendTableRecord(tables::LLC_Interfaces, row, 1, 0));
    // Until this entry findInterface cannot find the line, so nothing above may look it up by
    // port.
    m_lines.emplace(port, line);
}

} // namespace pellimor
