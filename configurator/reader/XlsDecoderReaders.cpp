// The sheet readers, one per sheet, in the order the run reads them: each opens its sheet, walks the data rows
// from the sheet's first data row, and hands every row with data to the handler that owns that kind of row.
#include "reader/XlsDecoder.h"

#include "catalogue/Cfgdefs.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/LogSink.h"
#include "kernel/SheetKeys.h"
#include "model/Messages.h"
#include "model/qorConfiguration.h"
#include "reader/BalloonProgress.h"
#include "reader/Messages.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

namespace {

bool hasData(const _mapColumnPCell* row)
{
    return !row->empty();
}

// The row names a line (a protocol or a role), not a device on one.
bool describesLine(const _mapColumnPCell& row)
{
    return row.contains(codes::interface::protocol->name) || row.contains(codes::interface::role->name);
}

// The row's controller was not found: its node id is missing or names no controller.
void reportNoController(const _mapColumnPCell& row)
{
    const std::string nodeId = row.getText(codes::interface::node_id->name);
    if (nodeId.empty())
        addRowError(msg::kNoNodeId, row);
    else
        addRowError(msg::ERROR_CONTROLLER_NAME_NOT_FOUND_P1, {row.getTagText(*codes::interface::node_id)}, row);
}

} // namespace

template <class Handle> bool XlsDecoder::readRows(const Loop& loop, Handle&& handle)
{
    const std::int32_t last = m_range.rowCount();
    std::optional<BalloonProgress> progress;
    if (loop.percentage)
        progress.emplace(msg::kSheetBalloonTitle, platform::win::BalloonKind::Info, last - loop.firstRow + 1);
    // The columns are worked out once for the rows of the loop; any row read outside it works them out anew.
    struct PlanScope {
        std::optional<RowPlan>& plan;
        ~PlanScope() { plan.reset(); }
    } planScope{m_rowPlan};
    if (m_pTagSet)
        m_rowPlan = makeRowPlan();
    int emptyRows = 0;
    for (std::int32_t row = loop.firstRow; row <= last; ++row) {
        // The lines about one row go out together once it is done.
        const ScopedLineGroup rowLines;
        const _mapColumnPCell* record = readRow(row, loop.notUsedTest);
        if (hasData(record)) {
            handle(*record);
            if (loop.limitKind == EmptyLimit::InARow)
                emptyRows = 0;
        } else if (record == &g_rowNotUsed) {
            if (loop.limitKind == EmptyLimit::InARow)
                emptyRows = 0;
        } else {
            ++emptyRows;
            if (loop.limitKind == EmptyLimit::InARow ? emptyRows > loop.limit : emptyRows >= loop.limit)
                return true;
        }
        if (progress)
            progress->stepDone();
        if (broken())
            return false;
    }
    return true;
}

template <class Handle> void XlsDecoder::readSheet(std::string_view sheetKey, _mapCodeTag* tagSet, Handle&& handle)
{
    if (broken())
        return;
    if (!openSheet(sheetKey, tagSet))
        return;
    readRows({firstDataRow(sheetKey), true, 5, EmptyLimit::InARow, false}, handle);
}

void XlsDecoder::readSheets()
{
    readDescription();
    readUnits();
    readDevices();
    readInterfaces();
    readConfigRoutes();
    readEquipments();
    readAlarms();
    readOscillograms();
    readDicts();
    readSensors();
    readEmailNotify();
    readServer61850();
    readSignals();
}

void XlsDecoder::readDescription()
{
    if (broken())
        return;
    if (!openSheet(sheetkey::Description, codes::network::tagSet))
        return;

    // The network settings: one row.
    const std::int32_t subnetRow = firstDataRow(sheetkey::Description);
    if (m_range.rowCount() >= subnetRow) {
        const _mapColumnPCell* row = readRow(subnetRow, true);
        if (hasData(row)) {
            m_handlers->checkSubnets(*row);
        } else {
            addRowError(msg::kNoMainSubnetIp, _mapColumnPCell(subnetRow, m_strSheet));
            addRowError(msg::kNoReserveSubnetIp, _mapColumnPCell(subnetRow, m_strSheet));
        }
    }

    // The substation description: the same sheet, its keys in column A.
    codes::description::tags_column->column = 1;
    m_pTagSet = codes::description::tagSet;
    m_range.m_tagSet = m_pTagSet;
    m_range.restoreHiddenColumns();
    readHeader();
    readRows({2, true, 20, EmptyLimit::OverSheet, false},
             [&](const _mapColumnPCell& row) { m_handlers->addSetting(row, m_bOnlyCheckForErrors); });
}

void XlsDecoder::readUnits()
{
    if (broken())
        return;
    if (!openSheet(sheetkey::Unit, codes::unit::tagSet))
        return;
    const std::int32_t last = m_range.rowCount();
    // Node rows in the order their controllers are made: the first node of an archive kind first.
    std::vector<const _mapColumnPCell*> nodeRows;
    bool archiveFirst = false;
    int emptyRows = 0;
    for (std::int32_t row = firstDataRow(sheetkey::Unit); row <= last; ++row) {
        // A row marked not used is read like any other.
        const _mapColumnPCell* record = readRow(row, false);
        if (m_pConfiguration && isPrpOrHsr(record->getText(codes::unit::intf_type->name))) {
            m_pConfiguration->m_prpNodeIds.push_back(record->getText(codes::unit::intf_node_id->name));
            appendPortInformation(*record, m_pConfiguration->m_prpPorts);
        }
        if (hasData(record)) {
            emptyRows = 0;
            if (!archiveFirst && isArchiveController(*record)) {
                archiveFirst = true;
                nodeRows.insert(nodeRows.begin(), record);
            } else {
                nodeRows.push_back(record);
            }
        } else if (++emptyRows > 15) {
            break;
        }
        if (broken())
            return;
    }
    for (const _mapColumnPCell* record : nodeRows) {
        m_nCurrentRow = record->m_nRow;
        m_handlers->addController(*record);
        if (broken())
            return;
    }
    m_handlers->checkArchiveNodes();
    m_handlers->addNodeInterfaces();
}

void XlsDecoder::readDevices()
{
    if (broken())
        return;
    // Before the sheet is opened, so that an earlier run's device types are gone even without the sheet.
    m_handlers->resetWorkbookDevices();
    if (!openSheet(sheetkey::Devices, codes::devices::tagSet))
        return;
    if (!readRows({firstDataRow(sheetkey::Devices), true, 5, EmptyLimit::InARow, true},
                  [&](const _mapColumnPCell& row) { m_handlers->addWorkbookDeviceRow(row); }))
        return;
    readClient61850();
    if (broken())
        return;
    m_handlers->parseWorkbookDevices();
}

void XlsDecoder::readClient61850()
{
    if (broken())
        return;
    if (!openSheet(sheetkey::Client61850, codes::client61850::tagSet))
        return;
    readRows({firstDataRow(sheetkey::Client61850), true, 5, EmptyLimit::InARow, true}, [&](const _mapColumnPCell& row) {
        // The row is the record of the sheet's row map; the table names this column "#device_type".
        _mapColumnPCell& record = m_pSheetRows->at(row.m_nRow);
        record.setValue(codes::devices::device_protocol->name, std::string("61850"));
        m_handlers->addWorkbookDeviceRow(record);
    });
}

void XlsDecoder::readInterfaces()
{
    if (broken())
        return;
    if (!openSheet(sheetkey::Interface, codes::interface::tagSet))
        return;
    const std::int32_t last = m_range.rowCount();

    // First pass: lines go to their controllers at once; device rows wait until every line is known.
    std::vector<const _mapColumnPCell*> deviceRows;
    int emptyRows = 0;
    for (std::int32_t row = firstDataRow(sheetkey::Interface); row <= last; ++row) {
        const _mapColumnPCell* record = readRow(row, true);
        if (hasData(record)) {
            emptyRows = 0;
            qorController* controller = m_handlers->getControllerById(record->getText(codes::interface::node_id->name));
            if (!controller)
                reportNoController(*record);
            else if (describesLine(*record))
                m_handlers->addInterface(*controller, *record);
            else
                deviceRows.push_back(record);
        } else if (record == &g_rowNotUsed) {
            emptyRows = 0;
        } else if (++emptyRows > 10) {
            break;
        }
        if (broken())
            return;
    }

    // Second pass: each device row to the line of its port.
    for (const _mapColumnPCell* record : deviceRows) {
        m_nCurrentRow = record->m_nRow;
        qorController* controller = m_handlers->getControllerById(record->getText(codes::interface::node_id->name));
        if (!controller) {
            reportNoController(*record);
        } else if (!describesLine(*record)) {
            const std::string port = record->getText(codes::interface::controller_port->name);
            if (qorInterface* line = m_handlers->findInterface(*controller, port)) {
                m_handlers->processDeviceRow(*line, *record);
                if (record->getText(codes::interface::module_type->name) == "BQS-33") {
                    // The trend component of a BQS-33 module compresses nothing.
                    _mapColumnPCell params(-1, std::string());
                    params.setValue(special::BufferValue1->name, std::string("0"));
                    m_handlers->appendTableRecordPlain(*controller, tables::RZATrend_Params, params, 1);
                }
            } else if (m_handlers->isUnbuiltLinePort(*controller, port)) {
                // Skipped with its line; the model said so once for the line's kind.
            } else if (port.empty()) {
                addRowError(msg::kNoControllerPort, *record);
            } else {
                addRowError(msg::ERROR_INTERFACE_NO_DEFINED_P1,
                            {record->getTagText(*codes::interface::controller_port)}, *record);
            }
        }
        if (broken())
            return;
    }
}

void XlsDecoder::readConfigRoutes()
{
    readSheet(sheetkey::ConfigRoutes, codes::routes::tagSet,
              [&](const _mapColumnPCell& row) { m_handlers->addConfigRoute(row); });
}

void XlsDecoder::readEquipments()
{
    readSheet(sheetkey::Equipments, codes::equipments::tagSet,
              [&](const _mapColumnPCell& row) { m_handlers->addConnection(row); });
}

void XlsDecoder::readAlarms()
{
    readSheet(sheetkey::Alarms, codes::alarms::tagSet, [&](const _mapColumnPCell& row) { m_handlers->addAlarm(row); });
}

void XlsDecoder::readOscillograms()
{
    readSheet(sheetkey::Oscillograms, codes::oscillograms::tagSet,
              [&](const _mapColumnPCell& row) { m_handlers->addOscillogramSignal(row); });
}

void XlsDecoder::readDicts()
{
    readSheet(sheetkey::Dicts, codes::dicts::tagSet,
              [&](const _mapColumnPCell& row) { m_handlers->addDictionary(row); });
}

void XlsDecoder::readSensors()
{
    if (broken())
        return;
    // Before the sheet is opened, so that the tables are empty even without the sheet.
    m_handlers->clearSensorTables();
    readSheet(sheetkey::Sensors, codes::sensors::tagSet,
              [&](const _mapColumnPCell& row) { m_handlers->addSensorTableRow(row); });
}

void XlsDecoder::readEmailNotify()
{
    if (broken())
        return;
    if (!openSheet(sheetkey::EmailNotify, codes::emailnotify::tagSet))
        return;
    if (!readRows({4, true, 20, EmptyLimit::OverSheet, false},
                  [&](const _mapColumnPCell& row) { m_handlers->addEmailSettings(row); }))
        return;
    m_handlers->readSubstationDescription(m_bOnlyCheckForErrors);
}

void XlsDecoder::readServer61850()
{
    if (broken())
        return;
    if (!openSheet(sheetkey::Server61850, codes::server61850::tagSet))
        return;
    readRows({5, true, 5, EmptyLimit::OverSheet, false},
             [&](const _mapColumnPCell& row) { m_handlers->addControlBlock(row); });
}

void XlsDecoder::readSignals()
{
    if (broken())
        return;
    if (!openSheet(sheetkey::Signals, codes::signals::tagSet))
        return;
    readRetranslationColumns();
    readRows({firstDataRow(sheetkey::Signals), true, 5, EmptyLimit::InARow, true},
             [&](const _mapColumnPCell& row) { m_handlers->addSignal(row); });
}

bool isPrpOrHsr(std::string_view text)
{
    return text.starts_with("PRP") || text.starts_with("HSR");
}

} // namespace pellimor
