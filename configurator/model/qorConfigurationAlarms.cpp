// The Alarms sheet: each described alarm becomes a discrete output of its operator station (numbered from 99801)
// and an alarm class the signals name by its id; and, after the last sheet, the signals of every alarm class.
#include "model/qorConfiguration.h"

#include "catalogue/Cfgdefs.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "model/RegisterMessages.h"
#include "model/RowTags.h"
#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagSets.h"

#include "platform/text/Numbers.h"

namespace pellimor {

namespace {

constexpr int kFirstAlarmSignal = 99801;

// Copies the source cell into the target tag, only when the row has it.
void copyCell(_mapColumnPCell& row, std::string_view target, std::string_view source)
{
    if (const auto it = row.find(source); it != row.end())
        row.setValue(target, _mapColumnPCell::cellValue(it->second));
}

} // namespace

void qorConfiguration::addAlarm(const _mapColumnPCell& sheetRow)
{
    // The row also serves as the alarm's signal row: the cells written here belong to this copy only.
    _mapColumnPCell row = sheetRow;
    const int count = static_cast<int>(m_alarms.m_alarmsById.size());
    bool faulty = false;

    if (count >= kMaxAlarmClasses) {
        addRowError(msg::ERROR_MAX_ALARMS_REACHED_P1, {kMaxAlarmClasses}, row);
        return;
    }
    qorController* node = getRowController(row, "#alarm_node_id");
    if (!node)
        return;
    const std::string id = row.getText("#class_alarm_id");
    if (!row.count("#class_alarm_id")) {
        addRowError(msg::kNoAlarmClassId, row);
        return;
    }
    if (const std::string type = getControllerType(*node, true); type != "КЛН_ВС" && type != "КЛН_ВС_10") {
        faulty = true;
        addRowError(msg::kAlarmNodeKind, row);
    }
    if (hasRowKey(m_alarms.m_alarmsById, id)) {
        addRowError(msg::ERROR_ALARM_ALREADY_DEFINED_P1, {id}, row);
        return;
    }
    if (!row.count("#alarm_module_num")) {
        faulty = true;
        addRowError(msg::kNoAlarmModuleNum, row);
    }

    row.setValue("#signal_type", std::string("BI"));
    row.setValue("#signal_name", "Тревога = " + id);
    row.setValue("#signal_globalnum", count + kFirstAlarmSignal);
    namespace c = codes::alarms;
    if (!node->translateModuleChannel(row, *c::alarm_magistral, *c::alarm_module_num, *c::alarm_channel,
                                      *c::alarm_module_type, " ", true))
        faulty = true;
    copyCell(row, "#node_id", "#alarm_node_id");
    copyCell(row, "#magistral", "#alarm_magistral");
    copyCell(row, "#module_num", "#alarm_module_num");
    copyCell(row, special::signal_command_channel->name, "#alarm_channel");

    if (!faulty) {
        node->registerSignal(row.deepCopy());
        _mapColumnPCell output = row.deepCopy();
        node->appendTableRecord(tables::DiscretProc_OutDiscrConfig, output, 1, 0);
    }

    // A faulty alarm still takes its number: signals may name its class.
    const std::string_view numberTags[] = {special::signal_alarmnumber->name, "#alarmclass", "#analog_alarmclass"};
    for (const std::string_view tag : numberTags)
        row.setValue(tag, count + 1);
    m_alarms.addAlarm(row);
}

void qorConfiguration::addAlarmSignals()
{
    m_alarms.addAlarmSignals(m_operatorStation, *this);
}

} // namespace pellimor
