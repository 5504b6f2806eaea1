/*
 * Turns an analog input or formula into a status word, two value records and an alarm word.
 * Incoming records arrive through onAnalog, while formulas are read again in process; both lead to
 * evaluateInput, which takes the new value, compares it with the borders and writes the results.
 * Manual mode normally puts a held value in place of the incoming one, and repair suspends the
 * border check. BaseInitA is a working copy whose manual flag and borders change at run time,
 * while the default_ fields keep the configured borders. The tact event copies the state into the
 * save images, and restoreSaved brings saved state back at construction.
 */
#include "TAnalogSignal.h"

#include "DExprParser.h"
#include "mainClass.h"

#include <algorithm>
#include <cstring>

namespace norik {

// The configuration is copied first and the saved state laid over it. The defaults must be taken
// before restoreSaved, which may replace the borders in BaseInitA.
TAnalogSignal::TAnalogSignal(DAppComp* owner, mainClass* main, const TBaseInitA& record, uint16_t rowIndex,
                             uint16_t ordinal)
    : TSignal(owner, main, ordinal), bagRowIndex(rowIndex)
{
    BaseInitA = record;
    Cur_GlobalNumber = record.A_GlobalNumber;
    Cur_Impuls = record.A_Impuls;
    Cur_isDiscretEnd = record.A_DiscretEnd;
    default_LAlarmBorder = record.A_LAlarmBorder;
    default_LWarningBorder = record.A_LWarningBorder;
    default_HWarningBorder = record.A_HWarningBorder;
    default_HAlarmBorder = record.A_HAlarmBorder;

    takeDevices(record.A_Device, record.A_DeviceOn, record.A_DeviceOff);

    encodePulse();
    restoreSaved();

    // Tests the configured flag in record, because restoreSaved may have set BaseInitA.A_Handle
    // itself: a signal put into manual at run time keeps its saved isUndef. This has to follow
    // restoreSaved, which loads isUndef.
    if (record.A_Handle)
        isUndef = 0;
    // Without an alarm class the signal never raises an alarm; with one the alarm is unknown until the first
    // evaluation.
    uint16_t alarmWord = kDefined;
    if (record.A_AlarmClass != 0)
        alarmWord = isUndef ? 0xC000 : static_cast<uint16_t>(kDefined + isAlarmed);
    writeDiscret(discretNumber(OFS_ALARM), alarmWord, &LastDiscretChangeTime);
}

namespace {

constexpr uint16_t kRecordRepairBit = 0x10;
constexpr uint16_t kRecordManualBit = 0x20;

// Both bits are tested, so a record with flags 0 is refused just like one marked undefined.
bool isDefinedRecord(const ANALOG& record)
{
    return (record.flags & kUndefined) == 0 && (record.flags & kDefined) != 0;
}

} // namespace

// ---- Evaluation -----------------------------------------------------------------------------------------------------

void TAnalogSignal::writeSetpoints()
{
    float* current[] = {&BaseInitA.A_LAlarmBorder, &BaseInitA.A_LWarningBorder, &BaseInitA.A_HWarningBorder,
                        &BaseInitA.A_HAlarmBorder};
    const float defaults[] = {default_LAlarmBorder, default_LWarningBorder, default_HWarningBorder,
                              default_HAlarmBorder};
    const bool allZero = *current[0] == 0.0f && *current[1] == 0.0f && *current[2] == 0.0f && *current[3] == 0.0f;
    // Four zero borders count as not set and give way to the defaults, but only once: the flag
    // stops a repeat when the defaults are zero too. onAnalog clears the flag with each border it
    // accepts, so zeroing the last nonzero border brings the configured ones back.
    if (allZero && !isDefaultSetpoints) {
        for (int i = 0; i < 4; ++i)
            *current[i] = defaults[i];
        isDefaultSetpoints = 1;
    }
    const uint32_t offsets[] = {AOFS_LALARM, AOFS_LWARNING, AOFS_HWARNING, AOFS_HALARM};
    for (int i = 0; i < 4; ++i) {
        const ANALOG record{0, *current[i]};
        AnalogWrite(analogNumber(offsets[i]), &record);
    }
}

// Sets and clears HANDLE_REASON_VALUE only, so manual mode from the configuration or from
// enterManual is left alone. A_Handle is not touched, so evaluateSource goes on taking incoming
// values.
void TAnalogSignal::followManualFlag(uint16_t flags)
{
    if (flags & kRecordManualBit) {
        if (handleReason == HANDLE_REASON_NONE)
            handleReason = HANDLE_REASON_VALUE;
    } else if (handleReason == HANDLE_REASON_VALUE) {
        handleReason = HANDLE_REASON_NONE;
    }
}

// A generalised analog: operands that are undefined (any of them for kind 5, all for kind 3) make the value
// undefined; a record that is exactly 0x8000 is no news.
bool TAnalogSignal::evaluateExpression()
{
    if (isRepair)
        return false;
    // The mask is a static of stAnalog and not part of this signal, so it is set again before each
    // operand test.
    stAnalog::testMask = kUndefined;
    const int mode = expressionKind == GENERALIZED_TYPE_SIGNAL_PLAIN ? TEST_ANY : TEST_ALL;
    const ANALOG record =
        analogExpression.operandTest(true, mode) ? ANALOG{kUndefined, 0.0f} : analogExpression.evaluateAnalog();
    if (record.flags == kUndefined)
        return false;
    if (record.flags & kUndefined) {
        // Stamped only on the change into undefined, not on each tact that stays so; isState keeps
        // the last defined value.
        if (!isUndef) {
            isUndef = 1;
            LastDiscretChangeTime = currentTime();
        }
    } else {
        isState = record.value;
        isUndef = 0;
    }
    return true;
}

bool TAnalogSignal::evaluateSource()
{
    // The held manual value stands in for the source here; true lets the border check run on it.
    if (BaseInitA.A_Handle && !m->evaluateSourcesInManual) {
        isState = isLastHandleStateA;
        return true;
    }
    ANALOG record{0, 0.0f};
    AnalogGet(analogNumber(AOFS_SOURCE), &record);
    if (isPBlocked)
        return false;
    const bool undefined = (record.flags & kUndefined) != 0;
    // In a repair with another reason the incoming value is not taken, only its manual flag. An
    // undefined record counts as having no flag and so ends HANDLE_REASON_VALUE.
    if (isRepair && repairReason != REPAIR_REASON_MEK) {
        followManualFlag(undefined ? 0 : record.flags);
        return true;
    }
    // This repair came with the value and ends with it: an undefined record or one still carrying
    // the repair bit keeps it, while a defined one without the bit clears it and is then taken as
    // a normal value below.
    if (isRepair) { // by the incoming value
        if (undefined) {
            if (handleReason == HANDLE_REASON_VALUE)
                handleReason = HANDLE_REASON_NONE;
            return true;
        }
        if (record.flags & kRecordRepairBit)
            return true;
        isRepair = 0;
        repairReason = REPAIR_REASON_NONE;
    }
    // Kept whole, because writeValue passes these flags on while the signal is undefined.
    undefValue = record.flags;
    if (record.flags == kUndefined)
        return false;
    if (undefined) {
        isUndef = 1;
        if (handleReason == HANDLE_REASON_VALUE)
            handleReason = HANDLE_REASON_NONE;
        return true;
    }
    isUndef = 0;
    isState = record.value;
    // isState has to be set by now: setRepair writes the value out at once.
    if (record.flags & kRecordRepairBit)
        setRepair(REPAIR_REASON_MEK);
    followManualFlag(record.flags);
    return true;
}

// Strict comparisons on every evaluation, without hysteresis.
void TAnalogSignal::checkBorders(const TTime& now)
{
    const TBaseInitA& b = BaseInitA;
    const bool noSetpoints = b.A_LAlarmBorder == 0.0f && b.A_LWarningBorder == 0.0f && b.A_HWarningBorder == 0.0f &&
                             b.A_HAlarmBorder == 0.0f;
    if (b.A_AlarmClass == 0 || noSetpoints) {
        isAlarmedBefore = 0;
        isAlarmedOld = 0;
        isAlarmed = 0;
        return;
    }
    const float v = isState;
    // At most one flag per side is set, and the comparisons are strict. With borders 10, 20, 80,
    // 90 a value of 5 sets only the low alarm, while 10 and 15 set only the low warning, and 20
    // sets none.
    isLessDownAlarmBorder = v < b.A_LAlarmBorder ? 1 : 0;
    isLessDownBorder = !isLessDownAlarmBorder && v < b.A_LWarningBorder ? 1 : 0;
    isOverUpAlarmBorder = v > b.A_HAlarmBorder ? 1 : 0;
    isOverUpBorder = !isOverUpAlarmBorder && v > b.A_HWarningBorder ? 1 : 0;
    if (isLessDownAlarmBorder || isOverUpAlarmBorder) {
        // Only the step into alarm is stamped. A jump from below the low alarm border to above the
        // high one, with no evaluation in between, stays the same alarm and keeps its time.
        if (!isAlarmedBefore) {
            isAlarmedBefore = 1;
            isAlarmed = 1;
            if (!isAlarmedOld) {
                LastDiscretChangeTime = now;
                lastAlarmTime = now;
                isAlarmedOld = 1;
                isNotKvit = 1;
            }
        }
    } else if (isAlarmedBefore) {
        // isNotKvit is not cleared here: the alarm ends, but its mark stays set.
        isAlarmedBefore = 0;
        isAlarmedOld = 0;
        isAlarmed = 0;
        LastDiscretChangeTime = now;
    }
    const uint16_t alarmWord = isUndef ? 0xC000 : static_cast<uint16_t>(kDefined + isAlarmed);
    writeDiscret(discretNumber(OFS_ALARM), alarmWord, &lastAlarmTime);
}

void TAnalogSignal::evaluateInput(bool, uint16_t, const TTime*)
{
    // Comes before the evaluation, so that checkBorders already sees any defaults put back here.
    if (BaseInitA.A_AlarmClass != 0)
        writeSetpoints();
    const TTime now = currentTime();
    const bool alarmStep = isGeneralizedSignal ? evaluateExpression() : evaluateSource();
    // False does not end the evaluation when a formula is in repair or a source signal has
    // isPBlocked set: status and last value are still written, without a border check.
    if (!alarmStep && (isGeneralizedSignal ? !isRepair : !isPBlocked))
        return; // a record that is exactly "undefined": nothing is written for this evaluation
    if (alarmStep && !isRepair && !isPBlocked)
        checkBorders(now);
    writeStatus(&now);
    writeValue();
}

void TAnalogSignal::writeValue()
{
    if (isDeviceBusy())
        return;
    // The two records differ only while the value is defined: in manual and repair the flagged one
    // carries 0x20 + 0x10 = 0x30 and the plain one 0. When undefined, both carry undefValue and
    // the mode bits are dropped.
    uint16_t flags = static_cast<uint16_t>((isManual() ? kRecordManualBit : 0) + (isRepair ? kRecordRepairBit : 0));
    if (isUndef)
        flags = undefValue;
    const ANALOG value{static_cast<uint16_t>(isUndef ? undefValue : 0), isState};
    const ANALOG flagged{flags, isState};
    AnalogWrite(analogNumber(AOFS_VALUE), &value);
    AnalogWrite(analogNumber(AOFS_VALUE_FLAGS), &flagged);
}

// Writes the value again so that the repair bit reaches the flagged record without waiting for the
// next evaluation.
void TAnalogSignal::setRepair(uint16_t reason)
{
    TSignal::setRepair(reason);
    writeValue();
}

void TAnalogSignal::onAnalog(uint32_t number)
{
    const uint32_t offset = number - analogBlock(Cur_GlobalNumber);
    // Manual values and new borders are ignored in repair, but the evaluation still runs, since
    // evaluateSource is where a repair that came with the value can end.
    if (isRepair) {
        evaluateInput(false, 0, nullptr);
        return;
    }
    if (offset == AOFS_MANUAL) {
        const ANALOG record = AnalogRead(number);
        if (!isDefinedRecord(record))
            return;
        const TTime now = currentTime();
        // enterManual sets A_Handle, so the record that switches to manual also passes the next
        // test and supplies the first manual value. Without the manual bit, a record is used only
        // if manual mode is already on.
        if (!BaseInitA.A_Handle && (record.flags & kRecordManualBit))
            enterManual(0, now);
        if (!BaseInitA.A_Handle)
            return;
        LastDiscretChangeTime = now;
        isUndef = 0;
        isLastHandleStateA = record.value;
        isLastHandleUndef = 0;
        isState = record.value;
        writeCommandProgressPulse();
        return;
    }
    // The offset indexes borders directly, so the array has to keep the order of the AOFS_NEW_
    // offsets, from low alarm to high alarm.
    if (offset >= AOFS_NEW_LALARM && offset <= AOFS_NEW_HALARM) {
        const ANALOG record = AnalogRead(number);
        if (isDefinedRecord(record) && BaseInitA.A_AlarmClass != 0) {
            float* borders[] = {&BaseInitA.A_LAlarmBorder, &BaseInitA.A_LWarningBorder, &BaseInitA.A_HWarningBorder,
                                &BaseInitA.A_HAlarmBorder};
            *borders[offset - AOFS_NEW_LALARM] = record.value;
            isDefaultSetpoints = 0;
        }
    }
    evaluateInput(false, 0, nullptr);
}

void TAnalogSignal::setManualState(int value)
{
    isState = BaseInitA.A_Handle ? isLastHandleStateA : static_cast<float>(value);
}

uint16_t TAnalogSignal::statusWord() const
{
    uint16_t bits = commonStatusBits();
    if (isAlarmed)
        bits |= ST_ALARMED;
    if (isLessDownAlarmBorder)
        bits |= ST_DP_00;
    if (isLessDownBorder)
        bits |= ST_DP_11;
    if (isOverUpBorder)
        bits |= ST_OVER_WARNING;
    if (isOverUpAlarmBorder)
        bits |= ST_OVER_ALARM;
    return static_cast<uint16_t>(kDefined | bits);
}

void TAnalogSignal::writeStatus(const TTime* time)
{
    if (isDeviceBusy())
        return;
    writeDiscret(discretNumber(OFS_STATUS), statusWord(), time);
    writeStatusTail(time);
}

int TAnalogSignal::setExpression(const std::string& text, int kind)
{
    // For the two signal kinds this result is replaced by that of the parser; it stands only for
    // the TUON and TUOFF kinds.
    int result = setBanExpression(text, kind);
    switch (kind) {
    case GENERALIZED_TYPE_TUON:
    case GENERALIZED_TYPE_TUOFF:
        break;
    case GENERALIZED_TYPE_SIGNAL:
    case GENERALIZED_TYPE_SIGNAL_PLAIN:
        result = DExprParser::instance().parseAnalog(text, analogExpression, kind == GENERALIZED_TYPE_SIGNAL);
        // A formula that fails to parse leaves this 0, and the signal is then evaluated from its
        // source record.
        isGeneralizedSignal = static_cast<uint8_t>(result);
        expressionKind = kind;
        break;
    default:
        return 0;
    }
    if (!result)
        traceBadExpression("A", kind, text);
    return result;
}

// ---- Saved records --------------------------------------------------------------------------------------------------

void TAnalogSignal::saveReserveImage()
{
    // record() gives null for a row past the allocated count, and that image is then skipped.
    if (uint8_t* image = m->dumps.analogParams.record(bagRowIndex)) {
        TSaveAnalogParam r;
        // Bytes that no assignment reaches must be the same each time, because the saver compares
        // its two images byte by byte and stray differences would cause writes.
        std::memset(&r, 0, sizeof r);
        r.globalNumber = Cur_GlobalNumber;
        r.lastAlarmTime = savedTime(lastAlarmTime);
        r.LastDiscretChangeTime = savedTime(LastDiscretChangeTime);
        r.isAlarmedBefore = isAlarmedBefore;
        r.isLastHandleUndef = isLastHandleUndef;
        r.isLastHandleStateA = isLastHandleStateA;
        r.isUndef = isUndef;
        r.isAlarmed = isAlarmed;
        r.isNotKvit = isNotKvit;
        r.isRepair = isRepair;
        r.isBlock = isBlock;
        r.isBlockIgnored = isBlockIgnored;
        r.workModeTime = savedTime(workModeTime);
        r.workMode = static_cast<uint8_t>(workMode);
        r.blockType = blockType;
        r.repairReason = repairReason;
        r.handleReason = handleReason;
        r.isLessDownBorder = isLessDownBorder;
        r.isOverUpBorder = isOverUpBorder;
        r.isOverUpAlarmBorder = isOverUpAlarmBorder;
        r.isLessDownAlarmBorder = isLessDownAlarmBorder;
        r.A_LAlarmBorder = BaseInitA.A_LAlarmBorder;
        r.A_LWarningBorder = BaseInitA.A_LWarningBorder;
        r.A_HWarningBorder = BaseInitA.A_HWarningBorder;
        r.A_HAlarmBorder = BaseInitA.A_HAlarmBorder;
        std::memcpy(image, &r, sizeof r);
    }
    // The value has an image of its own, so a moving value alone does not change the parameter
    // image.
    if (uint8_t* image = m->dumps.analogValue.record(bagRowIndex)) {
        const TSaveAnalogValue r{Cur_GlobalNumber, isState};
        std::memcpy(image, &r, sizeof r);
    }
}

void TAnalogSignal::restoreSaved()
{
    bool created = false;
    const std::vector<uint8_t>& params =
        savedRecord(m->analogParams, Cur_GlobalNumber, sizeof(TSaveAnalogParam), false, &created);
    if (created)
        TracePrintf("NORIK: A(%d) новый.\n", Cur_GlobalNumber);
    const std::vector<uint8_t>& value = savedRecord(m->analogValues, Cur_GlobalNumber, sizeof(TSaveAnalogValue), true);
    // The value follows the four bytes of the global number.
    std::memcpy(&isState, value.data() + 4, sizeof isState);

    TSaveAnalogParam r;
    std::memcpy(&r, params.data(), sizeof r);
    // A record of nothing but zeros means that nothing was saved; isUndef then keeps the value it
    // had instead of being read as defined.
    const bool saved = std::any_of(params.begin(), params.end(), [](uint8_t b) { return b != 0; });
    restoreCommon(r.blockType, r.isBlock, r.isBlockIgnored, r.isRepair, r.repairReason, r.handleReason, saved);
    if (saved) {
        isUndef = r.isUndef;
        isLastHandleUndef = r.isLastHandleUndef;
    }
    restoreTimes(fromSavedTime(r.LastDiscretChangeTime), fromSavedTime(r.lastAlarmTime), fromSavedTime(r.workModeTime),
                 r.workMode);
    isAlarmedBefore = r.isAlarmedBefore;
    isLastHandleStateA = r.isLastHandleStateA;
    isAlarmed = r.isAlarmed;
    isNotKvit = r.isNotKvit;
    isLessDownBorder = r.isLessDownBorder;
    isOverUpBorder = r.isOverUpBorder;
    isOverUpAlarmBorder = r.isOverUpAlarmBorder;
    isLessDownAlarmBorder = r.isLessDownAlarmBorder;
    // The four borders are taken together or not at all: saved 0, 20, 80, 90 restores the zero
    // too, while four zeros leave the configured borders in place.
    if (r.A_LAlarmBorder != 0.0f || r.A_LWarningBorder != 0.0f || r.A_HWarningBorder != 0.0f ||
        r.A_HAlarmBorder != 0.0f) {
        BaseInitA.A_LAlarmBorder = r.A_LAlarmBorder;
        BaseInitA.A_LWarningBorder = r.A_LWarningBorder;
        BaseInitA.A_HWarningBorder = r.A_HWarningBorder;
        BaseInitA.A_HAlarmBorder = r.A_HAlarmBorder;
        isDefaultSetpoints = 0;
    }

    // A_Handle still holds the configured flag here. If it is set, the configuration is the
    // reason; if not, a saved HANDLE_REASON_CFG is outdated and dropped, while HANDLE_REASON_ARM
    // switches manual mode on again.
    if (BaseInitA.A_Handle)
        handleReason = HANDLE_REASON_CFG;
    else {
        if (handleReason == HANDLE_REASON_CFG)
            handleReason = HANDLE_REASON_NONE;
        if (handleReason == HANDLE_REASON_ARM)
            BaseInitA.A_Handle = 1;
    }
    // A running LED test blocks even when isBlockIgnored is set.
    blockTU = ledTestBegin ? 1 : (isBlock && !isBlockIgnored ? 1 : 0);
}

void TAnalogSignal::onEvent(uint32_t code, uint32_t period)
{
    // The images are filled before the base class handles the tact, so what that handling changes
    // is saved on the next one.
    if (code == kEventTact)
        saveReserveImage();
    TSignal::onEvent(code, period);
}

// ---- Manual mode and commands -------------------------------------------------------------------------------------

void TAnalogSignal::enterManual(int, const TTime& time)
{
    handleReason = HANDLE_REASON_ARM;
    LastDiscretChangeTime = time;
    isUndef = 0;
    isLastHandleUndef = 0;
    BaseInitA.A_Handle = 1;
    // Manual mode starts from the present value, so ON and OFF step from there.
    isLastHandleStateA = isState;
}

void TAnalogSignal::leaveManual()
{
    handleReason = HANDLE_REASON_NONE;
    LastDiscretChangeTime = currentTime();
    // Must be cleared before the evaluation, or evaluateSource could return the held manual value
    // again.
    BaseInitA.A_Handle = 0;
    evaluateInput(false, 0, nullptr);
}

// ON and OFF step the manual value by one, TEST sets it to 0; an analog answers with the progress word only.
void TAnalogSignal::handleCommand(int direction, const TTime& time)
{
    // Manual mode that only follows the incoming flag takes no commands and is answered with 9, as
    // is a signal not in manual.
    if (!BaseInitA.A_Handle || handleReason == HANDLE_REASON_VALUE) {
        writeResult(9, time);
        return;
    }
    isUndef = 0;
    isLastHandleUndef = 0;
    // From a held 5.0, direction 1 gives 6.0, direction 0 gives 4.0 and any other direction 0.0.
    if (direction == 1)
        isLastHandleStateA += 1.0f;
    else if (direction == 0)
        isLastHandleStateA -= 1.0f;
    else
        isLastHandleStateA = 0.0f;
    isState = isLastHandleStateA;
    LastDiscretChangeTime = time;
    writeCommandProgressPulse();
}

void TAnalogSignal::process()
{
    // Repair holds back commands and bans as well as the formula.
    if (isRepair)
        return;
    // Nothing notifies an analog formula of its operands: it reads them again every tact.
    if (isGeneralizedSignal)
        evaluateInput(false, 0, nullptr);
    processCommands();
    evaluateBans();
}

} // namespace norik
