// Analog signal evaluation: the source record to value and flags, the four setpoints and the alarm, repair and
// manual mode by the incoming flags, the manual value input, and the words the signal publishes.
#include "NorikFixture.h"

#include <stdexcept>

namespace norik {
namespace {

class AnalogSignalTest : public NorikFixture {
protected:
    // Analog signal 1 with alarm class 1 and the setpoints 10/20/80/90 unless given otherwise.
    TAnalogSignal& only(float lowAlarm = 10, float lowWarning = 20, float highWarning = 80, float highAlarm = 90,
                        uint8_t alarmClass = 1)
    {
        TBaseInitA row = analogRow(1);
        row.A_AlarmClass = alarmClass;
        row.A_LAlarmBorder = lowAlarm;
        row.A_LWarningBorder = lowWarning;
        row.A_HWarningBorder = highWarning;
        row.A_HAlarmBorder = highAlarm;
        rt::addBag<TSettingsInit2>(BAG_Config, {settingRow(1, "1")});
        rt::addBag<TBaseInitA>(BAG_Analogs, {row});
        if (!init())
            throw std::runtime_error("the task did not start");
        return *main().analogs.at(0);
    }
    // A change of an analog of signal 1's block, as the runtime delivers it.
    void analogInput(uint32_t offset, uint16_t flags, float value)
    {
        rt::setAnalog(analogBlock(1) + offset, flags, value);
        component->dispatchAnalog(analogBlock(1) + offset);
    }
    void value(uint16_t flags, float v) { analogInput(AOFS_SOURCE, flags, v); }
    static ANALOG published(uint32_t offset) { return rt::analog(analogBlock(1) + offset); }
};

TEST_F(AnalogSignalTest, AlarmAndWarningBorders)
{
    TAnalogSignal& signal = only();
    value(0x4000, 50);
    EXPECT_EQ(signal.isAlarmed, 0);
    EXPECT_EQ(word(1, OFS_ALARM), 0x4000);

    value(0x4000, 95);
    EXPECT_EQ(signal.isOverUpAlarmBorder, 1);
    EXPECT_EQ(signal.isOverUpBorder, 0);
    EXPECT_EQ(signal.isAlarmed, 1);
    EXPECT_EQ(signal.isNotKvit, 1);
    EXPECT_EQ(word(1, OFS_ALARM), 0x4001);
    const TTime raised = signal.lastAlarmTime;
    rt::advance(1000);
    value(0x4000, 96);
    EXPECT_EQ(timeMilliseconds(signal.lastAlarmTime), timeMilliseconds(raised)) << "raised once";

    value(0x4000, 85);
    EXPECT_EQ(signal.isAlarmed, 0);
    EXPECT_EQ(signal.isOverUpAlarmBorder, 0);
    EXPECT_EQ(signal.isOverUpBorder, 1);
    EXPECT_EQ(word(1, OFS_ALARM), 0x4000);
    EXPECT_EQ(word(1, OFS_STATUS) & (ST_OVER_WARNING | ST_OVER_ALARM), ST_OVER_WARNING);

    value(0x4000, 15);
    EXPECT_EQ(signal.isLessDownBorder, 1);
    EXPECT_EQ(signal.isAlarmed, 0);
    value(0x4000, 10); // strict comparisons: the border itself is no alarm
    EXPECT_EQ(signal.isLessDownAlarmBorder, 0);
    value(0x4000, 9.5f);
    EXPECT_EQ(signal.isLessDownAlarmBorder, 1);
    EXPECT_EQ(signal.isAlarmed, 1);
}

// Each border on its own side of strict comparisons, with setpoints 10/20/80/90; an alarm flag takes the place of
// the warning flag on its side.
struct BorderCase {
    float value;
    uint8_t lessAlarm, lessWarning, overWarning, overAlarm;
};

class AnalogBorderTest : public AnalogSignalTest, public testing::WithParamInterface<BorderCase> {};

TEST_P(AnalogBorderTest, FlagsOfTheValue)
{
    const BorderCase& c = GetParam();
    TAnalogSignal& signal = only();
    value(0x4000, c.value);
    EXPECT_EQ(signal.isLessDownAlarmBorder, c.lessAlarm);
    EXPECT_EQ(signal.isLessDownBorder, c.lessWarning);
    EXPECT_EQ(signal.isOverUpBorder, c.overWarning);
    EXPECT_EQ(signal.isOverUpAlarmBorder, c.overAlarm);
    EXPECT_EQ(signal.isAlarmed, c.lessAlarm | c.overAlarm);
}

INSTANTIATE_TEST_SUITE_P(Values, AnalogBorderTest,
                         testing::Values(BorderCase{9.5f, 1, 0, 0, 0}, BorderCase{10, 0, 1, 0, 0},
                                         BorderCase{19.5f, 0, 1, 0, 0}, BorderCase{20, 0, 0, 0, 0},
                                         BorderCase{80, 0, 0, 0, 0}, BorderCase{80.5f, 0, 0, 1, 0},
                                         BorderCase{90, 0, 0, 1, 0}, BorderCase{90.5f, 0, 0, 0, 1}));

// A signal without alarm class takes no new setpoints: it does not ask for them, and one that reaches it anyway is
// not taken.
TEST_F(AnalogSignalTest, NewSetpointsNeedAnAlarmClass)
{
    TAnalogSignal& signal = only(10, 20, 80, 90, 0);
    analogInput(AOFS_NEW_HALARM, 0x4000, 100);
    rt::setAnalog(analogBlock(1) + AOFS_NEW_LALARM, 0x4000, 1);
    signal.onAnalog(analogBlock(1) + AOFS_NEW_LALARM);
    EXPECT_FLOAT_EQ(signal.BaseInitA.A_HAlarmBorder, 90);
    EXPECT_FLOAT_EQ(signal.BaseInitA.A_LAlarmBorder, 10);
    value(0x4000, 95);
    EXPECT_EQ(signal.isAlarmed, 0) << "no alarm without an alarm class";
}

// On an analog the acknowledge only takes back "not acknowledged": the alarm stands while the value is beyond.
TEST_F(AnalogSignalTest, AcknowledgeKeepsTheAlarm)
{
    TAnalogSignal& signal = only();
    value(0x4000, 95);
    tact();
    ASSERT_EQ(signal.isNotKvit, 1);
    EXPECT_EQ(word(1, OFS_STATUS) & ST_NOT_KVIT, ST_NOT_KVIT);
    source(1, kDefined + 4, OFS_CMD_INPUT);
    EXPECT_EQ(signal.isNotKvit, 0);
    EXPECT_EQ(signal.isAlarmed, 1);
    EXPECT_EQ(word(1, OFS_ALARM), 0x4001);
    tact();
    EXPECT_EQ(word(1, OFS_STATUS) & ST_NOT_KVIT, 0);
    EXPECT_EQ(signal.isAlarmed, 1);
}

TEST_F(AnalogSignalTest, PublishesValueFlagsAndSetpoints)
{
    only();
    value(0x4000, 42.5f);
    EXPECT_FLOAT_EQ(published(AOFS_VALUE).value, 42.5f);
    EXPECT_EQ(published(AOFS_VALUE).flags, 0);
    EXPECT_EQ(published(AOFS_VALUE_FLAGS).flags, 0);
    EXPECT_FLOAT_EQ(published(AOFS_LALARM).value, 10);
    EXPECT_FLOAT_EQ(published(AOFS_LWARNING).value, 20);
    EXPECT_FLOAT_EQ(published(AOFS_HWARNING).value, 80);
    EXPECT_FLOAT_EQ(published(AOFS_HALARM).value, 90);

    value(0x4020, 43); // manual flag of the incoming value
    EXPECT_EQ(published(AOFS_VALUE_FLAGS).flags, 0x20);
    value(0xC004, 0); // undefined: the source's flags are published
    EXPECT_EQ(published(AOFS_VALUE).flags, 0xC004);
    EXPECT_EQ(published(AOFS_VALUE_FLAGS).flags, 0xC004);
    EXPECT_FLOAT_EQ(published(AOFS_VALUE).value, 43) << "the last value stays";
}

TEST_F(AnalogSignalTest, NewSetpointsAndTheConfiguredOnesBack)
{
    TAnalogSignal& signal = only();
    analogInput(AOFS_NEW_HALARM, 0x4000, 100);
    EXPECT_FLOAT_EQ(signal.BaseInitA.A_HAlarmBorder, 100);
    EXPECT_FLOAT_EQ(published(AOFS_HALARM).value, 100);
    analogInput(AOFS_NEW_LALARM, 0xC000, 5); // undefined: not taken
    EXPECT_FLOAT_EQ(signal.BaseInitA.A_LAlarmBorder, 10);
    value(0x4000, 95);
    EXPECT_EQ(signal.isAlarmed, 0) << "95 is below the new high alarm";

    for (const uint32_t offset : {AOFS_NEW_LALARM, AOFS_NEW_LWARNING, AOFS_NEW_HWARNING, AOFS_NEW_HALARM})
        analogInput(offset, 0x4000, 0);
    EXPECT_FLOAT_EQ(signal.BaseInitA.A_LAlarmBorder, 10) << "all four at 0: the configured setpoints return";
    EXPECT_FLOAT_EQ(signal.BaseInitA.A_HAlarmBorder, 90);
    EXPECT_FLOAT_EQ(published(AOFS_HALARM).value, 90);
    EXPECT_EQ(signal.isAlarmed, 1);
}

TEST_F(AnalogSignalTest, UndefinedRecordWritesNothing)
{
    only();
    value(0x4000, 30);
    rt::setAnalog(analogBlock(1) + AOFS_VALUE, 0x1234, 1);
    const uint16_t status = word(1, OFS_STATUS);
    rt::setDiscret(discretBlock(1) + OFS_STATUS, 0);
    value(0x8000, 77);
    EXPECT_EQ(published(AOFS_VALUE).flags, 0x1234);
    EXPECT_EQ(word(1, OFS_STATUS), 0) << "status " << std::hex << status << " not written again";
}

TEST_F(AnalogSignalTest, RepairByTheIncomingValueAndBack)
{
    TAnalogSignal& signal = only();
    value(0x4010, 33);
    EXPECT_FLOAT_EQ(signal.isState, 33);
    EXPECT_EQ(signal.isRepair, 1);
    EXPECT_EQ(signal.repairReason, REPAIR_REASON_MEK);
    EXPECT_EQ(published(AOFS_VALUE_FLAGS).flags, 0x10);
    EXPECT_EQ(word(1, OFS_STATUS) & ST_REPAIR, ST_REPAIR);
    value(0x4010, 95);
    EXPECT_FLOAT_EQ(signal.isState, 33) << "in repair the value does not count";
    EXPECT_EQ(signal.isAlarmed, 0);
    value(0x4000, 95);
    EXPECT_EQ(signal.isRepair, 0);
    EXPECT_FLOAT_EQ(signal.isState, 95);
    EXPECT_EQ(signal.isAlarmed, 1);
    EXPECT_EQ(published(AOFS_VALUE_FLAGS).flags, 0);
}

TEST_F(AnalogSignalTest, NegativeValueWithLowAlarmZero)
{
    TAnalogSignal& signal = only(0, 5, 80, 90);
    value(0x4000, 1);
    EXPECT_EQ(signal.isAlarmed, 0);
    EXPECT_EQ(signal.isLessDownBorder, 1);
    value(0x4000, -0.5f);
    EXPECT_EQ(signal.isLessDownAlarmBorder, 1);
    EXPECT_EQ(signal.isAlarmed, 1);
}

TEST_F(AnalogSignalTest, WithoutSetpointsNoAlarm)
{
    TAnalogSignal& signal = only(0, 0, 0, 0);
    value(0x4000, -1000);
    EXPECT_EQ(signal.isAlarmed, 0);
    EXPECT_EQ(signal.isLessDownAlarmBorder, 0);
}

TEST_F(AnalogSignalTest, ManualValueInput)
{
    TAnalogSignal& signal = only();
    analogInput(AOFS_MANUAL, 0x4000, 12); // not in manual mode and without the manual flag: ignored
    EXPECT_EQ(signal.BaseInitA.A_Handle, 0);
    analogInput(AOFS_MANUAL, 0x4020, 12);
    EXPECT_EQ(signal.BaseInitA.A_Handle, 1);
    EXPECT_EQ(signal.handleReason, HANDLE_REASON_ARM);
    EXPECT_FLOAT_EQ(signal.isState, 12);
    EXPECT_EQ(word(1, OFS_CMD_PROGRESS), 0x4000);
    value(0x4000, 50);
    EXPECT_FLOAT_EQ(signal.isState, 12) << "the source does not count in manual mode";

    // ON and OFF step the manual value, TEST sets it to 0.
    source(1, kDefined + 1, OFS_CMD_INPUT);
    EXPECT_FLOAT_EQ(signal.isState, 13);
    source(1, kDefined + 0, OFS_CMD_INPUT);
    source(1, kDefined + 0, OFS_CMD_INPUT);
    EXPECT_FLOAT_EQ(signal.isState, 11);
    source(1, kDefined + 2, OFS_CMD_INPUT);
    EXPECT_FLOAT_EQ(signal.isState, 0);

    source(1, kDefined + 14, OFS_CMD_INPUT); // leave manual mode: the source counts again
    EXPECT_EQ(signal.BaseInitA.A_Handle, 0);
    EXPECT_FLOAT_EQ(signal.isState, 50);
}

} // namespace
} // namespace norik
