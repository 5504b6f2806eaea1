/*
 * Keeps the processing state common to signals: device links, block and repair flags, change
 * times, restored values and the published state code and status bits. Discrete notifications
 * enter through onDiscret, which turns the number into an offset in the signal's own block and
 * hands it to the command, confirmation, paired, source or debug handler; a signal in repair takes
 * a narrower path. The tact event republishes state code and status. Telecontrol blocking is
 * derived on each call from the device, repair, block and ban fields, which the command methods
 * change.
 */
#include "TSignal.h"

#include "DExprParser.h"
#include "DebugConsole.h"
#include "TDevice.h"
#include "mainClass.h"

#include <cstdio>

namespace norik {

void writeDiscret(uint32_t number, uint16_t word, const TTime* time)
{
    if (time) {
        const TTimeUs exact = kelmarTimeToUs(*time);
        DiscretWriteWithTime(number, word, &exact, 0);
    } else {
        DiscretWrite(number, word);
    }
}

TTime currentTime()
{
    TTime now{0, 0};
    TimeGet(&now);
    return now;
}

std::string calendarText(const TTime& time)
{
    TBinTime c{};
    ZTimeToBin(&time, &c);
    char text[48];
    std::snprintf(text, sizeof text, "%02d.%02d.%d  %02d:%02d:%02d.%03d", c.day, c.month, c.year, c.hour, c.minute,
                  c.second, c.ms);
    return text;
}

TTime discretTime(uint32_t number)
{
    // Number 0 stands for no discrete, so it is answered with the current time without a read.
    if (number == 0)
        return currentTime();
    uint16_t word = 0;
    TTimeUs time{0, 0};
    DiscretGet(number, &word, &time, nullptr);
    const TTime result = kelmarTimeFromUs(time);
    return isZeroTime(result) ? currentTime() : result;
}

bool isDeviceUnavailable(const TDevice* device)
{
    return device && (device->pollingBlocked || device->isBusy());
}

// Both busy pointers refer to the one commandBusy flag of the main object, so ordinary and custom
// commands exclude each other, also between signals sharing that object. The three times start at
// the current time and stand until restoreTimes finds saved ones.
TSignal::TSignal(DAppComp* owner, mainClass* main, uint16_t numberSignal)
    : DAppAlg(owner), m(main), NumberSignal(numberSignal), cmdBusy(&main->commandBusy), customBusy(&main->commandBusy)
{
    LastDiscretChangeTime = currentTime();
    lastAlarmTime = LastDiscretChangeTime;
    workModeTime = LastDiscretChangeTime;
}

void TSignal::encodePulse()
{
    // Below 9 the pulse is stored in milliseconds, which stays under 0x2000 (8 gives 8000, less
    // than 8192), so bit 13 can mark values in seconds: 3 gives 3000, 10 gives 0x200A. A zero
    // pulse becomes output value 1 and leaves CmdExecTime as it was.
    Cur_Impuls_Value = static_cast<uint16_t>(Cur_Impuls < 9 ? Cur_Impuls * 1000u : Cur_Impuls + 0x2000u);
    if (Cur_Impuls_Value == 0)
        Cur_Impuls_Value = 1;
    else
        CmdExecTime = Cur_Impuls * 1000u;
}

// The signal's own device must resolve, because its polling state is read at once. A zero ON or
// OFF number leaves that pointer unchanged, and a null pointer there counts as available in the
// later checks.
void TSignal::takeDevices(uint16_t device, uint16_t deviceOn, uint16_t deviceOff)
{
    dev = m->deviceById(device);
    if (deviceOn != 0)
        devOn = m->deviceById(deviceOn);
    if (deviceOff != 0)
        devOff = m->deviceById(deviceOff);
    isPBlocked = static_cast<uint8_t>(dev->IsPoolingBlocked());
}

void TSignal::restoreCommon(uint16_t savedBlockType, uint8_t savedBlock, uint8_t savedBlockIgnored, uint8_t savedRepair,
                            uint16_t savedRepairReason, uint16_t savedHandleReason, bool savedRecord)
{
    isPBlocked = dev ? static_cast<uint8_t>(dev->IsPoolingBlocked()) : 0;
    isBlock = savedBlock;
    isBlockIgnored = savedBlockIgnored;
    isRepair = savedRepair;
    repairReason = savedRepairReason;
    handleReason = savedHandleReason;
    // A ban gives its block type again once the expressions are evaluated; a blocked signal was blocked by command.
    if (savedBlockType == BLOCK_TYPE_EXPRESSION_BAN || savedBlockType == BLOCK_TYPE_EXPR_ON_BAN ||
        savedBlockType == BLOCK_TYPE_EXPR_OFF_BAN)
        blockType = isBlock ? BLOCK_TYPE_ARM_CMD : BLOCK_TYPE_NONE;
    else
        blockType = savedBlockType;
    // Only a repair with reason ARM can be ended by the unrepair command, so a restored repair
    // without a reason, on a device whose polling is not blocked, is given that one.
    if (savedRecord && isRepair && !isPBlocked && repairReason == REPAIR_REASON_NONE)
        repairReason = REPAIR_REASON_ARM;
}

void TSignal::restoreTimes(const TTime& change, const TTime& alarm, const TTime& workModeSet, uint8_t savedWorkMode)
{
    if (!isZeroTime(change))
        LastDiscretChangeTime = change;
    if (!isZeroTime(alarm))
        lastAlarmTime = alarm;
    // The work mode is taken over only together with its time; a zero time means none was saved,
    // and the mode set before stays.
    if (!isZeroTime(workModeSet)) {
        workModeTime = workModeSet;
        workMode = savedWorkMode;
    }
}

// Cur_GlobalNumber must be set before this call, since the subscribed numbers are computed from
// it.
void TSignal::subscribeCommandInputs(bool discretEnd)
{
    if (discretEnd) {
        subscribe(kSubscribeDiscret, discretNumber(OFS_END_RTU));
        subscribe(kSubscribeDiscret, discretNumber(OFS_END_IEC));
    }
    for (const uint32_t offset : {OFS_CMD_INPUT, OFS_CMD_INPUT2, OFS_DEBUG})
        subscribe(kSubscribeDiscret, discretNumber(offset));
}

// ---- Service blocks -----------------------------------------------------------------------------------------------

bool TSignal::isDeviceBusy() const
{
    return dev && dev->isBusy();
}

bool TSignal::isTelecontrolBlocked() const
{
    // Repair and unavailable ON or OFF devices block even when blocking is ignored; the ignore
    // flag lifts only the block command and the bans. An undefined ban (0x8000) is nonzero and
    // therefore blocks too.
    if (isDeviceUnavailable(devOn) || isDeviceUnavailable(devOff) || isRepair)
        return true;
    if (isBlockIgnored)
        return false;
    return isBlock || isCmdOnTUBlock != 0 || isCmdOffTUBlock != 0;
}

uint16_t TSignal::telecontrolIndicator() const
{
    if (!isTelecontrolBlocked())
        return 0;
    return (isCmdOnTUBlock == kUndefined || isCmdOffTUBlock == kUndefined) ? 2 : 1;
}

// The first matching cause wins, so the order is a priority: repair, ignored blocking, blocked
// polling, then the devices (9 for ON, 10 for OFF, 11 for both), and last the block type.
uint16_t TSignal::stateCode() const
{
    if (isRepair && repairReason == REPAIR_REASON_ARM)
        return 3;
    if (isRepair && repairReason == REPAIR_REASON_MEK)
        return 4;
    if (isBlockIgnored)
        return 5;
    if (isPBlocked)
        return 8;
    const bool onUnavailable = isDeviceUnavailable(devOn);
    const bool offUnavailable = isDeviceUnavailable(devOff);
    if (onUnavailable)
        return offUnavailable ? 11 : 9;
    if (offUnavailable)
        return 10;
    return blockType;
}

void TSignal::writeStateCode()
{
    const uint32_t number = discretNumber(OFS_STATE_CODE);
    const auto word = static_cast<uint16_t>(kDefined + stateCode());
    // The stored word is compared first, so a tact without a change of state writes nothing.
    if (DiscretRead(number) != word)
        DiscretWrite(number, word);
}

uint16_t TSignal::commonStatusBits() const
{
    uint16_t bits = 0;
    if (isRepair)
        bits |= ST_REPAIR;
    if (isNotKvit)
        bits |= ST_NOT_KVIT;
    if (isTelecontrolBlocked())
        bits |= ST_TU_BLOCKED;
    if (isManual())
        bits |= ST_MANUAL;
    if (isUndef)
        bits |= ST_UNDEF;
    if (isBlockIgnored)
        bits |= ST_BLOCK_IGNORED;
    if (isPBlocked)
        bits |= ST_POLLING_BLOCKED;
    return bits;
}

void TSignal::writeStatusTail(const TTime* time)
{
    // The work mode carries the time it was set, not the time of the status. During a lamp test,
    // marked by ledTestBegin, the blocking indicator is left as it stands.
    writeDiscret(discretNumber(OFS_WORK_MODE), workMode, &workModeTime);
    if (!ledTestBegin)
        writeDiscret(discretNumber(OFS_TU_BLOCKED), telecontrolIndicator(), time);
}

int TSignal::setBanExpression(const std::string& text, int kind)
{
    // Prohibitions name signals by their global numbers, as the configurator writes them.
    if (kind == GENERALIZED_TYPE_TUON)
        return isblockTUOn = static_cast<uint8_t>(DExprParser::instance().parseDiscret(text, exprTUOn, true));
    if (kind == GENERALIZED_TYPE_TUOFF)
        return isblockTUOff = static_cast<uint8_t>(DExprParser::instance().parseDiscret(text, exprTUOff, true));
    return -1;
}

void TSignal::traceBadExpression(const char* kindLetter, int kind, const std::string& text) const
{
    TracePrintf("NORIK: %s(%d), bad expr(%d) = <%s>.\n", kindLetter, Cur_GlobalNumber, kind, traceText(text).c_str());
}

// ---- Extra parameters, repair -------------------------------------------------------------------------------------

void TSignal::applyExtraParam(const TSignalExtraParam& record)
{
    if (record.globalNumber != Cur_GlobalNumber)
        return;
    const uint32_t number = leadingNumber(fieldText(record.value));
    switch (record.code) {
    case 5:
        // A given execution time replaces the one encodePulse derived, 20 becoming 20000; values
        // too large for 32 bits saturate, and zero or missing numbers are ignored.
        if (number != 0)
            CmdExecTime = number > UINT32_MAX / 1000 ? UINT32_MAX : number * 1000;
        break;
    case 101:
        Cmd_TYPE = 1;
        isBRP_Commands = 1;
        break;
    case 102:
        Cmd_TYPE = 2;
        isRTU_AIST_Commands = 1;
        break;
    case 103:
        Cmd_TYPE = 3;
        break;
    case 104:
    case 106:
        Cmd_TYPE = record.code == 104 ? 4 : 5;
        // ON and OFF go through one device for these types. The nonzero pulse keeps the command
        // running in startCommand, so that the confirmation subscribed here can end it.
        devOff = devOn;
        subscribe(kSubscribeDiscret, discretNumber(OFS_END_IEC));
        Cur_Impuls = 25;
        break;
    case 105:
        Cmd_TYPE = 6;
        // With a zero pulse startCommand reports the command done right after writing its output.
        Cur_Impuls = 0;
        break;
    default:
        break;
    }
}

void TSignal::setRepair(uint16_t reason)
{
    isRepair = 1;
    repairReason = reason;
    LastDiscretChangeTime = currentTime();
    writeStatus(&LastDiscretChangeTime);
}

void TSignal::clearRepair()
{
    // While the delivering device has its polling blocked the repair stays in force, whatever
    // asked for its end.
    if (dev && dev->pollingBlocked)
        return;
    isRepair = 0;
    repairReason = REPAIR_REASON_NONE;
    LastDiscretChangeTime = currentTime();
    // A kind 1 signal in manual mode gets back its last manual value and undefined flag; otherwise
    // the inputs are evaluated again, because source changes were not processed during the repair.
    if (signalKind() == 1 && isHandle()) {
        isUndef = isLastHandleUndef;
        setManualState(isLastHandleStateD != 0 ? 1 : 0);
    } else {
        evaluateInput(false, 0, nullptr);
    }
    checkAlarm(discretNumber(OFS_SOURCE));
    writeStatus(&LastDiscretChangeTime);
}

// ---- Framework ----------------------------------------------------------------------------------------------------

void TSignal::onEvent(uint32_t code, uint32_t)
{
    if (code != kEventTact)
        return;
    writeStateCode();
    writeStatus(&LastDiscretChangeTime);
}

void TSignal::onDiscret(uint32_t number, uint16_t word, uint32_t seconds, uint32_t milliseconds)
{
    TTime time{static_cast<uint16_t>(milliseconds), seconds};
    if (isZeroTime(time))
        time = currentTime();
    const uint32_t base = discretBlock(Cur_GlobalNumber);
    if (number < base || number >= base + kBlockSize) {
        // The equipment summary also hears its equipment inputs and their groups, which lie outside every block.
        if (isEquipmentDiagnSignal)
            m->equipmentNotify(number, word);
        return;
    }
    const uint32_t offset = number - base;

    // Debug words are still handled during repair; the other offsets of the block go to the repair
    // path.
    if (isRepair && offset != OFS_DEBUG) {
        onDiscretInRepair(offset, word, time);
        return;
    }
    switch (offset) {
    case OFS_CMD_INPUT:
    case OFS_CMD_INPUT2:
        onCommandInput(offset, word, time);
        break;
    case OFS_END_RTU:
        onEndFromRtu(word, time);
        break;
    case OFS_END_IEC:
        onEndFromIec(word, time);
        break;
    case OFS_PAIR_A:
    case OFS_PAIR_B:
        onPairedInput(number, word);
        break;
    case OFS_SOURCE:
    case OFS_SOURCE2:
        onSourceInput(number, word, time);
        // Completion is checked after the source handler, because it compares the state that
        // handler has just brought up to date.
        checkCommandCompletion(time);
        break;
    case OFS_DEBUG:
        if ((word & kUndefined) == 0 && (word & kDefined) != 0)
            debugCommand(*this, static_cast<uint16_t>(word & 0x1FFF));
        break;
    default:
        break;
    }
}

// In repair only what can end the repair counts: a defined incoming value without the repair bit ends a repair by
// the value, CMD_UNREPAIR one by an operator; any other command is refused.
void TSignal::onDiscretInRepair(uint32_t offset, uint16_t word, const TTime& time)
{
    const bool defined = (word & kUndefined) == 0 && (word & kDefined) != 0;
    if (!defined)
        return;
    if (offset == OFS_SOURCE && repairReason == REPAIR_REASON_MEK && (word & 0x10) == 0) {
        clearRepair();
        return;
    }
    if (offset != OFS_CMD_INPUT && offset != OFS_CMD_INPUT2)
        return;
    if ((word & 0x1FFF) == kUnrepairCommand) {
        // A repair set for another reason ignores the operator's unrepair command and writes no
        // result for it.
        if (repairReason == REPAIR_REASON_ARM)
            clearRepair();
        return;
    }
    const TTime refused = commandTime(time);
    writeDiscret(discretNumber(OFS_CMD_RESULT), kDefined + 9, &refused);
}

} // namespace norik
