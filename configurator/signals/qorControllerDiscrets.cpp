// Discrete input signals: a BI row of the Signals sheet (or a row the controller builds itself, such as the OFF point
// of a double-point indication) turned into the signal-processing row of a local node, its status signals and
// catalogue entries on the main node, its channel binding, its input-configuration row with reserve copies, its OFF
// point and its lamps.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/DeviceData.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerHelpers.h"
#include "devices/DeviceHelpers.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "model/qorConfiguration.h"
#include "signals/AnalogMessages.h"
#include "signals/BitCodedDiscrets.h"
#include "signals/ChannelGroups.h"
#include "signals/DiscretMessages.h"
#include "vocabulary/SpecialTags.h"

#include <algorithm>
#include <climits>

namespace pellimor {

namespace {

// The refining types: the single-element text ends in the Latin letters T and C, the double-point text in the
// Cyrillic ones.
const std::string kSingleElement = "(01) Одноэлементная TC";
const std::string kDoublePoint = "(03) Двухэлементная ТС";

// The refining type checked and made explicit; a row with a purpose is always single-element.
void normaliseRefiningType(_mapColumnPCell& row)
{
    const std::string tag = "#add_signal_type";
    if (row.count(tag)) {
        if (const std::string text = row.getText(tag); text != kSingleElement && text != kDoublePoint) {
            addRowError(msg::ERROR_SIGNAL_UNKNOWN_EXTRA_TYPE, {text}, row);
            row.setValue(tag, kSingleElement);
        }
        if (row.count("#command_type")) {
            row.setValue(tag, kSingleElement);
            addRowError(msg::kExtraTypeWithPurpose, row);
        }
    } else {
        row.setValue(tag, kSingleElement);
    }
    row.setValue(special::mekslave_datatype->name, *row.at(tag));
}

// The catalogue template of this node with a list type.
_mapColumnPCell catalogueTemplate(const _mapColumnPCell& nodeRow, const char* listType)
{
    _mapColumnPCell source = nodeRow.deepCopy();
    source.setValue(special::base_master_listtype->name, std::string(listType));
    return source;
}

} // namespace

void qorController::addDiscret(_mapColumnPCell& row, bool generated)
{
    if (!row.count("#module_channel")) {
        addRowError(msg::kNoModuleChannel, row);
        return;
    }
    const long long limit = row.getInteger("#signal_globalnum") + 50LL;
    m_discretCountLimit =
        static_cast<int>(std::min<long long>(std::max<long long>(m_discretCountLimit, limit), INT_MAX));
    normaliseRefiningType(row);
    m_configuration->addEmailReportSignal(*this, row);

    if (qorDevice* device = getDeviceByRow(row, "#magistral", "#module_num", "qorController::addDiscret"))
        device->processSignal(row, generated);

    const int base = row.getInteger("#signalglobalnum_base");
    const bool local = isLocalNode();
    _mapColumnPCell status;
    if (local && !generated) {
        row.setValue(special::IgnoreSignal->name, 0);
        // The table copy shares the row's cells: what the signal-processing row sets in them, the row sees.
        _mapColumnPCell table = row;
        table.erase(special::BufferValue1->name);
        table.erase("#signal_globalnum");
        if (row.getText("#add_signal_type") == kDoublePoint && hasSecondChannel(row))
            table.setValue(special::BufferValue1->name, std::string("true"));
        processDiscretPurpose(table);
        if (row.count("#sound")) {
            if (!row.count("#alarmclass"))
                addRowError(msg::kSoundWithoutAlarmClass, row);
            if (!row.isNumber("#sound", false)) {
                table.erase("#sound");
                addRowError(msg::ERROR_SOUND_ILLEGAL_VALUE_P1, {row.getText("#sound")}, row);
            }
        }
        if (const auto workbookNumber = table.find(makeSourceName("#signal_globalnum"));
            workbookNumber != table.end() && workbookNumber->second)
            table.setValue("#signal_globalnum", *workbookNumber->second);
        appendSignalRecord(tables::NORIK_Discrets, table);
        appendExpressionRecord(table, "#prohibition_on");
        appendExpressionRecord(table, "#prohibition_off");

        status = table.deepCopy();
        status.setValue("#signal_globalnum", base - 40);
        status.setValue("#signal_name", row.getText("#signal_name"));
        registerSignal(status.deepCopy());
        addCommandStatusSignals(status);
    }

    _mapColumnPCell output = row.deepCopy();
    if (!generated || (getControllerKind(*this, false) == 2 && !row.count(special::Retr_OpovTU_Mark->name))) {
        const std::string name = row.getText("#signal_name") + g_tsOnDescr.nameSuffix;
        row.setValue(nameTagOf(g_tsOnDescr).name, name);
        output.setValue("#signal_name", name);
    }

    if (local) {
        if (qorController* main = m_configuration->m_defaultController) {
            _mapColumnPCell statusTemplate = catalogueTemplate(nodeRow(), "517");
            _mapColumnPCell testTemplate = catalogueTemplate(nodeRow(), "9");
            testTemplate.setValue(special::basemaster_typeextrasuffix->name, std::string("_wtest"));
            testTemplate.setValue(special::basemaster_blockperiod->name, std::string("0"));
            testTemplate.setValue(special::basemaster_blockdiscret->name, std::string("50"));
            _mapColumnPCell published = output.deepCopy();
            if (generated) {
                main->addToBaseClientCatalog(testTemplate, published, 0);
            } else {
                _mapColumnPCell statusSource = statusTemplate.deepCopy();
                _mapColumnPCell statusEntry = status.deepCopy();
                main->addToBaseClientCatalog(statusSource, statusEntry, 0);
                main->addToBaseClientCatalog(testTemplate, published, 0);
                if (!m_bTestSignalsAdded) {
                    _mapColumnPCell testSource = catalogueTemplate(nodeRow(), "9");
                    _mapColumnPCell probe;
                    probe.setValue("#signal_type", std::string("BI"));
                    probe.setValue("#signal_globalnum", std::string("99999"));
                    probe.setValue("#signal_name", std::string("Команда на тестирование"));
                    _mapColumnPCell testCommand = probe.deepCopy();
                    main->addToBaseClientCatalog(testSource, testCommand, 1);
                    probe.setValue("#signal_globalnum", std::string("100000"));
                    probe.setValue("#signal_name", std::string("Сердцебиение"));
                    main->addToBaseClientCatalog(testSource, probe, 1);
                    m_bTestSignalsAdded = true;
                }
                publishDiscretStatusSuffixes(status, row.getText(sourceNameTag()), statusTemplate, *main);
            }
        }
    }

    const bool ignored =
        row.isNumber(special::IgnoreSignal->name, false) && row.getNumber(special::IgnoreSignal->name) != 0;
    // A channel the device refused is read by no input row; the binding has reported it.
    if (!ignored && acceptsChannel(output, "#module_channel")) {
        if (output.count(kWriteMarkTag)) {
            const std::string mark = output.getText(kWriteMarkTag);
            addRowError(msg::ERROR_SIGNAL_CHANNEL_WRITE_ONLY_P2,
                        {mark == "true" ? output.getText("#module_channel") : mark, output.getText("#module_type")},
                        output);
        } else if (output.count(special::AutoAlg_BitIndex->name)) {
            // A bit-coded indication is read from a counter that holds its register.
            if (addBitCodedDiscrets(output, generated)) {
                const int counter = bitCodedCounterNumber(output, generated);
                _mapColumnPCell counterRow = output.deepCopy();
                counterRow.setValue("#signal_globalnum", counter);
                const bool readWrite = output.count(kMbusReadWriteMark) && !output.count("#ds_mbus_table_type");
                appendTableRecord(readWrite ? tables::CounterProc_COutStCfg : tables::CounterProc_CounterCfg,
                                  counterRow, 1, 0);
                if (counter <= INT_MAX - 50)
                    m_counterCountLimit = std::max(m_counterCountLimit, counter + 50);
            }
        } else {
            const auto& inputTable = output.count(kMbusReadWriteMark) ? tables::DiscretProc_OutDiscrConfigRead
                                                                      : tables::DiscretProc_InDiscrConfig;
            const int reserve = output.getInteger(special::mekmaster_reservnum->name);
            if (reserve != 0) {
                registerSignal(output.deepCopy());
                output.setValue("#signal_globalnum", base + 2);
                output.setValue("#signal_name", output.getText(sourceNameTag()) + "\\рез. 1");
            }
            appendTableRecord(inputTable, output, 1, 0);
            if (reserve != 0) {
                _mapColumnPCell second = output.deepCopy();
                second.setValue("#signal_globalnum", base + 3);
                second.setValue("#signal_name", output.getText(sourceNameTag()) + "\\рез. 2");
                appendTableRecord(inputTable, second, 1, 0)->setValue(special::Device_ModuleNum->name, reserve);
            }
        }
    }

    addOffPoint(row);
    processLights(row, generated, g_lampsDescr);
}

void qorController::publishDiscretStatusSuffixes(const _mapColumnPCell& status, const std::string& sourceName,
                                                 _mapColumnPCell& catalogueTemplate, qorController& main)
{
    const int first = status.getInteger("#signal_globalnum");
    for (int i = 1; i < static_cast<int>(g_discretAuxSuffixes.size()); ++i) {
        if (g_discretAuxSuffixes[i].empty())
            continue;
        // Each status signal is a row of its own: the catalogue and the register keep what they are given, so the
        // next signal must not be written through their cells.
        _mapColumnPCell auxiliary = status.deepCopy();
        auxiliary.setValue("#signal_globalnum", first + i);
        auxiliary.setValue("#signal_name", sourceName + g_discretAuxSuffixes[i]);
        registerSignal(auxiliary.deepCopy());
        main.addToBaseClientCatalog(catalogueTemplate, auxiliary, 0);
    }
}

void qorController::addOffPoint(_mapColumnPCell& row)
{
    if (!isDoublePointSignal(row))
        return;
    if (!translateCommandChannel(row, g_tsOffDescr, "Уточняющий тип: ", true))
        return;

    _mapColumnPCell off = row.deepCopy();
    off.setValue("#signal_globalnum", row.getInteger("#signal_globalnum") + g_tsOffDescr.numberOffset);
    off.setValue("#signal_name", row.getText("#signal_name") + g_tsOffDescr.nameSuffix);
    off.setValue(special::Buffer_DP_Mark->name, 1);
    // The second point's columns take the place of the first point's. The device compares the module type as the
    // workbook wrote it, so the second point's type also becomes the source text of the module type.
    const std::pair<std::string, std::string> moves[] = {
        {"#dp_module_type", "#module_type"},
        {"#dp_module_type", makeSourceName("#module_type")},
        {"#dp_module_num", "#module_num"},
        {"#dp_magistral", "#magistral"},
        {"#dp_module_channel", "#module_channel"},
        {makeSourceName("#dp_module_channel"), makeSourceName("#module_channel")},
        {"#dp_inversion", "#inversion"},
    };
    for (const auto& [source, target] : moves) {
        off.erase(target);
        if (const auto cell = off.find(source); cell != off.end() && cell->second)
            off.setValue(target, *cell->second);
    }
    for (const std::string_view tag :
         {std::string_view("#add_signal_type"), std::string_view("#dp_module_num"), std::string_view("#dp_module_type"),
          std::string_view("#dp_module_channel"), kWriteMarkTag}) {
        if (const auto cell = off.find(tag); cell != off.end())
            off.erase(cell);
    }
    addSignalRow(off, true);
}

} // namespace pellimor
