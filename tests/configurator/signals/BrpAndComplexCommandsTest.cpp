// BRP control (control type 1) and complex commands (a switch-on command on an MRK2 or K-PX4N8 module): the derived
// discretes, their numbers in the row's block and the rows of the BRP and discrete-input tables.
#include "SignalFixture.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using signaltest::SignalTest;

namespace {

// ---- BRP control ----

class Brp : public SignalTest {
protected:
    // A BRP row of base 1000: switch-on and switch-off on the output module, the circuit test on the input module.
    _mapColumnPCell& brpRow(int number, std::initializer_list<std::pair<const char*, Variant>> cells = {})
    {
        // The switch-on and switch-off groups name module 4 on line C but no channel; the test
        // group names channel 9 of module 3. The row is returned by reference, so a test can read
        // the flag that processing writes into it.
        _mapColumnPCell& row = numberedRow(number, 1000,
                                           {{"#signal_type", "BI"},
                                            {"#signal_name", "Q1"},
                                            {"#tu_type", 1},
                                            {"#on_magistral", "C"},
                                            {"#on_module_num", 4},
                                            {"#off_magistral", "C"},
                                            {"#off_module_num", 4},
                                            {"#test_magistral", "C"},
                                            {"#test_module_num", 3},
                                            {"#test_module_type", "VEK16-24"},
                                            {"#test_channel", 9},
                                            {"#impulse_duration", 500}});
        for (const auto& [tag, value] : cells) {
            // An empty value takes the cell out of the row instead of storing an empty one.
            if (Variant(value).isEmpty())
                row.erase(tag);
            else
                row.setValue(tag, value);
        }
        return row;
    }
    // The columns are, in order, the command, test and result discretes, the switch-on, switch-off
    // and test channels, and the impulse duration.
    std::vector<std::string> brpRows() const
    {
        return dump(tables::BRP_NORIK_TuDiscrets,
                    {special::TU_ForBRP->name, special::BRP_TestDiscret->name, special::BRP_ResultDiscret->name,
                     special::BRP_OnChannel->name, special::BRP_OffChannel->name, special::BRP_RfChannel->name,
                     "#impulse_duration"});
    }
    std::vector<std::string> inputs() const
    {
        return dump(tables::DiscretProc_InDiscrConfig, {"#signal_globalnum", "#signal_name", "#module_channel"});
    }
};

TEST_F(Brp, Base1000GivesTest988Completion972Command987)
{
    _mapColumnPCell& row = brpRow(40);
    controller->processBRPControl(row);
    // Only the test discrete becomes a module input, on channel 9 of the test group. The
    // completion and command discretes are registered by number and name and get no input row.
    EXPECT_EQ(inputs(), std::vector<std::string>{"988 | Q1\\дискрет БРП \"Тест\" | 9"});
    EXPECT_EQ(registeredDiscrets(),
              (std::vector<std::string>{"972 | Q1\\Дискрет завершения", "987 | Q1\\Команда для БРП"}));
    // With no selection command in the row, the sixth column repeats the switch-off number 981.
    // The others follow from the row's 1000, for example 988 is 12 below it and 972 is 28 below
    // it.
    EXPECT_EQ(brpRows(), std::vector<std::string>{"987 | 988 | 972 | 980 | 981 | 981 | 500"});
    EXPECT_EQ(dump(tables::BRP_NORIK_Config, {"#signal_globalnum"}).size(), 1u);
    EXPECT_EQ(row.getText(special::SignalFlag_Cmd_BRP_AIST->name), "-");
    EXPECT_TRUE(signalErrors(40).empty());
}

TEST_F(Brp, ASelectionCommandIsTheTestChannel)
{
    // A selection channel changes only the sixth column, from 981 to 983; the other six values
    // stay as in the test above.
    controller->processBRPControl(brpRow(40, {{"#choice_on_channel", 3}}));
    EXPECT_EQ(brpRows(), std::vector<std::string>{"987 | 988 | 972 | 980 | 981 | 983 | 500"});
}

// A changed BRP row and what must come of it. Being reported and being built are independent: a
// row can have errors and still be built, or be left out without a message.
struct RefusalCase {
    const char* label;
    std::vector<std::pair<const char*, Variant>> cells; // changed cells; an empty value removes the cell
    bool built;
    std::vector<std::string> errors;
};

class BrpRefusal : public Brp, public testing::WithParamInterface<RefusalCase> {};

TEST_P(BrpRefusal, IsReportedAndBuildsOnlyWhatItMay)
{
    const RefusalCase& c = GetParam();
    _mapColumnPCell& row = brpRow(40);
    for (const auto& [tag, value] : c.cells) {
        if (value.isEmpty())
            row.erase(tag);
        else
            row.setValue(tag, value);
    }
    controller->processBRPControl(row);
    EXPECT_EQ(brpRows().size(), c.built ? 1u : 0u);
    // The flag cell is written exactly when a BRP row is built, so its absence is checked as well
    // as its presence.
    EXPECT_EQ(row.count(special::SignalFlag_Cmd_BRP_AIST->name) != 0, c.built);
    EXPECT_EQ(signalErrors(40), c.errors);
}

// Building depends on the switch-on module: with address 9, where no device stands, nothing is
// built and nothing is reported. A fault in the test group is reported, yet the BRP row is still
// built. The analog case sets src_#signal_type and leaves #signal_type at BI, so it is the former
// that decides there.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrpRefusal,
    testing::Values(RefusalCase{"Analog",
                                {{"src_#signal_type", "AI"}},
                                false,
                                {"Управление 'БРП' не может производиться для Аналогового сигнала."}},
                    RefusalCase{"NoTestGroup",
                                {{"#test_magistral", Variant()}, {"#test_module_num", Variant()}},
                                true,
                                {"Для типа управления  <БРП>  должна быть заполнена группа \"Контроль цепей\"."}},
                    // A test group that names no module is reported instead of pointing the BRP at a missing input.
                    RefusalCase{"TestModuleMissing",
                                {{"#test_module_num", 9}},
                                true,
                                {" '\"БРП\", Контроль цепей'  : На Контроллере <КП12>, на Магистрале <C>  не найдено "
                                 "устройство с Адресом <9>."}},
                    RefusalCase{"NoSwitchOnModule", {{"#on_module_num", 9}}, false, {}},
                    RefusalCase{"OtherControlType", {{"#tu_type", 2}}, false, {}}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.label); });

// ---- complex commands ----

class ComplexCommands : public SignalTest {
protected:
    void SetUp() override
    {
        SignalTest::SetUp();
        for (const auto& [type, address] : {std::pair{"MRK2", 6}, std::pair{"K-PX4N8", 7}}) {
            _mapColumnPCell& r = device(100 + address, "C", type, address);
            r.setValue("#module_num", address);
            // A fatal failure here ends SetUp, and the test body is then not run.
            ASSERT_NE(line->processDeviceRow(r), nullptr) << type;
        }
        // Whatever adding the two modules registered or logged is emptied here, so the tests see
        // only what the command row causes.
        controller->m_registeredDiscrets.clear();
        clearLog();
    }
    // A command row numbered 5000 whose switch-on command is on a module at an address and channel.
    _mapColumnPCell& commandRow(int address, const char* type, int channel)
    {
        // Only the switch-on group is filled; checkForComplexCommand has to supply the switch-off
        // and test groups.
        _mapColumnPCell& row = numberedRow(40, 5000, {{"#signal_type", "BI"}, {"#signal_name", "Q1"}});
        row.setValue("#on_magistral", std::string("C"));
        row.setValue("#on_module_num", address);
        row.setValue("#on_module_type", std::string(type));
        row.setValue("#on_channel", channel);
        return row;
    }
    // Shows the on, off and test groups as line, address, type and channel, with a semicolon
    // between groups. Absent cells read as empty text, so an unfilled group is just its three
    // separating spaces.
    static std::string groups(const _mapColumnPCell& row)
    {
        std::string text;
        for (const char* group : {"on", "off", "test"}) {
            const std::string g = group;
            text += (text.empty() ? "" : "; ") + row.getText("#" + g + "_magistral") + " " +
                    row.getText("#" + g + "_module_num") + " " + row.getText("#" + g + "_module_type") + " " +
                    row.getText("#" + g + "_channel");
        }
        return text;
    }
    std::vector<std::string> completions() const
    {
        return dump(tables::DiscretProc_InDiscrConfig,
                    {"#signal_globalnum", "#signal_name", "#module_num", "#magistral", "#module_channel"});
    }
};

struct ComplexCase {
    const char* label;
    int address;
    const char* type;
    int onChannel;
    std::vector<std::pair<const char*, Variant>> extra;
    std::string groups;
    std::vector<std::string> completions;
    std::vector<std::string> errors;
};

class Complex : public ComplexCommands, public testing::WithParamInterface<ComplexCase> {};

TEST_P(Complex, CompletesTheGroupsAndAddsTheCompletionDiscrete)
{
    const ComplexCase& c = GetParam();
    _mapColumnPCell& row = commandRow(c.address, c.type, c.onChannel);
    // Written after the switch-on group and before the check, so a case can add a switch-off group
    // or a purpose of its own.
    for (const auto& [tag, value] : c.extra)
        row.setValue(tag, value);
    // The call completes the groups in the row itself, which is why the same row is read again
    // below.
    controller->checkForComplexCommand(row);
    EXPECT_EQ(groups(row), c.groups);
    EXPECT_EQ(completions(), c.completions);
    // The flag and the completion discrete go together: the cell is true when a completion row is
    // expected and reads empty otherwise.
    EXPECT_EQ(row.getText(special::Have_Comleted_Signal->name), c.completions.empty() ? "" : "true");
    EXPECT_EQ(signalErrors(40), c.errors);
}

// An MRK2 has two sets of channels for switch-on, switch-off and test: 1, 2, 3 and 4, 5, 6.
// Switch-on channel 4 therefore gives 5 and 6. The completion discrete sits on channel 2 for the
// first set, on 4 for the second, and on 10 for the K-PX4N8, where a refused channel 4 falls back
// to 1, 2, 3. Its number 4972 is 28 below the row's 5000, the same distance as 972 from 1000 in
// the BRP test. An ordinary module or a filled #command_type leaves the row without completed
// groups, and silently.
INSTANTIATE_TEST_SUITE_P(
    Cases, Complex,
    testing::Values(
        ComplexCase{"Mrk2SecondSet",
                    6,
                    "MRK2",
                    4,
                    {},
                    "C 6 MRK2 4; C 6 MRK2 5; C 6 MRK2 6",
                    {"4972 | Q1\\Дискрет завершения | 6 | C | 4"},
                    {}},
        ComplexCase{"Mrk2FirstSet",
                    6,
                    "MRK2",
                    1,
                    {},
                    "C 6 MRK2 1; C 6 MRK2 2; C 6 MRK2 3",
                    {"4972 | Q1\\Дискрет завершения | 6 | C | 2"},
                    {}},
        ComplexCase{"Px4n8HasNoChannel4",
                    7,
                    "K-PX4N8",
                    4,
                    {},
                    "C 7 K-PX4N8 1; C 7 K-PX4N8 2; C 7 K-PX4N8 3",
                    {"4972 | Q1\\Дискрет завершения | 7 | C | 10"},
                    {"Команда 'Включить':  Недопустимый номер Канала <4> для модуля K-PX4N8."}},
        // A switch-off channel of the other set is moved into the switch-on command's set, and said so.
        ComplexCase{
            "Mrk2ChannelOfTheOtherSet",
            6,
            "MRK2",
            1,
            {{"#off_magistral", "C"}, {"#off_module_num", 6}, {"#off_module_type", "MRK2"}, {"#off_channel", 5}},
            "C 6 MRK2 1; C 6 MRK2 2; C 6 MRK2 3",
            {"4972 | Q1\\Дискрет завершения | 6 | C | 2"},
            {"Команда 'Отключить':  Канал <5> не из группы каналов команды 'Включить'. Использован Канал "
             "<2>."}},
        ComplexCase{"SwitchOffOnAnotherKind",
                    6,
                    "MRK2",
                    4,
                    {{"#off_magistral", "C"}, {"#off_module_num", 4}, {"#off_module_type", "SAB16-T05"}},
                    "C 6 MRK2 4; C 4 SAB16-T05 ;    ",
                    {},
                    {"Команда 'Отключить':  Модуль не является модулем типа MRK2 или K-PX4N8."}},
        ComplexCase{"OrdinaryModule", 4, "SAB16-T05", 1, {}, "C 4 SAB16-T05 1;    ;    ", {}, {}},
        ComplexCase{"WithPurpose", 6, "MRK2", 4, {{"#command_type", "x"}}, "C 6 MRK2 4;    ;    ", {}, {}}),
    [](const testing::TestParamInfo<ComplexCase>& info) { return std::string(info.param.label); });

} // namespace
