// A configured signal of NORIK: one algorithm of the task that reads its source values, keeps its processing state
// and publishes it in the blocks of runtime discretes and analogs that belong to the signal alone (its service
// blocks). TDiscretSignal and TAnalogSignal derive from it.
#pragma once

#include "NorikCommon.h"
#include "modules/common/DAppAlg.h"
#include "modules/common/DAppComp.h"
#include "platform/kelmar/Kelmar.h"
#include "stVar.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace norik {

// The saved record of a signal, created zeroed when the saved state has none (`created` says so); a record keyed by
// its signal carries the number in its first word.
template <class Key>
std::vector<uint8_t>& savedRecord(std::map<Key, std::vector<uint8_t>>& records, uint32_t number, std::size_t size,
                                  bool keyed, bool* created = nullptr)
{
    const Key key = static_cast<Key>(number);
    auto it = records.find(key);
    if (created)
        *created = it == records.end();
    if (it == records.end()) {
        std::vector<uint8_t> zeroed(size, 0);
        if (keyed)
            std::memcpy(zeroed.data(), &number, sizeof number);
        it = records.emplace(key, std::move(zeroed)).first;
    }
    return it->second;
}

class mainClass;
class TDevice;

// A device is unavailable while its polling is blocked or for 5500 ms after it was unblocked.
bool isDeviceUnavailable(const TDevice* device);

class TSignal : public DAppAlg {
public:
    TSignal(DAppComp* owner, mainClass* main, uint16_t numberSignal);

    // ---- The operations every kind of signal provides ----
    virtual int signalKind() const = 0;
    virtual uint16_t globalNumber() const = 0;
    virtual void evaluateInput(bool fromNotify, uint16_t word, const TTime* time) = 0;
    virtual void writeStatus(const TTime* time) = 0;
    virtual int currentState() const = 0;
    virtual void setManualState(int value) = 0;
    virtual int isHandle() const = 0;
    virtual int isDoublePoint(bool configOnly) const = 0;
    virtual int isStateChanged() const = 0;
    virtual void writeDisplayState() {}
    virtual void checkAlarm(uint32_t) {}
    virtual int setExpression(const std::string& text, int kind) = 0;
    virtual void applyExtraParam(const TSignalExtraParam& record);
    virtual void setRepair(uint16_t reason);
    virtual void clearRepair();
    // An ON (1), OFF (0) or TEST (2) command on a signal in manual mode: the manual value follows the command.
    virtual void handleCommand(int direction, const TTime& time) = 0;
    // Manual mode by an operator command (reason 2) with the manual value 0 or 1, and its end.
    virtual void enterManual(int value, const TTime& time) = 0;
    virtual void leaveManual() = 0;
    // Acknowledge: what a kind does beyond clearing "not acknowledged".
    virtual void acknowledge() { isNotKvit = 0; }

    // ---- Framework ----
    void onEvent(uint32_t code, uint32_t period) override;
    void onDiscret(uint32_t number, uint16_t word, uint32_t seconds, uint32_t milliseconds) override;

    // ---- Commands, handshakes and telecontrol blocking ----
    // A command word at input 12 or 15 (`input` is the offset).
    void onCommandInput(uint32_t input, uint16_t word, const TTime& time);
    // Offsets 13 and 14: end confirmations of a running command.
    void onEndFromRtu(uint16_t word, const TTime& time);
    void onEndFromIec(uint16_t word, const TTime& time);
    // The state reached after a source change ends a running ON or OFF command.
    void checkCommandCompletion(const TTime& time);
    // Per tact: the time-outs of running commands and the ban expressions.
    void processCommands();
    void evaluateBans();
    // The ON ban value plus 2 when the OFF ban is set, and the block type that sum gives (6 ON banned, 7 OFF banned,
    // 1 both, 0 none).
    uint32_t banSum() const;
    uint16_t banBlockType() const;

    // ---- Service blocks ----
    uint32_t discretNumber(uint32_t offset) const { return discretBlock(Cur_GlobalNumber) + offset; }
    uint32_t analogNumber(uint32_t offset) const { return analogBlock(Cur_GlobalNumber) + offset; }
    // Telecontrol blocked (status bit 4, offset 6 = 1): a command could not be executed now.
    bool isTelecontrolBlocked() const;
    // Offset 6: 0, 1, or 2 when blocked while a ban expression value is undefined.
    uint16_t telecontrolIndicator() const;
    // Offset 2: why the signal cannot be commanded (repair, ignored blocking, polling, devices, block type).
    uint16_t stateCode() const;
    void writeStateCode();
    bool isManual() const { return isHandle() != 0 || handleReason == HANDLE_REASON_VALUE; }
    bool isDeviceBusy() const;

    // Sets the pulse fields from `Cur_Impuls`: seconds below 9 as milliseconds, longer ones with bit 13.
    void encodePulse();
    // The devices of the configuration row: the one that delivers the signal and those that execute ON and OFF.
    void takeDevices(uint16_t device, uint16_t deviceOn, uint16_t deviceOff);
    // Subscribes the command inputs, the debug input and, with `discretEnd`, the end confirmations of the block.
    void subscribeCommandInputs(bool discretEnd);

    // ---- Fields (the names the debug trace prints) ----
    mainClass* m;
    stDiscret exprTUOn;
    stDiscret exprTUOff;
    uint8_t isblockTUOn = 0;
    uint8_t isblockTUOff = 0;
    uint16_t isCmdOnTUBlock = 0; // 0, 1, or 0x8000 (undefined)
    uint16_t isCmdOffTUBlock = 0;
    uint16_t lastBlockType = 0;
    uint16_t NumberSignal;
    uint32_t ReserveID = 0;
    uint8_t isReservCompAdd = 0;
    uint32_t MemoryID = 0;
    uint32_t endTime = 0;
    uint8_t* cmdBusy;
    uint8_t isCmdDo = 0;
    uint8_t* customBusy;
    uint8_t isCustomCmdDo = 0;
    uint8_t isCmdOnBegin = 0;
    uint8_t isCmdOffBegin = 0;
    uint8_t isEndValue_Passed = 1;
    uint16_t curCustomCmd = 0;
    uint16_t customChannelDigit = 0;
    uint8_t isLastState = 0;
    TTime LastDiscretChangeTime;
    TTime lastAlarmTime;
    uint8_t isAlarmedBefore = 0;
    TBaseInitD BaseInitD{};
    TBaseInitA BaseInitA{};
    uint8_t isUndef = 1;
    uint8_t isAlarmed = 0;
    uint8_t isNotKvit = 0;
    uint8_t isRepair = 0;
    uint8_t isBlock = 0;
    uint8_t isBlockIgnored = 0;
    uint16_t blockType = BLOCK_TYPE_NONE;
    uint16_t repairReason = REPAIR_REASON_NONE;
    uint16_t workMode = 0;
    TTime workModeTime;
    uint8_t isLastHandleUndef = 1;
    uint16_t isLastHandleStateD = 0;
    float isLastHandleStateA = 0.0f;
    uint16_t handleReason = HANDLE_REASON_NONE;
    uint8_t isGeneralizedSignal = 0;
    uint8_t isEquipmentDiagnSignal = 0;
    uint16_t Cur_GlobalNumber = 0;
    uint16_t Cur_Impuls = 0;
    uint16_t Cur_Impuls_Value = 0;
    uint8_t Cur_isDiscretEnd = 0;
    uint16_t Cur_Command = 0;
    uint8_t isBRP_Commands = 0;
    uint8_t isRTU_AIST_Commands = 0;
    uint32_t Cmd_TYPE = 0;
    uint32_t CmdExecTime = 0;
    TDevice* dev = nullptr;
    TDevice* devOn = nullptr;
    TDevice* devOff = nullptr;
    uint8_t isPBlocked = 0;
    uint8_t blockTU = 0;
    uint8_t ledTestBegin = 0;
    uint32_t tLedBegin = 0;
    uint32_t reserveParams[5] = {};
    uint8_t DBG_mode_BLOCK_TYPE = 0;
    uint8_t DBG_mode_MRK2_END = 0;
    uint8_t DBG_mode_Single_State = 0;

protected:
    // The source input (offsets 41 and 42) and the paired inputs (31, 32) of the block; commands, end
    // confirmations and debug commands reach the signal through the same dispatch.
    virtual void onSourceInput(uint32_t number, uint16_t word, const TTime& time) = 0;
    virtual void onPairedInput(uint32_t, uint16_t) {}
    // Extends writeStatus: the words a kind writes after the status word.
    void writeStatusTail(const TTime* time);
    uint16_t commonStatusBits() const;
    // Kinds 1 and 2: the ban expressions for telecontrol ON and OFF; -1 for any other kind.
    int setBanExpression(const std::string& text, int kind);
    void traceBadExpression(const char* kindLetter, int kind, const std::string& text) const;
    void writeResult(uint16_t code, const TTime& time);
    void onDiscretInRepair(uint32_t offset, uint16_t word, const TTime& time);
    static constexpr uint16_t kUnrepairCommand = 7;
    void writeCommandProgressPulse();
    // The restore rules the kinds share: polling from the device, ban block types, repair reasons, saved times.
    void restoreCommon(uint16_t savedBlockType, uint8_t savedBlock, uint8_t savedBlockIgnored, uint8_t savedRepair,
                       uint16_t savedRepairReason, uint16_t savedHandleReason, bool savedRecord);
    void restoreTimes(const TTime& change, const TTime& alarm, const TTime& workModeSet, uint8_t savedWorkMode);
    static constexpr uint32_t kRestoredCommandAge = 3600000;

private:
    void startCommand(int direction, uint32_t input, const TTime& time);
    void startCustomCommand(uint16_t channel, uint16_t outValue, uint16_t finalValue, uint32_t input,
                            const TTime& time);
    // Work mode 1 takes commands at input 15, work mode 0 at input 12; otherwise the refusal code.
    uint16_t workModeRefusal(uint32_t input) const;
    // 0 when the command of this kind (1/100 ON, 0/200 OFF, 2/300 TEST) may run, else the refusal code.
    uint16_t refusalReason(int kind) const;
    void writeOutputs(int direction);
    // The РТУ_АИСТ handshake, unless an IEC or BRP type given later overrides it.
    bool isRtuAist() const;
    void endCommand(uint16_t result, uint16_t endValue);
    void clearCommand();
    void blockCommand(const TTime& time);
    void unblockCommand(const TTime& time);
    void customOutputs(uint16_t channel, uint16_t value);
};

// Writes a discrete of the signal space, with a time when one is given.
void writeDiscret(uint32_t number, uint16_t word, const TTime* time);
// The time of a runtime discrete, or the current time when it has none.
TTime discretTime(uint32_t number);
TTime currentTime();
// "dd.mm.yyyy  hh:mm:ss.mmm", the way the debug traces show a time.
std::string calendarText(const TTime& time);
// Milliseconds of a calendar time, for comparisons.
inline uint64_t timeMilliseconds(const TTime& time)
{
    return uint64_t{time.s} * 1000 + time.ms;
}
// A command acts at the time of its input word plus 1 ms.
inline TTime commandTime(const TTime& input)
{
    const uint64_t total = timeMilliseconds(input) + 1;
    return TTime{static_cast<uint16_t>(total % 1000), static_cast<uint32_t>(total / 1000)};
}
inline TSavedTime savedTime(const TTime& time)
{
    return TSavedTime{time.ms, time.s};
}
inline TTime fromSavedTime(const TSavedTime& time)
{
    return TTime{time.ms, time.s};
}
inline bool isZeroTime(const TTime& time)
{
    return time.s == 0 && time.ms == 0;
}

} // namespace norik
