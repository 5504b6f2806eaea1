// The command side of a signal: operator and dispatcher commands at inputs 12 and 15, their outputs and handshake
// by command type, their supervision until an end confirmation, the expected state or a time-out, and the
// telecontrol block from block commands and the two ban expressions.
#include "TDevice.h"
#include "TSignal.h"
#include "mainClass.h"

namespace norik {

namespace {

// Codes up to 99 are used as received. The three custom codes are the hundreds that normalise
// produces, and they also serve as the kind passed to refusalReason.
enum CommandCode : uint16_t {
    CMD_OFF = 0,
    CMD_ON = 1,
    CMD_TEST = 2,
    CMD_REPAIR = 3,
    CMD_KVIT = 4,
    CMD_BLOCK = 5,
    CMD_UNBLOCK = 6,
    CMD_UNREPAIR = 7,
    CMD_TO_HANDLE_0 = 12,
    CMD_TO_HANDLE_1 = 13,
    CMD_FROM_HANDLE = 14,
    CUSTOM_ON_CMD = 100,
    CUSTOM_OFF_CMD = 200,
    CUSTOM_TEST_CMD = 300,
};

// These codes reach the result discrete with kDefined added by writeResult, so RES_DONE is
// published as kDefined + 1.
enum CommandResult : uint16_t {
    RES_DONE = 1,
    RES_BLOCKED = 4,
    RES_TU_BLOCKED = 5,
    RES_FAILED = 6,
    RES_TIMEOUT = 7,
    RES_BUSY = 8,
    RES_MANUAL = 9,
    RES_DEVICE_UNAVAILABLE = 10,
    RES_WORK_MODE_REMOTE = 11,
    RES_WORK_MODE_LOCAL = 12,
    RES_DEVICE_NO_LINK = 13,
    RES_SIGNAL_DEVICE_NO_LINK = 14,
};

// These end values are written as they stand, without adding kDefined.
constexpr uint16_t kEndRefused = 0xCB2F;
constexpr uint16_t kEndCannotStart = 0xCB2D;
constexpr uint16_t kEndTimeout = 0xCF4D;
constexpr uint16_t kCommandMask = 0x1FFF;
constexpr uint16_t kLongestPulse = 65; // seconds

// The values correspond to Cmd_TYPE as applyExtraParam sets it. BRP is recognised by its own flag,
// and type 3, which has no name here, takes the plain ON, OFF and TEST outputs.
enum CommandType : uint32_t {
    CT_DEFAULT = 0,
    CT_RTU_AIST = 2,
    CT_IEC101_104 = 4,
    CT_IEC104_SATEC = 5,
    CT_RPN61850 = 6,
};

// Block commands and ban expressions act only while the block type is theirs (no block, or a ban block type).
bool blockTypeFollowsBans(uint16_t blockType)
{
    return blockType == BLOCK_TYPE_NONE || blockType == BLOCK_TYPE_EXPRESSION_BAN ||
           blockType == BLOCK_TYPE_EXPR_ON_BAN || blockType == BLOCK_TYPE_EXPR_OFF_BAN;
}

bool isDefinedWord(uint16_t word)
{
    return (word & kUndefined) == 0 && (word & kDefined) != 0;
}

// A command code above 99 names a custom command: 100-399 by its hundreds with the rest as the output value,
// 1000-3999 by its thousands with the middle digits as output value and the last digit as final value.
struct Command {
    uint16_t code = 0;
    uint16_t outValue = 0;
    uint16_t finalValue = 0;
    bool valid = true;
};

// For example 245 becomes code 200 with output value 45 and final value 0, and 2371 becomes code
// 200 with output value 37 and final value 1. Numbers from 400 to 999 and from 4000 up are marked
// invalid, and onCommandInput drops them without a result.
Command normalise(uint16_t raw)
{
    Command command;
    if (raw <= 99) {
        command.code = raw;
    } else if (raw < 400) {
        command.code = static_cast<uint16_t>(raw / 100 * 100);
        command.outValue = raw % 100;
    } else if (raw >= 1000 && raw < 4000) {
        command.code = static_cast<uint16_t>(raw / 1000 * 100);
        command.outValue = (raw / 10) % 100;
        command.finalValue = raw % 10;
    } else {
        command.valid = false;
    }
    return command;
}

} // namespace

bool TSignal::isRtuAist() const
{
    // The exclusions follow the branch order of writeOutputs, so a signal that also has an IEC or
    // BRP type is treated alike in both places.
    return isRTU_AIST_Commands && Cmd_TYPE != CT_IEC101_104 && Cmd_TYPE != CT_IEC104_SATEC && !isBRP_Commands;
}

void TSignal::writeResult(uint16_t code, const TTime& time)
{
    writeDiscret(discretNumber(OFS_CMD_RESULT), static_cast<uint16_t>(kDefined + code), &time);
}

// Two writes in a row show a start and an end for an action that is finished at once, such as
// switching a priority group.
void TSignal::writeCommandProgressPulse()
{
    DiscretWrite(discretNumber(OFS_CMD_PROGRESS), kDefined + 1);
    DiscretWrite(discretNumber(OFS_CMD_PROGRESS), kDefined);
}

void TSignal::onCommandInput(uint32_t input, uint16_t word, const TTime& inputTime)
{
    if (!isDefinedWord(word))
        return;
    const Command command = normalise(word & kCommandMask);
    if (!command.valid)
        return;
    // Ordinary and custom commands get the shifted time. Blocking and unblocking receive the raw
    // input time because they add the millisecond themselves; passing the shifted one would add it
    // twice.
    const TTime time = commandTime(inputTime);
    switch (command.code) {
    case CMD_OFF:
    case CMD_ON:
    case CMD_TEST:
        startCommand(command.code, input, time);
        break;
    case CMD_REPAIR:
        // A repair request is dropped without a result while an ordinary command is running, so
        // that command can still receive its confirmation or reach its state.
        if (!isCmdDo)
            setRepair(REPAIR_REASON_ARM);
        break;
    case CMD_KVIT:
        acknowledge();
        break;
    case CMD_BLOCK:
        blockCommand(inputTime);
        break;
    case CMD_UNBLOCK:
        unblockCommand(inputTime);
        break;
    case CMD_TO_HANDLE_0:
    case CMD_TO_HANDLE_1:
        // Manual mode set by the configuration cannot be changed by command, and only the mode an
        // operator entered can be left by command.
        if (handleReason != HANDLE_REASON_CFG)
            enterManual(command.code == CMD_TO_HANDLE_1 ? 1 : 0, inputTime);
        break;
    case CMD_FROM_HANDLE:
        if (handleReason == HANDLE_REASON_ARM)
            leaveManual();
        break;
    case CUSTOM_ON_CMD:
    case CUSTOM_OFF_CMD:
    case CUSTOM_TEST_CMD:
        startCustomCommand(command.code, command.outValue, command.finalValue, input, time);
        break;
    default:
        break; // CMD_UNREPAIR outside repair, CMD_ALWAYS_TU, CMD_TU_BY_CONDITION and unknown codes
    }
}

uint16_t TSignal::workModeRefusal(uint32_t input) const
{
    // In mode 1 a command at input 12 is refused with code 12, in mode 0 one at input 15 with code
    // 11. A mode other than 0 or 1 accepts either input.
    if (workMode == 1 && input != OFS_CMD_INPUT2)
        return input == OFS_CMD_INPUT ? RES_WORK_MODE_LOCAL : RES_WORK_MODE_REMOTE;
    if (workMode == 0 && input != OFS_CMD_INPUT)
        return RES_WORK_MODE_REMOTE;
    return 0;
}

// The order of the checks decides which code is reported when several causes apply: block, running
// command, link of the signal's device, manual by value, then ban and state of the executing
// device.
uint16_t TSignal::refusalReason(int kind) const
{
    const bool test = kind == CMD_TEST || kind == CUSTOM_TEST_CMD;
    const bool on = kind == CMD_ON || kind == CUSTOM_ON_CMD;
    // A TEST passes the block checks, and so does a signal whose blocking is ignored. The running
    // command and the device links are still checked for both.
    if (!test && !isBlockIgnored) {
        if (isBlock)
            return RES_BLOCKED;
        if (blockTU)
            return RES_TU_BLOCKED;
    }
    if (isCmdDo || isCustomCmdDo)
        return RES_BUSY;
    if (dev && !dev->hasActiveLink())
        return RES_SIGNAL_DEVICE_NO_LINK;
    if (handleReason == HANDLE_REASON_VALUE)
        return RES_MANUAL;
    // With different ON and OFF devices a TEST has no single executing device to check, so it is
    // allowed here; with a common device it is checked as the ON device.
    if (test && devOn != devOff)
        return 0;
    const uint16_t ban = on || test ? isCmdOnTUBlock : isCmdOffTUBlock;
    const TDevice* device = on || test ? devOn : devOff;
    // An undefined ban is nonzero and refuses the command like an active one.
    if (!test && ban != 0 && !isBlockIgnored)
        return RES_TU_BLOCKED;
    if (isDeviceUnavailable(device))
        return RES_DEVICE_UNAVAILABLE;
    if (device && !device->hasActiveLink())
        return RES_DEVICE_NO_LINK;
    return 0;
}

// Refusals come before any output is written. A work mode refusal or a busy flag gives only a
// result and leaves the end value alone, while a refusal by refusalReason also writes kEndRefused.
// A command that passes either finishes here or takes the shared busy flag and is then supervised
// by processCommands.
void TSignal::startCommand(int direction, uint32_t input, const TTime& time)
{
    if (const uint16_t refusal = workModeRefusal(input)) {
        writeResult(refusal, time);
        return;
    }
    if (*cmdBusy) {
        writeResult(RES_BUSY, time);
        return;
    }
    if (const uint16_t reason = refusalReason(direction)) {
        writeResult(reason, time);
        DiscretWrite(discretNumber(OFS_END_VALUE), kEndRefused);
        return;
    }
    // In manual mode the command changes the manual value, and no output is written to the
    // equipment.
    if (isHandle()) {
        handleCommand(direction, time);
        return;
    }
    // A member of a priority group has no outputs to drive: ON and OFF ask the main object to
    // switch the group and report at once, with busy when the switch did not happen. TEST is
    // ignored without a result.
    if (Cur_Command == PRIORITY_ANALOG || Cur_Command == PRIORITY_DISCRET) {
        if (direction == CMD_TEST)
            return;
        const bool switched = m->switchPriorityGroup(this, direction == CMD_ON);
        LastDiscretChangeTime = time;
        writeCommandProgressPulse();
        DiscretWrite(discretNumber(OFS_END_VALUE), switched ? kDefined : kEndRefused);
        writeResult(switched ? RES_DONE : RES_BUSY, time);
        return;
    }
    // A pulse longer than 65 seconds is answered with the busy code too.
    if (isCmdDo || isCustomCmdDo || Cur_Impuls > kLongestPulse) {
        writeResult(RES_BUSY, time);
        return;
    }
    // This handshake needs a direction and a pulse. Progress is raised and then given the error
    // word, so the failure appears as a start followed by an end.
    if (isRtuAist() && (direction == CMD_TEST || Cur_Impuls == 0)) {
        DiscretWrite(discretNumber(OFS_CMD_PROGRESS), kDefined + 1);
        DiscretWrite(discretNumber(OFS_CMD_PROGRESS), kEndCannotStart);
        DiscretWrite(discretNumber(OFS_END_VALUE), kEndCannotStart);
        writeResult(RES_FAILED, time);
        return;
    }
    // The outputs come first because writeOutputs also sets the ON or OFF begin flag that
    // checkCommandCompletion waits for.
    writeOutputs(direction);

    DiscretWrite(discretNumber(OFS_CMD_PROGRESS), kDefined + 1);
    // Without a pulse there is nothing to supervise: the command is reported done and the busy
    // flag is not taken.
    if (Cur_Impuls == 0) {
        DiscretWrite(discretNumber(OFS_CMD_PROGRESS), kDefined);
        DiscretWrite(discretNumber(OFS_END_VALUE), kDefined);
        writeResult(RES_DONE, time);
        return;
    }
    *cmdBusy = 1;
    isCmdDo = 1;
    // Despite its name, endTime holds the start; processCommands compares the time elapsed since
    // then with CmdExecTime.
    endTime = TimeAxis();
    // Where a confirmation is expected, clearing this flag makes the expiry of the execution time
    // count as a time-out until onEndFromRtu sets it again.
    if (Cur_isDiscretEnd || isBRP_Commands)
        isEndValue_Passed = 0;
    if (DBG_mode_MRK2_END) {
        TracePrintf("CMD_ON, OFF (%d).\n", direction);
        TracePrintf("isCmdDo = %d\n", isCmdDo);
        TracePrintf("Cur_Impuls = %d\n", Cur_Impuls);
    }
}

void TSignal::writeOutputs(int direction)
{
    const auto out = [this](uint32_t offset, uint16_t word) { DiscretWrite(discretNumber(offset), word); };
    // v carries the encoded pulse, such as 3000 for 3 seconds, while w carries the direction: 1
    // for ON, 0 for OFF, 2 for TEST.
    const auto v = static_cast<uint16_t>(Cur_Impuls_Value + kDefined);
    const uint16_t w = direction == CMD_ON ? kDefined + 1 : direction == CMD_TEST ? kDefined + 2 : kDefined;
    // TEST sets neither flag, so no state of the signal can complete it; it ends by a confirmation
    // or when its time runs out.
    const auto begin = [this, direction] {
        if (direction == CMD_ON)
            isCmdOnBegin = 1;
        else if (direction == CMD_OFF)
            isCmdOffBegin = 1;
    };

    // The first matching type decides the outputs, so the IEC types come before BRP, and BRP
    // before the remaining ones. TEST writes no output for this type.
    if (Cmd_TYPE == CT_IEC104_SATEC) {
        TracePrintf("\n\n\nCT_IEC104SATEC\n\n\n");
        if (direction == CMD_ON) {
            out(OFS_OUT_ON, kDefined + 1);
            out(OFS_OUT_OFF, 0xC000);
        } else if (direction == CMD_OFF) {
            out(OFS_OUT_ON, 0xC000);
            out(OFS_OUT_OFF, kDefined + 1);
        }
        begin();
    } else if (Cmd_TYPE == CT_IEC101_104) {
        out(OFS_OUT_ON, w);
        begin();
    } else if (isBRP_Commands) {
        out(OFS_BRP_OUT, w);
        begin();
    } else if (isRtuAist()) {
        begin(); // ON or OFF with a pulse: the cases that cannot start were refused before
        // The selected output is written between the two common ones, which get the same pulse
        // word for ON and for OFF.
        out(OFS_OUT2_ON, v);
        out(direction == CMD_ON ? OFS_OUT_ON : OFS_OUT_OFF, v);
        out(OFS_OUT2_OFF, v);
    } else if (Cmd_TYPE == CT_RPN61850) {
        // This type numbers its directions differently: OFF is 1, ON is 2 and TEST is 3.
        out(OFS_OUT_ON, static_cast<uint16_t>(kDefined + (direction == CMD_OFF ? 1 : direction == CMD_ON ? 2 : 3)));
    } else if (direction == CMD_ON) {
        // A command without a pulse holds its output, so the opposite pair is reset first and the
        // two directions are not left set together. The value written then is 1, because
        // encodePulse replaces a zero pulse by it.
        if (Cur_Impuls == 0) {
            out(OFS_OUT_OFF, kDefined);
            out(OFS_OUT2_OFF, kDefined);
        }
        out(OFS_OUT_ON, v);
        out(OFS_OUT2_ON, v);
        isCmdOnBegin = Cur_Impuls != 0 ? 1 : 0;
    } else if (direction == CMD_OFF) {
        if (Cur_Impuls == 0) {
            out(OFS_OUT_ON, kDefined);
            out(OFS_OUT2_ON, kDefined);
        }
        out(OFS_OUT_OFF, v);
        out(OFS_OUT2_OFF, v);
        isCmdOffBegin = Cur_Impuls != 0 ? 1 : 0;
    } else {
        out(OFS_OUT_TEST, v);
    }
}

// This also releases the flag shared with other signals, so it may run only for the signal whose
// command holds it; the callers check isCmdDo first.
void TSignal::clearCommand()
{
    *cmdBusy = 0;
    isCmdDo = 0;
    isCmdOnBegin = 0;
    isCmdOffBegin = 0;
}

// The busy flag is released before the results are written. The result carries the current time,
// as this end comes from a confirmation or a time-out and not from a source change.
void TSignal::endCommand(uint16_t result, uint16_t endValue)
{
    clearCommand();
    DiscretWrite(discretNumber(OFS_CMD_PROGRESS), kDefined);
    writeResult(result, currentTime());
    DiscretWrite(discretNumber(OFS_END_VALUE), endValue);
}

void TSignal::checkCommandCompletion(const TTime& time)
{
    // An undefined state proves nothing, so the command goes on until a defined state, a
    // confirmation or its time-out.
    if (!isCmdDo || isUndef)
        return;
    const int state = currentState();
    // Only the commanded direction counts: after ON a state of 0 leaves the command running.
    const bool reachedOn = isCmdOnBegin && state == 1;
    const bool reachedOff = isCmdOffBegin && state == 0;
    if (!reachedOn && !reachedOff)
        return;
    // Plain and РТУ_АИСТ outputs are reset as soon as the state is reached, which ends the pulse
    // early. For the other types the outputs are left as written.
    if (Cmd_TYPE == CT_DEFAULT || Cmd_TYPE == CT_RTU_AIST) {
        DiscretWrite(discretNumber(reachedOn ? OFS_OUT_ON : OFS_OUT_OFF), kDefined);
        DiscretWrite(discretNumber(reachedOn ? OFS_OUT2_ON : OFS_OUT2_OFF), kDefined);
    }
    clearCommand();
    endTime = 0;
    DiscretWrite(discretNumber(OFS_CMD_PROGRESS), kDefined);
    writeResult(RES_DONE, time);
    DiscretWrite(discretNumber(OFS_END_VALUE), kDefined);
    if (DBG_mode_MRK2_END)
        TracePrintf("CMD_ENDED. No_TC1 (%d)\n", Cur_GlobalNumber);
}

void TSignal::onEndFromRtu(uint16_t word, const TTime&)
{
    if (!isCmdDo || (!isBRP_Commands && !Cur_isDiscretEnd))
        return;
    // BRP confirms success with the value 1, the other handshake with 0. A word that is undefined
    // or not marked as defined counts as a failure.
    const bool passed = isDefinedWord(word) && (word & kValueMask) == (isBRP_Commands ? 1 : 0);
    if (DBG_mode_MRK2_END) {
        TracePrintf("In_MRK2_END = %d.\n", word);
        TracePrintf("End_MRK2_END(%d) = %s.\n", Cur_GlobalNumber, passed ? "Ok" : "fail");
    }
    if (!passed) {
        endCommand(RES_FAILED, static_cast<uint16_t>(word + kDefined));
        return;
    }
    // Success is only noted for ON and OFF, which go on until the expected state arrives or the
    // time runs out, and are then done. TEST has no state to wait for and ends here.
    isEndValue_Passed = 1;
    if (!isCmdOnBegin && !isCmdOffBegin)
        endCommand(RES_DONE, kDefined);
}

void TSignal::onEndFromIec(uint16_t word, const TTime&)
{
    if (word == kUndefined)
        return; // the input's idle word, written back by this signal itself
    // The idle word is put back before any other check, so a confirmation that no command waits
    // for is cleared as well.
    DiscretWrite(discretNumber(OFS_END_IEC), kUndefined);
    if (!isCmdDo || (Cmd_TYPE != CT_IEC101_104 && Cmd_TYPE != CT_IEC104_SATEC))
        return;
    // For these types only the undefined bit separates success from failure. On failure the
    // received word, with kDefined added, becomes the end value.
    const bool passed = (word & kUndefined) == 0;
    if (DBG_mode_MRK2_END) {
        TracePrintf("In_MEK_MASTER_END = %d.\n", word);
        TracePrintf("End_MEK_MASTER_END(%d) = %s.\n", Cur_GlobalNumber, passed ? "Ok" : "fail");
    }
    if (passed)
        endCommand(RES_DONE, kDefined);
    else
        endCommand(RES_FAILED, static_cast<uint16_t>(word + kDefined));
}

void TSignal::processCommands()
{
    if (isCmdDo) {
        // Progress is written again on each call while the command runs.
        DiscretWrite(discretNumber(OFS_CMD_PROGRESS), kDefined + 1);
        if (TimeAxis() - endTime > CmdExecTime) {
            uint16_t result = RES_DONE;
            uint16_t endValue = kDefined;
            const bool iec = Cmd_TYPE == CT_IEC101_104 || Cmd_TYPE == CT_IEC104_SATEC;
            const bool withoutEnd = !Cur_isDiscretEnd && !isBRP_Commands;
            // An IEC command still running at this point has had no confirmation, so it has timed
            // out. For the others the elapsed time means done, unless a confirmation was expected
            // and has not arrived. With a 10 second pulse and no confirmation configured, the
            // command ends as done once more than 10000 have passed.
            if (iec || !(withoutEnd || isEndValue_Passed)) {
                result = RES_TIMEOUT;
                endValue = kEndTimeout;
                TracePrintf("OnTact = ERROR_RTU_TIMEOUT.\n");
            }
            endCommand(result, endValue);
            TracePrintf("OnTact, endValue = %d, res = %d.\n", endValue, result);
        }
    }
    if (isCustomCmdDo && TimeAxis() - endTime >= CmdExecTime) {
        // The second write puts the final value on the same outputs: command 2371 shows 37 on the
        // OFF outputs first and 1 after the execution time.
        customOutputs(curCustomCmd, customChannelDigit);
        isCustomCmdDo = 0;
        *customBusy = 0;
        writeResult(RES_DONE, currentTime());
    }
}

// ---- Custom commands ----------------------------------------------------------------------------------------------

void TSignal::customOutputs(uint16_t channel, uint16_t value)
{
    // Custom values go out as plain numbers, without the pulse encoding that ordinary commands
    // use.
    const auto word = static_cast<uint16_t>(kDefined + value);
    if (channel == CUSTOM_ON_CMD) {
        DiscretWrite(discretNumber(OFS_OUT_ON), word);
        DiscretWrite(discretNumber(OFS_OUT2_ON), word);
    } else if (channel == CUSTOM_OFF_CMD) {
        DiscretWrite(discretNumber(OFS_OUT_OFF), word);
        DiscretWrite(discretNumber(OFS_OUT2_OFF), word);
    } else {
        DiscretWrite(discretNumber(OFS_OUT_TEST), word);
    }
}

void TSignal::startCustomCommand(uint16_t channel, uint16_t outValue, uint16_t finalValue, uint32_t input,
                                 const TTime& time)
{
    if (const uint16_t refusal = workModeRefusal(input)) {
        writeResult(refusal, time);
        return;
    }
    if (*customBusy) {
        writeResult(RES_BUSY, time);
        return;
    }
    if (const uint16_t reason = refusalReason(channel)) {
        writeResult(reason, time);
        DiscretWrite(discretNumber(OFS_END_VALUE), kEndRefused);
        return;
    }
    customOutputs(channel, outValue);
    // Without a pulse the output value stays in place, and the final value from the command is not
    // used.
    if (Cur_Impuls == 0) {
        writeResult(RES_DONE, time);
        return;
    }
    isCustomCmdDo = 1;
    curCustomCmd = channel;
    customChannelDigit = finalValue;
    // endTime is shared with ordinary commands. This works because both kinds take the same busy
    // flag and so do not run together.
    endTime = TimeAxis();
    *customBusy = 1;
}

// ---- Telecontrol block --------------------------------------------------------------------------------------------

uint32_t TSignal::banSum() const
{
    // The ON value is added as it is, the OFF value only as set or not set. With ON 1 and OFF
    // undefined the sum is 3; an undefined ON gives 0x8000 or more, which banBlockType maps to no
    // block type.
    return uint32_t{isCmdOnTUBlock} + 2u * (isCmdOffTUBlock != 0 ? 1u : 0u);
}

uint16_t TSignal::banBlockType() const
{
    switch (banSum()) {
    case 1:
        return BLOCK_TYPE_EXPR_ON_BAN;
    case 2:
        return BLOCK_TYPE_EXPR_OFF_BAN;
    case 3:
        return BLOCK_TYPE_EXPRESSION_BAN;
    default:
        return BLOCK_TYPE_NONE;
    }
}

void TSignal::blockCommand(const TTime& time)
{
    if (DBG_mode_BLOCK_TYPE) {
        TracePrintf("{%d}\n", Cur_GlobalNumber);
        TracePrintf("NORIK: BlockTU = ");
        TracePrintf("blockType = %d\n", blockType);
    }
    // A second block command finds its own type already set and returns, so the time of the first
    // one is kept.
    if (!blockTypeFollowsBans(blockType))
        return;
    blockTU = 1;
    isBlock = 1;
    blockType = BLOCK_TYPE_ARM_CMD;
    LastDiscretChangeTime = commandTime(time);
}

void TSignal::unblockCommand(const TTime& time)
{
    if (DBG_mode_BLOCK_TYPE) {
        TracePrintf("{%d}\n", Cur_GlobalNumber);
        TracePrintf("NORIK: UnBlockTU = ");
        TracePrintf("blockType = %d\n", blockType);
        TracePrintf("ledTestBegin = %d\n", ledTestBegin);
    }
    // Only a block set by command is lifted, and not during a lamp test.
    if (blockType != BLOCK_TYPE_ARM_CMD || ledTestBegin)
        return;
    blockTU = 0;
    isBlock = 0;
    // Bans are still evaluated while the command block holds, so the type returns to the ban in
    // force at this moment, or to none.
    blockType = banBlockType();
    LastDiscretChangeTime = commandTime(time);
}

namespace {

// A ban is undefined (0x8000) when an operand is undefined or not valid, 0 when every operand is stored as
// "not defined yet" (flag 2), else the expression's value.
uint16_t banValue(stDiscret& expression)
{
    // testMask is static and shared by all expressions, so it has to be set before each
    // operandTest; a leftover mask would test the wrong flags.
    stDiscret::testMask = 0x8040;
    if (expression.operandTest(true, TEST_ANY))
        return kUndefined;
    stDiscret::testMask = 0x0002;
    if (expression.operandTest(false, TEST_ALL))
        return 0;
    // Any nonzero result becomes 1, because banSum relies on a defined ban being 0 or 1.
    return expression.evaluate() != 0 ? 1 : 0;
}

// An undefined value is a change unless the ban stood at 1 before.
bool banChanged(uint16_t before, uint16_t after)
{
    // Going from 1 to undefined is no change, so the block type of the active ban stays; going
    // from 0 to undefined, or back from undefined to 1, is one.
    return after == kUndefined ? before != 1 : before != after;
}

} // namespace

void TSignal::evaluateBans()
{
    if (!isblockTUOn && !isblockTUOff)
        return;
    const uint16_t onBefore = isCmdOnTUBlock;
    const uint16_t offBefore = isCmdOffTUBlock;
    if (isblockTUOn)
        isCmdOnTUBlock = banValue(exprTUOn);
    // The ON ban has to be evaluated first: when it is undefined, the OFF ban becomes undefined
    // too and its own expression is not evaluated.
    if (isblockTUOff)
        isCmdOffTUBlock = isCmdOnTUBlock == kUndefined ? kUndefined : banValue(exprTUOff);
    // A ban without an expression takes no part in the comparison.
    const bool changed = (isblockTUOn && banChanged(onBefore, isCmdOnTUBlock)) ||
                         (isblockTUOff && banChanged(offBefore, isCmdOffTUBlock));
    if (DBG_mode_BLOCK_TYPE) {
        TracePrintf("NORIK: isblockTUOn(%d)\n", isCmdOnTUBlock);
        TracePrintf("NORIK: isblockTUOff(%d)\n", isCmdOffTUBlock);
        TracePrintf("tmp = %d\n", static_cast<int>(banSum()));
        TracePrintf("isExprValueChanged = %d\n", changed ? 1 : 0);
    }
    if (!changed)
        return;
    LastDiscretChangeTime = currentTime();
    // A type outside the ban group, such as a block by command, is kept. The new ban values are
    // stored all the same and take effect when unblockCommand recomputes the type.
    if (blockTypeFollowsBans(blockType)) {
        blockType = banBlockType();
        if (DBG_mode_BLOCK_TYPE)
            TracePrintf("summedExprBlock = %d\n", blockType);
    }
}

} // namespace norik
