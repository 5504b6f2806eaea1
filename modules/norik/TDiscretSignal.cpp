/*
 * Keeps the state of one discrete signal and publishes it as status, retranslation, display and
 * alarm words. A source word passes from onSourceInput to evaluateInput, which picks one decoder:
 * generalised expression, GPS status, two inputs or coded value. The alarm check follows, then the
 * function action, the change stamp, the display and the status. Alarms on change compare with
 * isLastState and prevRetrDPState, so these are moved forward after the check and not before it.
 * The tact event saves an image of the state, which the constructor takes back through
 * restoreSaved, while process drives commands, time-outs and summaries between inputs.
 */
#include "TDiscretSignal.h"

#include "DExprParser.h"
#include "TDevice.h"
#include "mainClass.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace norik {

namespace {

constexpr uint32_t kGspHoldMilliseconds = 1800000; // a GPS status of 0-3 keeps the state for 30 minutes
constexpr uint16_t kUndefinedButValid = 3887;      // an undefined source word with this value is taken as defined
constexpr uint16_t kSourceValueMask = 0x3FCF;      // the value of a source word without its repair and manual bits
constexpr uint16_t kSourceRepairBit = 0x10;
constexpr uint16_t kSourceManualBit = 0x20;
constexpr uint32_t kLedTestMilliseconds = 3500;
constexpr uint32_t kDisplayOverrideMilliseconds = 2999;
constexpr uint32_t kPairSilenceMilliseconds = 1999;
constexpr uint16_t kRetranslationUndefined = 0x8016;

// Time-outs come in seconds; kept as 32-bit milliseconds, so that 70 s stays 70 s.
int32_t timeoutFromSeconds(uint32_t seconds)
{
    // Zero seconds become 5 ms, not an endless wait. The largest value converted exactly is
    // 2147483 s; from 2147484 s on, the product would pass the 32-bit signed range, so the result
    // stays at its maximum.
    if (seconds == 0)
        return 5;
    if (seconds > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) / 1000)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(seconds * 1000);
}

} // namespace

TDiscretSignal::TDiscretSignal(DAppComp* owner, mainClass* main, const TBaseInitD& record, uint16_t rowIndex,
                               uint16_t ordinal)
    : TSignal(owner, main, ordinal), bagRowIndex(rowIndex)
{
    BaseInitD = record;
    Cur_GlobalNumber = record.D_GlobalNumber;
    Cur_Impuls = record.D_Impuls;
    Cur_isDiscretEnd = record.D_DiscretEnd;
    Cur_Command = record.D_Command;
    workMode = Cur_Command != 0 ? 1 : 0;

    // An unreadable text is traced and leaves both state values and the double-point flag as they
    // were initialised in the class.
    const std::string stateText = fieldText(record.D_01_State);
    uint16_t state0 = 0;
    uint16_t state1 = 1;
    bool doublePoint = false;
    if (readStateText(stateText, state0, state1, doublePoint)) {
        valueOfState_0 = state0;
        valueOfState_1 = state1;
        isWorkAsDP = doublePoint ? 1 : 0;
    } else {
        TracePrintf("NORIK: D(%d), bad 0/1 state = <%s>.\n", Cur_GlobalNumber, traceText(stateText).c_str());
    }
    isWorkAsDP |= record.D_DP;

    takeDevices(record.D_Device, record.D_DeviceOn, record.D_DeviceOff);

    encodePulse();
    // The saved state has to be back before the alarm word is written and the source is evaluated,
    // because both build on isUndef, isAlarmed and the manual reason taken from the record.
    restoreSaved();

    if (record.D_Handle || Cur_Command == DEVICES_SUMMARY || Cur_Command == SWITCHES_SUMMARY)
        isUndef = 0;
    writeDiscret(discretNumber(OFS_ALARM), isUndef ? 0xC000 : static_cast<uint16_t>(kDefined + isAlarmed),
                 &LastDiscretChangeTime);
    evaluateInput(false, 0, nullptr);
    // Cleared a second time because the evaluation just above may have set it from the source,
    // while a summary signal takes its state from the main class in process.
    if (Cur_Command == DEVICES_SUMMARY || Cur_Command == SWITCHES_SUMMARY)
        isUndef = 0;
    priority = Cur_Command == PRIORITY_ANALOG ? 0 : 0xFFFF;
}

// Reads "state0/state1". An empty text or "-" means 0/1. The pairs 1/2 and 2/1 also mark a double
// point: "1/2" gives state0 = 1, state1 = 2 and doublePoint true, while "0/5" gives an ordinary
// signal. On failure the two state values are left untouched.
bool TDiscretSignal::readStateText(const std::string& text, uint16_t& state0, uint16_t& state1, bool& doublePoint)
{
    doublePoint = false;
    if (text.empty() || text == "-") {
        state0 = 0;
        state1 = 1;
        return true;
    }
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return false;
    const auto number = [](const std::string& digits, uint16_t& value) {
        // Five digits at most keep the sum well inside 32 bits; the range check below then takes
        // 65535 and refuses 65536. An empty side, as in "1/", is refused here too.
        if (digits.empty() || digits.size() > 5)
            return false;
        uint32_t result = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return false;
            result = result * 10 + static_cast<uint32_t>(c - '0');
        }
        if (result > 0xFFFF)
            return false;
        value = static_cast<uint16_t>(result);
        return true;
    };
    uint16_t first = 0;
    uint16_t second = 0;
    if (!number(text.substr(0, slash), first) || !number(text.substr(slash + 1), second))
        return false;
    state0 = first;
    state1 = second;
    doublePoint = (first == 1 && second == 2) || (first == 2 && second == 1);
    return true;
}

// ---- State ----------------------------------------------------------------------------------------------------------

void TDiscretSignal::setManualState(int value)
{
    isState = value ? 1 : 0;
    // A double point carries its state twice, so a manual value has to set both, or the status and
    // retranslation words would disagree.
    if (isDoublePoint(false))
        dwRetrDPState = value ? DP_ON : DP_OFF;
}

int TDiscretSignal::isDoublePoint(bool configOnly) const
{
    // The configured flag wins. With configOnly set, a double point that comes from the state text
    // or from extra parameter 20 is reported as 0.
    if (BaseInitD.D_DP)
        return BaseInitD.D_DP;
    return configOnly ? 0 : isWorkAsDP;
}

int TDiscretSignal::isStateChanged() const
{
    if (isDoublePoint(false))
        return dwRetrDPState != prevRetrDPState ? 1 : 0;
    return isState ^ isLastState;
}

void TDiscretSignal::stampChange(uint8_t newState)
{
    // The comparison has to come before the assignment; repeating the same state keeps the time of
    // the last real change.
    if (newState != isState)
        LastDiscretChangeTime = currentTime();
    isState = newState;
}

// ---- Source evaluation ----------------------------------------------------------------------------------------------

void TDiscretSignal::evaluateInput(bool fromNotify, uint16_t word, const TTime* time)
{
    TTime eventTime = time ? *time : currentTime();
    // Without a notification the word and time passed in are ignored and the source is read again,
    // which is why callers pass 0 and nullptr. A source that has no time yet gets the current one.
    if (!fromNotify) {
        TTimeUs exact{0, 0};
        DiscretGet(discretNumber(OFS_SOURCE), &word, &exact, nullptr);
        eventTime = kelmarTimeFromUs(exact);
        if (isZeroTime(eventTime))
            eventTime = currentTime();
    }
    if (isEquipmentDiagnSignal)
        return; // the equipment summary follows its equipment inputs only
    // A word equal to kUndefined leaves state and isUndef as they are. Generalised signals go on,
    // since their value comes from the operands and not from this word.
    if (word == kUndefined && !isGeneralizedSignal)
        return;
    // Repair freezes the signal altogether. Manual mode does the same unless the main class asks
    // for sources to be evaluated in manual.
    if ((BaseInitD.D_Handle && !m->evaluateSourcesInManual) || isRepair)
        return;

    if (isGeneralizedSignal) {
        evaluateGeneralized();
        // The alarm check compares with isLastState, so the new state is copied there afterwards;
        // in the other order sound 3 would not see a change.
        checkAlarm(0);
        isLastState = isState;
        return;
    }
    if (Cur_Command == GSP_STATUS) {
        evaluateGspStatus(word);
        return;
    }
    if (BaseInitD.D_DP) {
        evaluateTwoInputs();
        return;
    }
    evaluateCoded(word, eventTime);
}

void TDiscretSignal::evaluateGeneralized()
{
    // testMask is a static member shared by all expressions, so it is set again directly before
    // each operandTest. A mask left over from another test would silently change the answer.
    stDiscret& expression = genSignal;
    if (Cur_Command == LOCAL_EQUIPMENT_DIAG || Cur_Command == LOCAL_EQUIPMENT_DIAG_INV) {
        int result;
        stDiscret::testMask = 0x8040;
        if (expression.operandTest(true, TEST_ANY)) {
            result = 1;
        } else {
            stDiscret::testMask = 0x0006;
            if (expression.operandTest(false, TEST_ALL)) {
                result = 0;
            } else {
                // Values 1 and 6 give 0 and any other value gives 1; LOCAL_EQUIPMENT_DIAG_INV
                // turns that round below. This branch ends with isUndef at 0, so an equipment
                // diagnosis answers 0 or 1 even when operands are undefined.
                const int value = expression.evaluate();
                result = (value == 1 || value == 6) ? 0 : 1;
            }
        }
        if (Cur_Command == LOCAL_EQUIPMENT_DIAG_INV)
            result = result ? 0 : 1;
        stampChange(static_cast<uint8_t>(result));
        isUndef = 0;
        return;
    }

    bool undefined;
    int value;
    // The three branches differ in how undefined operands count: a plain signal and one with
    // UndefOnAnyUndef test with TEST_ANY, the rest with TEST_ALL. The masks differ as well, so
    // they cannot be merged without changing results.
    if (genKind == GENERALIZED_TYPE_SIGNAL_PLAIN) {
        stDiscret::testMask = 0x8000;
        const bool anyUndefined = expression.operandTest(true, TEST_ANY);
        value = expression.evaluate();
        undefined = anyUndefined || (value & 0x8000);
    } else if (expression.config && expression.config->UndefOnAnyUndef) {
        stDiscret::testMask = 0x8040;
        const bool anyUndefined = expression.operandTest(true, TEST_ANY | TEST_UNDEF_FIRST);
        value = expression.evaluate();
        undefined = anyUndefined || (value & 0x8040);
        if (!undefined) {
            stDiscret::testMask = 0x0002;
            if (expression.operandTest(false, TEST_ALL))
                value = 2;
        }
    } else {
        stDiscret::testMask = 0x8042;
        const bool allUndefined = expression.operandTest(true, TEST_ALL);
        value = expression.evaluate();
        undefined = allUndefined || (value & 0x8040);
    }
    // A value of 2 counts as undefined. The state is kept, and the change time is stamped on entry
    // alone, so a signal that stays undefined keeps the time at which it became so.
    if (undefined || value == 2) {
        if (!isUndef) {
            LastDiscretChangeTime = currentTime();
            isUndef = 1;
        }
        return;
    }
    stampChange(value != 0 ? 1 : 0);
    isUndef = 0;
}

// A value above 3 sets the state at once. A value of 0 to 3 starts the hold and leaves the state
// as it is until the hold has run out, so a short loss does not show. The timer lives in the main
// class, where 0 means not running. An undefined word drops both state and hold immediately.
void TDiscretSignal::evaluateGspStatus(uint16_t word)
{
    isUndef = (word & kUndefined) ? 1 : 0;
    if (isUndef) {
        isState = 0;
        m->gspHoldTimer = 0;
        return;
    }
    if ((word & kValueMask) > 3) {
        isState = 1;
        m->gspHoldTimer = 0;
        return;
    }
    if (m->gspHoldTimer == 0) {
        const uint32_t until = TimeAxis() + kGspHoldMilliseconds;
        // A computed end of exactly 0 is stored as 1, or the hold would look as if it had not been
        // started.
        m->gspHoldTimer = until == 0 ? 1 : until;
    } else if (m->gspHoldExpired()) {
        isState = 0;
        m->gspHoldTimer = 0;
    }
}

void TDiscretSignal::evaluateTwoInputs()
{
    uint16_t on = 0;
    uint16_t off = 0;
    TTimeUs onTime{0, 0};
    TTimeUs offTime{0, 0};
    DiscretGet(discretNumber(OFS_SOURCE), &on, &onTime, nullptr);
    DiscretGet(discretNumber(OFS_SOURCE2), &off, &offTime, nullptr);
    // The event takes the time and the discrete number of whichever input changed last; at equal
    // seconds the microseconds decide, and on a full tie the first source is used.
    const bool offNewer = offTime.s > onTime.s || (offTime.s == onTime.s && offTime.us > onTime.us);
    const TTime eventTime = kelmarTimeFromUs(offNewer ? offTime : onTime);
    const uint32_t newerSource = discretNumber(offNewer ? OFS_SOURCE2 : OFS_SOURCE);

    if ((on | off) & kUndefined) {
        isUndef = 1;
        return;
    }
    // On/off pairs 1/0 and 0/1 are final states and end a pending wait. Pairs 0/0 and 1/1 go
    // through holdIntermediate first. Any other pair, such as 2/0, changes nothing.
    const uint16_t x = on & kValueMask;
    const uint16_t y = off & kValueMask;
    if (x == 1 && y == 0) {
        isState = 1;
        dwRetrDPState = DP_ON;
        isUndef = 0;
        isLastDPUndef = 0;
    } else if (x == 0 && y == 1) {
        isState = 0;
        dwRetrDPState = DP_OFF;
        isUndef = 0;
        isLastDPUndef = 0;
    } else if (x == y && x <= 1) {
        holdIntermediate(x == 0, eventTime, newerSource);
    }
}

void TDiscretSignal::evaluateCoded(uint16_t word, const TTime& eventTime)
{
    const uint8_t wasUndefined = isUndef;
    isUndef = (word & kUndefined) ? 1 : 0;
    if (DBG_mode_Single_State) {
        TracePrintf("D_InitState(%d):  lastIsU(%d), isU(%d), stateVal(%d)\n", Cur_GlobalNumber, wasUndefined, isUndef,
                    word & kValueMask);
    }
    if (isUndef) {
        // A word with this value clears isUndef but still returns before decoding, so the state
        // from the previous word stands.
        if ((word & kValueMask) == kUndefinedButValid)
            isUndef = 0;
        if (handleReason == HANDLE_REASON_VALUE)
            handleReason = HANDLE_REASON_NONE;
        return;
    }

    // The repair and manual bits are masked out before the comparison: a word 0x31 gives code 1,
    // and its bits 0x10 and 0x20 are handled at the end of the method.
    const uint16_t code = word & kSourceValueMask;
    if (code == valueOfState_1 || code == valueOfState_0) {
        isState = code == valueOfState_1 ? 1 : 0;
        if (isWorkAsDP) {
            dwRetrDPState = code;
            isLastDPUndef = 0;
            isUndef = 0;
        }
    } else {
        isUndef = 1;
        if (isWorkAsDP) {
            // An unknown code below valueOfState_0 counts as 00 and any other as 11. With the
            // states 1/2, code 0 is 00 and code 3 is 11.
            const bool zeroZero = code < valueOfState_0;
            // A signal already shown as 00 or 11 moves between the two at once, while one coming
            // from a final state has to wait out the time-out first.
            if (dwRetrDPState == DP_00 || dwRetrDPState == DP_11) {
                dwRetrDPState = zeroZero ? DP_00 : DP_11;
                isLastDPUndef = 0;
            } else {
                holdIntermediate(zeroZero, eventTime, discretNumber(OFS_SOURCE));
            }
            // For a double point an intermediate position is a state of its own, so the undefined
            // flag set above is taken back. A single signal keeps it.
            isUndef = 0;
        }
    }

    if (word & kSourceRepairBit)
        setRepair(REPAIR_REASON_MEK);
    if (word & kSourceManualBit) {
        // The source can claim manual mode when no other reason holds and can end only its own
        // claim, so a manual mode set by configuration or by enterManual survives both.
        if (handleReason == HANDLE_REASON_NONE)
            handleReason = HANDLE_REASON_VALUE;
    } else if (handleReason == HANDLE_REASON_VALUE) {
        handleReason = HANDLE_REASON_NONE;
    }
}

// The first call notes the start time and returns. Later calls, from new words or from process
// while isLastDPUndef is set, check the time-out and then make the position visible and check the
// alarm. A final state arriving in between clears isLastDPUndef, so a normal switching movement
// raises nothing.
void TDiscretSignal::holdIntermediate(bool zeroZero, const TTime& eventTime, uint32_t source)
{
    if (!isLastDPUndef) {
        lastDPUndefTime = eventTime;
        isLastDPUndef = 1;
        return;
    }
    if (!intermediateTimedOut(zeroZero))
        return;
    dwRetrDPState = zeroZero ? DP_00 : DP_11;
    isUndef = 0;
    isLastDPUndef = 0;
    checkAlarm(source);
}

// The time-outs are compared in 32-bit milliseconds: as 16-bit numbers a 70 s time-out would end after 4.464 s.
bool TDiscretSignal::intermediateTimedOut(bool zeroZero) const
{
    if (isZeroTime(lastDPUndefTime))
        return true;
    const int32_t timeout = zeroZero ? TimeoutDP_00 : TimeoutDP_11;
    const uint64_t deadline = timeMilliseconds(lastDPUndefTime) + static_cast<uint64_t>(timeout < 0 ? 0 : timeout);
    // The deadline has to lie strictly in the past: with a start at 1000 ms and a time-out of 5
    // ms, 1005 still waits and 1006 has timed out.
    return deadline < timeMilliseconds(currentTime());
}

// ---- Alarm ----------------------------------------------------------------------------------------------------------

void TDiscretSignal::checkAlarm(uint32_t source)
{
    const int state = currentState();
    const uint16_t sound = BaseInitD.D_Sound;

    // With an alarm class the alarm stands as long as the condition does; without one, the code
    // below announces just the edge and leaves isAlarmed alone.
    if (BaseInitD.D_AlarmClass != 0) {
        bool raise = false;
        bool doublePointRaise = false;
        if (sound != 0) {
            // Sound 1 alarms on state 1, sound 2 on state 0 and sound 3 on any difference from
            // isLastState. An intermediate double point raises with any nonzero sound, but only
            // when its position differs from prevRetrDPState.
            raise = (sound == 1 && state == 1) || (sound == 2 && state == 0) || (sound == 3 && state != isLastState);
            doublePointRaise = isIntermediate() && dwRetrDPState != prevRetrDPState;
            raise = raise || doublePointRaise;
        }
        if (raise) {
            if (DBG_mode_MRK2_END) {
                TracePrintf("{%d}\n", Cur_GlobalNumber);
                TracePrintf("Check_DiscretAlarm (%d)\n", static_cast<int>(source));
                TracePrintf("isLastState = %d\n", isLastState);
                TracePrintf("tmpState = %d\n", state);
                TracePrintf("BaseInitD.D_Sound = %d\n", sound);
            }
            // isAlarmedBefore latches the raise: while the condition persists, the alarm time and
            // the unacknowledged flag are set once, though the alarm word is written on each
            // check.
            if (!isAlarmedBefore) {
                isAlarmed = 1;
                isNotKvit = 1;
                lastAlarmTime = discretTime(source);
                isAlarmedBefore = 1;
            }
            writeAlarmWord(doublePointRaise);
        } else {
            // Sound 3 (any change) leaves the alarm standing until it is acknowledged.
            if (isAlarmedBefore && sound != 3) {
                isAlarmed = 0;
                isAlarmedBefore = 0;
            }
            writeAlarmWord(false);
        }
        return;
    }
    if (Cur_Command != 0)
        return;
    // An event without alarm class: only the edge into the configured state is announced.
    const bool matching = (sound == 1 && state == 1) || (sound == 2 && state == 0);
    // A running command or a state that does not match rearms the edge, so the next match outside
    // a command is announced again.
    if ((isCmdDo && isCmdOnBegin) || !matching) {
        isAlarmedBefore = 0;
    } else if (!isAlarmedBefore) {
        isNotKvit = 1;
        lastAlarmTime = discretTime(source);
        writeAlarmWord(false);
        isAlarmedBefore = 1;
    }
}

void TDiscretSignal::writeAlarmWord(bool doublePointRaise)
{
    // An undefined signal publishes 0xC000, except when the alarm comes from the double point's
    // own position, where the alarm bit has to get through.
    const uint16_t word = (isUndef && !doublePointRaise) ? 0xC000 : static_cast<uint16_t>(kDefined + isAlarmed);
    writeDiscret(discretNumber(OFS_ALARM), word, &lastAlarmTime);
}

// ---- Service block --------------------------------------------------------------------------------------------------

uint16_t TDiscretSignal::statusWord() const
{
    uint16_t bits = commonStatusBits();
    if (isState)
        bits |= ST_STATE;
    if (isIntermediate())
        bits |= ST_UNDEF;
    if (isDoublePoint(false) && dwRetrDPState == DP_00)
        bits |= ST_DP_00;
    if (isDoublePoint(false) && dwRetrDPState == DP_11)
        bits |= ST_DP_11;
    return static_cast<uint16_t>(kDefined | bits);
}

void TDiscretSignal::writeStatus(const TTime* time)
{
    // While the device is busy nothing is written, so the status and both retranslation words keep
    // their previous contents together.
    if (isDeviceBusy())
        return;
    writeDiscret(discretNumber(OFS_STATUS), statusWord(), time);

    const bool doublePoint = isDoublePoint(false) != 0;
    // The flags have the same values as the manual and repair bits that evaluateCoded takes from a
    // source word. A signal in manual and repair with state 1 gives 32 + 16 + 1 = 49.
    const uint16_t flags = static_cast<uint16_t>((isManual() ? 32 : 0) + (isRepair ? 16 : 0));
    uint16_t retranslated = static_cast<uint16_t>(flags + (doublePoint ? dwRetrDPState : isState));
    uint16_t retranslatedState = static_cast<uint16_t>(flags + isState);
    if (isUndef) {
        retranslated = kRetranslationUndefined;
        retranslatedState = kRetranslationUndefined;
    } else if (isIntermediate()) {
        // An intermediate double point is undefined in the plain state word alone; the
        // double-point word still carries its 00 or 11.
        retranslatedState = kRetranslationUndefined;
    }
    const TTime* wordTime = time;
    // While undefined or intermediate, a double point's words carry the time at which the wait
    // began and not the time of this write.
    if (time && doublePoint && (isUndef || isIntermediate()))
        wordTime = &lastDPUndefTime;
    writeDiscret(discretNumber(OFS_RETR_DP), retranslated, wordTime);
    writeDiscret(discretNumber(OFS_RETR_DP_STATE), retranslatedState, wordTime);
    writeStatusTail(time);
}

void TDiscretSignal::writeDisplayState()
{
    if (ledTestBegin) {
        // During the lamp test both outputs show 2. When it ends, blockTU is worked out again from
        // the real block, because the test had taken it over.
        if (TimeAxis() - tLedBegin < kLedTestMilliseconds) {
            DiscretWrite(discretNumber(OFS_DISPLAY), kDefined + 2);
            DiscretWrite(discretNumber(OFS_TU_BLOCKED), kDefined + 2);
            return;
        }
        ledTestBegin = 0;
        blockTU = isBlockIgnored ? 0 : isBlock;
    }
    uint16_t word;
    if (isRepair || isUndef || isIntermediate())
        word = kDefined + 2;
    else if (Cur_Command == LOCAL_OR_DISTANCE && m->displayOverride != 0)
        word = static_cast<uint16_t>(kDefined + m->displayOverride);
    else
        word = static_cast<uint16_t>(kDefined + isState);
    DiscretWrite(discretNumber(OFS_DISPLAY), word);
}

void TDiscretSignal::writePairSupervision()
{
    // Code 2 stands for a running lamp test and 3 for inputs that have been silent for 2000 ms or
    // more. A pair in state 0 may stay silent without being reported.
    uint16_t code = 0;
    if (ledTestBegin)
        code = 2;
    else if (pairState != 0 && TimeAxis() - pairStamp > kPairSilenceMilliseconds)
        code = 3;
    DiscretWrite(discretNumber(OFS_PAIR_SUPERVISION), static_cast<uint16_t>(kDefined + code));
}

// ---- Expressions and extra parameters -------------------------------------------------------------------------------

int TDiscretSignal::setExpression(const std::string& text, int kind)
{
    // The ban expressions are handled by this call, so for TUON and TUOFF its result stands. Each
    // other known kind overwrites the result, and an unknown kind returns 0 without a new
    // evaluation.
    int result = setBanExpression(text, kind);
    switch (kind) {
    case GENERALIZED_TYPE_TUON:
    case GENERALIZED_TYPE_TUOFF:
        break;
    case GENERALIZED_TYPE_SIGNAL:
    case GENERALIZED_TYPE_SIGNAL_PLAIN: {
        const bool references = kind == GENERALIZED_TYPE_SIGNAL && Cur_Command != LOCAL_EQUIPMENT_DIAG_INV;
        result = DExprParser::instance().parseDiscret(text, genSignal, references);
        isGeneralizedSignal = static_cast<uint8_t>(result);
        genKind = kind;
        break;
    }
    case GENERALIZED_TYPE_EQUIPMENT:
        result = m->buildEquipmentList(this, text);
        isEquipmentDiagnSignal = static_cast<uint8_t>(result);
        if (result)
            isUndef = 0;
        break;
    default:
        return 0;
    }
    if (!result)
        traceBadExpression("D", kind, text);
    // Evaluated even after a failed parse: isGeneralizedSignal is then 0 and the signal goes back
    // to its own source.
    evaluateInput(false, 0, nullptr);
    return result;
}

void TDiscretSignal::applyExtraParam(const TSignalExtraParam& record)
{
    if (record.globalNumber != Cur_GlobalNumber)
        return;
    const uint32_t number = leadingNumber(fieldText(record.value));
    switch (record.code) {
    case 1:
    case 2:
        isKvit_Signal = record.code;
        dwKvitValue = static_cast<uint16_t>(number);
        break;
    case 20:
        isWorkAsDP = 1;
        break;
    case 21:
        TimeoutDP_00 = timeoutFromSeconds(number);
        break;
    case 22:
        TimeoutDP_11 = timeoutFromSeconds(number);
        break;
    case 40:
        // A nonzero pairStamp marks the paired inputs as in use, so a repeated parameter does not
        // enter the signal in KAList twice. For the same reason a time of 0 is stored as 1.
        if (pairStamp == 0)
            m->KAList.push_back(this);
        subscribe(kSubscribeDiscret, discretNumber(OFS_PAIR_A));
        subscribe(kSubscribeDiscret, discretNumber(OFS_PAIR_B));
        pairStamp = TimeAxis();
        if (pairStamp == 0)
            pairStamp = 1;
        break;
    case 60:
        // An analog priority signal keeps 0 whatever the parameter says. For the others 0 and
        // anything from 65535 up become 0xFFFF, so 70000 is not cut down to 4464.
        if (Cur_Command == PRIORITY_ANALOG)
            priority = 0;
        else if (number == 0 || number >= 65535)
            priority = 0xFFFF;
        else
            priority = static_cast<uint16_t>(number);
        break;
    default:
        break;
    }
    TSignal::applyExtraParam(record);
}

// ---- Saved records --------------------------------------------------------------------------------------------------

void TDiscretSignal::saveReserveImage()
{
    if (uint8_t* image = m->dumps.discretParams.record(bagRowIndex)) {
        TSaveDiscretParam r;
        // Clears the padding bytes too, so the image holds nothing but field values and zeros.
        std::memset(&r, 0, sizeof r);
        r.globalNumber = Cur_GlobalNumber;
        r.endTime = endTime;
        r.isCmdDo = isCmdDo;
        r.isCustomCmdDo = isCustomCmdDo;
        r.curCustomCmd = curCustomCmd;
        r.lastAlarmTime = savedTime(lastAlarmTime);
        r.LastDiscretChangeTime = savedTime(LastDiscretChangeTime);
        r.ledTestBegin = ledTestBegin;
        r.tLedBegin = tLedBegin;
        r.isAlarmedBefore = isAlarmedBefore;
        r.isLastHandleUndef = isLastHandleUndef;
        r.isLastHandleStateD = isLastHandleStateD;
        r.isLastState = isLastState;
        r.isCmdOnBegin = isCmdOnBegin;
        r.isCmdOffBegin = isCmdOffBegin;
        r.workModeTime = savedTime(workModeTime);
        r.workMode = static_cast<uint8_t>(workMode);
        r.dwRetrDPState = dwRetrDPState;
        r.isUndef = isUndef;
        r.isAlarmed = isAlarmed;
        r.isNotKvit = isNotKvit;
        r.isRepair = isRepair;
        r.isBlock = isBlock;
        r.isBlockIgnored = isBlockIgnored;
        r.blockType = blockType;
        r.repairReason = repairReason;
        r.handleReason = handleReason;
        std::memcpy(image, &r, sizeof r);
    }
    if (uint8_t* image = m->dumps.discretState.record(bagRowIndex)) {
        const TSaveDiscretState r{Cur_GlobalNumber, isState};
        std::memcpy(image, &r, sizeof r);
    }
}

// The signal's saved records, created zeroed when there are none. A record of all zeros (a signal new to the
// saved state) leaves the construction values of the undefined flags; zero times are not taken.
void TDiscretSignal::restoreSaved()
{
    bool created = false;
    const std::vector<uint8_t>& params =
        savedRecord(m->discretParams, Cur_GlobalNumber, sizeof(TSaveDiscretParam), false, &created);
    if (created)
        TracePrintf("NORIK: D(%d) новый.\n", Cur_GlobalNumber);
    const std::vector<uint8_t>& state =
        savedRecord(m->discretStates, Cur_GlobalNumber, sizeof(TSaveDiscretState), true);
    isState = state[4] ? 1 : 0;

    TSaveDiscretParam r;
    std::memcpy(&r, params.data(), sizeof r);
    // A single nonzero byte makes the record count as saved. Otherwise isUndef, isLastHandleUndef
    // and the double-point state keep their construction values, where zeros would claim a defined
    // state that was not there.
    const bool saved = std::any_of(params.begin(), params.end(), [](uint8_t b) { return b != 0; });
    restoreCommon(r.blockType, r.isBlock, r.isBlockIgnored, r.isRepair, r.repairReason, r.handleReason, saved);
    if (saved) {
        isUndef = r.isUndef;
        isLastHandleUndef = r.isLastHandleUndef;
        dwRetrDPState = r.dwRetrDPState;
        prevRetrDPState = r.dwRetrDPState;
    }
    restoreTimes(fromSavedTime(r.LastDiscretChangeTime), fromSavedTime(r.lastAlarmTime), fromSavedTime(r.workModeTime),
                 r.workMode);
    endTime = r.endTime;
    isCmdDo = r.isCmdDo;
    isCustomCmdDo = r.isCustomCmdDo;
    curCustomCmd = r.curCustomCmd;
    ledTestBegin = r.ledTestBegin;
    tLedBegin = r.tLedBegin;
    isAlarmedBefore = r.isAlarmedBefore;
    isLastHandleStateD = r.isLastHandleStateD;
    isLastState = r.isLastState;
    isCmdOnBegin = r.isCmdOnBegin;
    isCmdOffBegin = r.isCmdOffBegin;
    isAlarmed = r.isAlarmed;
    isNotKvit = r.isNotKvit;
    // A custom command whose start lies more than an hour away was not of this run's time axis.
    const uint32_t since = TimeAxis() - endTime;
    // The distance is unsigned, so both ends are tested: a start 10 ms ago gives 10 and one 10 ms
    // ahead gives 4294967286, and both are kept. What lies between the two limits is dropped.
    if (isCustomCmdDo && since > kRestoredCommandAge && since < 0u - kRestoredCommandAge)
        isCustomCmdDo = 0;
    // A restored command takes the busy flag again, since the flag itself is not part of the
    // record.
    if (isCmdDo || isCustomCmdDo)
        *cmdBusy = 1;

    // Configuration beats the record. A saved configuration reason that no longer applies is
    // dropped, while a manual mode entered through enterManual sets D_Handle again, because the
    // fresh configuration record does not carry it.
    if (BaseInitD.D_Handle)
        handleReason = HANDLE_REASON_CFG;
    else {
        if (handleReason == HANDLE_REASON_CFG)
            handleReason = HANDLE_REASON_NONE;
        if (handleReason == HANDLE_REASON_ARM)
            BaseInitD.D_Handle = 1;
    }
    blockTU = ledTestBegin ? 1 : (isBlock && !isBlockIgnored ? 1 : 0);
}

// ---- Manual mode and acknowledge ------------------------------------------------------------------------------------

void TDiscretSignal::takeManualValue(int value)
{
    const uint8_t stateBefore = isState;
    setManualState(value);
    if (Cur_Command != 0 && isState != stateBefore)
        m->functionAction(*this);
    isLastHandleStateD = static_cast<uint16_t>(value);
    // A signal that alarms on every change compares with the manual value itself, not with the state before it.
    if (BaseInitD.D_Sound == 3)
        isLastState = static_cast<uint8_t>(value);
    checkAlarm(discretNumber(OFS_SOURCE));
    isLastState = static_cast<uint8_t>(value);
}

void TDiscretSignal::enterManual(int value, const TTime& time)
{
    // This reason is what lets the manual mode outlive a restart: restoreSaved looks for it.
    handleReason = HANDLE_REASON_ARM;
    LastDiscretChangeTime = time;
    isUndef = 0;
    isLastHandleUndef = 0;
    BaseInitD.D_Handle = 1;
    takeManualValue(value);
}

void TDiscretSignal::leaveManual()
{
    handleReason = HANDLE_REASON_NONE;
    LastDiscretChangeTime = currentTime();
    // Manual mode has to be off before the source word is replayed, or onSourceInput would turn
    // back without taking the real state. The replay goes through onDiscret, so the current word
    // is handled like a new one; 250000 microseconds are passed as 250 ms.
    BaseInitD.D_Handle = 0;
    const uint32_t source = discretNumber(OFS_SOURCE);
    uint16_t word = 0;
    TTimeUs time{0, 0};
    DiscretGet(source, &word, &time, nullptr);
    onDiscret(source, word, time.s, time.us / 1000);
}

void TDiscretSignal::handleCommand(int direction, const TTime& time)
{
    // A command is refused with result 9 unless the signal is in manual mode, and also when that
    // mode comes from the source's own manual bit.
    if (!BaseInitD.D_Handle || handleReason == HANDLE_REASON_VALUE) {
        writeResult(9, time);
        return;
    }
    // Any other direction leaves the value alone but is still confirmed with result 1.
    if (direction == 0 || direction == 1)
        takeManualValue(direction);
    LastDiscretChangeTime = time;
    writeCommandProgressPulse();
    DiscretWrite(discretNumber(OFS_END_VALUE), kDefined);
    writeResult(1, time);
}

// Acknowledging drops the unacknowledged flag and may send a value out: mode 1 writes it to the
// signal's own source, mode 2 to the acknowledge output. The alarm itself ends here for signals
// without alarm class or with sound 3. Others keep it until checkAlarm finds that the state has
// left the alarm condition.
void TDiscretSignal::acknowledge()
{
    isNotKvit = 0;
    if (isKvit_Signal == 1) {
        const TTime now = currentTime();
        writeDiscret(discretNumber(OFS_SOURCE), dwKvitValue, &now);
        LastDiscretChangeTime = now;
    } else if (isKvit_Signal == 2) {
        DiscretWrite(discretNumber(OFS_KVIT_OUT), static_cast<uint16_t>(dwKvitValue + kDefined));
        LastDiscretChangeTime = currentTime();
    }
    if (BaseInitD.D_AlarmClass == 0 || BaseInitD.D_Sound == 3) {
        isAlarmed = 0;
        isAlarmedBefore = 0;
        LastDiscretChangeTime = currentTime();
        writeAlarmWord(false);
    }
}

// ---- Framework ------------------------------------------------------------------------------------------------------

void TDiscretSignal::process()
{
    // In repair no command, ban or evaluation runs, but the display below is still written and
    // shows 2.
    if (!isRepair) {
        processCommands();
        evaluateBans();
        // Generalised signals follow their operands every tact; a double point waiting in 00 or 11 is looked at
        // again for its time-out.
        const uint8_t stateBefore = isState;
        // A waiting double point gets no further word from its source, so without this call its
        // time-out would not be noticed.
        if (isGeneralizedSignal || (isDoublePoint(false) && isLastDPUndef))
            evaluateInput(false, 0, nullptr);
        if (isGeneralizedSignal && Cur_Command != 0 && isState != stateBefore)
            m->functionAction(*this);
    }
    // Summary signals take their state here. Their alarm check stands at the end of the method,
    // and isLastState follows it.
    if (Cur_Command == DEVICES_SUMMARY)
        stampChange(static_cast<uint8_t>(m->devicesSummary(0)));
    else if (Cur_Command == SWITCHES_SUMMARY)
        stampChange(static_cast<uint8_t>(m->switchesSummary(0)));
    // The display state follows changes that a tact makes (time-outs, generalised signals, the end of a lamp test).
    writeDisplayState();
    // Only a signal with the paired-input retranslation has a supervision word to keep up.
    if (pairStamp != 0)
        writePairSupervision();
    // The time source's quality shows on the work-mode signals for a moment, then their own state again.
    if (Cur_Command == LOCAL_OR_DISTANCE && m->displayOverride != 0) {
        // The override belongs to the main class, so the first signal that finds it expired clears
        // it for all. The early return is reached by LOCAL_OR_DISTANCE signals alone and so does
        // not skip the summary step.
        if (TimeAxis() - m->displayOverrideStamp <= kDisplayOverrideMilliseconds)
            return;
        m->displayOverride = 0;
    }
    if (Cur_Command == DEVICES_SUMMARY || Cur_Command == SWITCHES_SUMMARY) {
        checkAlarm(0);
        isLastState = isState;
    }
}

void TDiscretSignal::onEvent(uint32_t code, uint32_t period)
{
    if (code != kEventTact)
        return;
    saveReserveImage();
    // The refresh flag is shared through the main class and cleared by the equipment signal that
    // handles it.
    if (isEquipmentDiagnSignal && m->needToRefreshEquipments) {
        checkAlarm(0);
        LastDiscretChangeTime = currentTime();
        m->needToRefreshEquipments = 0;
    }
    // Moving the previous position forward each tact keeps one intermediate position from raising
    // again at later alarm checks.
    if (isDoublePoint(false))
        prevRetrDPState = dwRetrDPState;
    // No new word may come when the hold runs out, so the source is read and replayed;
    // evaluateGspStatus then finds the hold expired and sets the state to 0.
    if (Cur_Command == GSP_STATUS && m->gspHoldExpired()) {
        const uint32_t source = discretNumber(OFS_SOURCE);
        uint16_t word = 0;
        TTimeUs time{0, 0};
        DiscretGet(source, &word, &time, nullptr);
        onDiscret(source, word, time.s, time.us / 1000);
    }
    TSignal::onEvent(code, period);
}

void TDiscretSignal::onSourceInput(uint32_t number, uint16_t word, const TTime& time)
{
    // In manual mode the source at most updates the evaluation and the alarm; the change stamp,
    // display and status are left to the manual path and the tact.
    if (BaseInitD.D_Handle) {
        if (m->evaluateSourcesInManual) {
            evaluateInput(true, word, &time);
            checkAlarm(number);
        }
        return;
    }
    // Taken before the evaluation, since the stamp below depends on whether state, undefined flag
    // or position moved.
    const uint8_t stateBefore = isState;
    const uint8_t undefinedBefore = isUndef;
    const int32_t doublePointBefore = dwRetrDPState;
    evaluateInput(true, word, &time);
    checkAlarm(number);
    // Runs on every defined word and not just on a change, so a repeated word repeats the action.
    if (Cur_Command != 0 && (word & kUndefined) == 0 && (word & kDefined) != 0)
        m->functionAction(*this);
    // The status word of every later tact carries the time of the last change, so a change of state through the
    // source stamps it with the source's time.
    if (word == kUndefined || isState != stateBefore || isUndef != undefinedBefore ||
        dwRetrDPState != doublePointBefore)
        LastDiscretChangeTime = time;
    writeDisplayState();
    writeStatus(&time);
    // Both previous values are updated last, because checkAlarm above compares against them.
    isLastState = isState;
    prevRetrDPState = dwRetrDPState;
}

// Combines the two paired inputs into one state: 1/0 gives 2, 0/1 gives 1, 0/0 gives 0 and 1/1
// gives 3, while an undefined input gives 0x8000. Other values keep the old state. The input that
// did not change is read back, and the stamp restarts the silence time of writePairSupervision.
void TDiscretSignal::onPairedInput(uint32_t number, uint16_t word)
{
    const bool isFirst = number == discretNumber(OFS_PAIR_A);
    const uint16_t first = isFirst ? word : DiscretRead(discretNumber(OFS_PAIR_A));
    const uint16_t second = isFirst ? DiscretRead(discretNumber(OFS_PAIR_B)) : word;
    pairStamp = TimeAxis();
    if (pairStamp == 0)
        pairStamp = 1;

    const uint16_t a = first & 0x1FFF;
    const uint16_t b = second & 0x1FFF;
    int16_t state = pairState;
    if ((first | second) & kUndefined)
        state = static_cast<int16_t>(0x8000);
    else if (a == 1 && b == 0)
        state = 2;
    else if (a == 0 && b == 1)
        state = 1;
    else if (a == 0 && b == 0)
        state = 0;
    else if (a == 1 && b == 1)
        state = 3;
    pairPrevState = pairState;
    pairState = state;
    // An output is worked out only when the pair leaves state 0; moves between other states end
    // here.
    if (pairPrevState != 0)
        return;

    pairOutputCode =
        static_cast<uint16_t>(2 * ((first & kDefined) ? 1 : 0) + ((state == 1 || (second & kDefined)) ? 1 : 0));
    // Two defined inputs give 2 + 1 = 3 and send nothing. With the first alone defined and state 2
    // the code is 2 and kDefined + 1 goes out; with the second alone defined the code is 1 and
    // plain kDefined goes out.
    if ((pairOutputCode == 1 || pairOutputCode == 2) && workMode == 1 && m->hasTimeQuality) {
        TTimeUs now{0, 0};
        TimeGetUs(&now);
        DiscretWriteWithTime(discretNumber(OFS_CMD_INPUT2), static_cast<uint16_t>(kDefined + (pairOutputCode == 2)),
                             &now, m->timeQuality);
    }
}

} // namespace norik
