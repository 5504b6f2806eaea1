// The alarm classes of the substation: the alarms the Alarms sheet describes (by id and by their number, the order
// on the sheet) and, per class number 1 to 5, the nodes whose signals carry the class. After the last sheet the
// classes become class signals of those nodes and, on a described operator station, its general alarms and its
// "NORIK"/"Alarms" rows.
#pragma once

#include "kernel/mapColumnPCell.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace pellimor {

class qorController;
class qorConfiguration;

using _mapStringData = std::map<std::string, _mapColumnPCell, std::less<>>;
using _mapIntData = std::map<std::int32_t, _mapColumnPCell>;

// At most this many alarms are described; class numbers run from 1 to it.
inline constexpr int kMaxAlarmClasses = 5;

class NorikAlarms {
public:
    NorikAlarms() = default;

    // Files the alarm row under its "#class_alarm_id" text and under the next alarm number (inserting or
    // replacing); the caller keeps ids unique and has written that number into the row.
    void addAlarm(const _mapColumnPCell& row);
    // Validates the signal row's alarm class, rewrites a described class to its number and records the row's node
    // under the class; a class the row may not carry is reported against the row and its cell removed. The
    // configuration tells whether an operator station is described (named classes need one).
    void checkSignalAlarmClass(_mapColumnPCell& row, const qorConfiguration& configuration);
    // The class signals of every node of every class and, unless `station` is the configuration's stub, the
    // station's catalogue entries, general alarms and "NORIK"/"Alarms" rows. Nothing for a null station.
    void addAlarmSignals(qorController* station, const qorConfiguration& configuration);

    _mapStringData m_alarmsById;
    _mapIntData m_alarmsByNumber;
    std::map<std::int32_t, std::set<std::string, std::less<>>> m_classNodes;
};

} // namespace pellimor
