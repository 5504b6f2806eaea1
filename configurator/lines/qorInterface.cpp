/*
 * Models one communication line of a controller: it turns the line's sheet row into protocol,
 * format and medium tables, and owns the devices on the line. The row is shared state, not a copy:
 * the constructor puts the line's address into it, and the resolving steps replace its protocol,
 * role and medium cells with resolved values. resolveCodes must run protocol, format and medium in
 * that order, because the format choice reads the protocol key. finishLine comes last and has the
 * devices write their configuration. The free functions at the end let other code query a line
 * that may be null.
 */
#include "lines/qorInterface.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "catalogue/cfgEncoder.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/ModelState.h"
#include "lines/LineVocabularies.h"
#include "lines/Messages.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <string_view>

namespace pellimor {

namespace {

using platform::text::toUpper;

const std::string& boardSourceTag()
{
    static const std::string tag = makeSourceName("#interface_type");
    return tag;
}

// Usable: not empty, not null, has a text form, and the text is neither empty nor "NULL".
bool usable(const Variant& value)
{
    return heldText(value).has_value();
}

} // namespace

// Keeps a pointer to the row, so the row must outlive the line or be replaced through setRow. The
// owner may be null; the controller's table record is then left out.
qorInterface::qorInterface(qorController* owner, _mapColumnPCell& row) : m_controller(owner), m_row(&row)
{
    // The address is stored as a plain integer, so it means something only while this object
    // exists.
    row.setValue(special::ClassPtr->name, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(this)));
    if (!row.count("#line_parity"))
        row.setValue("#line_parity", std::string());
    // Network ports need an interface name. It is eth0 unless the PRP bit is set; then a line on
    // an extension board gets port3 and any other gets port1.
    if (isVirtualPort(false)) {
        std::string name = "eth0";
        if (settingsWord & kSettingPrp)
            name = isOnExtensionBoard() ? "port3" : "port1";
        row.setValue(special::EthName->name, name);
        row.setValue(special::EthROOT->name, name);
    }
    // A period of whole seconds: a fraction of a second is cut off.
    const int period = row.getTruncatedInt32("#line_sync_period");
    // A period of 2.7 is stored as 2, while 0.9 becomes 0 and, like a negative one, adds neither
    // the cell nor the System_AddParm record.
    if (period > 0) {
        row.setValue(special::syncperiod->name, period);
        _mapColumnPCell addParm;
        addParm.setValue(special::BufferValue1->name, 16);
        addParm.setValue(special::BufferValue2->name, 0.0);
        if (m_controller)
            m_controller->appendTableRecord(tables::System_AddParm, addParm, 1, 0);
    }
}

qorInterface::~qorInterface()
{
    // The line owns its devices: they must come from new and must not be deleted elsewhere.
    for (auto& [address, device] : m_devices)
        delete device;
}

// ---- virtual operations of the base ----

void qorInterface::checkRole(int checkCode)
{
    // The base check answers to code 2 alone. It reports a line whose role is not "Слейв" but
    // which has a module address, unless a retranslation id accounts for that address.
    if (checkCode != 2)
        return;
    const _mapColumnPCell& r = row();
    if (r.getText("#role") != "Слейв" && r.count("#module_addr") && !r.count("#retranslate_id"))
        addRowError(msg::ERROR_INTERFACE_CANT_HAVE_ADDRESS_OR_NUM_P2, {r.getText("#protocol"), r.getText("#role")}, r);
}

void qorInterface::checkSingleRole(int checkCode, std::string_view role)
{
    // Code 5 is the single-role test; other codes go to the base check. The qualified call
    // bypasses virtual dispatch, so an override of checkRole that calls this method does not
    // recurse.
    if (checkCode != 5) {
        qorInterface::checkRole(checkCode);
        return;
    }
    const _mapColumnPCell& r = row();
    if (r.getText("#role") != role)
        addRowError(msg::ERROR_INVALID_PROTOCOL_ROLE_P2, {r.getText("#protocol"), r.getText("#role")}, r);
}

void qorInterface::finishRequiringDevices()
{
    // Devices are written before the line is tested for having none, and the qualified call keeps
    // an overriding finishLine from being entered again.
    qorInterface::finishLine();
    if (describesNoDevice())
        addRowError(msg::kLineWithoutDevices, row());
}

void qorInterface::refuseDeviceRetranslation(_mapColumnPCell& deviceRow)
{
    if (!deviceRow.count("#retranslate_id"))
        return;
    // The id is removed before the error is reported, so later readers treat the device as one
    // without retranslation; the device itself stays.
    deviceRow.erase("#retranslate_id");
    addRowError(msg::kDeviceRetranslation, deviceRow);
}

void qorInterface::finishLine()
{
    // Entries must not be null here.
    for (auto& [address, device] : m_devices)
        device->writeConfig();
    _mapColumnPCell& r = row();
    // The transport port is replaced after the devices have written, so during their writeConfig
    // the line's row still holds the earlier value.
    if (isVirtualPort(false) && isOnExtensionBoard()) {
        if (const auto port = r.find(special::RV9_Port->name); port != r.end() && port->second)
            r.setValue("#port_transport", *port->second);
    }
}

// The base ignores the row. qorController::addSignalRow counts a row as handled once it has
// offered it here, so a line kind that wants such rows has to override this.
void qorInterface::acceptSignalRow(_mapColumnPCell&) {}

// ---- codes ----

void qorInterface::registerLinkIndexField(const TaskTable& table)
{
    cfgEncoder::appendCustomField(table, "LinkIndex", *special::link_index, true, Variant());
}

void qorInterface::resolveCodes()
{
    // findProtocol must come first: it sets m_protocolKey, which findFormat tests, and it reads
    // "#protocol" before findFormat overwrites that cell with the format's name.
    findProtocol();
    findFormat();
    // A medium the line's set-up resolved already (its network protocol) is not resolved twice: the medium's own
    // table would get the line's row a second time.
    if (m_mediumKey.empty())
        resolveMedium(row());
}

void qorInterface::findProtocol()
{
    _mapColumnPCell& r = row();
    // Only the protocol is upper-cased; the role must match the vocabulary's spelling.
    const std::string key = toUpper(r.getText("#protocol")) + " " + r.getText("#role");
    const stTranslateData* entry = findTranslation(protocolVocabulary(), key);
    if (!entry) {
        addRowError(msg::ERROR_PROTOCOL_NOT_FOUND_P1, {key}, r);
        // On an unknown key the members and the row keep their earlier values, and resolveCodes
        // still goes on to the format.
        return;
    }
    m_protocolKey = key;
    m_protocolTable.table = entry->code;
    registerLinkIndexField(m_protocolTable);
    if (entry->name != "Пустой")
        cfgEncoder::appendCustomField(m_protocolTable, "Options", *special::device_type, true, Variant());
    m_protocolValue = entry->name;
    // Later readers of the role cell get the vocabulary's name, not the role as written.
    r.setValue("#role", entry->name);
}

void qorInterface::findFormat()
{
    _mapColumnPCell& r = row();
    std::string key = toUpper(r.getText("#protocol"));
    // A forced format replaces the protocol text and is looked up as it stands, without
    // upper-casing.
    if (const std::string forced = r.getText(special::force_format->name); !forced.empty())
        key = forced;
    // This rule comes last and so overrides a forced format too: a QOR line on a network port
    // outside the extension boards has a fixed format.
    if (m_protocolKey.find("QOR") != std::string::npos && isVirtualPort(false) && !isOnExtensionBoard())
        key = "СТАФФИНГ";
    const stTranslateData* entry = findTranslation(formatVocabulary(), key);
    if (!entry) {
        addRowError(msg::ERROR_FORMAT_NOT_FOUND_P1, {key}, r);
        return;
    }
    m_formatKey = key;
    m_formatTable.table = entry->code;
    registerLinkIndexField(m_formatTable);
    m_formatValue = entry->name;
    r.setValue("#protocol", entry->name);
}

void qorInterface::resolveMedium(_mapColumnPCell& r)
{
    std::string key = r.getText("#interface_type");
    if (key.empty()) {
        // With no medium given, a network port outside the boards gets one from the line's type:
        // an IEC master is a TCP client, an IEC slave a TCP server, all others use UDP. Other
        // ports keep an empty key.
        if (isVirtualPort(true)) {
            const std::uint32_t code = getTypeCode();
            const char* medium = code == linetype::kIecMaster  ? "TCP_IP_CLIENT"
                                 : code == linetype::kIecSlave ? "TCP_IP_SERVER"
                                                               : "UDP_IP";
            r.setValue("#interface_type", std::string(medium));
        }
        key = r.getText("#interface_type");
    }
    if (const stTranslateData* entry = findTranslation(mediumVocabulary(), key)) {
        // The extra table borrows m_mediumTable for this one record. It must be appended before
        // the member is set to the medium's own table below.
        if (!entry->extra.empty()) {
            m_mediumTable.table = entry->extra;
            if (m_controller)
                m_controller->appendTableRecord(m_mediumTable, r, 1, 0);
        }
        // A filled key marks the medium as resolved, which keeps resolveCodes and setInterfaceType
        // from adding the record again. A failed lookup leaves it empty and reports nothing here.
        m_mediumKey = key;
        m_mediumValue = key;
        m_mediumTable.table = entry->code;
        registerLinkIndexField(m_mediumTable);
    }
    if (!r.count("#interface_type"))
        r.setValue("#interface_type", std::string());
}

void qorInterface::setInterfaceType(const Variant& value)
{
    if (!usable(value))
        return;
    row().setValue("#interface_type", value);
    // The cell takes the new value in either case, but a medium already resolved is kept.
    if (m_mediumValue.empty() && m_mediumKey.empty())
        resolveMedium(row());
}

void qorInterface::setLineSpeed(const Variant& value)
{
    if (usable(value))
        row().setValue("#line_speed", value);
}

void qorInterface::reportBoardError(bool missing)
{
    // One board error per line: whichever is reported first silences the later ones, even of the
    // other sort.
    if (m_bBoardErrorReported)
        return;
    if (missing)
        addRowError(isVirtualPort(false) ? msg::kNetworkProtocolMissing : msg::kInterfaceBoardMissing, row());
    else
        addRowError(msg::ERROR_BAD_MEDIUM_DEFINITION_P1, {m_mediumKey}, row());
    m_bBoardErrorReported = true;
}

void qorInterface::setRow(_mapColumnPCell* newRow)
{
    // Null keeps the current row. The line's address is not written into the new row here.
    if (newRow)
        m_row = newRow;
}

int qorInterface::getProtocolNumber() const
{
    // Families without a case of their own share number 1 with the QOR family.
    switch (isKind(linetype::kFamilyMask)) {
    case linetype::kQor:
        return 1;
    case linetype::kModbus:
        return 2;
    case linetype::kSpaBusFamily:
        return 3;
    case linetype::kIec103Family:
        return 4;
    case linetype::kIec:
        return 5;
    case linetype::kAist:
        return 8;
    default:
        return 1;
    }
}

// ---- devices ----

qorDevice* qorInterface::getDevice(int address) const
{
    // A find, not an index, so that asking for an unknown address adds no null entry, which
    // finishLine would then dereference.
    const auto it = m_devices.find(address);
    return it == m_devices.end() ? nullptr : it->second;
}

void qorInterface::appendNorikDevice(qorDevice* device, _mapColumnPCell& deviceRow)
{
    // NORIK records are made just for lines of the local node, and GPS lines have none.
    if (!m_controller || !m_controller->isLocalNode() || getTypeCode() == linetype::kGps)
        return;
    _mapColumnPCell norik = deviceRow.emptyCopy();
    for (const std::string& tag : {std::string("#controller_port"), std::string("#module_addr"),
                                   special::link_discret->name, special::NORIK_DeviceType->name})
        copyCellWithSource(norik, deviceRow, tag);
    if (const auto number = deviceRow.find("#module_num"); number != deviceRow.end() && number->second)
        norik.setValue(special::NORIK_DeviceIndex->name, *number->second);
    norik.setValue("#protocol", getProtocolNumber());
    // Set after the copy above, so it replaces the type taken from the device row.
    if (device && device->getKindCode() == devkind::kTolVANE)
        norik.setValue(special::NORIK_DeviceType->name, 1);
    m_controller->appendTableRecord(tables::NORIK_Devices, norik, 1, 0);
    // The device's state, operator-command and blocking signals are numbered from the link discrete just written;
    // the blocking discrete's number lands in the device row, which the device's tables already share.
    if (device)
        m_controller->addDeviceDiagnostics(static_cast<int>(device->getKindCode()), getDeviceLinkName(*device, ""),
                                           deviceRow);
}

bool qorInterface::checkTransportSettings(_mapColumnPCell& deviceRow) const
{
    qorConfiguration* configuration = m_controller ? m_controller->m_configuration : nullptr;
    // Without a configuration there is nothing to check against, and the settings pass.
    if (!configuration)
        return true;
    static const stTagData vlan = stTagData::withKind("#transport_vlan", tagkind::optional);
    static const stTagData ip = stTagData::withKind("#ip_transport", tagkind::withSource);
    static const stTagData mask = stTagData::withKind("#mask_transport", tagkind::optional);
    static const stTagData gateway = stTagData::withKind("#gateway_transport", tagkind::optional);
    return configuration->checkNetworkSettings(deviceRow, vlan, ip, mask, gateway, " ", false, true);
}

// ---- port and board tests ----

bool qorInterface::isOnBoardX1() const
{
    return row().getText(boardSourceTag()).find("X1::") != std::string::npos;
}

bool qorInterface::isOnBoardX2() const
{
    return row().getText(boardSourceTag()).find("X2::") != std::string::npos;
}

bool qorInterface::isVirtualPort(bool excludeBoards) const
{
    // A capital V anywhere in the port name marks a network port. With excludeBoards set, those on
    // an extension board do not count.
    const bool isVirtual = port().find('V') != std::string::npos;
    return excludeBoards ? isVirtual && !isOnExtensionBoard() : isVirtual;
}

bool qorInterface::isGsmDsBoard() const
{
    // The whole text must match, in either case, unlike the X1 and X2 tests, which look for a part
    // of it.
    return toUpper(row().getText(boardSourceTag())) == "RV7-GSM-DS";
}

int qorInterface::getPortNumber() const
{
    const std::string text = port();
    if (text.size() < 3)
        return 0;
    int value = 0;
    // The number is the two characters after the first: "V07" gives 7 and "V12" gives 12. "V1" is
    // too short and "V1A" has a non-digit, so both give 0, the value for no number.
    for (const char c : std::string_view(text).substr(1, 2)) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// ---- rows and objects ----

std::string lineProtocolKey(const qorInterface* line)
{
    return line ? line->m_protocolKey : std::string();
}

std::string lineFormatKey(const qorInterface* line)
{
    return line ? line->m_formatKey : std::string();
}

_mapColumnPCell* lineRowOf(qorInterface* line)
{
    return line ? &line->row() : nullptr;
}

std::uint32_t lineTypeCode(const qorInterface* line)
{
    return line ? line->getTypeCode() : 0;
}

bool lineIsVirtualPort(const qorInterface* line, bool excludeBoards)
{
    return line && line->isVirtualPort(excludeBoards);
}

int lineInstanceNumber(const qorInterface* line)
{
    return line ? line->m_instanceNumber : 0;
}

qorInterface* getRowLinePointer(const _mapColumnPCell& row, std::string_view context, bool report)
{
    // The cast checks no type: the row must be a line's own, since a device's row would give a
    // pointer of the wrong class.
    return reinterpret_cast<qorInterface*>(getRowObjectAddress(row, context, report));
}

std::string getInterfacePort(const qorInterface* line)
{
    return line ? line->port() : std::string();
}

} // namespace pellimor
