/*
 * Checks the alarm classes of signal rows and turns them into signals, catalogue entries and table
 * rows. addAlarm fills the two alarm maps; checkSignalAlarmClass reads one of them to turn a class
 * name into its number and gathers node ids in m_classNodes; addAlarmSignals walks that map to
 * build the output. The order matters: a name is looked up while its signal row is checked, so the
 * alarm must be filed by then, and a node recorded after addAlarmSignals has run gets no class
 * signal from that run.
 */
#include "model/NorikAlarms.h"

#include "catalogue/Cfgdefs.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "model/RegisterMessages.h"
#include "model/RowTags.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Format.h"
#include "platform/text/Numbers.h"

namespace pellimor {

namespace {

constexpr const char* kClassTag = "#alarmclass";
constexpr const char* kAnalogClassTag = "#analog_alarmclass";
constexpr int kAlarmAcknowledgeNumber = 99990;
constexpr int kGeneralAlarmBase = 99800;

// A station described in the workbook is not the configuration's placeholder.
bool isStubStation(const qorController* station)
{
    return !station || station->m_origin == kOriginStub;
}

// The class signal of node address a for class c: the third to seventh number of the node's block of 1050.
int classSignalNumber(int address, int classNumber)
{
    // Address 1 gives 1050 - 1048 + 1 = 3 for class 1 and 7 for class 5; address 2 gives 1053 for
    // class 1, the third number of the next block.
    return 1050 * address - 1048 + classNumber;
}

// A copy of the row's value under the tag; an empty value when the row lacks it.
Variant cellOf(const _mapColumnPCell& row, std::string_view tag)
{
    const auto it = row.find(tag);
    return _mapColumnPCell::cellValue(it == row.end() ? nullptr : it->second);
}

// When formatting yields no result the raw pattern is returned, placeholders included, so a signal
// still gets a name.
std::string formatted(std::string_view pattern, std::initializer_list<platform::text::FormatArg> args)
{
    return platform::text::format(pattern, args).value_or(std::string(pattern));
}

} // namespace

void NorikAlarms::addAlarm(const _mapColumnPCell& row)
{
    const std::string id = row.getText("#class_alarm_id");
    // The number comes from the size before the insertion: 1 for the first alarm, 2 for the
    // second. A repeated id would not grow m_alarmsById, so the next alarm would get the same
    // number again and replace a row in m_alarmsByNumber.
    const auto number = static_cast<std::int32_t>(m_alarmsById.size() + 1);
    m_alarmsById.insert_or_assign(id, row);
    m_alarmsByNumber.insert_or_assign(number, row);
}

void NorikAlarms::checkSignalAlarmClass(_mapColumnPCell& row, const qorConfiguration& configuration)
{
    const int signalClass = getSignalClass(row, false);
    // A discrete or analog row without the class tag of its own kind has no class to check: it
    // stays unchanged and its node is not recorded.
    if (signalClass == sigclass::kDiscrete && !row.count(kClassTag))
        return;
    if (signalClass == sigclass::kAnalog && !row.count(kAnalogClassTag))
        return;

    if (row.count(kAnalogClassTag)) {
        // The first missing limit drops the class cell and ends the check, so the row gets one
        // error however many limits are absent.
        for (const char* limit : {"#lower_aver", "#lower_warn", "#upper_warn", "#upper_aver"}) {
            if (!row.count(limit)) {
                row.erase(kAnalogClassTag);
                addRowError(msg::kAlarmClassLimitsIncomplete, row);
                return;
            }
        }
    }

    const std::string classTag = row.count(kClassTag) ? kClassTag : kAnalogClassTag;
    // A missing sound is reported but does not drop the class; the checks below go on and the node
    // can still be recorded.
    if (signalClass == sigclass::kDiscrete && row.count(kClassTag) && !row.count("#sound"))
        addRowError(msg::kAlarmClassWithoutSound, row);

    const std::string nodeId = row.getText("#node_id");
    const std::string classText = row.getText(classTag);
    // Numbers are tried before names, so a class written as 3 joins class 3 without a look into
    // m_alarmsById. A number outside the range, such as 6, is reported and its cell erased.
    if (row.isNumber(classTag, false)) {
        if (const auto number = platform::text::wholeInRange(row.getNumber(classTag), 1, kMaxAlarmClasses)) {
            row.setValue("#class_alarm_id", cellOf(row, classTag));
            m_classNodes[static_cast<int>(*number)].insert(nodeId);
        } else {
            addRowError(msg::ERROR_BAD_NO_KLNVS_ALARM_CLASS_P1, {classText}, row);
            row.erase(classTag);
        }
        return;
    }

    // A class given by name needs an operator station that sounds the alarms.
    if (isStubStation(configuration.m_operatorStation)) {
        addRowError(msg::ERROR_BAD_NO_KLNVS_ALARM_CLASS_P1, {classText}, row);
        row.erase(classTag);
        return;
    }
    const auto alarm = m_alarmsById.find(classText);
    if (alarm == m_alarmsById.end()) {
        addRowError(msg::ERROR_UNKNOWN_ALARM_CLASS_P1, {classText}, row);
        row.erase(classTag);
        return;
    }
    // From here on the cell holds the alarm's number instead of its name. An alarm row without
    // that cell supplies an empty value, and a class that reads as 0 records no node.
    row.setValue(classTag, cellOf(alarm->second, special::signal_alarmnumber->name));
    if (const int number = row.getInteger(classTag); number != 0)
        m_classNodes[number].insert(nodeId);
}

void NorikAlarms::addAlarmSignals(qorController* station, const qorConfiguration& configuration)
{
    if (!station)
        return;
    const bool stub = isStubStation(station);

    for (const auto& [classNumber, nodeIds] : m_classNodes) {
        std::string expression;
        for (const std::string& nodeId : nodeIds) {
            qorController* node = configuration.getControllerById(nodeId);
            if (!node)
                continue;
            const int number = classSignalNumber(node->nodeRow().getInteger("#net_address"), classNumber);
            // The separator goes before each term but the first, so a skipped node leaves no stray
            // one. Nodes at addresses 1 and 3 give the terms 4 and 2104 for class 2.
            if (!expression.empty())
                expression += " | ";
            expression += platform::text::formatInt(number);

            _mapColumnPCell classSignal;
            classSignal.setValue("#signal_globalnum", number);
            classSignal.setValue("#signal_type", std::string("BI"));
            // Indexing inserts an empty row for a number that no alarm describes, so the pointer
            // is valid either way, and the absent "#class_alarm_id" then selects the name built
            // from the number.
            const _mapColumnPCell* alarm = stub ? nullptr : &m_alarmsByNumber[classNumber];
            if (alarm && alarm->count("#class_alarm_id"))
                classSignal.setValue(
                    "#signal_name",
                    formatted("%s = Тревога - '%s'", {getNodeIdText(*node), alarm->getText("#class_alarm_id")}));
            else
                classSignal.setValue("#signal_name",
                                     formatted("%s = Тревога - '%i'", {getNodeIdText(*node), classNumber}));
            node->registerSignal(classSignal);

            if (stub || node == station)
                continue;
            _mapColumnPCell source = node->makeBaseClientSourceRow("517", std::string());
            // The class entry takes its own copy because source is changed below, to 265, for the
            // acknowledge entry.
            _mapColumnPCell classSource = source.deepCopy();
            station->addToBaseClientCatalog(classSource, classSignal, 1);
            _mapColumnPCell acknowledge;
            acknowledge.setValue("#signal_name", std::string("Квитировать тревоги"));
            acknowledge.setValue("#signal_globalnum", platform::text::formatInt(kAlarmAcknowledgeNumber));
            acknowledge.setValue("#signal_type", std::string("BI"));
            source.setValue(special::base_master_listtype->name, std::string("265"));
            _mapColumnPCell acknowledgeSource = source.deepCopy();
            station->addToBaseClientCatalog(acknowledgeSource, acknowledge, 1);
        }

        if (stub)
            continue;
        _mapColumnPCell& alarm = m_alarmsByNumber[classNumber];
        // The expression and the fields set below go into a copy, which keeps them out of the
        // filed alarm row.
        _mapColumnPCell general = alarm.deepCopy();
        general.setValue(special::signal_alarmExpression->name, expression);
        if (!alarm.count("#class_alarm_id")) {
            // A class only signals name by its number: its general alarm is made here.
            general.setValue("#signal_name", "Тревога = " + platform::text::formatInt(classNumber));
            general.setValue("#signal_type", std::string("BI"));
            general.setValue("#class_alarm_id", classNumber);
            general.setValue(kClassTag, classNumber);
            // Classes 1 to 5 get the numbers 99801 to 99805.
            general.setValue("#signal_globalnum", kGeneralAlarmBase + classNumber);
            station->registerSignal(general);
        }
        // Described and undescribed classes both get a table row; registering the general alarm as
        // a signal here is limited to the undescribed ones.
        station->appendTableRecord(tables::NORIK_Alarms, general, 1, 0);
    }
}

} // namespace pellimor
