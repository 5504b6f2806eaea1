// The main class and the devices: device layouts and conditions, polling block, the equipment list, the
// diagnostics mode, acknowledge-all, the deletion of the parameter tables, restored records.
#include "NorikFixture.h"

namespace norik {
namespace {

using MainClassTest = NorikFixture;

TEST_F(MainClassTest, ConstructionTracesAndWrites)
{
    // No tables are configured, so what is checked here comes from the main class, its own device
    // and the general alarms alone.
    ASSERT_TRUE(init());
    EXPECT_TRUE(rt::traced("mainClass::instance(CREATE)\n"));
    EXPECT_TRUE(rt::traced("NORIK: Компонент 'Резервирование' не обнаружен\n"));
    EXPECT_TRUE(rt::traced("Состояние диагностики(1-в процессе, 0-нет диагностики) = 0.\n"));
    // 0x4000 is a defined zero: the outputs are written at start and do not stay at the undefined
    // 0x8000.
    EXPECT_EQ(rt::discret(kDiagnosticsStateDiscret), 0x4000);
    for (uint32_t output = 3; output <= 7; ++output)
        EXPECT_EQ(rt::discret(output), 0x4000) << output;
    EXPECT_EQ(component->algorithms().front(), &main()) << "the main class is the first algorithm";
}

TEST_F(MainClassTest, DeviceLayoutsByKind)
{
    struct Case {
        TDeviceInit row;
        std::vector<uint32_t> conditions;
        uint32_t status, command, stateOutput;
    };
    // The row arguments are number, kind, first discrete, subtype and text. For kind 1 with
    // subtype 1 the text replaces the first condition's number, an empty text leaves it at 500,
    // and status and command lie at offsets 23 and 24. The three-condition layouts use offsets 3,
    // 4 and 5 for status, command and state output. Kind 6 depends on its subtype: 3000 gives one
    // condition, while 2 gives an empty layout with zero numbers.
    const Case cases[] = {
        {deviceRow(1, 1, 500, 1, "777"), {777, 501}, 523, 524, 0},
        {deviceRow(1, 1, 500, 1, ""), {500, 501}, 523, 524, 0},
        {deviceRow(1, 1, 500, 2), {500, 501, 502}, 503, 504, 505},
        {deviceRow(1, 4, 500), {500, 501, 502}, 503, 504, 505},
        {deviceRow(1, 9, 500), {500, 501, 502}, 503, 504, 505},
        {deviceRow(1, 5, 500), {500}, 503, 504, 0},
        {deviceRow(1, 6, 500, 3000), {500}, 501, 502, 0},
        {deviceRow(1, 6, 500, 2), {}, 0, 0, 0},
        {deviceRow(1, 7, 500), {500}, 501, 502, 0},
    };
    for (const Case& c : cases) {
        const TDevice::Layout layout = TDevice::layoutOf(&c.row, 1);
        std::vector<uint32_t> numbers;
        for (const auto& condition : layout.conditions)
            numbers.push_back(condition.first);
        EXPECT_EQ(numbers, c.conditions) << c.row.kind << "/" << c.row.subtype;
        EXPECT_EQ(layout.status, c.status) << c.row.kind;
        EXPECT_EQ(layout.command, c.command) << c.row.kind;
        EXPECT_EQ(layout.stateOutput, c.stateOutput) << c.row.kind;
        // Condition ordinals begin at 5, so three conditions end at 7. They double as bit
        // positions in the status word, above the bits for polling and link. The check guards
        // back() against an empty list.
        if (!layout.conditions.empty()) {
            EXPECT_EQ(layout.conditions.back().second.ordinal, 4 + layout.conditions.size());
        }
    }
    // Index 5 is the kind 5 row. Its single condition holds for a value greater than 0.
    const TDevice::Layout kindFive = TDevice::layoutOf(&cases[5].row, 1);
    EXPECT_EQ(kindFive.conditions[0].second.reference, 0);
    EXPECT_EQ(kindFive.conditions[0].second.comparison, TDevice::CMP_GREATER);
}

TEST_F(MainClassTest, DeviceConditionsAndTheBusyWindow)
{
    rt::addBag<TDeviceInit>(BAG_Devices, {deviceRow(1, 2, 500), deviceRow(2, 7, 600)});
    ASSERT_TRUE(init());
    TDevice& device = *main().m_Devices[1];
    TDevice::Condition& first = device.conditions.at(500);
    // A condition counts as active right after initialisation, before any notification for it has
    // arrived.
    EXPECT_EQ(first.active, 1);
    EXPECT_TRUE(device.hasActiveLink());

    notify(500, 0x8001); // value 1 but undefined: does not hold, and an active condition is gone
    EXPECT_EQ(first.active, 0);
    EXPECT_EQ(first.gone, 1);
    // Coming back makes the condition active again but does not clear its gone flag; that takes
    // command 4.
    notify(500, 0x4001);
    EXPECT_EQ(first.active, 1);
    notify(504, 0x4004); // command 4 clears every gone flag
    EXPECT_EQ(first.gone, 0);

    // Command 16 on a device without a state output changes nothing.
    TDevice& plain = *main().m_Devices[2];
    // Set by hand, because a kind 7 device starts unblocked and command 16 would otherwise have
    // nothing visible to change. Its command discrete is at 600 + 2.
    plain.pollingBlocked = 1;
    notify(602, 0x4000 + 16);
    EXPECT_EQ(plain.pollingBlocked, 1);
    EXPECT_EQ(plain.busyStamp, 0u);

    rt::advance(1000);
    // Command 15 blocks polling and command 16 releases it. While it is blocked, changes of the
    // conditions are ignored, so the zero on 500 leaves the first condition active.
    notify(504, 0x4000 + 15);
    EXPECT_EQ(device.pollingBlocked, 1);
    notify(500, 0x4000); // ignored while polling is blocked
    EXPECT_EQ(first.active, 1);
    notify(504, 0x4000 + 16);
    EXPECT_EQ(device.pollingBlocked, 0);
    // The clock has not moved since command 16, so the busy window is measured from it exactly:
    // 5499 ms is still inside, and one more millisecond ends it.
    rt::advance(5499);
    notify(500, 0x4000);
    EXPECT_EQ(first.active, 1) << "5499 ms after unblocking the change is not trusted";
    rt::advance(1);
    notify(500, 0x4000);
    EXPECT_EQ(first.active, 0) << "at 5500 ms it is";
}

// A device writes its status word when one of its conditions or its command changes and every tact: polling
// blocked (16), no active link (2) and the gone conditions at their ordinals; its saved record follows.
TEST_F(MainClassTest, DeviceStatusWordFollowsItsConditions)
{
    // Device 1 has its status at 503 and its command at 504; device 2, of kind 7, has its status
    // at 601.
    rt::addBag<TDeviceInit>(BAG_Devices, {deviceRow(1, 2, 500), deviceRow(2, 7, 600)});
    ASSERT_TRUE(init());
    tact();
    EXPECT_EQ(rt::discret(503), 0x4000);
    EXPECT_EQ(rt::discret(601), 0x4000);

    notify(600, 0x4000); // the only condition of the kind-7 device is gone: no active link
    // The word is 0x4022: defined, no active link, and bit 5 for the first condition's ordinal.
    EXPECT_EQ(rt::discret(601), 0x4000 | 2 | (1 << 5));
    notify(501, 0x4000); // the second condition (ordinal 6) of the kind-2 device; the others keep the link
    // Bit 6 appears without the no-link bit, since one remaining active condition is enough to
    // hold the link.
    EXPECT_EQ(rt::discret(503), 0x4000 | (1 << 6));
    notify(504, 0x4000 + 15);
    EXPECT_EQ(rt::discret(503), 0x4000 | 16 | (1 << 6));
    const std::vector<uint8_t>& saved =
        main().deviceParams(main().m_Devices[1]->restoreKeyWord, main().m_Devices[1]->restoreKeyKind);
    // In the saved record byte 8 holds the blocked polling and byte 9 the low byte of the gone
    // conditions, here 64 for ordinal 6. The restore test below feeds the same layout back.
    EXPECT_EQ(saved[8], 1);
    EXPECT_EQ(saved[9], 1 << 6);

    notify(504, 0x4000 + 16); // unblocked: the status waits out the busy window
    // The first tact after command 16 falls inside the busy window, so the old word stays,
    // including the polling bit. The six tacts that follow carry the clock past 5500 ms.
    tact();
    EXPECT_EQ(rt::discret(503), 0x4000 | 16 | (1 << 6));
    for (int i = 0; i < 6; ++i)
        tact();
    EXPECT_EQ(rt::discret(503), 0x4000 | (1 << 6));
    // Clearing the gone flags is what removes bit 6; the condition at 501 itself is still zero.
    notify(504, 0x4004);
    EXPECT_EQ(rt::discret(503), 0x4000);
    notify(600, 0x4001);
    EXPECT_EQ(rt::discret(601), 0x4000 | (1 << 5)) << "back with the link; the condition stays marked gone";
}

TEST_F(MainClassTest, RestoredDeviceRecordSetsPollingAndGoneConditions)
{
    ASSERT_TRUE(init());
    uint8_t saved[mainClass::kDeviceParamSize] = {};
    const TDeviceInit row = deviceRow(9, 3, 700);
    saved[0] = 0; // restore key word 6 = 0, kind word: 3 << 8
    // As the high byte of a little-endian word, 3 makes the kind word 768, matching device kind 3.
    saved[5] = 3;
    saved[8] = 1;
    saved[9] = 1 << 6; // the second condition (ordinal 6) was gone
    EXPECT_EQ(main().storeDeviceParam(saved), 1);
    EXPECT_EQ(main().storeDeviceParam(saved), 0) << "a key is stored once";
    // The record has to be stored before the device is created, since the device picks up its
    // saved state while it is being added.
    TDevice& device = *main().addDevice(&row);
    EXPECT_EQ(device.pollingBlocked, 1);
    EXPECT_EQ(device.conditions.at(701).gone, 1);
    EXPECT_EQ(device.conditions.at(700).gone, 0);
    // The state output at 700 + 5 shows the restored blocked polling as a defined 1.
    EXPECT_EQ(rt::discret(705), 0x4001);
}

TEST_F(MainClassTest, UnknownDeviceNumbersFallBackToTheOwnDevice)
{
    rt::addBag<TDeviceInit>(BAG_Devices, {deviceRow(3001, 6, 900, 3000)});
    TBaseInitD row = discretRow(1);
    // Number 3001 belongs to the device at index 1, so a lookup by index would fail here. Number
    // 44 belongs to no device.
    row.D_Device = 3001;
    row.D_DeviceOn = 44;
    rt::addBag<TBaseInitD>(BAG_Discrets, {row, discretRow(2)});
    ASSERT_TRUE(init());
    EXPECT_EQ(discret(0).dev, main().m_Devices[1]) << "devices are named by their configured number";
    EXPECT_EQ(discret(0).devOn, main().m_Devices[0]);
    EXPECT_TRUE(rt::traced("NORIK: Bad device ID (44)\n"));
    // The second signal names no device at all: its main device becomes the own one, while the
    // device for switching on stays null.
    EXPECT_EQ(discret(1).dev, main().m_Devices[0]);
    EXPECT_EQ(discret(1).devOn, nullptr);
}

TEST_F(MainClassTest, EquipmentList)
{
    rt::addBag<TBaseInitD>(BAG_Discrets, {discretRow(9)});
    // A number before "=" opens a group and the numbers after it are its inputs. Input 21 appears
    // again under group 8; the repeat is traced and dropped, so 21 stays in group 7 and three
    // inputs remain.
    rt::addBag<TExprInit>(BAG_Express, {expressionRow(9, 4, "7=21,22;8=23,21")});
    ASSERT_TRUE(init());
    TDiscretSignal& summary = discret(0);
    EXPECT_EQ(summary.isEquipmentDiagnSignal, 1);
    EXPECT_EQ(summary.isUndef, 0);
    EXPECT_EQ(main().equipmentSummary, &summary);
    ASSERT_EQ(main().equipment.size(), 3u);
    EXPECT_EQ(main().equipment.at(21).group, 7u);
    EXPECT_EQ(main().equipment.at(23).group, 8u);
    EXPECT_EQ(main().equipmentGroups.at(7).inputs, (std::set<uint32_t>{21, 22}));
    EXPECT_TRUE(rt::traced("NORIK: D(9), Equip signal (21, 21) alredy exists.\n"));
    // The summary signal subscribes to the group numbers as well as to the inputs.
    for (const uint32_t number : {7u, 8u, 21u, 22u, 23u})
        EXPECT_TRUE(subscribed(summary.discrets(), number)) << number;
    // The test gives none of the three inputs a value, and all three count as bad.
    EXPECT_EQ(main().badEquipCount(), 3);

    // On the 65th tact the summary shows the bad equipment.
    for (int i = 0; i < 65; ++i)
        tact();
    EXPECT_EQ(summary.isState, 1);
    EXPECT_EQ(main().needToRefreshEquipments, 0) << "the summary took the refresh at its event";
}

TEST_F(MainClassTest, EquipmentInputBeforeAnyGroupStopsTheTask)
{
    rt::addBag<TBaseInitD>(BAG_Discrets, {discretRow(9)});
    // Input 21 comes before any "=" has opened a group, so it has no owner and the text is
    // rejected.
    rt::addBag<TExprInit>(BAG_Express, {expressionRow(9, 4, "21,7=22")});
    ASSERT_FALSE(init());
    EXPECT_EQ(fatal.code, 1537u);
    // The 7 is what the fake TaskGetCompID returns; that the expression also contains a 7 is a
    // coincidence.
    EXPECT_EQ(fatal.argument, 7u) << "the task's component identifier";
    EXPECT_TRUE(rt::traced("NORIK: D(9), BAD or OLD expression format.\n"));

    rt::reset();
    rt::addBag<TBaseInitD>(BAG_Discrets, {discretRow(9)});
    rt::addBag<TExprInit>(BAG_Express, {expressionRow(9, 4, "7=21,999999")});
    ASSERT_FALSE(init());
    EXPECT_EQ(fatal.code, 1792u) << "an input outside the signal space";
    EXPECT_EQ(fatal.argument, 999999u);
}

TEST_F(MainClassTest, DiagnosticsMode)
{
    TBaseInitD row = discretRow(1);
    row.D_Handle = 1;
    rt::addBag<TBaseInitD>(BAG_Discrets, {row});
    ASSERT_TRUE(init());
    TDiscretSignal& manual = discret(0);
    // The last manual state is set to a defined 1, so its return at the end of diagnostics can be
    // told from a cleared state.
    manual.isLastHandleStateD = 1;
    manual.isLastHandleUndef = 0;

    // Refused while a command runs.
    manual.isCmdDo = 1;
    rt::setDiscret(kDiagnosticsRequestDiscret, 0x4001);
    tact();
    EXPECT_EQ(main().diagnosticsMode, 0);
    // A refused request is written back to zero, so the test has to raise it again for the second
    // attempt.
    EXPECT_EQ(rt::discret(kDiagnosticsRequestDiscret), 0x4000);
    manual.isCmdDo = 0;

    rt::setDiscret(kDiagnosticsRequestDiscret, 0x4001);
    tact();
    EXPECT_EQ(main().diagnosticsMode, 1);
    EXPECT_EQ(rt::discret(kDiagnosticsStateDiscret), 0x4001);
    // A defined progress counter keeps it alive; silence for a minute ends it and restores the manual states.
    for (int i = 0; i < 50; ++i) {
        rt::setDiscret(kDiagnosticsCounterDiscret, static_cast<uint16_t>(0x4000 + i));
        tact();
    }
    EXPECT_EQ(main().diagnosticsMode, 1);
    // An undefined counter stands for silence. After 60 such tacts the mode still holds, and the
    // next one ends it.
    rt::setDiscret(kDiagnosticsCounterDiscret, 0x8000);
    // Lowered by hand so that the final check can pass only if leaving the mode copies the last
    // manual state back.
    manual.isState = 0;
    for (int i = 0; i < 60; ++i)
        tact();
    EXPECT_EQ(main().diagnosticsMode, 1);
    tact();
    EXPECT_EQ(main().diagnosticsMode, 0);
    EXPECT_EQ(rt::discret(kDiagnosticsStateDiscret), 0x4000);
    EXPECT_EQ(rt::discret(kDiagnosticsRequestDiscret), 0x4000);
    EXPECT_EQ(manual.isState, 1);
}

TEST_F(MainClassTest, AcknowledgeAllAndTableDeletion)
{
    rt::addBag<TBaseInitD>(BAG_Discrets, {discretRow(1)});
    // Of the five parameter tables only 4003 exists; the deletion list still shows all five
    // because the fake runtime logs requests, not successes.
    rt::setup().bags[4003] = {52, std::vector<uint8_t>(52, 0)};
    ASSERT_TRUE(init());
    // Index 1 is class 2, whose output is discrete 4, as the outputs start at 3 for class 1. State
    // and output are raised directly, without an alarmed member.
    main().generalAlarms[1]->state = 1;
    rt::setDiscret(4, 0x4001);
    rt::setDiscret(kKvitAllDiscret, 0x4001);
    tact();
    EXPECT_EQ(main().generalAlarms[1]->state, 0);
    EXPECT_EQ(rt::discret(4), 0x4000);

    // With the acknowledging tact this makes 59, still without a deletion; the 60th tact deletes
    // the tables.
    for (int i = 0; i < 58; ++i)
        tact();
    EXPECT_TRUE(rt::deletedBags().empty());
    tact();
    EXPECT_EQ(rt::deletedBags(), (std::vector<uint32_t>{4001, 4002, 4003, 4004, 4005}));
    tact();
    EXPECT_EQ(rt::deletedBags().size(), 5u) << "only once";
}

TEST_F(MainClassTest, RestoredRecordsAreKeyed)
{
    ASSERT_TRUE(init());
    // The leading bytes 5, 0 form the little-endian signal number 5, which is the key. In the
    // state record byte 4 is already payload.
    uint8_t discretParam[mainClass::kDiscretParamSize] = {5, 0};
    uint8_t state[mainClass::kDiscretStateSize] = {5, 0, 0, 0, 1};
    EXPECT_EQ(main().storeDiscretParam(nullptr), 0);
    // The first record for a key wins and a repeat returns 0; a null record also returns 0 and
    // stores nothing.
    EXPECT_EQ(main().storeDiscretParam(discretParam), 1);
    EXPECT_EQ(main().storeDiscretParam(discretParam), 0);
    EXPECT_EQ(main().storeDiscretState(state), 1);
    EXPECT_EQ(main().discretStates.at(5)[4], 1);
    uint8_t app[mainClass::kAppParamSize] = {1};
    // Application parameters have no key, so a second store succeeds as well.
    EXPECT_EQ(main().storeAppParam(app), 1);
    EXPECT_EQ(main().storeAppParam(app), 1) << "application parameters are copied whole every time";
}

} // namespace
} // namespace norik

namespace norik {
namespace {

// Class-2 alarms: the general alarm (discrete 4 on node 1) rises with the first alarmed member and stays while
// members are alarmed, acknowledge-all clears it, a new alarm raises it again, and all members normal clear it.
TEST_F(MainClassTest, GeneralAlarmOfAClass)
{
    std::vector<TBaseInitD> rows;
    for (uint16_t n = 1; n <= 3; ++n) {
        TBaseInitD row = discretRow(n);
        // All three signals join class 2, so they share one general alarm, and discrete 3 for
        // class 1 must stay at zero throughout.
        row.D_AlarmClass = 2;
        row.D_Sound = 1;
        rows.push_back(row);
    }
    rt::addBag<TBaseInitD>(BAG_Discrets, rows);
    ASSERT_TRUE(init());
    tact();
    EXPECT_EQ(rt::discret(4), 0x4000);
    source(1, 0x4001);
    tact();
    EXPECT_EQ(rt::discret(4), 0x4001);
    // A second alarmed member leaves the output at 1, since it is already raised.
    source(2, 0x4001);
    tact();
    EXPECT_EQ(rt::discret(4), 0x4001);

    rt::setDiscret(kKvitAllDiscret, 0x4001);
    tact();
    EXPECT_EQ(rt::discret(4), 0x4000) << "acknowledged while the members stay alarmed";
    // With the request withdrawn, members 1 and 2 are still alarmed, yet the output must stay
    // down: a new alarm raises it, not the mere presence of old ones.
    rt::setDiscret(kKvitAllDiscret, 0x4000);
    tact();
    EXPECT_EQ(rt::discret(4), 0x4000);
    source(3, 0x4001);
    tact();
    EXPECT_EQ(rt::discret(4), 0x4001) << "a third alarm";

    // Every member has to return to normal before the tact, because the output raised by the third
    // alarm is cleared here without an acknowledgement.
    for (uint16_t n = 1; n <= 3; ++n)
        source(n, 0x4000);
    tact();
    EXPECT_EQ(rt::discret(4), 0x4000) << "all members normal: cleared without acknowledgement";
    EXPECT_EQ(rt::discret(3), 0x4000) << "class 1 has no members";
}

} // namespace
} // namespace norik
