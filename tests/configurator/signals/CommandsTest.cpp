// Commands of a signal row: the key inputs of a command row, one command turned into an output with its number and
// name written back and its auxiliary discretes, the checks of a control group against its type of control, and the
// lamps and key positions of a command row.
#include "SignalFixture.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using signaltest::SignalTest;

namespace {

// Drives the controller's command handling one stage at a time: a key input, a single command, a
// whole control group, then the lamps and keys of a row. Each test fills the cells of one numbered
// row, calls one stage, and compares what it left behind: cells written back to the row, lines in
// the output tables, registered discretes, and the errors kept under the row's number. Numbers
// follow from the row's base, so with base 1000 switch-on is 980, switch-off 981 and the key
// inputs 990 and 991.
const std::vector<std::string> kNone;

// ---- input signals of commands ----

struct InputCase {
    const char* label;
    std::vector<std::pair<const char*, Variant>> cells; // the key-ON group's cells
    bool result;
    // Each text is one line of the input table, its columns joined with " | " in the order the
    // test passes to dump; an empty list means that no input was made.
    std::vector<std::string> inputs; // number | name | module | line | channel
    std::vector<std::string> errors;
};

// Runs once per InputCase. The row is the same in every case, so a difference in the outcome comes
// from the key-ON cells alone.
class KeyInput : public SignalTest, public testing::WithParamInterface<InputCase> {};

TEST_P(KeyInput, BecomesAnInputOfTheControllerOrSaysWhyNot)
{
    const InputCase& c = GetParam();
    _mapColumnPCell& row = numberedRow(40, 1000, {{"#signal_type", "BI"}, {"#signal_name", "Команда"}});
    for (const auto& [tag, value] : c.cells)
        row.setValue(tag, value);
    // The result alone doesn't tell an unused group from a faulty one, since both give false; the
    // error list compared below separates them.
    EXPECT_EQ(controller->createInSignal(row, g_kpKaOnDescr), c.result);
    EXPECT_EQ(dump(tables::DiscretProc_InDiscrConfig,
                   {"#signal_globalnum", "#signal_name", "#module_num", "#magistral", "#module_channel"}),
              c.inputs);
    // Errors are looked up by the number the row was built with, so this 40 has to match the one
    // passed to numberedRow.
    EXPECT_EQ(signalErrors(40), c.errors);
    EXPECT_TRUE(controller->m_registeredDiscrets.empty()); // inputs of a command are not registered
}

// A group with no cells, or with a channel alone, counts as unused and fails silently. Once the
// line or the module address is filled, the first missing column is reported. The complete case
// yields 990, ten below the base of 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyInput,
    testing::Values(InputCase{"NotDescribed", {}, false, {}, {}},
                    InputCase{"OnlyTheChannel", {{"#kp_ka_on_channel", 7}}, false, {}, {}},
                    InputCase{"LineWithoutAddress",
                              {{"#kp_ka_on_magistral", "C"}},
                              false,
                              {},
                              {"Команда 'Ключ КА- 'ВКЛ'':  Не задан  'Адрес Модуля'."}},
                    InputCase{"AddressWithoutLine",
                              {{"#kp_ka_on_module_num", 3}},
                              false,
                              {},
                              {"Команда 'Ключ КА- 'ВКЛ'':  Не задана  'Магистраль'  модуля."}},
                    InputCase{"NoChannel",
                              {{"#kp_ka_on_magistral", "C"}, {"#kp_ka_on_module_num", 3}},
                              false,
                              {},
                              {"Команда 'Ключ КА- 'ВКЛ'':  Не задан  'Канал модуля'."}},
                    // A mistyped address is reported instead of leaving the key input out without a word.
                    InputCase{
                        "NoDeviceAtTheAddress",
                        {{"#kp_ka_on_magistral", "C"}, {"#kp_ka_on_module_num", 9}, {"#kp_ka_on_channel", 7}},
                        false,
                        {},
                        {"Команда 'Ключ КА- 'ВКЛ'':  На Контроллере <КП12>, на Магистрале <C>  не найдено устройство с "
                         "Адресом <9>."}},
                    InputCase{"NumberedInTheBlockOfTheRow",
                              {{"#kp_ka_on_magistral", "C"},
                               {"#kp_ka_on_module_num", 3},
                               {"#kp_ka_on_module_type", "VEK16-24"},
                               {"#kp_ka_on_channel", 7}},
                              true,
                              {"990 | Команда\\Ключ 'ВКЛ' | 3 | C | 7"},
                              {}}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.label); });

// ---- command signals ----

class Commands : public SignalTest {
protected:
    // A row of base 1000 with the switch-on command on the output module's channel `channel`.
    _mapColumnPCell& commandRow(int number, std::initializer_list<std::pair<const char*, Variant>> cells)
    {
        // The current and the source name differ on purpose, so an expected text shows which of
        // the two it was built from: the command discrete takes the source name, the outputs and
        // the completion discrete the current one.
        _mapColumnPCell& row = numberedRow(number, 1000, {{"#signal_type", "BI"}, {"#signal_name", "Q1 имя"}});
        row.setValue("src_#signal_name", std::string("Q1 источник"));
        for (const auto& [tag, value] : cells)
            row.setValue(tag, value);
        return row;
    }
    static std::vector<std::pair<const char*, Variant>> onCommand(int channel)
    {
        // The switch-on group of module 4 on line C. The channel is left to the caller, so that a
        // test can tell this command's channel from that of a second command.
        return {
            {"#on_magistral", "C"}, {"#on_module_num", 4}, {"#on_module_type", "SAB16-T05"}, {"#on_channel", channel}};
    }
    std::vector<std::string> outputs() const
    {
        // Reads the output table back as number, name, channel, module and line; expected texts
        // have to keep this order.
        return dump(
            tables::DiscretProc_OutDiscrConfig,
            {"#signal_globalnum", "#signal_name", special::signal_command_channel->name, "#module_num", "#magistral"});
    }
};

TEST_F(Commands, SwitchOnOfBase1000IsOutput980WithTheAuxiliaryDiscretes971And985)
{
    _mapColumnPCell& row = commandRow(41, {});
    for (const auto& [tag, value] : onCommand(5))
        row.setValue(tag, value);
    // From base 1000 the output is 1000 − 20 = 980, the command discrete 1000 − 29 = 971 and the
    // completion discrete 1000 − 15 = 985. Number, name, channel and device index are also written
    // back to the row.
    EXPECT_TRUE(controller->processSignalCommand(row, g_onDescr));
    EXPECT_EQ(outputs(), std::vector<std::string>{"980 | Q1 имя\\ТУ Включить | 5 | 4 | C"});
    EXPECT_EQ(row.getText(special::signal_on_num->name), "980");
    EXPECT_EQ(row.getText(special::signal_on_NAME->name), "Q1 имя\\ТУ Включить");
    EXPECT_EQ(row.getText(special::signal_command_channel->name), "5");
    EXPECT_EQ(row.getText(special::NORIK_DeviceIndex_TU_ON->name), "4");
    // The order is part of the check: the two auxiliary discretes are registered before the output
    // itself.
    EXPECT_EQ(registeredDiscrets(), (std::vector<std::string>{"971 | Q1 источник\\Команда",
                                                              "985 | Q1 имя\\Дискрет завершения для МЭК-Слейв (алг)",
                                                              "980 | Q1 имя\\ТУ Включить"}));
    EXPECT_EQ(signalErrors(41), kNone);

    // A second command of the row makes its output and no second pair of auxiliary discretes.
    row.setValue("#off_magistral", std::string("C"));
    row.setValue("#off_module_num", 4);
    row.setValue("#off_module_type", std::string("SAB16-T05"));
    row.setValue("#off_channel", 6);
    // The list held three discretes after switch-on. Switch-off adds only its own output 981,
    // which makes four; a repeated auxiliary pair would make six.
    EXPECT_TRUE(controller->processSignalCommand(row, g_offDescr));
    EXPECT_EQ(registeredDiscrets().size(), 4u);
    EXPECT_TRUE(registered("981 | Q1 имя\\ТУ Отключить"));
    EXPECT_EQ(row.getText(special::NORIK_DeviceIndex_TU_OFF->name), "4");
}

struct CommandCase {
    const char* label;
    std::vector<std::pair<const char*, Variant>> cells;
    bool result;
    // Shows how far a failing command got. It stays empty when a column is missing, but reads
    // "980" when the columns are complete and only the line or the device can't be found, so the
    // number is written even though no output follows.
    const char* writtenNumber; // "$signal_on_num" afterwards
    std::vector<std::string> errors;
};

// Holds the failing commands only: whatever the case, the test expects an empty output table and
// no registered discretes.
class CommandColumns : public Commands, public testing::WithParamInterface<CommandCase> {};

TEST_P(CommandColumns, NameTheProblemAndKeepTheRowsNumbersWhereTheCommandIsComplete)
{
    const CommandCase& c = GetParam();
    _mapColumnPCell& row = commandRow(42, {});
    for (const auto& [tag, value] : c.cells)
        row.setValue(tag, value);
    EXPECT_EQ(controller->processSignalCommand(row, g_onDescr), c.result);
    EXPECT_EQ(row.getText(special::signal_on_num->name), c.writtenNumber);
    EXPECT_EQ(signalErrors(42), c.errors);
    EXPECT_TRUE(outputs().empty());
    EXPECT_TRUE(controller->m_registeredDiscrets.empty());
}

// A channel without a line is an unused command and gives no error. With a line but neither
// address nor channel, only the address is reported, because checking ends at the first gap. The
// last two cases tell an unknown address on a known line from an unknown line.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandColumns,
    testing::Values(CommandCase{"NotUsedWhateverTheChannel", {{"#on_channel", 5}}, false, "", {}},
                    CommandCase{"StopsAtTheFirstMissingColumn",
                                {{"#on_magistral", "C"}},
                                false,
                                "",
                                {"Команда 'Включить':  Не задан  'Адрес Модуля'."}},
                    CommandCase{"NoDeviceOnAnExistingLine",
                                {{"#on_magistral", "C"}, {"#on_module_num", 9}, {"#on_channel", 5}},
                                false,
                                "980",
                                {"Команда 'Включить':  На Контроллере <КП12>, на Магистрале <C>  не найдено "
                                 "устройство с Адресом <9>."}},
                    CommandCase{"NoSuchLine",
                                {{"#on_magistral", "Z"}, {"#on_module_num", 4}, {"#on_channel", 5}},
                                false,
                                "980",
                                {"Команда 'Включить':  На Контроллере <КП12> не найдена Магистраль <Z>."}}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.label); });

TEST_F(Commands, SelectionCommandsWriteNoNumberOrNameBack)
{
    _mapColumnPCell& row = commandRow(43, {{"#choice_on_magistral", "C"},
                                           {"#choice_on_module_num", 4},
                                           {"#choice_on_module_type", "SAB16-T05"},
                                           {"#choice_on_channel", 7}});
    // Taken before the two name cells are added, so the later difference counts these two cells
    // and whatever the command itself writes.
    const std::size_t cells = row.size();
    row.setValue(special::Signal_CommandTU_Name->name, std::string());
    row.setValue(special::Signal_Comleted_NAME->name, std::string());
    // The output 983 is 1000 − 17. A number or name written back would show as a further cell in
    // the row's size.
    EXPECT_TRUE(controller->processSignalCommand(row, g_choiceOnDescr));
    EXPECT_EQ(outputs(), std::vector<std::string>{"983 | Q1 имя\\ТУ Выбор включить | 7 | 4 | C"});
    EXPECT_EQ(row.size(), cells + 3); // the two empty names and the channel of the command
    EXPECT_EQ(registeredDiscrets(), std::vector<std::string>{"983 | Q1 имя\\ТУ Выбор включить"});
}

// ---- control groups ----

struct GroupCase {
    const char* label;
    int type; // "#tu_type"; 0: absent
    bool on, off;
    std::vector<std::string> errors;
    // Expected to be true as soon as either command is filled, even if the group is also reported
    // as incomplete, as in OnlyOn and OnlyOff.
    bool haveCommand;
};

// Runs once per GroupCase, combining a type of control with the presence of the switch-on and
// switch-off commands.
class ControlGroup : public Commands, public testing::WithParamInterface<GroupCase> {};

// This text and the next are shared by several cases; when both apply, the one about switch-on
// comes first.
const std::string kOnFirst = "В группе 'Управление' в первую очередь должна быть заполнен команда \"Включить\".";
const std::string kOffToo = "В группе 'Управление' должна быть так же заполнена команда \"Отключить\".";

TEST_P(ControlGroup, ChecksTheCommandsAgainstTheTypeOfControl)
{
    const GroupCase& c = GetParam();
    _mapColumnPCell& row = commandRow(44, {});
    // Type 0 leaves the cell out altogether instead of writing a zero, so those cases cover a row
    // that names no type.
    if (c.type)
        row.setValue("#tu_type", c.type);
    if (c.on)
        for (const auto& [tag, value] : onCommand(5))
            row.setValue(tag, value);
    if (c.off) {
        row.setValue("#off_magistral", std::string("C"));
        row.setValue("#off_module_num", 4);
        row.setValue("#off_module_type", std::string("SAB16-T05"));
        row.setValue("#off_channel", 6);
    }
    controller->processControlGroup(row);
    // The vectors are compared in order, so a change in the sequence of the group's checks fails
    // here even if the same messages appear.
    EXPECT_EQ(signalErrors(44), c.errors);
    EXPECT_EQ(row.getText(special::Signal_HaveCommand->name), c.haveCommand ? "true" : "");
    // The flag depends on the type alone: type 2 sets it even in the case without commands, and no
    // other type in the table does.
    EXPECT_EQ(row.count(special::SignalFlag_Cmd_RTU->name), c.type == 2 ? 1u : 0u);
}

// Without a type, an empty group is accepted, but one command demands the other. Type 1 also asks
// for the circuit control group and type 2 for both selection commands. Type 3 is content with
// either command alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlGroup,
    testing::Values(
        GroupCase{"NoTypeNoCommands", 0, false, false, {}, false},
        GroupCase{"BrpWithoutCommands",
                  1,
                  false,
                  false,
                  {"Для типа управления  <БРП>  должна быть заполнена группа \"Контроль цепей\".", kOnFirst, kOffToo},
                  false},
        GroupCase{"RtuWithoutCommands",
                  2,
                  false,
                  false,
                  {kOnFirst, kOffToo,
                   "Для типа управления  <РТУ-АИСТ>  должна быть заполнена команда \"Выбор включить\".",
                   "Для типа управления  <РТУ-АИСТ>  должна быть заполнена команда \"Выбор отключить\"."},
                  false},
        GroupCase{"OnlyOn", 0, true, false, {kOffToo}, true}, GroupCase{"OnlyOff", 0, false, true, {kOnFirst}, true},
        GroupCase{"SingleCommandTypeOnlyOn", 3, true, false, {}, true},
        GroupCase{"SingleCommandTypeOnlyOff", 3, false, true, {}, true},
        GroupCase{"BothCommands", 0, true, true, {}, true}),
    [](const testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.label); });

TEST_F(Commands, AProhibitionWithoutCommandsIsRemovedAndReported)
{
    // The expression is set as current and as source text; the test follows only the current cell,
    // which must be gone afterwards rather than empty.
    _mapColumnPCell& row = commandRow(45, {{"#prohibition_on", "D100 и D200"}, {"src_#prohibition_on", "D100 и D200"}});
    controller->processControlGroup(row);
    EXPECT_EQ(row.count("#prohibition_on"), 0u);
    EXPECT_EQ(row.count(special::Signal_HaveCommand->name), 0u);
    EXPECT_EQ(signalErrors(45), std::vector<std::string>{"Для \"Выражение запрета управления\" должны быть заданы "
                                                         "команды 'Управления'."});
}

TEST_F(Commands, ARowWithAPurposeMayHaveNoCommands)
{
    _mapColumnPCell& row = commandRow(46, {{"#command_type", "Ключ"}});
    for (const auto& [tag, value] : onCommand(5))
        row.setValue(tag, value);
    // Type 3 accepts switch-on alone, so the missing switch-off adds no message and the error
    // about the purpose is the only one expected.
    row.setValue("#tu_type", 3);
    controller->processControlGroup(row);
    EXPECT_EQ(signalErrors(46),
              std::vector<std::string>{"Для \"Назначения сигнала\" (BI)  нельзя заполнять 'команды Управления'."});
}

// The analog output of an analog row goes out on the channel of its switch-on command, also when a switch-off command
// on another channel follows.
TEST_F(Commands, AnAnalogRowsOutputTakesTheSwitchOnChannel)
{
    // Switch-off sits on channel 6 and switch-on, added below, on channel 5, so the channel in the
    // expected line shows which command was used.
    _mapColumnPCell& row = numberedRow(47, 100041,
                                       {{"#signal_type", "BI"},
                                        {"#signal_name", "Уставка"},
                                        {"#signal_disp_name", "Т1"},
                                        {"#off_magistral", "C"},
                                        {"#off_module_num", 4},
                                        {"#off_module_type", "SAB16-T05"},
                                        {"#off_channel", 6}});
    // The current type stays "BI" while the source type says "AI"; the expected output line
    // carries "AI".
    row.setValue("src_#signal_type", std::string("AI"));
    for (const auto& [tag, value] : onCommand(5))
        row.setValue(tag, value);
    controller->processControlGroup(row);
    EXPECT_EQ(dump(tables::AnalogProc_OutAnalogConfig,
                   {"#signal_type", "#signal_globalnum", special::signal_command_channel->name, "#module_num",
                    "#signal_name"}),
              std::vector<std::string>{"AI | 21 | 5 | 4 | Т1\\SAB16-T05\\Уставка\\AO - 5"});
}

// ---- lamps and key positions of a command row ----

class CommandInputs : public Commands {
protected:
    // Builds a row whose lamp points at address 9, where line C has no device, so each such row
    // produces one lamp error. The flags choose which key inputs are added: ON on channel 7, OFF
    // on channel 8, both of module 3.
    _mapColumnPCell& keyRow(int number, bool on, bool off)
    {
        _mapColumnPCell& row = commandRow(number, {{"#kp_ind_on_magistral", "C"}, {"#kp_ind_on_module_num", 9}});
        for (const auto& [group, channel] : {std::pair{"on", 7}, std::pair{"off", 8}}) {
            if ((std::string(group) == "on" && !on) || (std::string(group) == "off" && !off))
                continue;
            const std::string prefix = std::string("#kp_ka_") + group;
            row.setValue(prefix + "_magistral", std::string("C"));
            row.setValue(prefix + "_module_num", 3);
            row.setValue(prefix + "_module_type", std::string("VEK16-24"));
            row.setValue(prefix + "_channel", channel);
        }
        // The imitation table is expected to show this source number, 17, and not a number derived
        // from the base of 1000.
        row.setValue("src_#signal_globalnum", 17);
        return row;
    }
    std::vector<std::string> imitated() const { return dump(tables::NORIK_KPLock_Imitate, {"#signal_globalnum"}); }
};

TEST_F(CommandInputs, KeyPositionsMarkTheRowAndAreImitatedOnceInTestMode)
{
    // Only the test-mode bit is changed, so the other settings keep their values; the companion
    // test clears the same bit itself instead of relying on a default.
    settingsWord |= kSettingTestMode;
    _mapColumnPCell& both = keyRow(50, true, true);
    controller->processCommandInputs(both);
    EXPECT_EQ(both.getText(special::SignalFlag_AutoCMD->name), "-");
    // Two keys in one row still give a single imitation line.
    EXPECT_EQ(imitated(), std::vector<std::string>{"17"});
    // The failing lamp is reported and the key inputs are still made.
    EXPECT_EQ(signalErrors(50), std::vector<std::string>{" 'Индикация 'ВКЛ''  : На Контроллере <КП12>, на "
                                                         "Магистрале <C>  не найдено устройство с Адресом <9>."});
    EXPECT_EQ(dump(tables::DiscretProc_InDiscrConfig, {"#signal_globalnum", "#signal_name"}),
              (std::vector<std::string>{"990 | Q1 имя\\Ключ 'ВКЛ'", "991 | Q1 имя\\Ключ 'ОТКЛ'"}));

    _mapColumnPCell& offOnly = keyRow(51, false, true);
    controller->processCommandInputs(offOnly);
    EXPECT_EQ(offOnly.getText(special::SignalFlag_AutoCMD->name), "-");
    // A row with only the OFF key is imitated too. Both rows carry source number 17, so the count
    // of two also shows that lines of different rows aren't merged by number.
    EXPECT_EQ(imitated().size(), 2u);
}

TEST_F(CommandInputs, OutsideTestModeOnlyTheFlagIsSetAndWithoutKeysNothing)
{
    settingsWord &= ~kSettingTestMode;
    _mapColumnPCell& key = keyRow(52, true, false);
    controller->processCommandInputs(key);
    EXPECT_EQ(key.getText(special::SignalFlag_AutoCMD->name), "-");
    // This row has neither lamp nor key cells, so the flag has to be absent, not merely empty.
    _mapColumnPCell& none = commandRow(53, {});
    controller->processCommandInputs(none);
    EXPECT_EQ(none.count(special::SignalFlag_AutoCMD->name), 0u);
    EXPECT_TRUE(imitated().empty());
}

} // namespace
