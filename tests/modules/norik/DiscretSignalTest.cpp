// Discrete signal evaluation: sources to state, undefined flag, double-point state and alarm, and the words of the
// service block after each change and tact.
#include "NorikFixture.h"

#include <stdexcept>

namespace norik {
namespace {

class DiscretSignalTest : public NorikFixture {
protected:
    // One signal with the given row (global number 1) and extra parameters.
    TDiscretSignal& only(const TBaseInitD& row, const std::vector<TSignalExtraParam>& extra = {})
    {
        rt::addBag<TSettingsInit2>(BAG_Config, {settingRow(1, "1")});
        rt::addBag<TBaseInitD>(BAG_Discrets, {row});
        rt::addBag<TSignalExtraParam>(BAG_ExtraPars, extra);
        const bool built = init();
        EXPECT_TRUE(built) << "fatal " << fatal.code << " " << fatal.argument;
        if (!built)
            throw std::runtime_error("the task did not start");
        return discret(0);
    }
    static uint16_t status() { return word(1, OFS_STATUS); }
};

TEST_F(DiscretSignalTest, SinglePointFollowsItsSource)
{
    struct Step {
        uint16_t source;
        uint16_t status; // the status word after the change and after the next tact
        uint16_t display;
        uint16_t retranslation;
    };
    const Step steps[] = {
        {0x4001, 0x4001, 0x4001, 1},
        {0x4000, 0x4000, 0x4000, 0},
        {0x4002, 0x4040, 0x4002, 0x8016}, // a code that is neither 0 nor 1: undefined
        {0x4021, 0x4021, 0x4001, 33},     // manual flag of the incoming value
        {0x4001, 0x4001, 0x4001, 1},
        {0x8F2F, 0x4001, 0x4001, 1},      // the undefined word 3887 is taken as defined and changes nothing
        {0xC000, 0x4041, 0x4002, 0x8016}, // any other undefined word
    };
    only(discretRow(1));
    for (const Step& step : steps) {
        source(1, step.source);
        EXPECT_EQ(status(), step.status) << std::hex << step.source;
        EXPECT_EQ(word(1, OFS_DISPLAY), step.display) << std::hex << step.source;
        EXPECT_EQ(word(1, OFS_RETR_DP), step.retranslation) << std::hex << step.source;
        tact();
        EXPECT_EQ(status(), step.status) << "after a tact, source " << std::hex << step.source;
    }
}

TEST_F(DiscretSignalTest, StatusWordKeepsTheTimeOfTheLastChange)
{
    only(discretRow(1));
    rt::advance(4321);
    const TTime changed = rt::now();
    source(1, 0x4001);
    tact();
    tact();
    const auto statusTime = [] {
        const TTimeUs written = rt::runtime().discret(discretBlock(1) + OFS_STATUS).time;
        return uint64_t{written.s} * 1000 + written.us / 1000; // packed fields, copied before they are compared
    };
    EXPECT_EQ(statusTime(), timeMilliseconds(changed)) << "the tacts write the status word with the time of the change";
    source(1, 0x4001); // the same value again is no change
    tact();
    EXPECT_EQ(statusTime(), timeMilliseconds(changed));
}

TEST_F(DiscretSignalTest, RepairByTheIncomingValue)
{
    TDiscretSignal& signal = only(discretRow(1));
    source(1, 0x4011);
    EXPECT_EQ(signal.isState, 1);
    EXPECT_EQ(signal.isRepair, 1);
    EXPECT_EQ(signal.repairReason, REPAIR_REASON_MEK);
    tact();
    EXPECT_EQ(status(), 0x4000 | ST_STATE | ST_REPAIR | ST_TU_BLOCKED);
    EXPECT_EQ(word(1, OFS_STATE_CODE), 0x4004);
    EXPECT_EQ(word(1, OFS_TU_BLOCKED), 1);
    EXPECT_EQ(word(1, OFS_RETR_DP), 17);

    source(1, 0x4010); // still in repair: the value does not count
    EXPECT_EQ(signal.isState, 1);
    source(1, 0x4000); // without the repair bit the repair ends and the value is taken
    EXPECT_EQ(signal.isRepair, 0);
    EXPECT_EQ(signal.isState, 0);
    tact();
    EXPECT_EQ(status(), 0x4000);
    EXPECT_EQ(word(1, OFS_STATE_CODE), 0x4000);
}

TEST_F(DiscretSignalTest, CodedDoublePointTimesOutInto00And11)
{
    TDiscretSignal& signal = only(discretRow(1, "1/2"), {extraRow(1, 21, "70"), extraRow(1, 22, "2")});
    source(1, 0x4002);
    EXPECT_EQ(signal.isState, 1);
    EXPECT_EQ(signal.dwRetrDPState, TDiscretSignal::DP_ON);
    EXPECT_EQ(word(1, OFS_RETR_DP), 2);

    // 00 stays "on" while the 70 s time-out runs (a 16-bit time-out would have ended after 4.464 s).
    source(1, 0x4000);
    EXPECT_EQ(signal.isUndef, 0);
    EXPECT_EQ(signal.isState, 1);
    for (int i = 0; i < 69; ++i)
        tact(1000);
    EXPECT_EQ(signal.dwRetrDPState, TDiscretSignal::DP_ON);
    EXPECT_EQ(status(), 0x4001);
    tact(1001);
    tact(1);
    EXPECT_EQ(signal.dwRetrDPState, TDiscretSignal::DP_00);
    EXPECT_EQ(status(), 0x4000 | ST_STATE | ST_UNDEF | ST_DP_00);
    EXPECT_EQ(word(1, OFS_RETR_DP), 0) << "the double-point word shows 00";
    EXPECT_EQ(word(1, OFS_RETR_DP_STATE), 0x8016);
    EXPECT_EQ(word(1, OFS_DISPLAY), 0x4002);

    // From 00 a code above the off code goes to 11 at once.
    source(1, 0x4003);
    EXPECT_EQ(signal.dwRetrDPState, TDiscretSignal::DP_11);
    source(1, 0x4001);
    EXPECT_EQ(signal.isState, 0);
    EXPECT_EQ(signal.dwRetrDPState, TDiscretSignal::DP_OFF);
    tact();
    EXPECT_EQ(status(), 0x4000);
}

TEST_F(DiscretSignalTest, TwoInputDoublePointWithItsTimeouts)
{
    TBaseInitD row = discretRow(1);
    row.D_DP = 1;
    row.D_AlarmClass = 1;
    row.D_Sound = 1;
    TDiscretSignal& signal = only(row, {extraRow(1, 22, "3")});
    EXPECT_TRUE(subscribed(signal.discrets(), discretBlock(1) + OFS_SOURCE2));

    source(1, 0x4001); // ON contact closed, OFF contact still undefined
    EXPECT_EQ(signal.isUndef, 1);
    source(1, 0x4000, OFS_SOURCE2);
    EXPECT_EQ(signal.isState, 1);
    EXPECT_EQ(signal.dwRetrDPState, TDiscretSignal::DP_ON);
    EXPECT_EQ(word(1, OFS_ALARM), 0x4001) << "sound 1 raises on state 1";

    source(1, 0x4001, OFS_SOURCE2); // both contacts closed: 11 only after 3 s
    tact();
    tact();
    EXPECT_EQ(signal.dwRetrDPState, TDiscretSignal::DP_ON);
    tact();
    tact();
    EXPECT_EQ(signal.dwRetrDPState, TDiscretSignal::DP_11);
    EXPECT_EQ(status() & (ST_UNDEF | ST_DP_11), ST_UNDEF | ST_DP_11);

    source(1, 0x4000); // 0/1: off at once
    EXPECT_EQ(signal.isState, 0);
    EXPECT_EQ(signal.dwRetrDPState, TDiscretSignal::DP_OFF);
    EXPECT_EQ(word(1, OFS_ALARM), 0x4000) << "the alarm of sound 1 clears on state 0";
    source(1, 0x8000, OFS_SOURCE2);
    EXPECT_EQ(signal.isUndef, 0) << "a bare undefined word is no news";
    source(1, 0xC000, OFS_SOURCE2);
    EXPECT_EQ(signal.isUndef, 1);
    tact();
    EXPECT_EQ(word(1, OFS_RETR_DP), 0x8016);
}

TEST_F(DiscretSignalTest, SoundThreeRaisesOnEveryChangeUntilAcknowledged)
{
    TBaseInitD row = discretRow(1);
    row.D_AlarmClass = 2;
    row.D_Sound = 3;
    TDiscretSignal& signal = only(row);
    tact(); // the first tact looks at the alarm of every signal with an alarm class

    rt::advance(250);
    const TTime first = rt::now();
    source(1, 0x4001);
    EXPECT_EQ(signal.isAlarmed, 1);
    EXPECT_EQ(signal.isNotKvit, 1);
    EXPECT_EQ(word(1, OFS_ALARM), 0x4001);
    EXPECT_EQ(timeMilliseconds(signal.lastAlarmTime), timeMilliseconds(first));

    tact();
    source(1, 0x4000);
    EXPECT_EQ(signal.isAlarmed, 1) << "the alarm stands";
    EXPECT_EQ(timeMilliseconds(signal.lastAlarmTime), timeMilliseconds(first))
        << "a standing alarm is not raised again";
    tact();
    EXPECT_EQ(status() & ST_NOT_KVIT, ST_NOT_KVIT);

    // Acknowledged, the next change raises a new alarm.
    source(1, kDefined + 4, OFS_CMD_INPUT);
    EXPECT_EQ(signal.isAlarmed, 0);
    EXPECT_EQ(word(1, OFS_ALARM), 0x4000);
    rt::advance(100);
    source(1, 0x4001);
    EXPECT_EQ(signal.isAlarmed, 1);
    EXPECT_GT(timeMilliseconds(signal.lastAlarmTime), timeMilliseconds(first));
}

TEST_F(DiscretSignalTest, EventWithoutAlarmClassIsAnnouncedOnItsEdge)
{
    TBaseInitD row = discretRow(1);
    row.D_Sound = 2;
    TDiscretSignal& signal = only(row);
    source(1, 0x4001);
    EXPECT_EQ(signal.isNotKvit, 0);
    source(1, 0x4000);
    EXPECT_EQ(signal.isNotKvit, 1);
    EXPECT_EQ(signal.isAlarmed, 0);
    EXPECT_EQ(word(1, OFS_ALARM), 0x4000);
}

TEST_F(DiscretSignalTest, GpsStatusHoldsItsStateForHalfAnHour)
{
    TBaseInitD row = discretRow(1);
    row.D_Command = GSP_STATUS;
    TDiscretSignal& signal = only(row);
    EXPECT_EQ(signal.workMode, 1);

    source(1, 0x4005);
    EXPECT_EQ(signal.isState, 1);
    source(1, 0x4002);
    EXPECT_EQ(signal.isState, 1) << "held";
    rt::advance(1800000 - 1000);
    tact(995);
    EXPECT_EQ(signal.isState, 1);
    tact(995);
    EXPECT_EQ(signal.isState, 0) << "the hold ran out: the tact delivers the source again";
    EXPECT_EQ(main().gspHoldTimer, 0u);
    tact();
    EXPECT_EQ(status() & ST_STATE, 0);

    source(1, 0x4007);
    EXPECT_EQ(signal.isState, 1);
    source(1, 0xC000);
    EXPECT_EQ(signal.isState, 0) << "an undefined status drops the state at once";
    EXPECT_EQ(signal.isUndef, 1);
}

TEST_F(DiscretSignalTest, GeneralisedSignalFollowsItsOperandsEveryTact)
{
    rt::addBag<TBaseInitD>(BAG_Discrets, {discretRow(1), discretRow(2), discretRow(3)});
    rt::addBag<TExprInit>(BAG_Express, {expressionRow(3, 3, "1 & 2")});
    ASSERT_TRUE(init());
    TDiscretSignal& summary = *discretByNumber(3);
    ASSERT_EQ(summary.isGeneralizedSignal, 1);

    source(1, 0x4001);
    source(2, 0x4001);
    tact();
    tact(); // the operands' status words are written at the end of the first tact
    EXPECT_EQ(summary.isState, 1);
    EXPECT_EQ(summary.isUndef, 0);
    source(2, 0x4000);
    tact();
    tact();
    EXPECT_EQ(summary.isState, 0);
    EXPECT_EQ(word(3, OFS_STATUS) & ST_STATE, 0);

    // Every operand undefined: the generalised signal is undefined too and keeps its state.
    source(1, 0xC000);
    source(2, 0xC000);
    tact();
    tact();
    EXPECT_EQ(summary.isUndef, 1);
    EXPECT_EQ(summary.isState, 0);
    // One operand back: the other one (undefined) is left out.
    source(1, 0x4001);
    tact();
    tact();
    EXPECT_EQ(summary.isUndef, 0);
    EXPECT_EQ(summary.isState, 1);
}

TEST_F(DiscretSignalTest, BadExpressionsAreTraced)
{
    rt::addBag<TBaseInitD>(BAG_Discrets, {discretRow(1)});
    rt::addBag<TExprInit>(BAG_Express, {expressionRow(1, 3, "1 &"), expressionRow(1, 4, "")});
    ASSERT_TRUE(init());
    EXPECT_TRUE(rt::traced("NORIK: D(1), bad expr(3) = <1 &>.\n"));
    EXPECT_EQ(discret(0).isGeneralizedSignal, 0);
}

TEST_F(DiscretSignalTest, DeviceBlockShowsInTheBlock)
{
    rt::addBag<TDeviceInit>(BAG_Devices, {deviceRow(7, 2, 300), deviceRow(8, 2, 310)});
    TBaseInitD row = discretRow(1);
    row.D_Device = 7;
    row.D_DeviceOn = 7;
    row.D_DeviceOff = 8;
    rt::addBag<TBaseInitD>(BAG_Discrets, {row});
    ASSERT_TRUE(init());
    TDiscretSignal& signal = discret(0);
    source(1, 0x4001);
    tact();
    EXPECT_EQ(word(1, OFS_STATE_CODE), 0x4000);

    notify(310 + 4, 0x4000 + 15); // block polling of the OFF device
    tact();
    EXPECT_EQ(word(1, OFS_STATE_CODE), 0x4000 + 10);
    EXPECT_EQ(status() & ST_TU_BLOCKED, ST_TU_BLOCKED);
    EXPECT_EQ(rt::discret(315), 0x4001) << "the device's state output";

    notify(300 + 4, 0x4000 + 15); // and of the signal's own device, which also executes ON
    tact();
    EXPECT_EQ(signal.isPBlocked, 1);
    EXPECT_EQ(signal.isRepair, 1);
    EXPECT_EQ(word(1, OFS_STATE_CODE), 0x4000 + 8);
    EXPECT_EQ(status() & ST_POLLING_BLOCKED, ST_POLLING_BLOCKED);

    notify(300 + 4, 0x4000 + 16);
    notify(310 + 4, 0x4000 + 16);
    EXPECT_EQ(signal.isPBlocked, 0);
    EXPECT_EQ(signal.isRepair, 0);
    const uint16_t before = status();
    tact();
    EXPECT_EQ(status(), before) << "nothing is written while the device is fresh from unblocking";
    for (int i = 0; i < 6; ++i)
        tact();
    EXPECT_EQ(status(), 0x4001);
    EXPECT_EQ(word(1, OFS_STATE_CODE), 0x4000);
}

// Sound 2 with an alarm class raises the alarm in state 0 and clears it in state 1.
TEST_F(DiscretSignalTest, SoundTwoAlarmsOnStateZero)
{
    TBaseInitD row = discretRow(1);
    row.D_AlarmClass = 1;
    row.D_Sound = 2;
    TDiscretSignal& signal = only(row);
    source(1, 0x4001);
    EXPECT_EQ(signal.isAlarmed, 0);
    EXPECT_EQ(word(1, OFS_ALARM), 0x4000);
    source(1, 0x4000);
    EXPECT_EQ(signal.isAlarmed, 1);
    EXPECT_EQ(signal.isNotKvit, 1);
    EXPECT_EQ(word(1, OFS_ALARM), 0x4001);
    source(1, 0x4001);
    EXPECT_EQ(signal.isAlarmed, 0);
    EXPECT_EQ(word(1, OFS_ALARM), 0x4000);
}

// GPS status 0-3 holds the state (the hold starts), 4 and above is state 1 at once and stops the hold.
TEST_F(DiscretSignalTest, GpsStatusThreeIsTheLastHeldValue)
{
    TBaseInitD row = discretRow(1);
    row.D_Command = GSP_STATUS;
    TDiscretSignal& signal = only(row);
    source(1, 0x4004);
    EXPECT_EQ(signal.isState, 1);
    EXPECT_EQ(main().gspHoldTimer, 0u);
    source(1, 0x4003);
    EXPECT_EQ(signal.isState, 1);
    EXPECT_NE(main().gspHoldTimer, 0u) << "3 starts the hold";
    source(1, 0x4004);
    EXPECT_EQ(main().gspHoldTimer, 0u) << "4 ends it";
}

// "AnyUndef" in the configuration part makes one undefined operand enough for an undefined result; without it
// only all operands undefined make the result undefined.
TEST_F(DiscretSignalTest, AnyUndefMakesOneUndefinedOperandEnough)
{
    rt::addBag<TBaseInitD>(BAG_Discrets, {discretRow(1), discretRow(2), discretRow(3), discretRow(4)});
    rt::addBag<TExprInit>(BAG_Express, {expressionRow(3, 3, "{AnyUndef}1 | 2"), expressionRow(4, 3, "1 | 2")});
    ASSERT_TRUE(init());
    TDiscretSignal& anyUndef = *discretByNumber(3);
    TDiscretSignal& plain = *discretByNumber(4);
    source(1, 0x4001);
    source(2, 0x4001);
    tact();
    EXPECT_EQ(anyUndef.isUndef, 0);
    EXPECT_EQ(anyUndef.isState, 1);
    source(2, 0xC000);
    tact();
    EXPECT_EQ(anyUndef.isUndef, 1);
    EXPECT_EQ(plain.isUndef, 0);
    EXPECT_EQ(plain.isState, 1);
    source(1, 0xC000);
    tact();
    EXPECT_EQ(plain.isUndef, 1) << "all operands undefined";
}

// Two contacts stamped at different times: the time-out of 00 runs from the newer contact's time, the moment the
// double point left its state.
TEST_F(DiscretSignalTest, IntermediateTimeoutStartsAtTheNewerContact)
{
    TBaseInitD row = discretRow(1);
    row.D_DP = 1;
    TDiscretSignal& signal = only(row, {extraRow(1, 21, "2")});
    source(1, 0x4000, OFS_SOURCE2);
    source(1, 0x4001);
    EXPECT_EQ(signal.dwRetrDPState, TDiscretSignal::DP_ON);
    rt::advance(10000);
    source(1, 0x4000); // both contacts open; the OFF contact's time is 10 s older
    tact(1000);
    EXPECT_EQ(signal.dwRetrDPState, TDiscretSignal::DP_ON);
    tact(900);
    EXPECT_EQ(signal.dwRetrDPState, TDiscretSignal::DP_ON) << "1.9 s after the newer contact";
    tact(200);
    EXPECT_EQ(signal.dwRetrDPState, TDiscretSignal::DP_00);
}

} // namespace
} // namespace norik
