// The retranslation of one direction on one device of a controller: the client entry in the dictionaries document,
// the rows of the slave protocol's tables (with one extra table set per further common address on IEC lines), the
// catalogue entries that bring other controllers' signals and the block discrete to the controller, the direction
// rows the diagnostics links build on, the capture line of an IEC direction and the marks on the device row.
#include "model/qorConfiguration.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "catalogue/Globals.h"
#include "controller/ControllerHelpers.h"
#include "controller/ControllerTagSets.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "devices/devIEC.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "lines/qorInterface.h"
#include "model/Messages.h"
#include "retranslation/AistRetranslationNumbering.h"
#include "retranslation/Messages.h"
#include "retranslation/RetranslationAddressCheck.h"
#include "retranslation/RetranslationClient.h"
#include "retranslation/RetranslationErrors.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <optional>
#include <vector>

namespace pellimor {

namespace {

constexpr const char* kContext = "qorConfiguration::buildRetranslation";

// The component and the four tables of a direction on a device kind; a table without names writes nothing, a
// missing table is not processed at all.
struct DirectionTables {
    std::string component;
    std::optional<TaskTable> discretes, analogs, commands, notifications;
};

// An empty result means the device carries no direction, and the caller stops before it has
// registered or written anything. The bus device instead gets four nameless tables, so its rows
// still pass through the checks, the grouping and the catalogue without a table record. AIST has
// no notification table, so that list is skipped for it, while on an IEC slave notifications share
// the discrete table.
std::optional<DirectionTables> tablesOf(std::uint32_t kind, std::uint32_t masked)
{
    if (masked == linetype::kAist)
        return DirectionTables{"AIST_Slave", tables::AIST_Slave_CFG_TS, tables::AIST_Slave_CFG_TI,
                               tables::AIST_Slave_CFG_TU, std::nullopt};
    if (masked == linetype::kQor && kind == devkind::kTolVANE) {
        const TaskTable none;
        return DirectionTables{"Base-Slave", none, none, none, none};
    }
    if (masked == linetype::kIec && kind == devkind::kIecSlave)
        return DirectionTables{"IEC101_104_Salve", tables::IEC101_104_Salve_Discret, tables::IEC101_104_Salve_Analog,
                               tables::IEC101_104_Salve_DiscretTU, tables::IEC101_104_Salve_Discret};
    return std::nullopt;
}

bool sameTable(const TaskTable& a, const TaskTable& b)
{
    return a.component == b.component && a.table == b.table;
}

// The image descriptor an IEC slave table numbers a retranslated signal by: its single-point or its plain image.
const stCommandData& imageDescriptor(const _mapColumnPCell& row, bool& discrete)
{
    // The flag is handed back because the caller passes it on to imageNumber: descriptor and base
    // number must come from the same signal class. The single-point mark has an effect on
    // discretes only.
    discrete = getSignalClass(row, false) == sigclass::kDiscrete;
    return discrete && row.count(special::Retr_OnlySP_Mark->name) ? g_retrMekSpDescr : g_retrMekDescr;
}

int imageNumber(const _mapColumnPCell& row, const stCommandData& descriptor, bool discrete)
{
    // Discretes and analogs keep their base numbers in different cells. With a base of 1000 and an
    // offset of 5 the image number is 1005.
    return row.getInteger(discrete ? "#signalglobalnum_base" : "#signalglobalnum_base_a") + descriptor.numberOffset;
}

// The highest AIST number of a row of that table.
int aistLimitOf(const TaskTable& table, const _mapColumnPCell& row)
{
    // The table alone settles the analog limit; for the other tables an "#apts" cell raises the
    // limit from 32 to 48.
    if (sameTable(table, tables::AIST_Slave_CFG_TI))
        return kAistAnalogLimit;
    return row.count("#apts") ? kAistAlarmLimit : kAistDiscreteLimit;
}

// The kind text the range messages name for the rows of a list of that list type.
std::string_view kindTextOf(const std::string& listType)
{
    // The empty list type stands for notifications; whatever is left, such as "521", is a command.
    if (listType == "517")
        return "Сигнал [ТС]";
    if (listType == "774")
        return "Сигнал [ТИ]";
    return listType.empty() ? "Опов.ТУ" : "ТУ";
}

// An IEC slave whose line holds its common address or its object addresses to fewer octets than the widest line of
// its kind (a serial line's lengths) carries less than the address checks of the signal rows allow: a row beyond
// its line is told under the line's kind, once however many such lines carry the direction.
bool carriedByLine(stRetranslation* direction, std::int32_t lineKind, const qorDevice& device,
                   const _mapColumnPCell& row, const std::string& listType, int ca, int ioa)
{
    // A device of another class has no octet lengths of its own, so addressFitsLine alone limits
    // its rows.
    const auto* iec = dynamic_cast<const devIEC*>(&device);
    if (!iec)
        return true;
    const bool caCarried = ca <= iec->maxCommonAddress();
    const bool ioaCarried = ioa <= iec->maxObjectAddress();
    if (caCarried && ioaCarried)
        return true;
    // Without a direction there is nowhere to file the error, but the row is still refused.
    if (!direction)
        return false;
    const bool iec104 = device.m_line && device.m_line->isVirtualPort(true);
    const std::string protocol = iec104 ? "МЭК-104" : "МЭК-101";
    const std::string kind = retranslationKindOf(kindTextOf(listType), row).message;
    if (!caCarried)
        addDeferredErrorOnce(*direction, lineKind, row, msg::ERROR_RETR_CA_ADDRESS_NOT_VALID_P5,
                             {direction->m_strName, protocol, kind, iec->maxCommonAddress(), ca});
    // Both addresses are tested separately, so one row can file two errors. The ending follows
    // Russian number agreement: "1 байт", but "2 байта" and "3 байта".
    if (!ioaCarried) {
        const int octets = iec->objectAddressOctets();
        const std::string length = " (" + std::to_string(octets) + (octets == 1 ? " байт)" : " байта)");
        addDeferredErrorOnce(*direction, lineKind, row, msg::ERROR_RETR_IOA_ADDRESS_NOT_VALID_P6,
                             {direction->m_strName, protocol, kind, iec->maxObjectAddress(), length, ioa});
    }
    return false;
}

// The record of a list row the diagnostics links build on.
_mapColumnPCell makeDirectionRow(const _mapColumnPCell& row, int commonAddress, const std::string& listType,
                                 bool telecontrol, int tableNumber)
{
    // The record is built afresh from chosen cells, so the signal row stays as it was. A common
    // address of 0 means that the row gave none and goes under the device's default; such a record
    // gets no table number.
    _mapColumnPCell record;
    for (const std::string& tag :
         {std::string("#signal_name"), std::string("#signal_disp_name"), std::string("#signal_globalnum"),
          std::string("#signalglobalnum_base"), std::string("#signalglobalnum_base_a"), std::string("#signal_type"),
          special::Retr_OpovTU_Mark->name, std::string("#test_module_num"), special::Retr_Direction_TU->name})
        copyCellWithSource(record, row, tag);
    if (row.count(special::retr_IEC->name))
        record.setValue("#module_channel", getCellVariant(row, special::retr_IEC->name));
    record.setValue("#module_num", commonAddress);
    if (row.count("#module_addr"))
        record.setValue("#module_addr", getCellVariant(row, "#module_addr"));
    record.setValue("#module_type", std::string("IEC"));
    record.setValue("#tr_primary", 1);
    record.setValue(special::base_master_listtype->name, listType);
    if (telecontrol)
        record.setValue(special::Retr_TU_Mark->name, std::string("true"));
    if (commonAddress != 0)
        record.setValue(special::device_number_by_IEC->name, tableNumber);
    return record;
}

bool transportPortTaken(const qorController& controller, int port)
{
    // Empty line pointers and lines without a transport port cell cannot hold a port and are
    // passed over.
    for (const auto& [name, line] : controller.m_lines) {
        if (line && line->row().count("#port_transport") && line->row().getInteger("#port_transport") == port)
            return true;
    }
    return false;
}

// The first TCP port from the line's own transport port up that none of the controller's lines uses.
int freeTransportPort(const qorController& controller, int from)
{
    // The line's own port is normally the first one found taken. From 2404, with 2404 and 2405 in
    // use, the result is 2406.
    int port = from;
    while (transportPortTaken(controller, port))
        ++port;
    return port;
}

} // namespace

// Builds one direction on one device in a fixed order: find the direction and the device's tables,
// enter the client, bring in the block discrete, reset the shared members, run the signal lists
// through the overload below, then add the capture line and the diagnostics link. The overload
// takes its controller, device row, address numbering and row collector from members, so they must
// be set before its first call. The diagnostics link comes last because the rows by common address
// are complete only then.
void qorConfiguration::buildRetranslation(qorController* controller, _mapColumnPCell& deviceRow)
{
    if (!controller)
        return;
    // The map is keyed by the lower-case id; the error message quotes the text as the row gives
    // it.
    const std::string id = platform::text::toLower(deviceRow.getText("#retranslate_id"));
    const auto found = m_retranslations.find(id);
    if (found == m_retranslations.end()) {
        addRowError(msg::ERROR_UNKNOWN_RETRANSLATION_ID_P1, {deviceRow.getText("#retranslate_id")}, deviceRow);
        return;
    }
    stRetranslation& d = found->second;
    qorDevice* device = getRowTypePointer(deviceRow, kContext, true);
    if (!device)
        return;
    const std::uint32_t kind = device->getKindCode();
    const std::uint32_t masked = device->isKind(linetype::kFamilyMask);
    const std::optional<DirectionTables> tables = tablesOf(kind, masked);
    if (!tables)
        return;
    const bool isAist = masked == linetype::kAist;
    const bool isIecSlave = kind == devkind::kIecSlave;

    registerRetranslationLine(d, device);

    // A check-only run leaves the dictionaries document alone but goes through everything after
    // it, so the row errors are still found.
    if (!m_bCheckOnly) {
        const auto client = m_dictionaries->get_ClientsList()->add();
        const int instance = device->m_line ? device->m_line->m_instanceNumber : 0;
        // For address 5, task id 3 and line instance 2 the code is 327680 + 4096 + 3 = 331779. A
        // device without a line counts as instance 0.
        client->set_id(static_cast<std::int32_t>(retranslationClientCode(
            controller->nodeRow().getInteger("#net_address"), Globals::getTaskID(tables->component), instance)));
        client->set_name(d.m_strName);
    }

    if (isIecSlave && d.m_nBlockTU != 0) {
        deviceRow.setValue(special::mekslave_blockdiscret->name, d.m_nBlockTU);
        // The stored node row belongs to the direction and serves its other devices too, so the
        // list type is set on a copy.
        _mapColumnPCell catalogue = d.m_rowBlockTU.deepCopy();
        catalogue.setValue(special::base_master_listtype->name, std::string("517"));
        _mapColumnPCell signal;
        signal.setValue("#signal_type", std::string("BI"));
        signal.setValue("#signal_name", "Блок по " + d.m_strName);
        signal.setValue("#signal_globalnum", d.m_nBlockTU);
        // A block discrete that lives on another controller has to be fetched through the client
        // catalogue; one on this controller is only registered as a signal.
        if (getNodeIdText(*controller) != d.m_rowBlockTU.getText("#node_id"))
            controller->addToBaseClientCatalog(catalogue, signal, 1);
        else
            controller->registerSignal(signal);
    } else if (isIecSlave && m_tuBlockController && !d.m_lstTU.empty()) {
        // Told only when a block discrete has been taken in for some direction and this one has
        // commands without having its own. A configuration with no block discretes at all gives no
        // error here.
        addRowError(msg::ERROR_BLOCK_TU_NOT_DEFINED_DIRECTION_BLOCKED_P1, {d.m_strName}, deviceRow);
    }

    m_retranslationController = controller;
    m_retranslationDeviceRow = &deviceRow;
    m_currentRetranslationRows = nullptr;
    const int moduleAddress = (deviceRow).getInteger("#module_addr");
    // Table numbers of further common addresses start again for every device. The map is then
    // shared by all the list passes, so an address met among the discretes keeps its table number
    // among the commands.
    m_retranslationAsduNumbers.clear();
    // Taking the address of the entry also creates it. The next device that carries the same
    // direction therefore finds the id present, leaves the collector null and does not add the
    // same rows a second time.
    if (!isAist && !m_retranslationRowsByCa.count(id))
        m_currentRetranslationRows = &m_retranslationRowsByCa[id];

    // With neither discretes nor analogs the discrete table would get no signal rows from these
    // lists, so one processing row is written under the device's own table number and instance.
    if (isIecSlave && d.m_lstTS.empty() && d.m_lstTI.empty()) {
        _mapColumnPCell discret = makeDiscretProcessingRow(linetype::kIecSlave);
        controller->appendTableRecord(tables::IEC101_104_Salve_Discret, discret,
                                      (deviceRow).getInteger(special::device_number_by_IEC->name),
                                      (deviceRow).getInteger(special::mek_slave_instance_number->name));
    }

    // The order of the lists decides which further common address gets which table number, since
    // numbers are given out at first sight.
    buildRetranslation(d.m_lstTS, *tables->discretes, "517", false);
    buildRetranslation(d.m_lstTI, *tables->analogs, "774", false);
    buildRetranslation(d.m_lstTU, *tables->commands, "521", true);
    if (tables->notifications)
        buildRetranslation(d.m_lstOpovTU, *tables->notifications, std::string(), false);
    // AIST has neither a capture line nor a diagnostics link, and its rows were not collected.
    if (isAist)
        return;

    if (!d.m_rowCaptureTU.empty() && device->m_line) {
        const _mapColumnPCell& lineRow = device->m_line->row();
        int port = 0;
        if (!lineRow.count("#port_tu_transport")) {
            // The missing port is an error, yet a free one is picked so that the capture line can
            // still be built and its rows checked.
            addRowError(msg::ERROR_TAKE_TU_PORT_NOT_SET, {d.m_strName}, deviceRow);
            port = freeTransportPort(*controller, lineRow.getInteger("#port_transport"));
        } else {
            port = lineRow.getInteger("#port_tu_transport");
        }
        const int n = controller->getFreeVirtualPort();
        // The row is kept by the controller rather than in a local variable, so it outlasts this
        // call. It takes only the node and module cells from the original line; the remaining
        // cells are set below.
        _mapColumnPCell& captureLineRow = controller->m_generatedRows.emplace_back(lineRow.emptyCopy());
        copyCellWithSource(captureLineRow, lineRow, "#node_id");
        copyCellWithSource(captureLineRow, lineRow, "#module_num");
        captureLineRow.setValue("#protocol", std::string("МЭК"));
        captureLineRow.setValue("#role", std::string("Слейв"));
        // For a free virtual port 3 the cell reads "V3" and its source text "E3".
        captureLineRow.setValue("#controller_port", "V" + std::to_string(n));
        captureLineRow.setValue(makeSourceName("#controller_port"), "E" + std::to_string(n));
        captureLineRow.setValue("#port_transport", port);
        captureLineRow.setValue(makeSourceName("#port_transport"), port);
        qorInterface* captureLine = controller->addInterface(captureLineRow, std::string());
        if (captureLine)
            captureLine->finishLine();
        // The capture is written only for the device the new line made (a slave line keeps it under -1); without it
        // nothing is written for it.
        if (qorDevice* captureDevice = captureLine ? captureLine->getDevice(-1) : nullptr) {
            _mapColumnPCell& captureDeviceRow = captureDevice->row();
            // From here the overload writes to the capture device. The diagnostics calls below use
            // deviceRow, which still names the original device.
            m_retranslationDeviceRow = &captureDeviceRow;
            deviceRow.setValue("#port_tu_transport", captureDeviceRow.getNumber("#port_transport"));
            // The mark is set before the copy is made, so the copy carries it and makeDirectionRow
            // can pass it on to the collected record.
            d.m_rowCaptureTU.setValue(special::Retr_Direction_TU->name, std::string("true"));
            // The overload works on a list of rows it may change, so the single capture row is
            // wrapped as a deep copy.
            std::list<_mapColumnPCell> capture{d.m_rowCaptureTU.deepCopy()};
            buildRetranslation(capture, tables::IEC101_104_Salve_DiscretTU, "521", true);
        }
    }

    if (isIecSlave) {
        const auto& byAddress = m_retranslationRowsByCa[id];
        // Key 0 holds the rows without an address of their own, and the module address holds those
        // that name it outright. If both are absent, no collected row uses the device's base
        // address: with module address 1 and all rows under 5, the mark is set.
        if (!byAddress.count(0) && !byAddress.count(moduleAddress))
            deviceRow.setValue(special::MekSlave_IgnoreBaseASDU->name, std::string("true"));
    }
    if (masked == linetype::kQor)
        buildBusDiagnosticsLink(id, deviceRow, controller);
    else if (masked == linetype::kIec)
        buildIecDiagnosticsLink(id, deviceRow, controller);
}

// Works in two passes. The first filters the rows, writes them to the slave table, collects the
// direction rows and groups the accepted ones by source node; the second makes each group's
// signals available on this controller. A row refused in the first pass therefore brings nothing
// into the catalogue.
void qorConfiguration::buildRetranslation(std::list<_mapColumnPCell>& rows, const TaskTable& table,
                                          const std::string& listType, bool telecontrol)
{
    if (!m_retranslationController || !m_retranslationDeviceRow)
        return;
    qorController& controller = *m_retranslationController;
    // The device row is read through the member, which lets the same code serve both the original
    // device and the capture device.
    const _mapColumnPCell& deviceRow = *m_retranslationDeviceRow;
    const qorDevice* device = getRowTypePointer(deviceRow, kContext, true);
    if (!device)
        return;
    const bool isAist = device->isKind(linetype::kFamilyMask) == linetype::kAist;
    const bool isIecSlave = device->getKindCode() == devkind::kIecSlave;
    const std::int32_t lineKind = retranslationLineKind(*device);
    const bool noType = listType.empty();
    const int instance = (deviceRow).getInteger(special::mek_slave_instance_number->name);
    const int moduleAddress = (deviceRow).getInteger("#module_addr");
    const bool writes = !table.component.empty() || !table.table.empty();
    // Only the AIST discrete table has a separate table for rows with an "#apts" cell; elsewhere
    // such rows stay in the table given.
    const TaskTable& alarmTable =
        isAist && sameTable(table, tables::AIST_Slave_CFG_TS) ? tables::AIST_Slave_CFG_APTS : table;
    const auto found = m_retranslations.find(platform::text::toLower(deviceRow.getText("#retranslate_id")));
    // A null direction does not stop the pass: rows are still sent, but the clash test is skipped
    // and no deferred error is filed.
    stRetranslation* direction = found == m_retranslations.end() ? nullptr : &found->second;

    // The groups hold pointers into the caller's list, which must not lose rows before the second
    // pass ends.
    std::map<std::string, std::vector<_mapColumnPCell*>> groups;
    for (_mapColumnPCell& row : rows) {
        if (row.count(isAist ? special::Retr_AIST_Ingore->name : special::Retr_MEK_Ingore->name))
            continue;
        // This must be read before the AIST branch below lends the row a common address, or the
        // row would look as if it had given one.
        const bool own = row.count(special::retr_CA->name) != 0;
        const int ca = own ? row.getInteger(special::retr_CA->name) : moduleAddress;
        // An address the line cannot carry is never written: the upper level would read another signal. The
        // deferred errors of the signal rows name what no line of the kind carries.
        const int ioa = row.getInteger(special::retr_IEC->name);
        // The limits of the line kind come first, so carriedByLine files its error only for a row
        // the kind itself allows. Common address 300 passes the IEC limit of 65535 but is refused,
        // with an error, on a line that ends at 255.
        if (!addressFitsLine(lineKind, ca, ioa, aistLimitOf(table, row)) ||
            !carriedByLine(direction, lineKind, *device, row, listType, ca, ioa))
            continue;
        // A row without a common address goes out under the line's default address: where a row of its kind gives
        // that address and the same number, its clash is told against it, and the upper level would read two
        // signals under one number. The row that gives the address is sent.
        if (isAist && !own && direction &&
            clashesWithDefaultAddress(*direction, retranslationKindOf(kindTextOf(listType), row).index, ioa,
                                      moduleAddress))
            continue;
        int tableNumber = 1;
        bool addedCommonAddress = false;
        if (ca == moduleAddress) {
            if (isAist && !own) {
                // AIST rows all go into one table set, so the address has to stand in the row
                // itself while it is written.
                row.setValue(special::retr_CA->name, ca);
                addedCommonAddress = true;
            }
        } else {
            // Table 1 belongs to the device's own address, so further ones start at 2. With module
            // address 1, rows under 1, 5, 7 and 5 go to tables 1, 2, 3 and 2. The map already
            // holds the new entry when its size is taken, which is why 1 is added to the size. The
            // configuration record is written only at the first sight of an address.
            int& number = m_retranslationAsduNumbers.try_emplace(ca, 0).first->second;
            tableNumber = number;
            if (number == 0 && !isAist) {
                number = static_cast<int>(m_retranslationAsduNumbers.size()) + 1;
                tableNumber = number;
                _mapColumnPCell asdu = deviceRow.deepCopy();
                asdu.setValue("#module_addr", ca);
                asdu.setValue(special::device_number_by_IEC->name, tableNumber);
                controller.appendTableRecord(tables::IEC101_104_Salve_ConfigASDU, asdu, 1, instance);
            }
        }
        if (writes) {
            if (isIecSlave) {
                // The image number replaces the signal number in a copy, because the second pass
                // and later devices need the row unchanged. Commands and notifications keep the
                // number they came with.
                _mapColumnPCell record = row.deepCopy();
                if (!telecontrol && !noType) {
                    bool discrete = false;
                    const stCommandData& descriptor = imageDescriptor(record, discrete);
                    record.setValue("#signal_globalnum", imageNumber(record, descriptor, discrete));
                }
                controller.appendTableRecord(table, record, tableNumber, instance);
            } else {
                controller.appendTableRecord(row.count("#apts") ? alarmTable : table, row, isAist ? 1 : tableNumber,
                                             instance);
            }
        }
        // The list is shared by all devices of the direction. A lent address left in the row would
        // count as its own on the next device and override that device's module address.
        if (addedCommonAddress)
            row.erase(special::retr_CA->name);
        // Rows of a device that writes no table are grouped as well, since their signals must
        // still reach the controller.
        groups[row.getText("#node_id")].push_back(&row);
        if (m_currentRetranslationRows && !isAist) {
            // Rows without an address of their own are collected under 0, not under this device's
            // module address, because the collection belongs to the direction and serves its other
            // devices too.
            const int address = own ? ca : 0;
            (*m_currentRetranslationRows)[address].push_back(
                makeDirectionRow(row, address, listType, telecontrol, tableNumber));
        }
    }

    for (const auto& [nodeId, members] : groups) {
        qorController* source = getControllerById(nodeId);
        // An unknown node is told once, against the first row of its group, and the whole group is
        // passed over.
        if (!source) {
            addRowError(msg::ERROR_CONTROLLER_NAME_NOT_FOUND_P1, {nodeId}, *members.front());
            continue;
        }
        // Notifications are registered on this controller under their own numbers and bypass the
        // catalogue. The branch stands before the comparison of controllers, so it also covers
        // notifications whose source is this controller.
        if (noType) {
            for (const _mapColumnPCell* row : members) {
                _mapColumnPCell note = row->emptyCopy();
                note.setValue("#signal_type", std::string("BI"));
                for (const char* tag : {"#signal_disp_name", "#signal_name", "#signal_globalnum"})
                    copyCellWithSource(note, *row, tag);
                controller.registerSignal(note);
            }
            continue;
        }
        // The controller already holds its own signals, so only those of other nodes need a
        // catalogue entry.
        if (source == &controller)
            continue;
        // One catalogue row serves the whole group; it is a copy, so the source's node row does
        // not take on the list type.
        _mapColumnPCell catalogue = source->nodeRow().deepCopy();
        catalogue.setValue(special::base_master_listtype->name, listType);
        if (telecontrol)
            catalogue.setValue(special::basemaster_typeextrasuffix->name, std::string("retr_TU"));
        for (_mapColumnPCell* row : members) {
            if (!telecontrol) {
                _mapColumnPCell record = row->deepCopy();
                if (isIecSlave) {
                    bool discrete = false;
                    const stCommandData& descriptor = imageDescriptor(record, discrete);
                    // The name is built from the source text of the name cell plus the image's
                    // suffix. The number comes from the same two helpers as in the table record,
                    // so the slave table and the catalogue name the same image.
                    record.setValue("#signal_name",
                                    row->getText(makeSourceName("#signal_name")) + descriptor.nameSuffix);
                    record.setValue("#signal_globalnum", imageNumber(record, descriptor, discrete));
                }
                controller.addToBaseClientCatalog(catalogue, record, 0);
                continue;
            }
            controller.addToBaseClientCatalog(catalogue, *row, 0);
            if (isIecSlave) {
                // A command on an IEC slave also brings its completion signal, which is a discrete
                // and so needs a catalogue row of type "517" instead of the command's.
                _mapColumnPCell completion = source->nodeRow().deepCopy();
                completion.setValue(special::base_master_listtype->name, std::string("517"));
                addCompletionSignalToCatalog(*row, *source, g_completionDescr, completion);
            }
        }
    }
}

void qorConfiguration::addCompletionSignalToCatalog(const _mapColumnPCell& commandRow, qorController&,
                                                    const stCommandData&, _mapColumnPCell& catalogueRow)
{
    // A command without a completion number has no such signal, and nothing is added for it.
    if (!m_retranslationController || !commandRow.count(special::signal_comleted_num->name))
        return;
    // The record starts as a copy of the command, so it keeps the command's name when the row
    // gives no completion name; the number is always replaced.
    _mapColumnPCell record = commandRow.deepCopy();
    if (commandRow.count(special::Signal_Comleted_NAME->name))
        record.setValue("#signal_name", getCellVariant(commandRow, special::Signal_Comleted_NAME->name));
    record.setValue("#signal_globalnum", getCellVariant(commandRow, special::signal_comleted_num->name));
    m_retranslationController->addToBaseClientCatalog(catalogueRow, record, 0);
}

} // namespace pellimor
