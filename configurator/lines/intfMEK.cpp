#include "lines/intfMEK.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/LineMessages.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "devices/Messages.h"
#include "devices/devIEC.h"
#include "kernel/Cfgbuginspector.h"
#include "lines/Messages.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace pellimor {

namespace {

constexpr int kDefaultIec104Port = 2404;
constexpr int kHighestTcpPort = 65535;

// Sets the target row's cell to a copy of the source row's cell under another tag, when the source has one.
void copyCellAs(_mapColumnPCell& target, const std::string& targetTag, const _mapColumnPCell& source,
                const std::string& sourceTag)
{
    if (const auto cell = source.find(sourceTag); cell != source.end() && cell->second)
        target.setValue(targetTag, *cell->second);
}

} // namespace

intfMEK::intfMEK(qorController* owner, _mapColumnPCell& lineRow) : qorInterface(owner, lineRow) {}

intfMEK::~intfMEK()
{
    m_lineSignalRows.clear();
    m_activeDeviceRows.clear();
}

std::uint32_t intfMEK::getTypeCode() const
{
    if (m_protocolKey == "МЭК Слейв")
        return linetype::kIecSlave;
    if (m_protocolKey == "МЭК Мастер")
        return linetype::kIecMaster;
    return linetype::kIec;
}

void intfMEK::checkRole(int checkCode)
{
    if (checkCode != 5) {
        qorInterface::checkRole(checkCode);
        return;
    }
    const _mapColumnPCell& lineRow = row();
    if (lineRow.getText("#role") == "Балансный")
        addRowError(msg::ERROR_INVALID_PROTOCOL_ROLE_P2, {lineRow.getText("#protocol"), lineRow.getText("#role")},
                    lineRow);
}

void intfMEK::acceptSignalRow(_mapColumnPCell& signal)
{
    m_lineSignalRows.push_back(signal);
}

qorDevice* intfMEK::createDevice(_mapColumnPCell& deviceRow)
{
    return new devIEC(m_controller, this, deviceRow);
}

// ---- device rows ----

void intfMEK::processDevice(_mapColumnPCell& r)
{
    const bool slave = getTypeCode() == linetype::kIecSlave;
    const bool iec104 = isIec104();
    const bool first = m_deviceCount == 1;
    const bool reserveRow = r.count(special::mekmaster_reservnum->name) != 0;
    const TaskTable& deviceTable =
        slave ? tables::IEC101_104_Salve_DeviceCONFIG : tables::IEC101_104_Master_DeviceCONFIG;
    const TaskTable& protocolTable =
        slave ? (iec104 ? tables::IEC101_104_Salve_IEC104_CONFIG : tables::IEC101_104_Salve_IEC101_CONFIG)
              : (iec104 ? tables::IEC101_104_Master_IEC104_CONFIG : tables::IEC101_104_Master_IEC101_CONFIG);

    if (slave)
        processSlaveRow(r, first);
    r.setValue(special::mek_type->name, std::string(iec104 ? "МЭК104" : "МЭК101"));
    if (iec104) {
        setTransport(r, slave);
    } else {
        for (const auto& [tag, length] : {std::pair{special::mek_Len_ASDU, 1}, std::pair{special::mek_Len_CAUSE, 1},
                                          std::pair{special::mek_Len_IEC, 2}}) {
            if (!r.count(tag->name))
                r.setValue(tag->name, length);
        }
    }

    // A device whose address or port the protocol cannot carry is not written at all.
    auto* device = dynamic_cast<devIEC*>(getRowTypePointer(r, "intfMEK::processDevice", true));
    if (!isCarried(r, device)) {
        m_bCurrentDeviceActive = false;
        if (device)
            device->m_bRefused = true;
        return;
    }

    if (m_bCurrentDeviceActive && m_controller)
        m_controller->assignConnectionNumber(r, iec104, !slave);
    if (!m_controller)
        return;
    const int deviceNumber = r.getInteger(special::device_number_by_IEC->name);

    if (!slave || first) {
        if (slave)
            r.setValue(special::mekslave_blockdiscret->name, std::string());
        else if (!reserveRow)
            copyCellAs(r, special::MekMaster_TableIndex->name, r, special::device_number_by_IEC->name);
        m_controller->appendTableRecord(protocolTable, r, 1, m_instanceNumber);
        if (slave) {
            // The record's "@IgnoreRecord" and the row's "$MekSlave_IgnoreBaseASDU" are one value: the retranslation,
            // when it writes the slave's ASDU tables itself, drops this record by setting the row's cell.
            _mapColumnPCell* asdu =
                m_controller->appendTableRecord(tables::IEC101_104_Salve_ConfigASDU, r, deviceNumber, m_instanceNumber);
            asdu->setValue(special::IgnoreRecord->name, std::string("false"));
            copyCellIfPresent(r, special::MekSlave_IgnoreBaseASDU->name, *asdu, special::IgnoreRecord->name, false);
        } else if (!reserveRow) {
            m_controller->appendTableRecord(tables::IEC101_104_Master_PollingCylcleTC_TI, r, deviceNumber,
                                            m_instanceNumber);
        }
    }

    if (m_bCurrentDeviceActive)
        m_controller->appendDevice(deviceTable, r, m_instanceNumber);

    if (r.count("#retranslate_id")) {
        if (!slave)
            addRowError(msg::kRetranslationNotSupported, r);
        else if (first)
            m_controller->addRetranslationRow(r, this);
    } else if (slave && first) {
        _mapColumnPCell discret = makeDiscretProcessingRow(linetype::kIecSlave);
        m_controller->appendTableRecord(tables::IEC101_104_Salve_Discret, discret, deviceNumber, m_instanceNumber);
    }

    if (!slave && r.count("#rsrv_ip_transport") && r.count(special::mekmaster_reserveindex->name))
        makeReserveChannel(r);

    if (m_bCurrentDeviceActive)
        m_activeDeviceRows.push_back(r);
}

void intfMEK::processSlaveRow(_mapColumnPCell& r, bool first)
{
    if (!r.count("#module_addr") && m_controller)
        r.setValue("#module_addr", m_controller->nodeRow().getInteger("#net_address"));
    // Retranslation and time synchronisation of a slave line belong to the line; its devices take the line's.
    if (r.count("#retranslate_id")) {
        r.erase("#retranslate_id");
        addRowError(msg::kDeviceRetranslation, r);
    }
    if (r.count("#sync_by_iec")) {
        r.erase("#sync_by_iec");
        addRowError(msg::kIecDeviceTimeSync, r);
    }
    copyCellWithSource(r, row(), "#retranslate_id");
    copyCellWithSource(r, row(), "#sync_by_iec");

    qorConfiguration* configuration = m_controller ? m_controller->m_configuration : nullptr;
    if (r.count("#sync_by_iec") && configuration && (configuration->m_timeSourceMask & 1)) {
        addRowError(msg::kIecTimeSyncWithGps, r);
        r.erase("#sync_by_iec");
        configuration->removeTimeSyncSource(m_controller->nodeRow());
    }
    r.setValue(special::mek_slave_instance_number->name, m_instanceNumber);
    // A serial slave line has one active device, its first row.
    if (!isIec104() && !first)
        m_bCurrentDeviceActive = false;
}

void intfMEK::setTransport(_mapColumnPCell& r, bool slave)
{
    if (!r.count("#ip_transport")) {
        if (slave)
            r.setValue("#ip_transport", std::string("0"));
        else
            addRowError(msg::kIecMasterIpMissing, r);
    } else if (!slave) {
        if (r.getText("#ip_transport") == "0")
            addRowError(msg::kIecMasterIpMissing, r);
        checkTransportSettings(r);
    }
    if (!r.count("#port_transport")) {
        if (row().count("#port_transport"))
            copyCellWithSource(r, row(), "#port_transport");
        else
            r.setValue("#port_transport", kDefaultIec104Port);
    }
}

bool intfMEK::isCarried(_mapColumnPCell& r, const devIEC* device) const
{
    // Rows the program builds for its own nodes are checked where they are made.
    if (!m_controller || m_controller->m_origin == kOriginGenerated)
        return true;
    // An address that is no number has been reported where it was read.
    if (!r.isNumber("#module_addr", false))
        return false;
    const double address = r.getNumber("#module_addr");
    const int highest = device ? device->maxCommonAddress() : 65535;
    if (address < 0 || address > highest) {
        addRowError(msg::ERROR_QOR_MODULE_MAX_ADDRESS_P2, {r.getText("#module_addr"), highest}, r);
        return false;
    }
    // A fraction is no address: reported as no number, as every reader of the cell would report it.
    if (!r.lookupInteger("#module_addr", true))
        return false;
    // The port of a slave line is the line's, checked with the line; a port of the device's own is checked here.
    if (!isIec104() || !r.count("#port_transport") || r.getText("#port_transport") == row().getText("#port_transport"))
        return true;
    bool isNumber = true;
    const double port = r.getNumber("#port_transport", &isNumber);
    if (!isNumber)
        return false;
    if (port < 1 || port > kHighestTcpPort) {
        // A port no int holds is reported as such, never as the end of the range.
        if (const std::optional<int> shown = r.lookupInteger("#port_transport", true))
            addRowError(msg::ERROR_BAD_TCP_IP_PORT_P1, {*shown}, r);
        return false;
    }
    // A fraction is no port either.
    return r.lookupInteger("#port_transport", true).has_value();
}

void intfMEK::makeReserveChannel(_mapColumnPCell& r)
{
    _mapColumnPCell& reserve = m_ownedRows.emplace_back(r.emptyCopy());
    for (const char* tag : {"#node_id", "#controller_port", "#module_type", "#module_addr"})
        copyCellWithSource(reserve, r, tag);
    if (r.count("#rsrv_asdu"))
        reserve.setValue("#module_addr", r.getNumber("#rsrv_asdu"));
    copyCellAs(reserve, special::MekMaster_TableIndex->name, r, special::MekMaster_TableIndex->name);
    for (const auto& [tag, reserveTag] :
         {std::pair{"#transport_vlan", "#rsrv_transport_vlan"}, std::pair{"#ip_transport", "#rsrv_ip_transport"},
          std::pair{"#gateway_transport", "#rsrv_gateway_transport"},
          std::pair{"#mask_transport", "#rsrv_mask_transport"}, std::pair{"#port_transport", "#rsrv_port_transport"}})
        copyCellAs(reserve, tag, r, reserveTag);

    // The global number of the main device's link-status signal; the reserve channel's is ten numbers on.
    // The node's address and the device's number are the program's own, checked where they were given.
    const int net = m_controller->nodeRow().getInteger("#net_address");
    const int number = net * 1050 - 1000 + (r.getInteger("#module_num") - 1) * 10 + 1;
    reserve.setValue(special::mekmaster_reservnum->name, number);

    auto* reserveDevice = dynamic_cast<devIEC*>(processDeviceRow(reserve));
    auto* mainDevice = dynamic_cast<devIEC*>(getRowTypePointer(r, "intfMEK::processDevice, for reserve", true));
    // A reserve channel the protocol cannot carry was not attached: it gets no range rows.
    if (!reserveDevice)
        return;
    if (mainDevice)
        mainDevice->m_reserveDevice = reserveDevice;

    _mapColumnPCell status = r.emptyCopy();
    status.setValue(special::BufferValue1->name, number);
    status.setValue(special::BufferValue2->name, static_cast<std::int64_t>(number) + 10);
    m_controller->appendTableRecord(tables::RangeReserve_DStatus, status, 1,
                                    r.getInteger(special::mekmaster_reserveindex->name));
}

// ---- finishing ----

void intfMEK::finishLine()
{
    qorInterface::finishLine();
    const std::uint32_t code = getTypeCode();
    if (code == linetype::kIecSlave) {
        if (m_deviceCount == 0) {
            finishSlaveWithoutDevices();
        } else if (isIec104()) {
            // A 104 slave listens on the one port its line gives.
            const std::string linePort = row().getText("#port_transport");
            for (const _mapColumnPCell& deviceRow : m_activeDeviceRows) {
                if (deviceRow.getText("#port_transport") != linePort)
                    addRowError(msg::kIecSlavePortOnLine, deviceRow);
            }
        }
    } else if (code == linetype::kIecMaster) {
        writeMasterAsduTables();
    }
}

void intfMEK::finishSlaveWithoutDevices()
{
    const _mapColumnPCell& lineRow = row();
    _mapColumnPCell& deviceRow = m_ownedRows.emplace_back(lineRow.emptyCopy());
    for (const char* tag : {"#node_id", "#controller_port", "#module_type"})
        copyCellWithSource(deviceRow, lineRow, tag);
    if (platform::text::trim(deviceRow.getText("#module_type")).empty()) {
        deviceRow.setValue("#module_type", std::string("IEC"));
        deviceRow.setValue(makeSourceName("#module_type"), std::string("IEC"));
    }
    copyCellWithSource(deviceRow, lineRow, "#module_addr");
    if (isIec104()) {
        deviceRow.setValue("#ip_transport", std::string("0"));
        const std::string source = makeSourceName("#ip_transport");
        copyCellAs(deviceRow, source, lineRow, source);
    }
    if (!processDeviceRow(deviceRow) || !m_controller)
        return;
    // The signal rows that named the line find its default device now.
    const int address = deviceRow.getInteger("#module_addr");
    for (_mapColumnPCell& signal : m_lineSignalRows) {
        signal.setValue("#module_num", address);
        m_controller->addSignalRow(signal, false);
    }
}

void intfMEK::writeMasterAsduTables()
{
    if (!m_controller)
        return;
    // Each connection with one device shares table 1 of "ConfigASDU_Ver1"; a connection with several devices gets a
    // "ConfigASDU" table of its own, numbered as the connection.
    std::map<int, std::vector<_mapColumnPCell*>> connections;
    for (_mapColumnPCell& deviceRow : m_activeDeviceRows)
        connections[deviceRow.getInteger(special::tablenumberbymek->name)].push_back(&deviceRow);
    for (const auto& [number, rows] : connections) {
        if (rows.size() == 1) {
            m_controller->appendTableRecord(tables::IEC101_104_Master_ConfigASDU_Ver1, *rows.front(), 1,
                                            m_instanceNumber);
            continue;
        }
        for (_mapColumnPCell* deviceRow : rows)
            m_controller->appendTableRecord(tables::IEC101_104_Master_ConfigASDU, *deviceRow, number, m_instanceNumber);
    }
}

} // namespace pellimor
