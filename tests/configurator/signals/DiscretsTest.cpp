// Discrete inputs of a controller, from the Signals row through the controller's dispatch: the signal-processing
// row, the status signals, the input-configuration row, the refining type, alarm signalling, reserve copies, the OFF
// point of a double-point indication and the lamp.
#include "SignalFixture.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using signaltest::SignalTest;

namespace {

const std::vector<std::string> kNone;
// The last two letters are Latin T and C. The look-alike Cyrillic pair makes an unknown type, as
// the CyrillicSingleIsUnknown case shows, so this text must not be retyped by eye.
const std::string kSingle = "(01) Одноэлементная TC";
const std::string kDouble = "(03) Двухэлементная ТС";

class Discrets : public SignalTest {
protected:
    // The module number is shown twice on purpose: #module_num comes from the Signals row, while
    // the last column is the device actually read. They differ for a reserve copy, which shows 3
    // in the one and 5 in the other.
    std::vector<std::string> inputs() const
    {
        return dump(tables::DiscretProc_InDiscrConfig,
                    {"#signal_globalnum", "#signal_name", "#module_num", "#magistral", "#module_channel",
                     special::Device_ModuleNum->name});
    }
    // The third column is "true" for a double-point input and blank for a single-point one. A cell
    // without a value leaves its place between the bars empty.
    std::vector<std::string> norik() const
    {
        return dump(tables::NORIK_Discrets,
                    {"#signal_globalnum", "#signal_name", special::BufferValue1->name, "#sound"});
    }
};

// One Signals row fans out into three places: the processing row keeps the plain signal number 1,
// the input row gets 100041, and the status signals are registered under other numbers of the same
// block, which starts at 100000.
TEST_F(Discrets, ASinglePointInputMakesItsProcessingRowStatusSignalsAndInputRow)
{
    _mapColumnPCell& row = discreteInput(60, 1, "Выключатель Q1", 1);
    model->addSignal(row);
    EXPECT_EQ(signalErrors(60), kNone);
    EXPECT_EQ(norik(), std::vector<std::string>{"1 | Выключатель Q1 |  | "});
    EXPECT_EQ(inputs(), std::vector<std::string>{"100041 | Выключатель Q1\\ТС Вкл | 3 | C | 1 | 3"});
    // These lines are looked up one by one, so further registered signals do not fail the test;
    // the streamed text names the one that is missing.
    for (const char* line : {"100001 | Выключатель Q1", "100002 | Выключатель Q1\\Тип причины блокировки",
                             "100004 | Выключатель Q1\\Авария", "100005 | Выключатель Q1\\Режим работы",
                             "100012 | Выключатель Q1\\Команда", "100010 | Выключатель Q1\\Результат команды",
                             "100026 | Выключатель Q1\\Дискрет завершения для МЭК-Слейв (алг)"})
        EXPECT_TRUE(registered(line)) << line;
    // The row was given no refining type, and the dispatch writes the single-element one back into
    // it.
    EXPECT_EQ(row.getText("#add_signal_type"), kSingle);
    EXPECT_EQ(row.getText(special::mekslave_datatype->name), kSingle);
    EXPECT_EQ(row.getText(special::Retr_SP_SignalNAME->name), "Выключатель Q1\\ТС Вкл");
    EXPECT_EQ(row.getText(special::IgnoreSignal->name), "0");
    // The limit is the input's number plus a whole block of 50: 100041 + 50.
    EXPECT_EQ(controller->m_discretCountLimit, 100091);
}

// Follows the same input to the other end, the catalogue of the main node. The full set of lists
// is compared, so a new companion signal, or another module in the fixture, changes the expected
// text.
TEST_F(Discrets, TheMainNodeReceivesTheInputItsCompanionsAndItsCommandSignals)
{
    model->addSignal(discreteInput(60, 1, "Выключатель Q1", 1));
    ASSERT_EQ(signalErrors(60), kNone);
    const qorController& main = *model->m_defaultController;
    // Makes sure that the model's default controller is the node meant before its lists are read.
    ASSERT_EQ(main.nodeRow().getText("#descr"), "Основной");
    // Every list of the main node: the publishing node's address, list type and suffix, then the numbers in it.
    std::vector<std::string> lists;
    // Two maps are joined here: the first gives a list's number by its key, the second the signals
    // by that number. The part of the key after its last underscore is cut off. A list with no
    // catalogue entry still yields its key and a colon, so it cannot go unnoticed.
    for (const auto& [key, number] : main.m_baseClientListNumbers) {
        std::string line = key.substr(0, key.rfind('_')) + ":";
        if (const auto list = main.m_baseClientCatalog.find(number); list != main.m_baseClientCatalog.end()) {
            for (const auto& [signal, row] : list->second)
                line += " " + std::to_string(signal);
        }
        lists.push_back(line);
    }
    // The lists come in the text order of their keys, not in numeric order, which is why 12_773
    // stands before 12_9.
    EXPECT_EQ(lists,
              (std::vector<std::string>{"12_517_:"
                                        " 100001 100002 100004 100005", // the input's status and its status companions
                                        "12_521__commandWrite: 100012", // the command a client writes
                                        // the operator-command signals of the node's modules 3, 4 and 5
                                        "12_521__diagnostics: 11625 11635 11645",
                                        "12_773_: 100010 100026 100027", // command result, completion, notification
                                        // the modules' state signals
                                        "12_773__diagnostics: 11624 11634 11644",
                                        "12_9_: 99999 100000",    // the node's test command and heartbeat
                                        "12_9__wtest: 100041"})); // the input itself
}

// A refused row must leave no trace: no processing or input row, no registered signal, and no
// growth of the discrete count, so the channel has to be checked before anything is written.
TEST_F(Discrets, ARowWithoutItsChannelIsDroppedWithOneError)
{
    _mapColumnPCell& row = discreteInput(61, 2, "Q2", 1);
    // The value and its src_ copy are separate cells, so both are removed to make the channel
    // truly absent.
    row.erase("#module_channel");
    row.erase("src_#module_channel");
    controller->addDiscret(row, false);
    EXPECT_EQ(signalErrors(61), std::vector<std::string>{"Не задан 'Канал Модуля'."});
    EXPECT_TRUE(norik().empty());
    EXPECT_TRUE(inputs().empty());
    EXPECT_TRUE(controller->m_registeredDiscrets.empty());
    EXPECT_EQ(controller->m_discretCountLimit, 0);
}

struct RefiningCase {
    // Used as the test name, so it may hold just letters and digits and must be unique among the
    // cases.
    const char* label;
    // Some cases borrow this pointer from kDouble, which works because that string is a constant
    // that lives as long as the program.
    const char* given;   // null: absent
    const char* purpose; // null: absent
    // Expected in two cells, the refining type and its mekslave_datatype counterpart, which must
    // agree after the call.
    std::string kept;
    // Compared as a complete list, so a second message on the row fails the case.
    std::vector<std::string> errors;
};

class RefiningType : public Discrets, public testing::WithParamInterface<RefiningCase> {};

TEST_P(RefiningType, IsCheckedAndMadeExplicit)
{
    const RefiningCase& c = GetParam();
    _mapColumnPCell& row = numberedRow(62, 100041,
                                       {{"#signal_type", "BI"},
                                        {"#signal_name", "Q3"},
                                        {"#magistral", "C"},
                                        {"#module_type", "VEK16-24"},
                                        {"#module_num", 3},
                                        {"#module_channel", 4}});
    // A null leaves the cell out altogether, which is a different input from a cell that holds an
    // empty text.
    if (c.given)
        row.setValue("#add_signal_type", std::string(c.given));
    if (c.purpose)
        row.setValue("#command_type", std::string(c.purpose));
    controller->addDiscret(row, false);
    EXPECT_EQ(row.getText("#add_signal_type"), c.kept);
    EXPECT_EQ(row.getText(special::mekslave_datatype->name), c.kept);
    EXPECT_EQ(signalErrors(62), c.errors);
}

// A refused type is replaced by the single-element one, not left or blanked, so the later steps
// find a valid type. A double point without its second line is different: the type is kept and the
// missing line is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefiningType,
    testing::Values(RefiningCase{"AbsentBecomesSingle", nullptr, nullptr, kSingle, {}},
                    // Kept, and its OFF point asks for the second point's line.
                    RefiningCase{"DoublePointKept",
                                 kDouble.c_str(),
                                 nullptr,
                                 kDouble,
                                 {" 'Уточняющий тип: '  : Не задана  'Магистраль'  модуля."}},
                    // The single-element text written with Cyrillic Т and С is not the single-element type.
                    RefiningCase{"CyrillicSingleIsUnknown",
                                 "(01) Одноэлементная ТС",
                                 nullptr,
                                 kSingle,
                                 {"Неизвестный 'Уточняющий тип сигнала'  <(01) Одноэлементная ТС>."}},
                    RefiningCase{"PurposeForbidsARefiningType",
                                 kDouble.c_str(),
                                 "Тест лампочек",
                                 kSingle,
                                 {"Для \"Назначения сигнала\" (BI)  нельзя задавать 'Уточняющий тип'."}},
                    RefiningCase{"PurposeWithoutRefiningType", nullptr, "Тест лампочек", kSingle, {}}),
    [](const testing::TestParamInfo<RefiningCase>& info) { return std::string(info.param.label); });

TEST_F(Discrets, AlarmSignallingNeedsAClassAndANumber)
{
    _mapColumnPCell& noClass = discreteInput(63, 3, "Q4", 5);
    noClass.setValue("#sound", 2);
    model->addSignal(noClass);
    _mapColumnPCell& notNumber = discreteInput(64, 4, "Q5", 6);
    notNumber.setValue("#sound", std::string("громко"));
    // The class is filled in so that the text in #sound is the row's one fault.
    notNumber.setValue("#alarmclass", std::string("1"));
    model->addSignal(notNumber);
    EXPECT_EQ(signalErrors(63),
              std::vector<std::string>{"АПТС:  Для \"Аварийной сигнализации\" не заполнен  'Класс тревоги'."});
    EXPECT_EQ(signalErrors(64),
              std::vector<std::string>{"Неизвестное значение поля \"Аварийная сигнализация\" =  <громко>."});
    // Neither fault drops the row. The number 2 stays although its class is missing, while the
    // text that is not a number leaves the column blank.
    EXPECT_EQ(norik(), (std::vector<std::string>{"3 | Q4 |  | 2", "4 | Q5 |  | "}));
}

TEST_F(Discrets, TheCountOfDiscretesOnlyGrows)
{
    model->addSignal(discreteInput(65, 10, "Q10", 1));
    model->addSignal(discreteInput(66, 2, "Q2", 2));
    // Signal 10 sets the limit: its input is 100000 + 50 * 9 + 41 = 100491, plus 50 gives 100541.
    // Signal 2 would give 100141, which is lower, so adding it later must not pull the limit back.
    EXPECT_EQ(controller->m_discretCountLimit, 100000 + 50 * 9 + 41 + 50);
}

TEST_F(Discrets, ADoublePointInputMakesItsOffPointOnTheSecondChannel)
{
    _mapColumnPCell& row = discreteInput(67, 1, "Q1", 1);
    row.setValue("#add_signal_type", kDouble);
    // The dp_ cells describe where the second contact is wired. Here it is the same module 3 on
    // line C, one channel further.
    row.setValue("#dp_magistral", std::string("C"));
    row.setValue("#dp_module_num", 3);
    row.setValue("#dp_module_type", std::string("VEK16-24"));
    row.setValue("#dp_module_channel", 2);
    row.setValue("src_#dp_module_channel", 2);
    model->addSignal(row);
    EXPECT_EQ(signalErrors(67), kNone);
    EXPECT_EQ(norik(), std::vector<std::string>{"1 | Q1 | true | "});
    // One processing row stands for both contacts, but each contact has its own input row: the OFF
    // point takes the next number, 100042, and channel 2.
    EXPECT_EQ(inputs(), (std::vector<std::string>{"100041 | Q1\\ТС Вкл | 3 | C | 1 | 3",
                                                  "100042 | Q1\\ТС Откл | 3 | C | 2 | 3"}));
}

TEST_F(Discrets, AnOffPointWithoutItsDeviceIsReportedAndNotMade)
{
    _mapColumnPCell& row = discreteInput(68, 1, "Q1", 1);
    row.setValue("#add_signal_type", kDouble);
    row.setValue("#dp_magistral", std::string("C"));
    // The fixture's controller has no device at address 9 on line C, so the lookup of the second
    // contact fails.
    row.setValue("#dp_module_num", 9);
    row.setValue("#dp_module_channel", 2);
    model->addSignal(row);
    EXPECT_EQ(signalErrors(68), std::vector<std::string>{" 'Уточняющий тип: '  : На Контроллере <КП12>, на "
                                                         "Магистрале <C>  не найдено устройство с Адресом <9>."});
    // The row that remains is the ON point; a faulty second contact does not cost the input its
    // first one.
    EXPECT_EQ(inputs().size(), 1u);
}

// With a reserve device the plain input row is replaced by two copies, 100043 read from device 3
// and 100044 from device 5. Number 100041 stays registered, so signals that refer to it still find
// it, but it has no input row of its own.
TEST_F(Discrets, AnInputOfADeviceWithAReserveIsRegisteredAndWrittenAsTwoReserveCopies)
{
    _mapColumnPCell& row = numberedRow(69, 100041,
                                       {{"#signal_type", "BI"},
                                        {"#signal_name", "Q1"},
                                        {"#magistral", "C"},
                                        {"#module_type", "VEK16-24"},
                                        {"#module_num", 3},
                                        {"#module_channel", 1}});
    row.setValue(special::mekmaster_reservnum->name, 5);
    controller->addDiscret(row, false);
    EXPECT_EQ(inputs(),
              (std::vector<std::string>{"100043 | Q1\\рез. 1 | 3 | C | 1 | 3", "100044 | Q1\\рез. 2 | 3 | C | 1 | 5"}));
    EXPECT_TRUE(registered("100041 | Q1\\ТС Вкл"));
}

TEST_F(Discrets, IgnoredRowsOfOtherNodesWriteNoInputRowButKeepTheirLamp)
{
    // The test combines two conditions, a generated controller and a row marked as ignored below.
    // Nothing is read from the module then, yet the lamp still needs its output row, 100003, built
    // from the led_ cells.
    controller->m_origin = kOriginGenerated;
    _mapColumnPCell& row = numberedRow(70, 100041,
                                       {{"#signal_type", "BI"},
                                        {"#signal_name", "Q1"},
                                        {"#magistral", "C"},
                                        {"#module_type", "VEK16-24"},
                                        {"#module_num", 3},
                                        {"#module_channel", 1},
                                        {"#led_magistral", "C"},
                                        {"#led_module_num", 4},
                                        {"#led_module_type", "SAB16-T05"},
                                        {"#led_channel", 2}});
    row.setValue(special::IgnoreSignal->name, 1);
    controller->addDiscret(row, false);
    EXPECT_TRUE(inputs().empty());
    EXPECT_TRUE(norik().empty());
    EXPECT_EQ(dump(tables::DiscretProc_OutDiscrConfig, {"#signal_globalnum", "#signal_name"}),
              std::vector<std::string>{"100003 | Q1\\Лампочка"});
}

} // namespace
