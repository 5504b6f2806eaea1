/*
 * Sums up the alarms of one class of signals into a single discrete output. After an applied row,
 * each tact writes the value of its expression; otherwise the tact scans the members' alarm flags.
 * A remembered list of alarmed numbers tells a new alarm from a standing one, and count, sum and
 * sum of squares form the fingerprint that the first tact compares.
 */
#include "TGeneralAlarm.h"

#include "DExprParser.h"
#include "TSignal.h"

#include <algorithm>

namespace norik {

// Node 1, class 1 gives output 3; node 2, class 5 gives 1057.
TGeneralAlarm::TGeneralAlarm(mainClass* main, uint16_t alarmClass, uint16_t nodeNumber)
    : classNumber(alarmClass), m(main), output(1050u * nodeNumber - 1048u + alarmClass)
{
    DiscretWrite(output, kDefined);
}

void TGeneralAlarm::applyRow(const TAlarmInit& init)
{
    row = init;
    configured = 1;
    output = init.AlarmDiscret;
    expressionParsed =
        static_cast<uint8_t>(DExprParser::instance().parseDiscret(fieldText(init.AlarmString), expression, false));
}

void TGeneralAlarm::tact(bool first)
{
    if (configured) {
        if (!expressionParsed)
            return;
        // The mask is static, shared by all expressions, so it is set right before the test.
        stDiscret::testMask = kUndefined;
        const bool allUndefined = expression.operandTest(true, TEST_ALL);
        DiscretWrite(output, allUndefined ? 0xC000 : static_cast<uint16_t>(kDefined + expression.evaluate()));
        return;
    }
    if (members.empty()) {
        state = 0;
        write();
        return;
    }
    // Squares separate sets that count and sum cannot: 3 and 5 give 2, 8, 34, while 2 and 6 give
    // 2, 8, 40.
    uint16_t count = 0;
    uint16_t sum = 0;
    uint32_t squares = 0;
    bool newAlarm = false;
    // The first tact shows the state it settled on; later ones write only what the tact decides: a new alarm
    // raises the output and an empty count clears it, while the members that stay alarmed leave it as it is (it
    // may have been acknowledged meanwhile).
    bool due = first;
    const auto counted = [&](uint16_t number) {
        ++count;
        sum = static_cast<uint16_t>(sum + number);
        squares += uint32_t{number} * number;
    };
    if (first) {
        alarmedMembers.clear();
        for (const TSignal* member : members) {
            if (member->isAlarmed) {
                alarmedMembers.push_back(member->NumberSignal);
                counted(member->NumberSignal);
            }
        }
        if (count != alarmedCount || sum != alarmedSum || squares != alarmedSquares)
            state = 1;
    } else {
        // Looking up each number catches a swap: if one member clears as another raises, the count
        // stays 1 but the alarm is still new.
        for (const TSignal* member : members) {
            const uint16_t number = member->NumberSignal;
            const auto found = std::find(alarmedMembers.begin(), alarmedMembers.end(), number);
            if (found != alarmedMembers.end()) {
                if (member->isAlarmed)
                    counted(number);
                else
                    alarmedMembers.erase(found);
            } else if (member->isAlarmed) {
                alarmedMembers.push_back(number);
                counted(number);
                newAlarm = true;
            }
        }
        if (count > alarmedCount)
            newAlarm = true;
        if (newAlarm)
            state = 1;
        else if (count == 0)
            state = 0;
        due = newAlarm || count == 0;
    }
    alarmedCount = count;
    alarmedSum = sum;
    alarmedSquares = squares;
    if (due)
        write();
}

} // namespace norik
