// NORIK's initialisation from its configuration tables: counts, settings, checks of record sizes and numbers,
// reservations and duplicates, subscriptions, expressions joined from pieces, extra parameters.
#include "NorikFixture.h"

namespace norik {
namespace {

using InitTest = NorikFixture;

// Rows 7 and 8 carry expr_D and expr_A, which reserve a number without building a signal, so four
// discrete rows give D=2. Dev=2 counts the component's own device at index 0 plus the one
// configured row.
TEST_F(InitTest, BuildsSignalsAndDevicesAndReportsTheCounts)
{
    rt::addBag<TSettingsInit2>(BAG_Config, {settingRow(1, "1"), settingRow(2, "0")});
    rt::addBag<TDeviceInit>(BAG_Devices, {deviceRow(1, 2, 200)});
    rt::addBag<TBaseInitD>(BAG_Discrets,
                           {discretRow(1), discretRow(2, "1/2"), discretRow(7, "expr_D"), discretRow(8, "expr_A")});
    rt::addBag<TBaseInitA>(BAG_Analogs, {analogRow(10)});
    ASSERT_TRUE(init());

    EXPECT_TRUE(rt::traced("NORIK_Init,  ver= 2.6F,  Fri Mar 27 15:23:04 2020.\n"));
    EXPECT_TRUE(rt::traced("NORIK: SysMaxDiscret(102000), SysMaxAnalog(2000), SysMaxCounter(100)\n"));
    EXPECT_TRUE(rt::traced("VERIFY_BAG_SIZE = OK"));
    EXPECT_EQ(rt::lastTrace("END_NORIK_Init"), "END_NORIK_Init - 0 ms. (D=2, A=1, Dev=2)\n");
    EXPECT_EQ(main().m_Devices[1]->record.number, 1);
    // The argument is a position in the list, not a signal number: position 1 holds signal 2,
    // whose state text is "1/2".
    EXPECT_EQ(discret(1).valueOfState_1, 2);
    EXPECT_EQ(discret(1).isWorkAsDP, 1);

    // Signal 1 owns discretes 100000-100049, signal 2 those from 100050; the analog signal 10 its analogs 450-499.
    EXPECT_EQ(discret(0).discrets(), (std::vector<uint32_t>{100041, 100012, 100015, 100049}))
        << "a single point has no second input and no end confirmations";
    // Signal 2 starts at 100050, so its second input at offset 41 is 100091. For signal 1 the same
    // offset gives 100041.
    EXPECT_TRUE(subscribed(discret(1).discrets(), 100091));
    EXPECT_EQ(main().analogs[0]->analogs(), (std::vector<uint32_t>{491, 462}));
    // Device 1 starts at 200: three conditions at 200 to 202, then the command at offset 4. Its
    // status at 203 is an output and so is not subscribed.
    EXPECT_EQ(main().m_Devices[1]->discrets(), (std::vector<uint32_t>{200, 201, 202, 204}))
        << "the conditions and the command discrete";
}

TEST_F(InitTest, PeriodAndStartDelayFromTheSettings)
{
    struct Case {
        std::vector<TSettingsInit2> settings;
        bool withTable;
        uint32_t mainPeriod;
        uint32_t signalPeriod;
        uint32_t startDelay;
    };
    // Setting 1 is the period and setting 2 the start delay, both in seconds and kept in
    // milliseconds. Without a usable period the main class falls back to 1000 while signals and
    // devices keep 0. Text that does not begin with a digit, such as "x5", counts as absent,
    // whereas "2s" is read as 2. The row for setting 9 affects none of the checked values.
    const Case cases[] = {
        {{}, false, 1000, 0, 0},
        {{settingRow(1, "1")}, true, 1000, 1000, 0},
        {{settingRow(1, "3"), settingRow(2, "5")}, true, 3000, 3000, 5000},
        {{settingRow(1, "-"), settingRow(2, "x5"), settingRow(9, "4")}, true, 1000, 0, 0},
        {{settingRow(1, "2s")}, true, 2000, 2000, 0},
    };
    for (const Case& c : cases) {
        // Each case needs an empty runtime, otherwise the settings table of the previous case
        // would still be there for the case that has none.
        rt::reset();
        if (c.withTable)
            rt::addBag<TSettingsInit2>(BAG_Config, c.settings);
        rt::addBag<TDeviceInit>(BAG_Devices, {deviceRow(1, 2, 200)});
        rt::addBag<TBaseInitD>(BAG_Discrets, {discretRow(1)});
        ASSERT_TRUE(init());
        EXPECT_EQ(main().period(), c.mainPeriod);
        EXPECT_EQ(discret(0).period(), c.signalPeriod);
        EXPECT_EQ(main().m_Devices[1]->period(), c.signalPeriod);
        EXPECT_EQ(component->startDelay(), c.startDelay);
    }
}

TEST_F(InitTest, RecordSizeMismatchStopsTheTask)
{
    struct Case {
        uint32_t bag;
        uint32_t size;
        const char* traceName;
        const char* tableWord;
    };
    // Each size differs from the size the component expects, 31 against 30 for example, and the
    // fatal error carries the number of the offending table as its argument.
    const Case cases[] = {
        {BAG_Discrets, 31, "NORKI: КФГ(BAG_Discrets, sz:31) != Компонент(sizeof_TBaseInitD)(30).\n", "\"Дискретов\""},
        {BAG_Alarms, 300, "NORKI: КФГ(BAG_Alarms, sz:300) != Компонент(sizeof_TAlarmInit)(312).\n", "\"Тревоги\""},
        {BAG_Config, 33, "NORKI: КФГ(BAG_Config, sz:33) != Компонент(sizeof_TSettingsInit2)(34).\n", "\"Настройки\""},
    };
    for (const Case& c : cases) {
        rt::reset();
        // The table holds two whole zeroed records of the wrong size, so it is present and not
        // empty, and the record size is what gets rejected.
        rt::setup().bags[c.bag] = {c.size, std::vector<uint8_t>(c.size * 2, 0)};
        ASSERT_FALSE(init());
        EXPECT_EQ(fatal.code, 1925u);
        EXPECT_EQ(fatal.argument, c.bag);
        EXPECT_TRUE(rt::traced(c.traceName)) << c.traceName;
        EXPECT_NE(rt::lastTrace("NORIK: (несоотстветствие").find(c.tableWord), std::string::npos);
        // The success trace must not appear once a mismatch has been found.
        EXPECT_FALSE(rt::traced("VERIFY_BAG_SIZE = OK"));
    }
}

TEST_F(InitTest, NumbersOutsideTheSignalSpaceStopTheTask)
{
    struct Case {
        const char* what;
        std::vector<TBaseInitD> discrets;
        std::vector<TBaseInitA> analogs;
        std::vector<TDeviceInit> devices;
        uint32_t code;
        uint32_t argument;
    };
    // 102000 discretes: signal 40 ends at 101999, signal 41 would need 102049; 2000 analogs: signal 40 ends at 1999.
    const Case cases[] = {
        {"discrete 41", {discretRow(41)}, {}, {}, 1792, 102050},
        {"discrete 0", {discretRow(0)}, {}, {}, 1792, 100000},
        {"expr_A 41", {discretRow(41, "expr_A")}, {}, {}, 1793, 2050},
        {"analog 41", {}, {analogRow(41)}, {}, 1793, 2050},
        {"analog 0", {}, {analogRow(0)}, {}, 1793, 0},
        {"device state output", {}, {}, {deviceRow(3, 2, 101995)}, 1792, 102000},
        {"device text number", {}, {}, {deviceRow(3, 1, 500, 1, "102001")}, 1792, 102001},
    };
    for (const Case& c : cases) {
        rt::reset();
        rt::addBag<TBaseInitD>(BAG_Discrets, c.discrets);
        rt::addBag<TBaseInitA>(BAG_Analogs, c.analogs);
        rt::addBag<TDeviceInit>(BAG_Devices, c.devices);
        ASSERT_FALSE(init()) << c.what;
        EXPECT_EQ(fatal.code, c.code) << c.what;
        EXPECT_EQ(fatal.argument, c.argument) << c.what;
    }

    // The last signal that fits is accepted.
    rt::reset();
    // Analog 39 is used beside discrete 40 because discrete and analog signals share one
    // numbering, and a second 40 would be dropped as already described.
    rt::addBag<TBaseInitD>(BAG_Discrets, {discretRow(40)});
    rt::addBag<TBaseInitA>(BAG_Analogs, {analogRow(39)});
    EXPECT_TRUE(init());
}

TEST_F(InitTest, NodeNumberPlacesTheOwnDeviceAndIsChecked)
{
    // Setting 18 supplies the node number, and the own device's discretes move up by 1050 for each
    // node.
    rt::setup().settings[18] = 2;
    ASSERT_TRUE(init());
    const TDevice& own = *main().m_Devices[0];
    EXPECT_EQ(own.conditions.count(1051), 1u);
    EXPECT_EQ(own.conditions.count(1052), 1u);
    // With the first condition at 1051, status and command sit at offsets 23 and 24, the same as
    // for a configured device of kind 1 and subtype 1.
    EXPECT_EQ(own.statusDiscret, 1074u);
    EXPECT_EQ(own.commandDiscret, 1075u);
    // The expression gives 1055; for node 1 it would give 5, the third of the general alarm
    // outputs that begin at 3.
    EXPECT_EQ(rt::discret(1050 * 2 - 1048 + 3), kDefined) << "general alarm of class 3 on node 2";

    rt::reset();
    // Node 99 would begin beyond 98 * 1050 = 102900, past the 102000 discretes available.
    rt::setup().settings[18] = 99;
    EXPECT_FALSE(init());
    EXPECT_EQ(fatal.code, 1792u);
}

TEST_F(InitTest, ReservationsAndDuplicatesAreTracedAndDropped)
{
    // Number 3 is reserved by expr_D before its ordinary row, 4 appears twice, and 5 is reserved
    // for an analog expression. That leaves discrete signals 4 and 6.
    rt::addBag<TBaseInitD>(BAG_Discrets, {discretRow(3, "expr_D"), discretRow(3), discretRow(4), discretRow(4, "1/2"),
                                          discretRow(5, "expr_A"), discretRow(6)});
    // Analog 5 meets its reservation, 6 is already a discrete signal, and the second 9 repeats the
    // first, so a single analog signal is built.
    rt::addBag<TBaseInitA>(BAG_Analogs, {analogRow(5), analogRow(6), analogRow(9), analogRow(9)});
    ASSERT_TRUE(init());
    EXPECT_TRUE(rt::traced("NORIK: D(3) описан повторно!\n"));
    EXPECT_TRUE(rt::traced("NORIK: D(4) описан повторно!\n"));
    EXPECT_TRUE(rt::traced("NORIK: A(5) описан повторно!\n"));
    EXPECT_TRUE(rt::traced("NORIK: Сигнал (А:6) уже описан как Дискрет!\n"));
    EXPECT_TRUE(rt::traced("NORIK: A(9) описан повторно!\n"));
    ASSERT_EQ(main().discrets.size(), 2u);
    EXPECT_EQ(discret(0).Cur_GlobalNumber, 4);
    EXPECT_EQ(discret(0).valueOfState_1, 1) << "the first row of a number wins";
    EXPECT_EQ(discret(1).Cur_GlobalNumber, 6);
    ASSERT_EQ(main().analogs.size(), 1u);
    EXPECT_EQ(main().analogs[0]->Cur_GlobalNumber, 9);
    EXPECT_EQ(main().analogs[0]->NumberSignal, 3) << "analog ordinals follow the discrete ones";
    // The expression registry is wider than the signal lists: it keeps the reserved 3 and 5, and
    // it keeps 6 as analog although that analog signal was dropped.
    EXPECT_EQ(DExprParser::instance().registry().discretSignals, (std::set<uint32_t>{3, 4, 6}));
    EXPECT_EQ(DExprParser::instance().registry().analogSignals, (std::set<uint32_t>{5, 6, 9}));
}

TEST_F(InitTest, ExpressionPiecesAreJoinedPerSignalAndKind)
{
    rt::addBag<TBaseInitD>(BAG_Discrets, {discretRow(1), discretRow(2), discretRow(5), discretRow(6)});
    // The two pieces for signal 5 join in row order into "1 & 2", hence two children. Signal 6 has
    // one piece of kind 3, its generalized expression, and one of kind 1, its ban on switching on;
    // joining by signal alone would mix them. The rows with signal 0 or kind 0 must not stop
    // initialisation or alter these results.
    rt::addBag<TExprInit>(BAG_Express, {expressionRow(5, 3, "1 &"), expressionRow(5, 3, " 2"), expressionRow(6, 3, "1"),
                                        expressionRow(6, 1, "2"), expressionRow(0, 3, "1"), expressionRow(6, 0, "1")});
    ASSERT_TRUE(init());
    TDiscretSignal& five = *discretByNumber(5);
    TDiscretSignal& six = *discretByNumber(6);
    EXPECT_EQ(five.isGeneralizedSignal, 1);
    EXPECT_EQ(five.genSignal.children().size(), 2u);
    EXPECT_EQ(six.isGeneralizedSignal, 1);
    EXPECT_EQ(six.genSignal.children().size(), 1u);
    EXPECT_EQ(six.isblockTUOn, 1);
    EXPECT_EQ(six.exprTUOn.children()[0]->number, discretBlock(2) + OFS_STATUS)
        << "bans name signals by their global numbers";
}

TEST_F(InitTest, ExtraParametersReachTheirSignal)
{
    rt::addBag<TDeviceInit>(BAG_Devices, {deviceRow(4, 2, 300)});
    TBaseInitD commanded = discretRow(2);
    // A 3-second pulse would by itself give an execution time of 3000 ms. Parameter 5 below sets
    // 12 seconds, which shows that the extra parameter takes precedence for the time and leaves
    // the pulse value alone.
    commanded.D_Impuls = 3;
    commanded.D_DeviceOn = 4;
    rt::addBag<TBaseInitD>(BAG_Discrets, {discretRow(1), commanded});
    // Rows of the two signals are interleaved on purpose, so a value applied to the wrong signal
    // would show. Parameters 21 and 22 are seconds turned into milliseconds: 70 becomes 70000,
    // more than 16 bits can hold. "7x" is read up to its first non-digit, giving 7.
    rt::addBag<TSignalExtraParam>(BAG_ExtraPars, {extraRow(1, 21, "0"), extraRow(1, 22, "70"), extraRow(2, 21, "3"),
                                                  extraRow(1, 1, "7x"), extraRow(2, 5, "12"), extraRow(2, 104, ""),
                                                  extraRow(1, 40, ""), extraRow(1, 60, "65535"), extraRow(2, 60, "4")});
    ASSERT_TRUE(init());
    const TDiscretSignal& one = *discretByNumber(1);
    const TDiscretSignal& two = *discretByNumber(2);
    EXPECT_EQ(one.TimeoutDP_00, 5) << "0 seconds means 5 milliseconds";
    EXPECT_EQ(one.TimeoutDP_11, 70000) << "kept in 32 bits";
    EXPECT_EQ(two.TimeoutDP_00, 3000);
    EXPECT_EQ(two.TimeoutDP_11, 5) << "a record of another signal changes nothing";
    EXPECT_EQ(one.isKvit_Signal, 1);
    EXPECT_EQ(one.dwKvitValue, 7);
    EXPECT_EQ(two.CmdExecTime, 12000u);
    EXPECT_EQ(two.Cmd_TYPE, 4u);
    EXPECT_EQ(two.Cur_Impuls, 25);
    EXPECT_EQ(two.Cur_Impuls_Value, 3000) << "the encoded pulse keeps the configured length";
    // The row names a device for switching on but none for switching off, and both pointers end up
    // the same.
    EXPECT_EQ(two.devOff, two.devOn);
    EXPECT_TRUE(subscribed(two.discrets(), discretBlock(2) + OFS_END_IEC));
    EXPECT_TRUE(subscribed(one.discrets(), discretBlock(1) + OFS_PAIR_A));
    EXPECT_EQ(one.priority, 0xFFFF);
    EXPECT_EQ(two.priority, 4);
}

TEST_F(InitTest, PulseEncoding)
{
    struct Case {
        uint16_t seconds;
        uint16_t encoded;
        uint32_t execTime;
    };
    // Pulses up to 8 seconds are stored in milliseconds; from 9 seconds on the value is 0x2000
    // plus the seconds, so 10 becomes 0x200A. Zero seconds is stored as 1 but keeps an execution
    // time of 0. The pair 8 and 9 pins the switch between the two forms.
    const Case cases[] = {{0, 1, 0}, {3, 3000, 3000}, {8, 8000, 8000}, {9, 0x2009, 9000}, {10, 0x200A, 10000}};
    std::vector<TBaseInitD> rows;
    for (uint16_t i = 0; i < std::size(cases); ++i) {
        // Signal numbers start at 1, because number 0 would stop the task.
        rows.push_back(discretRow(static_cast<uint16_t>(i + 1)));
        rows.back().D_Impuls = cases[i].seconds;
    }
    rt::addBag<TBaseInitD>(BAG_Discrets, rows);
    ASSERT_TRUE(init());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(discret(i).Cur_Impuls_Value, cases[i].encoded) << cases[i].seconds;
        EXPECT_EQ(discret(i).CmdExecTime, cases[i].execTime) << cases[i].seconds;
    }
}

TEST_F(InitTest, StateTexts)
{
    struct Case {
        const char* text;
        bool accepted;
        uint16_t state0, state1;
        bool doublePoint;
    };
    // Empty text and "-" give the default 0/1. Only the pairs 1/2 and 2/1 make a double point;
    // 3/12 is valid but single. The rejected texts lack a half or the slash, have a third part,
    // contain a space, or exceed 16 bits as 99999 does.
    const Case cases[] = {
        {"", true, 0, 1, false},    {"-", true, 0, 1, false},     {"0/1", true, 0, 1, false},
        {"1/2", true, 1, 2, true},  {"2/1", true, 2, 1, true},    {"3/12", true, 3, 12, false},
        {"1/", false, 0, 0, false}, {"/1", false, 0, 0, false},   {"1/2/3", false, 0, 0, false},
        {"12", false, 0, 0, false}, {"1 /2", false, 0, 0, false}, {"1/99999", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        uint16_t state0 = 0;
        uint16_t state1 = 0;
        bool doublePoint = false;
        EXPECT_EQ(TDiscretSignal::readStateText(c.text, state0, state1, doublePoint), c.accepted) << c.text;
        // For a rejected text the expected states in the table are mere fillers, so they are not
        // compared.
        if (!c.accepted)
            continue;
        EXPECT_EQ(state0, c.state0) << c.text;
        EXPECT_EQ(state1, c.state1) << c.text;
        EXPECT_EQ(doublePoint, c.doublePoint) << c.text;
    }

    // Through a configuration table, a bad state text is traced and replaced by 0/1, and
    // initialisation goes on.
    rt::addBag<TBaseInitD>(BAG_Discrets, {discretRow(1, "a/b")});
    ASSERT_TRUE(init());
    EXPECT_TRUE(rt::traced("NORIK: D(1), bad 0/1 state = <a/b>.\n"));
    EXPECT_EQ(discret(0).valueOfState_0, 0);
    EXPECT_EQ(discret(0).valueOfState_1, 1);
}

} // namespace
} // namespace norik
