// Discretes and analogs without a device channel: manually entered ones (the dispatch sends a row without a module
// there) and generalised ones. Their runtime rows, handle flags, status signals and what they never make.
#include "SignalFixture.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using signaltest::SignalTest;

namespace {

// Stands for "no messages" and, in the analog tests, for "no rows in the input tables".
const std::vector<std::string> kNone;
// The type a discrete without a device channel ends up with, whether its type cell was empty or
// held a refused value.
const std::string kSingle = "(01) Одноэлементная TC";

// Tests either add rows through the model, which picks the method and sets the handle mark, or
// call a controller method directly. In the second case they must supply the base numbers, and the
// handle mark where it matters, themselves.
class ManualSignals : public SignalTest {
protected:
    // A row without a module, as the Signals sheet gives it.
    _mapColumnPCell& manualRow(int number, const char* type, int x, const char* name)
    {
        return signalRow(number, {{"#signal_type", type}, {"#signal_name", name}, {"#signal_globalnum", x}});
    }
    std::vector<std::string> analogTables() const
    {
        // Collects the rows of three analog tables that a signal without a device channel must not
        // fill. Each line starts with its table's name, so a failure tells which one got a row.
        std::vector<std::string> found;
        for (const auto* table :
             {&tables::AnalogProc_InAnalogConfig, &tables::AnalogProc_OutAnalogConfigRead, &tables::AnalogProc_Parms})
            for (const std::string& line : dump(*table, {"#signal_globalnum"}))
                found.push_back(table->table + ": " + line);
        return found;
    }
};

TEST_F(ManualSignals, AManualDiscreteIsKeptByHandUnlessItHasAPurpose)
{
    _mapColumnPCell& plain = manualRow(90, "BI", 3, "Ручной");
    _mapColumnPCell& withPurpose = manualRow(91, "BI", 4, "Тест");
    // The purpose is given as text and arrives in the runtime row as 1. It also takes the signal
    // out of manual keeping: the handle mark is missing from the sheet's row and the runtime flag
    // is "false".
    withPurpose.setValue("#command_type", std::string("Тест лампочек"));
    model->addSignal(plain);
    model->addSignal(withPurpose);
    EXPECT_EQ(signalErrors(90), kNone);
    EXPECT_EQ(signalErrors(91), kNone);
    EXPECT_EQ(dump(tables::NORIK_Discrets,
                   {"#signal_globalnum", "#signal_name", special::Is_CustomHandleSignal->name, "#command_type"}),
              (std::vector<std::string>{"3 | Ручной | true | ", "4 | Тест | false | 1"}));
    // The row came without a refining type, so the single-element type is filled into both cells.
    EXPECT_EQ(plain.getText("#add_signal_type"), kSingle);
    EXPECT_EQ(plain.getText(special::mekslave_datatype->name), kSingle);
    EXPECT_FALSE(withPurpose.count(special::Signal_IsHandleSignal->name));
    // The row refers to its stored runtime row: what is set there is the table's.
    _mapColumnPCell* stored = controller->handleRow(plain);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getText("#signal_name"), "Ручной");
    stored->setValue(special::Is_CustomHandleSignal->name, std::string("false"));
    EXPECT_EQ(dump(tables::NORIK_Discrets, {special::Is_CustomHandleSignal->name}).front(), "false");
    // No input rows, no test signals.
    EXPECT_TRUE(dump(tables::DiscretProc_InDiscrConfig, {"#signal_globalnum"}).empty());
    EXPECT_FALSE(controller->m_bTestSignalsAdded);
}

TEST_F(ManualSignals, TheStatusSignalsOfAManualDiscreteFollowItsBase)
{
    // 500 is the base of the signal's number block, and the src_ cell set next holds 12, the
    // number from the sheet. They differ so that the test can tell which one each result comes
    // from.
    _mapColumnPCell& row = numberedRow(92, 500, {{"#signal_type", "BI"}, {"#signal_name", "Р"}});
    row.setValue("src_#signal_globalnum", 12);
    // addManualDiscret is called without the dispatch, so the mark has to be set here for the
    // runtime flag to become "true".
    row.setValue(special::Signal_IsHandleSignal->name, std::string("true"));
    controller->addManualDiscret(row);
    EXPECT_EQ(dump(tables::NORIK_Discrets, {"#signal_globalnum", special::Is_CustomHandleSignal->name}),
              std::vector<std::string>{"12 | true"});
    // Status numbers count from the base less 40: 500 - 40 = 460 for the signal itself, then 461,
    // 463 and 464. The sheet's 12 plays no part in them.
    for (const char* line : {"460 | Р", "461 | Р\\Тип причины блокировки", "463 | Р\\Авария", "464 | Р\\Режим работы"})
        EXPECT_TRUE(registered(line)) << line;
    // The limit covers the whole block of 50 numbers from the base: 500 + 50.
    EXPECT_EQ(controller->m_discretCountLimit, 550);
}

// An empty extraType means that the cell is not set, an empty error that no message is expected.
struct ExtraTypeCase {
    bool generalized;
    const char* extraType;
    const char* error;
};

class ExtraTypes : public ManualSignals, public ::testing::WithParamInterface<ExtraTypeCase> {};

TEST_P(ExtraTypes, ARefiningTypeIsRefusedAndMadeSingleElement)
{
    const ExtraTypeCase& c = GetParam();
    _mapColumnPCell& row = numberedRow(93, 100141, {{"#signal_type", "BI"}, {"#signal_name", "О"}});
    // Tests the first character, so an empty string leaves the cell out altogether instead of
    // storing an empty one.
    if (*c.extraType)
        row.setValue("#add_signal_type", std::string(c.extraType));
    if (c.generalized)
        controller->addGeneralizedDiscret(row);
    else
        controller->addManualDiscret(row);
    EXPECT_EQ(signalErrors(93), *c.error ? std::vector<std::string>{c.error} : kNone);
    // A refused type does not stop the signal; it is replaced. For a generalised signal even the
    // single-element type is refused, because giving a type at all is the error, not its value.
    EXPECT_EQ(row.getText("#add_signal_type"), kSingle);
    EXPECT_EQ(row.getText(special::mekslave_datatype->name), kSingle);
    EXPECT_EQ(row.getText(special::unitedsignalsisprocessed->name), c.generalized ? "true" : "");
    // A manual signal's row keeps a reference to its runtime row so that it can be changed by hand
    // later; a computed one gets none.
    EXPECT_EQ(row.count(special::ClassPtr->name), c.generalized ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ExtraTypes,
    ::testing::Values(ExtraTypeCase{false, "", ""},
                      ExtraTypeCase{false, "(03) Двухэлементная ТС",
                                    "Для сигнала \"Ручного ведения\" нельзя задавать 'Уточняющий тип'."},
                      ExtraTypeCase{true, "", ""},
                      ExtraTypeCase{true, "(01) Одноэлементная TC",
                                    "Для \"Обобщенных сигналов\" нельзя задавать 'Уточняющий тип'."}));

TEST_F(ManualSignals, ASoundCellThatIsNoNumberLeavesTheRuntimeRowWithoutIt)
{
    _mapColumnPCell& row = numberedRow(94, 100191, {{"#signal_type", "BI"}, {"#signal_name", "З"}});
    // The cell is filled, so the missing alarm class is reported first, and only then the text
    // that cannot be read as a number.
    row.setValue("#sound", std::string("громко"));
    controller->addManualDiscret(row);
    EXPECT_EQ(signalErrors(94),
              (std::vector<std::string>{"АПТС:  Для \"Аварийной сигнализации\" не заполнен  'Класс тревоги'.",
                                        "Неизвестное значение поля \"Аварийная сигнализация\" =  <громко>."}));
    EXPECT_FALSE(row.count("#sound"));
    // The single empty line means that the signal was still made, without a sound. No row at all
    // would give an empty list.
    EXPECT_EQ(dump(tables::NORIK_Discrets, {"#sound"}), std::vector<std::string>{""});
}

TEST_F(ManualSignals, AManualAnalogIsTheRuntimeAnalogWithoutInputRows)
{
    _mapColumnPCell& row = numberedRow(95, 101000, {{"#signal_type", "AI"}, {"#signal_name", "Уставка"}});
    // An analog has two bases here: 1000 numbers it among the analogs, 101000 in the common
    // numbering. Both status numbers lie 40 below, at 960 and 100960, and the analog limit becomes
    // 1000 + 50 = 1050.
    row.setValue("#signalglobalnum_base_a", 1000);
    row.setValue("#command_type", std::string("Тест лампочек"));
    row.setValue(special::Signal_IsHandleSignal->name, std::string("true"));
    controller->addManualAnalog(row);
    EXPECT_EQ(signalErrors(95),
              std::vector<std::string>{"\"Назначение сигнала\" (BI)  может быть задано только для 'Дискретов'"});
    // The purpose is reported and dropped, but the analog is still made. A generalised analog with
    // the same cell is not made at all.
    EXPECT_FALSE(row.count("#command_type"));
    EXPECT_EQ(dump(tables::NORIK_Analogs, {"#signal_globalnum", special::Is_CustomHandleSignal->name}),
              std::vector<std::string>{"1 | true"});
    ASSERT_NE(controller->handleRow(row), nullptr);
    EXPECT_EQ(controller->m_registeredAnalogs.front().getText("#signal_globalnum"), "960");
    EXPECT_TRUE(registered("100960 | Уставка"));
    EXPECT_EQ(analogTables(), kNone);
    EXPECT_FALSE(controller->m_bTestSignalsAdded);
    EXPECT_EQ(controller->m_analogCountLimit, 1050);
}

TEST_F(ManualSignals, AGeneralisedAnalogWithAPurposeOrAGroupIsNotMade)
{
    for (const auto& [tag, error] :
         {std::pair{"#command_type", "\"Назначение сигнала\" (BI)  может быть задано только для 'Дискретов'"},
          std::pair{"#generalized_signal_group",
                    "Сигнал, формируемый 'Группой Обобщенных сигналов', может быть только \"Дискретом\"."}}) {
        // A refusal ends the work before anything changes: the offending cell stays in the row,
        // the processed mark is not set, no runtime row appears and the limit remains 0.
        _mapColumnPCell& row = numberedRow(96, 101000, {{"#signal_type", "AI"}, {"#signal_name", "Сумма"}});
        row.setValue(tag, std::string("1, 2"));
        controller->addGeneralizedAnalog(row);
        EXPECT_EQ(signalErrors(96), std::vector<std::string>{error});
        EXPECT_TRUE(row.count(tag));
        EXPECT_FALSE(row.count(special::unitedsignalsisprocessed->name));
        EXPECT_TRUE(dump(tables::NORIK_Analogs, {"#signal_globalnum"}).empty());
        EXPECT_EQ(controller->m_analogCountLimit, 0);
        // Row 96 serves both passes, so the first message would otherwise be found again in the
        // second.
        pellimor::resetErrors(true);
    }
}

TEST_F(ManualSignals, AGeneralisedAnalogHasNoHandleAndIsMarkedProcessed)
{
    _mapColumnPCell& row = numberedRow(97, 101000, {{"#signal_type", "AI"}, {"#signal_name", "Сумма"}});
    row.setValue("#signalglobalnum_base_a", 1000);
    controller->addGeneralizedAnalog(row);
    EXPECT_EQ(signalErrors(97), kNone);
    // The handle flag is left empty rather than "false": the value is computed, so there is
    // nothing to keep by hand, and the row gets no ClassPtr cell either.
    EXPECT_EQ(dump(tables::NORIK_Analogs, {"#signal_globalnum", special::Is_CustomHandleSignal->name}),
              std::vector<std::string>{"1 | "});
    EXPECT_EQ(row.getText(special::unitedsignalsisprocessed->name), "true");
    EXPECT_FALSE(row.count(special::ClassPtr->name));
    EXPECT_EQ(analogTables(), kNone);
}

} // namespace
