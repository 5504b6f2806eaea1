// Commands of a signal: the outputs and handshake of each command type, the results and end values, refusals, the
// module-wide busy byte, time-outs, block commands and ban expressions, repair, manual mode and custom commands.
#include "NorikFixture.h"

#include <map>
#include <stdexcept>

namespace norik {
namespace {

// Offsets 21, 22, 23, 24, 25 and 28 of a signal's block, as the keys in the tables below show.
// build() presets these words and outputs() reads them back, so a write to an output left out of
// this list would go unnoticed.
constexpr uint32_t kOutputs[] = {OFS_OUT_ON, OFS_OUT_OFF, OFS_OUT_TEST, OFS_OUT2_ON, OFS_OUT2_OFF, OFS_BRP_OUT};

// Each test calls build() once, then sends command codes and reads back the words of the signal's
// block. Signal numbers n start at 1, while discret() takes an index from 0, so signal 2 is
// discret(1).
class CommandTest : public NorikFixture {
protected:
    // Signals 1..n with the given rows; extra parameters and expressions as given; a device table when given.
    void build(const std::vector<TBaseInitD>& rows, const std::vector<TSignalExtraParam>& extra = {},
               const std::vector<TExprInit>& expressions = {}, const std::vector<TDeviceInit>& devices = {})
    {
        rt::addBag<TSettingsInit2>(BAG_Config, {settingRow(1, "1")});
        rt::addBag<TBaseInitD>(BAG_Discrets, rows);
        rt::addBag<TSignalExtraParam>(BAG_ExtraPars, extra);
        rt::addBag<TExprInit>(BAG_Express, expressions);
        rt::addBag<TDeviceInit>(BAG_Devices, devices);
        // The tables have to be filled before init(). A failed start throws, because a fatal
        // assertion inside a helper would only leave the helper and let the test go on with a task
        // that is not running.
        if (!init())
            throw std::runtime_error("the task did not start: fatal " + std::to_string(fatal.code));
        // The outputs start as the runtime's undefined word, so that a test sees which ones a command wrote.
        for (const TBaseInitD& row : rows) {
            for (const uint32_t offset : kOutputs)
                rt::setDiscret(discretBlock(row.D_GlobalNumber) + offset, 0x8000);
        }
    }
    // The pulse length decides how a default command ends: with 0 it is done at once, otherwise it
    // stays running until its state, an end word or the time-out arrives.
    static TBaseInitD pulsed(uint16_t number, uint16_t seconds)
    {
        TBaseInitD row = discretRow(number);
        row.D_Impuls = seconds;
        return row;
    }
    // Sends the code as a defined word, kDefined + code, to the first command input unless another
    // is named. The command is handled within this call, so a test can check the words right after
    // it without a tact.
    void command(uint16_t n, uint16_t code, uint32_t input = OFS_CMD_INPUT) { source(n, kDefined + code, input); }
    static uint16_t result(uint16_t n) { return word(n, OFS_CMD_RESULT); }
    static uint16_t endValue(uint16_t n) { return word(n, OFS_END_VALUE); }
    static uint16_t progress(uint16_t n) { return word(n, OFS_CMD_PROGRESS); }
    static std::map<uint32_t, uint16_t> outputs(uint16_t n)
    {
        std::map<uint32_t, uint16_t> written;
        for (const uint32_t offset : kOutputs) {
            // Only 0x8000 counts as not written. The 0xC000 that type 106 puts on the opposite
            // output is therefore kept in the map and has to be expected.
            if (word(n, offset) != 0x8000)
                written[offset] = word(n, offset);
        }
        return written;
    }
};

// ---- Outputs by command type --------------------------------------------------------------------------------------

struct TypeCase {
    // Becomes the suffix of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores only.
    const char* name;
    uint16_t extraCode; // 0: the default type
    uint16_t pulse;     // seconds of the configuration row
    uint16_t command;
    // The complete set of outputs by offset: an output that is written but not listed here fails
    // the comparison just like a missing one.
    std::map<uint32_t, uint16_t> outputs;
    bool runs;       // the command waits for its end (progress 0x4001, busy)
    uint16_t result; // the result word at once (0: none yet)
};

class CommandTypeTest : public CommandTest, public testing::WithParamInterface<TypeCase> {};

TEST_P(CommandTypeTest, WritesTheOutputsOfItsType)
{
    const TypeCase& c = GetParam();
    // The command type comes from an extra parameter row whose code is the type number; without
    // such a row the signal keeps the default type.
    std::vector<TSignalExtraParam> extra;
    if (c.extraCode != 0)
        extra.push_back(extraRow(1, c.extraCode, ""));
    build({pulsed(1, c.pulse)}, extra);
    command(1, c.command);
    EXPECT_EQ(outputs(1), c.outputs);
    EXPECT_EQ(discret(0).isCmdDo, c.runs ? 1 : 0);
    // The signal's own flag and the module's busy byte have to agree: a command that is done or
    // refused at once must leave the module free for the next one.
    EXPECT_EQ(main().commandBusy, c.runs ? 1 : 0);
    if (c.runs) {
        EXPECT_EQ(progress(1), 0x4001);
    }
    // With 0 in the table the result word is not compared at all.
    if (c.result != 0) {
        EXPECT_EQ(result(1), c.result);
    }
}

// The types differ in where the command code goes. Type 104 puts it into the word at 21 (OFF
// 0x4000, ON 0x4001, TEST 0x4002), and type 105 counts OFF, ON, TEST as 1, 2, 3 in the same word.
// Type 101 writes the bare code to 28 even with a pulse of 2 s. Type 102 sends the pulse to 24 and
// 25 for both directions and picks 21 for ON or 22 for OFF.
INSTANTIATE_TEST_SUITE_P(
    Types, CommandTypeTest,
    testing::Values(
        // v = the pulse (seconds below 9 as milliseconds) + 0x4000: 2 s gives 0x47D0.
        TypeCase{"DefaultOn", 0, 2, 1, {{21, 0x47D0}, {24, 0x47D0}}, true, 0},
        TypeCase{"DefaultOff", 0, 2, 0, {{22, 0x47D0}, {25, 0x47D0}}, true, 0},
        TypeCase{"DefaultTest", 0, 2, 2, {{23, 0x47D0}}, true, 0},
        // Without a pulse the opposite outputs are reset, the outputs get 1 and the command is done at once.
        TypeCase{
            "DefaultOnWithoutPulse", 0, 0, 1, {{21, 0x4001}, {24, 0x4001}, {22, 0x4000}, {25, 0x4000}}, false, 0x4001},
        TypeCase{
            "DefaultOffWithoutPulse", 0, 0, 0, {{22, 0x4001}, {25, 0x4001}, {21, 0x4000}, {24, 0x4000}}, false, 0x4001},
        TypeCase{"Iec104On", 104, 0, 1, {{21, 0x4001}}, true, 0},
        TypeCase{"Iec104Off", 104, 0, 0, {{21, 0x4000}}, true, 0},
        TypeCase{"Iec104Test", 104, 0, 2, {{21, 0x4002}}, true, 0},
        TypeCase{"SatecOn", 106, 0, 1, {{21, 0x4001}, {22, 0xC000}}, true, 0},
        TypeCase{"SatecOff", 106, 0, 0, {{21, 0xC000}, {22, 0x4001}}, true, 0},
        TypeCase{"SatecTestWritesNothing", 106, 0, 2, {}, true, 0},
        TypeCase{"BrpOn", 101, 2, 1, {{28, 0x4001}}, true, 0}, TypeCase{"BrpTest", 101, 2, 2, {{28, 0x4002}}, true, 0},
        TypeCase{"RtuAistOn", 102, 2, 1, {{24, 0x47D0}, {21, 0x47D0}, {25, 0x47D0}}, true, 0},
        TypeCase{"RtuAistOff", 102, 2, 0, {{24, 0x47D0}, {22, 0x47D0}, {25, 0x47D0}}, true, 0},
        TypeCase{"RtuAistTestFails", 102, 2, 2, {}, false, 0x4006},
        TypeCase{"RtuAistWithoutPulseFails", 102, 0, 1, {}, false, 0x4006},
        TypeCase{"Rpn61850Off", 105, 2, 0, {{21, 0x4001}}, false, 0x4001},
        TypeCase{"Rpn61850On", 105, 2, 1, {{21, 0x4002}}, false, 0x4001},
        TypeCase{"Rpn61850Test", 105, 2, 2, {{21, 0x4003}}, false, 0x4001}),
    [](const testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

TEST_F(CommandTest, RtuAistCommandThatCannotStartEndsWithItsOwnEndValue)
{
    build({pulsed(1, 0)}, {extraRow(1, 102, "")});
    command(1, 1);
    // The progress word takes the same 0xCB2D as the end value, where a command that ran and ended
    // leaves 0x4000.
    EXPECT_EQ(progress(1), 0xCB2D);
    EXPECT_EQ(endValue(1), 0xCB2D);
    EXPECT_EQ(result(1), 0x4006);
}

TEST_F(CommandTest, SatecCommandIsTraced)
{
    build({pulsed(1, 0)}, {extraRow(1, 106, "")});
    command(1, 1);
    EXPECT_TRUE(rt::traced("\n\n\nCT_IEC104SATEC\n\n\n"));
}

// ---- Completion -----------------------------------------------------------------------------------------------------

TEST_F(CommandTest, ReachedStateEndsTheCommandAndResetsTheOutputs)
{
    build({pulsed(1, 2)});
    command(1, 1);
    // An ON command waits for state 1, so a defined 0 leaves it running and the module busy.
    source(1, 0x4000); // not the state the command waits for
    EXPECT_EQ(discret(0).isCmdDo, 1);
    source(1, 0x4001);
    EXPECT_EQ(discret(0).isCmdDo, 0);
    EXPECT_EQ(main().commandBusy, 0);
    // Both outputs held the pulse word 0x47D0 until now. The reset comes with the source word that
    // reports the state, before any tact.
    EXPECT_EQ(word(1, OFS_OUT_ON), 0x4000);
    EXPECT_EQ(word(1, OFS_OUT2_ON), 0x4000);
    EXPECT_EQ(progress(1), 0x4000);
    EXPECT_EQ(result(1), 0x4001);
    // Success reads differently in the two words: 0x4001 as the result, 0x4000 as the end value.
    EXPECT_EQ(endValue(1), 0x4000);
}

TEST_F(CommandTest, ResultCarriesTheCommandTimePlusOneMillisecond)
{
    build({pulsed(1, 0)});
    // Moves the clock away from the start of the task, so a time stamp left over from init() could
    // not pass for the expected one.
    rt::advance(250);
    const TTime sent = rt::now();
    command(1, 1);
    const TTimeUs written = rt::runtime().discret(discretBlock(1) + OFS_CMD_RESULT).time;
    // The seconds are widened to 64 bits before the multiplication, so that seconds times 1000
    // cannot overflow, and the division drops what is below a millisecond.
    EXPECT_EQ(uint64_t{written.s} * 1000 + written.us / 1000, timeMilliseconds(sent) + 1);
}

struct TimeoutCase {
    const char* name;
    uint16_t extraCode;
    // Goes into D_DiscretEnd. With 1 the default type needs an end word to succeed; with 0 running
    // out of time counts as done.
    uint8_t discretEnd;
    uint16_t endWord; // written to offset 13 before the time-out (0: none)
    uint16_t result;
    uint16_t endValue;
};

class CommandTimeoutTest : public CommandTest, public testing::WithParamInterface<TimeoutCase> {};

TEST_P(CommandTimeoutTest, EndsAfterTheExecutionTime)
{
    const TimeoutCase& c = GetParam();
    TBaseInitD row = pulsed(1, 2);
    row.D_DiscretEnd = c.discretEnd;
    // Extra parameter 5 sets the execution time in seconds, here 3. It is longer than the 2 s
    // pulse, so the check at 2 s also shows that the end of the pulse does not end the command.
    std::vector<TSignalExtraParam> extra{extraRow(1, 5, "3")};
    if (c.extraCode != 0)
        extra.push_back(extraRow(1, c.extraCode, ""));
    build({row}, extra);
    command(1, 1);
    // The end word comes while the command runs and does not end an ON command by itself: the
    // checks below still find it running. It only decides whether the time-out counts as success
    // or as 0x4007.
    if (c.endWord != 0)
        source(1, c.endWord, OFS_END_RTU);
    tact(2000);
    EXPECT_EQ(discret(0).isCmdDo, 1) << "3 s have not passed";
    EXPECT_EQ(progress(1), 0x4001);
    tact(1000);
    EXPECT_EQ(discret(0).isCmdDo, 1) << "exactly 3 s have passed, not more";
    EXPECT_EQ(result(1), 0x8000) << "no result yet";
    // Now 2000 + 1000 + 1 = 3001 ms have passed. The time has to be exceeded, not just reached,
    // for the command to end.
    tact(1);
    EXPECT_EQ(discret(0).isCmdDo, 0);
    EXPECT_EQ(main().commandBusy, 0);
    EXPECT_EQ(progress(1), 0x4000);
    EXPECT_EQ(result(1), c.result);
    EXPECT_EQ(endValue(1), c.endValue);
    // Checked both ways: the trace has to be there for 0x4007 and absent when the command ends
    // well.
    EXPECT_EQ(rt::traced("OnTact = ERROR_RTU_TIMEOUT.\n"), c.result == 0x4007);
}

// The default type with D_DiscretEnd 0 succeeds without any end word, while types 101 and 104 fail
// with the same setting: they need a confirmation whatever the row says.
INSTANTIATE_TEST_SUITE_P(Ends, CommandTimeoutTest,
                         testing::Values(TimeoutCase{"WithoutEndDiscretDone", 0, 0, 0, 0x4001, 0x4000},
                                         TimeoutCase{"EndDiscretMissing", 0, 1, 0, 0x4007, 0xCF4D},
                                         TimeoutCase{"EndDiscretPassed", 0, 1, 0x4000, 0x4001, 0x4000},
                                         TimeoutCase{"BrpEndPassed", 101, 1, 0x4001, 0x4001, 0x4000},
                                         TimeoutCase{"BrpEndMissing", 101, 0, 0, 0x4007, 0xCF4D},
                                         TimeoutCase{"Iec104WithoutEnd", 104, 0, 0, 0x4007, 0xCF4D}),
                         [](const testing::TestParamInfo<TimeoutCase>& info) { return std::string(info.param.name); });

TEST_F(CommandTest, NegativeEndConfirmationFails)
{
    TBaseInitD row = pulsed(1, 2);
    row.D_DiscretEnd = 1;
    build({row});
    command(1, 1);
    // A negative end word stops the command as it arrives, with no tact and without waiting for
    // the execution time.
    source(1, 0x4003, OFS_END_RTU);
    EXPECT_EQ(discret(0).isCmdDo, 0);
    EXPECT_EQ(result(1), 0x4006);
    EXPECT_EQ(endValue(1), 0x8003) << "the end word + 0x4000";
}

TEST_F(CommandTest, TestCommandEndsWithItsEndConfirmation)
{
    TBaseInitD row = pulsed(1, 2);
    row.D_DiscretEnd = 1;
    build({row});
    command(1, 2);
    // The same word 0x4000 leaves an ON command running in the time-out cases. TEST has no state
    // to wait for here, so the confirmation ends it at once.
    source(1, 0x4000, OFS_END_RTU);
    EXPECT_EQ(discret(0).isCmdDo, 0);
    EXPECT_EQ(result(1), 0x4001);
    EXPECT_EQ(endValue(1), 0x4000);
}

TEST_F(CommandTest, IecMasterEndIsConsumedAndEndsTheCommand)
{
    build({pulsed(1, 0)}, {extraRow(1, 104, "")});
    command(1, 1);
    source(1, 0x4001, OFS_END_IEC);
    // Putting the word back to undefined keeps an old confirmation from being taken for the end of
    // the next command.
    EXPECT_EQ(word(1, OFS_END_IEC), 0x8000) << "consumed";
    EXPECT_EQ(result(1), 0x4001);
    EXPECT_EQ(endValue(1), 0x4000);

    // This command is accepted only because the first one has released the module.
    command(1, 0);
    source(1, 0xC002, OFS_END_IEC);
    EXPECT_EQ(result(1), 0x4006);
    // The sum wraps in 16 bits: 0xC002 + 0x4000 = 0x10002, of which 0x0002 remains.
    EXPECT_EQ(endValue(1), 0x0002);
}

// ---- Refusals -------------------------------------------------------------------------------------------------------

TEST_F(CommandTest, OneCommandAtATimeInTheWholeModule)
{
    // The pulse of 2 s keeps the first command running, so the second one meets a busy module even
    // though it belongs to another signal.
    build({pulsed(1, 2), pulsed(2, 2)});
    command(1, 1);
    command(2, 1);
    EXPECT_EQ(result(2), 0x4008);
    EXPECT_EQ(outputs(2).size(), 0u);
    EXPECT_EQ(discret(1).isCmdDo, 0);
}

TEST_F(CommandTest, PulseLongerThan65SecondsIsRefused)
{
    build({pulsed(1, 66)});
    command(1, 1);
    // A busy module gives the same 0x4008, so the result word alone does not tell the two refusals
    // apart.
    EXPECT_EQ(result(1), 0x4008);
    EXPECT_EQ(discret(0).isCmdDo, 0);
}

TEST_F(CommandTest, WorkModeDecidesTheInput)
{
    TBaseInitD remote = pulsed(1, 0);
    TBaseInitD local = pulsed(2, 0);
    local.D_Command = 2; // any code but 0 starts the signal in work mode 1
    build({remote, local});
    // Work mode 0 takes commands from the first input and work mode 1 from the second. The wrong
    // input gives 0x400B in mode 0 and 0x400C in mode 1, and neither refusal keeps the module
    // busy, as the accepted commands below show.
    command(1, 1, OFS_CMD_INPUT2);
    EXPECT_EQ(result(1), 0x400B);
    command(2, 1, OFS_CMD_INPUT);
    EXPECT_EQ(result(2), 0x400C);
    command(2, 1, OFS_CMD_INPUT2);
    EXPECT_EQ(result(2), 0x4001);
    command(1, 1, OFS_CMD_INPUT);
    EXPECT_EQ(result(1), 0x4001);
}

TEST_F(CommandTest, BlockRefusesOnAndOffButNotTest)
{
    build({pulsed(1, 0)});
    // Presets a value that differs from every result expected in these tests, so that a 0 found
    // afterwards proves nothing was written.
    rt::setDiscret(discretBlock(1) + OFS_CMD_RESULT, 0);
    command(1, 5);
    EXPECT_EQ(result(1), 0) << "block writes no result word";
    EXPECT_EQ(discret(0).blockType, BLOCK_TYPE_ARM_CMD);
    command(1, 1);
    EXPECT_EQ(result(1), 0x4004);
    EXPECT_EQ(endValue(1), 0xCB2F);
    command(1, 2);
    EXPECT_EQ(result(1), 0x4001);
    // Code 6 takes back the block set by code 5. No ban is configured here, so the block type
    // falls to none.
    command(1, 6);
    EXPECT_EQ(discret(0).blockType, BLOCK_TYPE_NONE);
    command(1, 0);
    EXPECT_EQ(result(1), 0x4001);
}

TEST_F(CommandTest, ManualModeByTheIncomingValueRefuses)
{
    build({pulsed(1, 0)});
    // 0x4021 is a defined word with the manual flag 0x20 and state 1.
    source(1, 0x4021);
    command(1, 1);
    EXPECT_EQ(result(1), 0x4009);
    EXPECT_EQ(endValue(1), 0xCB2F);
}

TEST_F(CommandTest, ExecutingDeviceUnavailableOrWithoutLink)
{
    // Device 5 (kind 2, conditions 500-502, command 504, state output 505) executes ON; device 7 (kind 7,
    // condition 700) executes OFF.
    TBaseInitD row = pulsed(1, 0);
    row.D_DeviceOn = 5;
    row.D_DeviceOff = 7;
    // The direction of the command picks the device that is checked: OFF looks at device 7 and ON
    // at device 5, so each refusal below comes from its own device.
    build({row}, {}, {}, {deviceRow(5, 2, 500), deviceRow(7, 7, 700)});
    notify(700, 0x4000); // the only condition of device 7 no longer holds
    command(1, 0);
    EXPECT_EQ(result(1), 0x400D);
    notify(504, 0x4000 + 15); // polling of device 5 blocked
    command(1, 1);
    EXPECT_EQ(result(1), 0x400A);
}

TEST_F(CommandTest, SignalDeviceWithoutLinkRefuses)
{
    TBaseInitD row = pulsed(1, 0);
    // D_Device is the signal's own device and not tied to one direction; its failure gives 0x400E,
    // where the executing device gave 0x400D.
    row.D_Device = 7;
    build({row}, {}, {}, {deviceRow(7, 7, 700)});
    notify(700, 0x8001);
    command(1, 1);
    EXPECT_EQ(result(1), 0x400E);
}

// ---- Ban expressions ------------------------------------------------------------------------------------------------

struct BanCase {
    uint16_t on;  // state of signal 2 (the ON ban)
    uint16_t off; // state of signal 3 (the OFF ban)
    // The two bans combine to 0 for none, 6 for ON only, 7 for OFF only and 1 for both. A ban
    // refuses only its own direction, with 0x4005.
    uint16_t blockType;
    uint16_t onResult;
    uint16_t offResult;
};

class BanTest : public CommandTest, public testing::WithParamInterface<BanCase> {};

TEST_P(BanTest, BansGiveTheirBlockType)
{
    const BanCase& c = GetParam();
    build({pulsed(1, 0), discretRow(2), discretRow(3)}, {},
          {expressionRow(1, GENERALIZED_TYPE_TUON, "2"), expressionRow(1, GENERALIZED_TYPE_TUOFF, "3")});
    discret(0).DBG_mode_BLOCK_TYPE = 1;
    source(2, kDefined + c.on);
    source(3, kDefined + c.off);
    // Marks the end of the traces so far, so that those from the start and from the source words
    // above are left out of the comparison.
    const std::size_t seen = rt::traces().size();
    tact();
    tact(); // the operands' status words are written at the end of the first tact
    EXPECT_EQ(discret(0).blockType, c.blockType);
    // The block-type debug mode shows each tact's evaluation of the bans, step by step: the first tact changes them.
    const std::vector<std::string> all = rt::traces();
    const std::vector<std::string> traced(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
    std::vector<std::string> expected;
    for (const bool first : {true, false}) {
        // The bans start at 0, so two bans of 0 are no change even in the first tact, and in the
        // second tact the values are the same as before.
        const bool changed = first && c.on + c.off != 0;
        expected.push_back("NORIK: isblockTUOn(" + std::to_string(c.on) + ")\n");
        expected.push_back("NORIK: isblockTUOff(" + std::to_string(c.off) + ")\n");
        // The ON ban weighs 1 and the OFF ban 2, which gives each combination its own number. With
        // both at 1 the first tact traces tmp = 3, a change and the block type 1; the second
        // traces tmp = 3 and no change, nine lines in all.
        expected.push_back("tmp = " + std::to_string(c.on + 2 * c.off) + "\n");
        expected.push_back("isExprValueChanged = " + std::to_string(changed ? 1 : 0) + "\n");
        if (changed)
            expected.push_back("summedExprBlock = " + std::to_string(c.blockType) + "\n");
    }
    EXPECT_EQ(traced, expected);
    EXPECT_EQ(word(1, OFS_STATE_CODE), kDefined + c.blockType);
    command(1, 1);
    EXPECT_EQ(result(1), c.onResult);
    command(1, 0);
    EXPECT_EQ(result(1), c.offResult);
}

INSTANTIATE_TEST_SUITE_P(Bans, BanTest,
                         testing::Values(BanCase{0, 0, 0, 0x4001, 0x4001}, BanCase{1, 0, 6, 0x4005, 0x4001},
                                         BanCase{0, 1, 7, 0x4001, 0x4005}, BanCase{1, 1, 1, 0x4005, 0x4005}));

TEST_F(CommandTest, UndefinedOnBanMakesTheOffBanUndefined)
{
    build({pulsed(1, 0), discretRow(2), discretRow(3)}, {},
          {expressionRow(1, GENERALIZED_TYPE_TUON, "2"), expressionRow(1, GENERALIZED_TYPE_TUOFF, "3")});
    source(2, 0xC000);
    source(3, kDefined);
    tact();
    tact();
    EXPECT_EQ(discret(0).isCmdOnTUBlock, 0x8000);
    // The operand of the OFF ban is a defined 0; the ban still reads undefined because the ON ban
    // is.
    EXPECT_EQ(discret(0).isCmdOffTUBlock, 0x8000);
    EXPECT_EQ(word(1, OFS_TU_BLOCKED), 2) << "blocked while a ban is undefined";
}

// An undefined ban counts as a change unless the ban stood at 1: from 1 the block type of the ban stays.
TEST_F(CommandTest, BanGoingUndefinedFromOneKeepsItsBlockType)
{
    build({pulsed(1, 0), discretRow(2)}, {}, {expressionRow(1, GENERALIZED_TYPE_TUON, "2")});
    TDiscretSignal& fromOne = discret(0);
    source(2, kDefined + 1);
    tact();
    tact();
    EXPECT_EQ(fromOne.blockType, BLOCK_TYPE_EXPR_ON_BAN);
    source(2, 0xC000); // the operand's status word shows "undefined" at once
    tact();
    // For this one tact the stored ban and the block type disagree. The next tact compares against
    // the stored 0x8000 and no longer against 1, which is what clears the block type.
    EXPECT_EQ(fromOne.isCmdOnTUBlock, 0x8000);
    EXPECT_EQ(fromOne.blockType, BLOCK_TYPE_EXPR_ON_BAN);
    tact(); // from undefined, undefined again is a change: the sum of the bans gives no ban block type
    EXPECT_EQ(fromOne.blockType, BLOCK_TYPE_NONE);
}

TEST_F(CommandTest, UnblockReturnsToTheBanBlockType)
{
    build({pulsed(1, 0), discretRow(2)}, {}, {expressionRow(1, GENERALIZED_TYPE_TUON, "2")});
    source(2, kDefined + 1);
    tact();
    tact();
    EXPECT_EQ(discret(0).blockType, BLOCK_TYPE_EXPR_ON_BAN);
    // A block by command replaces the ban's block type, although the ban still holds.
    command(1, 5);
    EXPECT_EQ(discret(0).blockType, BLOCK_TYPE_ARM_CMD);
    tact();
    EXPECT_EQ(discret(0).blockType, BLOCK_TYPE_ARM_CMD) << "the bans leave a commanded block alone";
    // The ban is still 1, so unblocking restores its type at once, without waiting for a tact.
    command(1, 6);
    EXPECT_EQ(discret(0).blockType, BLOCK_TYPE_EXPR_ON_BAN);
}

// ---- Repair, manual mode, acknowledge -------------------------------------------------------------------------------

TEST_F(CommandTest, RepairByCommandRefusesCommandsUntilUnrepair)
{
    build({pulsed(1, 0)});
    command(1, 3);
    EXPECT_EQ(discret(0).isRepair, 1);
    EXPECT_EQ(discret(0).repairReason, REPAIR_REASON_ARM);
    command(1, 1);
    EXPECT_EQ(result(1), 0x4009);
    EXPECT_EQ(outputs(1).size(), 0u);
    command(1, 7);
    EXPECT_EQ(discret(0).isRepair, 0);
    command(1, 1);
    EXPECT_EQ(result(1), 0x4001);
}

TEST_F(CommandTest, UnrepairDoesNotEndARepairByTheIncomingValue)
{
    build({pulsed(1, 0)});
    // 0x4011 is a defined word with the repair flag 0x10 and state 1. This repair came with the
    // source and not by code 3, so code 7 leaves it standing.
    source(1, 0x4011);
    command(1, 7);
    EXPECT_EQ(discret(0).isRepair, 1);
}

TEST_F(CommandTest, RepairCommandWaitsForTheRunningCommand)
{
    build({pulsed(1, 2)});
    command(1, 1);
    // The ON command still waits for its state, so the repair is not entered at this moment.
    command(1, 3);
    EXPECT_EQ(discret(0).isRepair, 0);
}

TEST_F(CommandTest, ManualModeTakesTheCommandsAsItsValue)
{
    build({pulsed(1, 2)});
    TDiscretSignal& signal = discret(0);
    // Code 13 enters manual mode with a defined value of 1, although the test has delivered no
    // source word.
    command(1, 13);
    EXPECT_EQ(signal.handleReason, HANDLE_REASON_ARM);
    EXPECT_EQ(signal.isState, 1);
    EXPECT_EQ(signal.isUndef, 0);
    // With its pulse of 2 s this command would normally run and hold the module busy. In manual
    // mode it only sets the value and is done at once.
    command(1, 0);
    EXPECT_EQ(signal.isState, 0);
    EXPECT_EQ(outputs(1).size(), 0u) << "a manual command drives no output";
    EXPECT_EQ(result(1), 0x4001);
    EXPECT_EQ(endValue(1), 0x4000);
    EXPECT_EQ(main().commandBusy, 0);

    // Stores the source word without delivering it, so the state can only turn from 0 to 1 if
    // leaving manual mode reads the source again.
    rt::setDiscret(discretBlock(1) + OFS_SOURCE, 0x4001);
    command(1, 14);
    EXPECT_EQ(signal.handleReason, HANDLE_REASON_NONE);
    EXPECT_EQ(signal.isState, 1) << "the source is delivered again";
}

TEST_F(CommandTest, AcknowledgeWritesTheConfiguredWord)
{
    // Extra parameter 2 holds the acknowledge word as text: "7" is written as 0x4000 + 7.
    build({pulsed(1, 0)}, {extraRow(1, 2, "7")});
    discret(0).isNotKvit = 1;
    command(1, 4);
    EXPECT_EQ(discret(0).isNotKvit, 0);
    EXPECT_EQ(word(1, OFS_KVIT_OUT), 0x4007);
}

// Acknowledge ends the alarm itself of a discrete without alarm class and of one that alarms on every change (sound
// 3): the same state delivered again (the next change for sound 3) is announced anew. For the others it only takes
// back the "not acknowledged" mark.
struct AcknowledgeCase {
    const char* name;
    uint8_t alarmClass;
    uint16_t sound;
    uint16_t raise; // the source word that announces
    uint16_t again; // the source word delivered after the acknowledge
    bool ends;
};

// GoogleTest finds this by argument lookup and prints the name; otherwise it would print the raw
// bytes of the struct, which include a pointer.
void PrintTo(const AcknowledgeCase& c, std::ostream* out)
{
    *out << c.name;
}

class AcknowledgeTest : public CommandTest, public testing::WithParamInterface<AcknowledgeCase> {};

TEST_P(AcknowledgeTest, EndsTheAlarmOfClassZeroAndOfSoundThree)
{
    const AcknowledgeCase& c = GetParam();
    TBaseInitD row = discretRow(1);
    row.D_AlarmClass = c.alarmClass;
    row.D_Sound = c.sound;
    build({row});
    tact(); // the first tact looks at the alarm of every signal with an alarm class
    source(1, c.raise);
    TDiscretSignal& signal = discret(0);
    ASSERT_EQ(signal.isNotKvit, 1);
    // Kept because the value depends on the case; where the acknowledge does not end the alarm, it
    // has to be the same afterwards.
    const uint8_t alarmed = signal.isAlarmed;
    tact();

    rt::advance(100);
    command(1, 4);
    EXPECT_EQ(signal.isNotKvit, 0);
    EXPECT_EQ(signal.isAlarmed, c.ends ? 0 : alarmed);
    // Where this stays 1, delivering the word again sets no new mark below; where it is cleared,
    // the same word is announced like a first one.
    EXPECT_EQ(signal.isAlarmedBefore, c.ends ? 0 : 1);
    EXPECT_EQ(word(1, OFS_ALARM), kDefined + (c.ends ? 0 : alarmed));

    rt::advance(100);
    source(1, c.again);
    EXPECT_EQ(signal.isNotKvit, c.ends ? 1 : 0) << "announced again";
}

// Sound 1 announces state 1, sound 2 state 0 and sound 3 each change. That is why the sound 3 case
// raises with 1 and repeats with 0, while the others repeat the same word.
INSTANTIATE_TEST_SUITE_P(Kinds, AcknowledgeTest,
                         testing::Values(AcknowledgeCase{"class0_on_state1", 0, 1, kDefined + 1, kDefined + 1, true},
                                         AcknowledgeCase{"class0_on_state0", 0, 2, kDefined + 0, kDefined + 0, true},
                                         AcknowledgeCase{"sound3_on_change", 2, 3, kDefined + 1, kDefined + 0, true},
                                         AcknowledgeCase{"class2_on_state1", 2, 1, kDefined + 1, kDefined + 1, false},
                                         AcknowledgeCase{"class2_on_state0", 2, 2, kDefined + 0, kDefined + 0, false}),
                         [](const testing::TestParamInfo<AcknowledgeCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Custom commands ------------------------------------------------------------------------------------------------

TEST_F(CommandTest, CustomCommandWritesItsValueThenItsFinalValue)
{
    build({pulsed(1, 2)});
    // The first digit picks the channel (1 ON, 2 OFF, 3 TEST), the next two are the value and a
    // fourth is the final value. So 23 goes out as 0x4017 to both ON outputs, and 4 follows as
    // 0x4004.
    command(1, 1234); // channel ON, output value 23, final value 4
    EXPECT_EQ(outputs(1), (std::map<uint32_t, uint16_t>{{21, 0x4017}, {24, 0x4017}}));
    EXPECT_EQ(discret(0).isCustomCmdDo, 1);
    command(1, 1);
    EXPECT_EQ(result(1), 0x4008) << "the custom command holds the module's busy byte";
    tact(1000);
    EXPECT_EQ(word(1, OFS_OUT_ON), 0x4017);
    // The final value is written once the 2 s of the pulse are reached, whereas the execution time
    // of a normal command has to be exceeded.
    tact(1000);
    EXPECT_EQ(outputs(1), (std::map<uint32_t, uint16_t>{{21, 0x4004}, {24, 0x4004}}));
    EXPECT_EQ(result(1), 0x4001);
    EXPECT_EQ(main().commandBusy, 0);
}

TEST_F(CommandTest, CustomCommandCodes)
{
    build({pulsed(1, 0)});
    command(1, 205); // OFF channel, value 5
    EXPECT_EQ(outputs(1), (std::map<uint32_t, uint16_t>{{22, 0x4005}, {25, 0x4005}}));
    EXPECT_EQ(result(1), 0x4001);
    // Without a pulse the command is done at once and the final digit 0 is not written: the output
    // keeps 0x4009.
    command(1, 3090); // TEST channel, value 9
    EXPECT_EQ(word(1, OFS_OUT_TEST), 0x4009);
    // Sets the output back to undefined, so that a write by one of the ignored codes would show.
    rt::setDiscret(discretBlock(1) + OFS_OUT_TEST, 0x8000);
    command(1, 500); // 400-999 and from 4000 on: ignored
    command(1, 4100);
    EXPECT_EQ(word(1, OFS_OUT_TEST), 0x8000);
}

} // namespace
} // namespace norik
