#include "TAnalogSignal.h"

#include "DExprParser.h"
#include "mainClass.h"

namespace norik {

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

    if (record.A_Handle)
        isUndef = 0;
    // Without an alarm class the signal never raises an alarm; with one the alarm is unknown until the first
    // evaluation.
    uint16_t alarmWord = kDefined;
    if (record.A_AlarmClass != 0)
        alarmWord = isUndef ? 0xC000 : static_cast<uint16_t>(kDefined + isAlarmed);
    writeDiscret(discretNumber(OFS_ALARM), alarmWord, &LastDiscretChangeTime);
}

// The source, setpoints and alarm of an analog signal are evaluated by the analog evaluation, which is not part of
// this build of the module: the signal keeps the value it was created with.
void TAnalogSignal::evaluateInput(bool, uint16_t, const TTime*) {}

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
    int result = setBanExpression(text, kind);
    switch (kind) {
    case GENERALIZED_TYPE_TUON:
    case GENERALIZED_TYPE_TUOFF:
        break;
    case GENERALIZED_TYPE_SIGNAL:
    case GENERALIZED_TYPE_SIGNAL_PLAIN:
        result = DExprParser::instance().parseAnalog(text, analogExpression, kind == GENERALIZED_TYPE_SIGNAL);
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

// ---- Manual mode and commands -------------------------------------------------------------------------------------

void TAnalogSignal::enterManual(int, const TTime& time)
{
    handleReason = HANDLE_REASON_ARM;
    LastDiscretChangeTime = time;
    isUndef = 0;
    isLastHandleUndef = 0;
    BaseInitA.A_Handle = 1;
    isLastHandleStateA = isState;
}

void TAnalogSignal::leaveManual()
{
    handleReason = HANDLE_REASON_NONE;
    LastDiscretChangeTime = currentTime();
    BaseInitA.A_Handle = 0;
    evaluateInput(false, 0, nullptr);
}

// ON and OFF step the manual value by one, TEST sets it to 0; an analog answers with the progress word only.
void TAnalogSignal::handleCommand(int direction, const TTime& time)
{
    if (!BaseInitA.A_Handle || handleReason == HANDLE_REASON_VALUE) {
        writeResult(9, time);
        return;
    }
    isUndef = 0;
    isLastHandleUndef = 0;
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
    if (isRepair)
        return;
    processCommands();
    evaluateBans();
}

} // namespace norik
