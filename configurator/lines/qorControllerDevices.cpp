// The devices of a controller's lines: finding a line and a device, link-signal slots, unique device addresses per
// line, the device-class check when a device row is attached to its component, and the controller-wide numbering and
// limits of device rows.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/Globals.h"
#include "controller/LineMessages.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "lines/Messages.h"
#include "lines/qorInterface.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

namespace pellimor {

namespace {

// Device keys: the port upper-cased on both sides (registration and look-up), then "_" and the address.
std::string deviceKey(std::string_view port, int address)
{
    // Port "a" with address 5 gives "A_5", so spellings that differ only in case share one key.
    return platform::text::toUpper(port) + "_" + std::to_string(address);
}

// Zero stands for each failure alike: empty text, text without a key in the dictionary, and a key
// that std::stoi cannot read or that overflows an int.
int dictionaryCode(const std::string& text, int dictionary)
{
    if (text.empty())
        return 0;
    const std::string key = Globals::findDictionaryKey(text, dictionary);
    try {
        return key.empty() ? 0 : std::stoi(key);
    } catch (const std::exception&) {
        return 0;
    }
}

const std::set<int>& variants(const _mapIntSet& map, int code)
{
    // The static empty set lets an unknown code return a reference too; otherwise the reference
    // points into the map and lives only as long as its entry.
    static const std::set<int> none;
    const auto it = map.find(code);
    return it == map.end() ? none : it->second;
}

std::set<int> intersectVariants(const std::set<int>& a, const std::set<int>& b)
{
    std::set<int> result;
    for (const int v : a) {
        if (b.count(v))
            result.insert(v);
    }
    return result;
}

} // namespace

// ---- lookup and numbering ----

qorInterface* qorController::findInterface(std::string_view port) const
{
    // One alias step is taken, never a chain. Once a GSM board on port "C" has moved its line to
    // "V15", "C" leads to that line and not to the board's link line, which is also entered under
    // "C".
    if (const auto alias = m_portAliases.find(port); alias != m_portAliases.end())
        port = alias->second;
    const auto it = m_lines.find(port);
    return it == m_lines.end() ? nullptr : it->second;
}

int qorController::allocateLinkSignalNumber(_mapColumnPCell& row)
{
    // Slots count up from 0 while the values made from them count down: with net address 1 the
    // first call stores 100 and returns 1050 - 0 - 10 = 1040, the second stores 99 and returns
    // 1030. Each slot thus has a block of ten numbers, and an offset added to the result must stay
    // below 10.
    const int slot = m_linkSignalCount++;
    row.setValue(special::ExtraSpaceIndex->name, 100 - slot);
    const int net = m_nodeRow->getInteger("#net_address");
    return net * 1050 - 10 * slot - 10;
}

const _mapColumnPCell* qorController::findDeviceRow(std::string_view lineName, int address) const
{
    const qorInterface* line = findInterface(lineName);
    const auto it = m_deviceAddresses.find(deviceKey(line ? getInterfacePort(line) : "???", address));
    return it == m_deviceAddresses.end() ? nullptr : it->second;
}

qorDevice* qorController::getDeviceByNum(std::string_view lineName, int moduleNumber, std::string_view context) const
{
    const _mapColumnPCell* row = findDeviceRow(lineName, moduleNumber);
    if (!row)
        return nullptr;
    qorDevice* device = getRowTypePointer(*row, context.empty() ? "qorController::getDeviceByNum" : context, true);
    // A reserve device counts as not found, so callers get null for it just as for an unused
    // address.
    return device && !device->isReserveDevice() ? device : nullptr;
}

qorDevice* qorController::getDeviceByRow(const _mapColumnPCell& row, std::string_view lineTag,
                                         std::string_view moduleNumberTag, std::string_view context) const
{
    const std::optional<int> number = row.lookupInteger(moduleNumberTag);
    return number ? getDeviceByNum(row.getText(lineTag), *number, context) : nullptr;
}

bool qorController::checkDeviceAddress(const _mapColumnPCell& row, bool report)
{
    const int address = row.getInteger("#module_addr");
    const std::string port = platform::text::toUpper(row.getText("#controller_port"));
    // One emplace both tests and registers: the first row keeps the address, and a later one
    // returns false without replacing it, reported or not. The map holds a pointer, so the row
    // handed in must outlive its entry.
    if (m_deviceAddresses.emplace(deviceKey(port, address), &row).second)
        return true;
    if (report)
        addRowError(msg::ERROR_DEVICE_ADDR_ALREADY_DEFINED_P2, {address, port}, row);
    return false;
}

bool copyCellIfPresent(_mapColumnPCell& destRow, const std::string& destTag, _mapColumnPCell& sourceRow,
                       const std::string& sourceTag, bool createDefault)
{
    const auto source = sourceRow.find(sourceTag);
    if (source == sourceRow.end() || !source->second) {
        if (!createDefault)
            return false;
        // The default goes into the source row first, so that there is a cell for both rows to
        // share. A tag whose cell is null counts as absent.
        sourceRow.setValue(sourceTag, std::string("0"));
    }
    destRow.insert_or_assign(destTag, sourceRow.shareCell(sourceTag));
    return true;
}

// ---- attaching a device ----

// Every signal-processing row carries the module number of the device it belongs to; the device's number wins over
// anything the row held.
void qorController::appendDeviceModuleNumber(const TaskTable& table, _mapColumnPCell& row) const
{
    const bool signalProcessing =
        table.component == "DiscretProc" || table.component == "AnalogProc" || table.component == "CounterProc";
    if (!signalProcessing || table.table == "DType" || table.table == "ConvertTable")
        return;
    const std::string& tag = special::Device_ModuleNum->name;
    if (const qorDevice* device = getDeviceByRow(row, "#magistral", "#module_num", {})) {
        row.setValue(tag, device->row().getText("#module_num"));
        return;
    }
    // Without a device, a numeric channel 1 or 2 gets module "0"; channel 3, a non-number or no
    // channel erases the tag, so no number the row brought along survives.
    bool number = false;
    const int channel = row.count("#module_channel") ? row.getInt32("#module_channel", &number) : 0;
    if (number && (channel == 1 || channel == 2))
        row.setValue(tag, std::string("0"));
    else
        row.erase(tag);
}

void qorController::appendDevice(const TaskTable& table, _mapColumnPCell& row, int instance)
{
    // A device its class refuses is refused with its row: its line detaches it, so nothing of it is written and its
    // signals find no device.
    if (!checkDeviceClass(table, row)) {
        if (qorDevice* device = getRowTypePointer(row, "qorController::appendDevice", false))
            device->m_bRefused = true;
        return;
    }
    _mapColumnPCell* stored = appendTableRecord(table, row, 1, instance);
    // The devices of an IEC slave line are its upper-level clients, which all speak to the controller's own address;
    // a reserve channel shares the address of its main device.
    const qorInterface* line = findInterface(row.getText("#controller_port"));
    const bool slaveClient = line && line->getTypeCode() == linetype::kIecSlave;
    // The stored row is registered, not the argument, because the address map keeps its pointer.
    // For a reserve channel or a slave line's client a repeated address raises no error, and the
    // first row stays registered.
    checkDeviceAddress(*stored, !stored->count(special::mekmaster_reservnum->name) && !slaveClient);
}

// The variants of the device class for this hardware are narrowed by port, protocol and frame
// format, then by medium: port {1,2,3}, protocol {2,3} and frame {3,5} leave {3}. The first step
// that leaves nothing reports its own cause and refuses the device. A port with no line passes
// unchecked.
bool qorController::checkDeviceClass(const TaskTable& table, _mapColumnPCell& row)
{
    const auto found = m_lines.find(row.getText("#controller_port"));
    if (found == m_lines.end())
        return true;
    qorInterface& line = *found->second;
    const stDevclass& devclass = Globals::findDevClass(table.component);
    static const stIPFM noIndex;
    const auto hardware = devclass.byHardware.find(getControllerKind(*this, true));
    // Hardware the class does not list gets an empty index, so the port step refuses the device
    // without a branch of its own.
    const stIPFM& index = hardware == devclass.byHardware.end() ? noIndex : hardware->second;

    const _mapColumnPCell& lineRow = line.row();
    const std::string board = lineRow.getText("#interface_type");
    const bool virtualPort = line.isVirtualPort(false);
    const std::string linePort = lineRow.getText("#controller_port");
    // A virtual port is looked up under the common code 255 first; only if that has no variants
    // does the port's own code count.
    std::set<int> byPort = variants(index.byInterface, virtualPort ? 255 : dictionaryCode(linePort, 121));
    if (byPort.empty() && virtualPort)
        byPort = variants(index.byInterface, dictionaryCode(linePort, 121));
    if (byPort.empty()) {
        addRowError(msg::ERROR_APPEND_DEVICE_BAD_PORT, {row.getText("#controller_port")}, row);
        return false;
    }
    const platform::text::Message& boardMessage = virtualPort ? msg::kBadNetworkProtocol : msg::kBadBoard;

    std::set<int> remaining = byPort;
    const auto narrow = [&remaining](const std::set<int>& allowed) {
        remaining = intersectVariants(remaining, allowed);
        return !remaining.empty();
    };
    const std::string protocol = lineRow.getText("#role");
    if (!narrow(variants(index.byProtocol, dictionaryCode(protocol, 124)))) {
        addRowError(msg::ERROR_APPEND_DEVICE_BAD_PROTOCOL, {protocol}, row);
        return false;
    }
    const std::string frame = lineRow.getText("#protocol");
    if (!narrow(variants(index.byFrame, dictionaryCode(frame, 125)))) {
        addRowError(msg::ERROR_APPEND_DEVICE_BAD_FORMAT, {frame}, row);
        return false;
    }
    // The medium: with several variants left, the board must single one out; with one, an empty board takes that
    // variant's medium and a given board must be allowed by it.
    const std::set<int>& byMedia = variants(index.byMedia, dictionaryCode(board, 126));
    if (remaining.size() > 1) {
        // With {4,7} left, a board allowing {7,9} singles out 7, while one allowing both stays
        // ambiguous and is reported on the line.
        remaining = intersectVariants(remaining, byMedia);
        if (remaining.size() > 1) {
            line.reportBoardError(false);
            return false;
        }
        if (remaining.empty()) {
            if (!board.empty()) {
                addRowError(boardMessage, {board}, row);
            } else {
                line.reportBoardError(true);
                addRowError(msg::kSeeLineErrors, row);
            }
            return false;
        }
    }
    if (board.empty()) {
        // Exactly one variant is left here, since the steps above return on none or several, so
        // begin() can be dereferenced. Its medium is set on the line, not on the device's row.
        const int media = devclass.node ? devclass.node->item(*remaining.begin())->get_Media() : 0;
        line.setInterfaceType(Globals::findDictionaryValue(std::to_string(media), 126));
        return true;
    }
    if (intersectVariants(remaining, byMedia).empty()) {
        addRowError(boardMessage, {board}, row);
        return false;
    }
    return true;
}

// ---- device rows of a line ----

void qorController::processDevice(_mapColumnPCell& row)
{
    // Only rows that come without a number advance the counter; a number already given is kept and
    // not counted.
    if (!row.count("#module_num")) {
        ++m_deviceCount;
        row.setValue("#module_num", m_deviceCount);
    }
    // Devices and link-signal slots share 100 places, slots being taken from the top: with 3 slots
    // used, a count of 98 is reported. The row is still processed.
    if (m_deviceCount > 100 - m_linkSignalCount)
        addRowError(msg::ERROR_MAX_DEVICES_COUNT_REACHED_P1, {100 - m_linkSignalCount}, row);

    processGsmDevice(row);

    qorDevice* device = getRowTypePointer(row, "qorController::processDevice", true);
    if (!device)
        return;
    if (device->isKind(devkind::kDisplayMask) == devkind::kDisplayMask) {
        if (m_displayCount < 40)
            ++m_displayCount;
        else
            addRowError(msg::ERROR_DISPLAYS_MAX_COUNT_REACHED_P1, {40}, row);
        row.setValue(special::displaynumberbycontroller->name, m_displayCount);
    }
    // Reserve indices run from 0 to 15; a seventeenth channel is reported and gets no index.
    if (row.count("#rsrv_ip_transport") && device->getKindCode() == devkind::kIecMaster) {
        if (m_reserveChannelCount < 16)
            row.setValue(special::mekmaster_reserveindex->name, m_reserveChannelCount++);
        else
            addRowError(msg::ERROR_MAX_RESERVE_CHANNELS_REACHED_P1, {16}, row);
    }
    if (device->getKindCode() == devkind::kTolVANE && m_configuration)
        m_configuration->appendRoute(row, device->m_line, device->m_line ? device->m_line->row() : row, this);
}

void qorController::assignConnectionNumber(_mapColumnPCell& row, bool keyByAddress, bool numbered)
{
    if (!numbered) {
        row.setValue(special::device_number_by_IEC->name, 1);
        return;
    }
    // The value itself, not the row's cell: the cells below may move as tags are added.
    const auto linkCell = row.find(special::link_index->name);
    const Variant* const linkIndex = linkCell != row.end() ? linkCell->second.get() : nullptr;
    const bool hasLinkIndex = linkIndex != nullptr;
    if (keyByAddress) {
        std::string port = row.getText("#port_transport");
        if (port.empty())
            port = "2404";
        // A new address and port pair is inserted with 0, and the map's size after that insertion
        // becomes its number: 1 for the first pair, 2 for the second. Later rows with the same
        // pair reuse it. Entries must not be removed, or a number could be given twice.
        int& number = m_iec104Connections[row.getText("#ip_transport") + "_" + port];
        if (number == 0)
            number = static_cast<int>(m_iec104Connections.size());
        row.setValue(special::tablenumberbymek->name, number);
    } else if (hasLinkIndex) {
        row.setValue(special::tablenumberbymek->name, *linkIndex);
    }
    // Without a link index this tag is left as the row had it.
    if (hasLinkIndex)
        row.setValue(special::device_number_by_IEC->name, *linkIndex);
}

} // namespace pellimor
