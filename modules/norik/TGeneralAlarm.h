// One general alarm of NORIK (alarm classes 1-5): the signals of its class and the discrete that shows whether any
// of them raised an alarm, or, when configured by an "Alarms" row, an expression over other nodes' class signals.
#pragma once

#include "NorikCommon.h"
#include "stVar.h"

#include <cstdint>
#include <vector>

namespace norik {

class mainClass;
class TSignal;

class TGeneralAlarm {
public:
    // Output 1050 x node - 1048 + class, written 0x4000 at once.
    TGeneralAlarm(mainClass* main, uint16_t alarmClass, uint16_t nodeNumber);
    virtual ~TGeneralAlarm() = default;

    void addMember(TSignal* signal) { members.push_back(signal); }
    // An "Alarms" row of this class: its output and its expression (plain runtime numbers) replace the members'
    // summary.
    void applyRow(const TAlarmInit& row);
    // One tact: a configured alarm writes its expression; otherwise a new alarmed member sets the state, which
    // stays until every member is normal again or all alarms are acknowledged. The first tact compares the
    // alarmed members with the stored fingerprint instead.
    void tact(bool first);
    void write() const { DiscretWrite(output, static_cast<uint16_t>(kDefined + state)); }

    std::vector<TSignal*> members;
    uint16_t classNumber;
    TAlarmInit row{};
    uint8_t configured = 0;
    uint16_t alarmedCount = 0;
    uint16_t alarmedSum = 0;
    uint32_t alarmedSquares = 0;
    uint8_t state = 0;
    mainClass* m;
    uint32_t output;
    std::vector<uint16_t> alarmedMembers;
    stDiscret expression;
    uint8_t expressionParsed = 0;
};

} // namespace norik
