// The purpose of a discrete signal: keywords of the purpose text choose its code, in a fixed order, and some
// purposes bring their own signals and rows (the key reader, the substation capture, the equipment-fault row).
#include "SignalFixture.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using signaltest::SignalTest;

namespace {

const std::vector<std::string> kNone;

// The code and the error are independent expectations: the GPS case expects code 8 together with
// an error, while the other refused texts lose their cell.
struct PurposeCase {
    const char* text;
    const char* code; // "-": the cell is removed
    // Empty means that the row must have no error. The test reads the first character, so the
    // pointer must not be null.
    const char* error;
};

// GoogleTest prints a failing case through this operator. Without it the struct would appear as
// raw bytes, and the cases have no other readable label.
std::ostream& operator<<(std::ostream& out, const PurposeCase& c)
{
    return out << c.text;
}

// Some texts hold the keywords of several purposes, so these cases pin the order of the checks.
// "Неисправность оборудования контроля" must give 11 and "Локальная неисправность оборудования" 9
// before the shared "Неисправность оборудования" gives 4, and "*связь с GPS" must give 8, not the
// 13 of "*Связь". Letter case does not matter, and "Неисправность" alone is not enough.
const PurposeCase kPurposeCases[] = {
    {"Тест лампочек", "1", ""},
    {"ТЕСТ ЛАМПОЧЕК панели", "1", ""},
    {"Неисправность оборудования контроля", "11", ""},
    {"Локальная неисправность оборудования", "9", ""},
    {"Неисправность оборудования", "4", ""},
    {"Неисправность выключателя", "-", "Неизвестный тип \"Назначения сигнала\" (BI)  =  <Неисправность выключателя>."},
    {"Неисправность КА", "12", ""},
    {"нЕИСПРАВНОСТЬ нАКАЛА", "12", ""},
    {"Снятие оперативного тока", "5", ""},
    {"Снятие опер. тока местн.", "6", ""},
    {"Местное / дистанционное", "7", ""},
    {"Местное управление", "-", "Неизвестный тип \"Назначения сигнала\" (BI)  =  <Местное управление>."},
    {"*Связь", "13", ""},
    {"*Состояние связи", "13", ""},
    {"*связь с GPS", "8", "На контроллере  <КП12>  отсутствует плата GPS."},
    {"Квитировать звук", "-", "Команда 'Квитировать звук' может описываться только на контроллере типа \"КЛН_ВС\"."},
    {"Ничего похожего", "-", "Неизвестный тип \"Назначения сигнала\" (BI)  =  <Ничего похожего>."},
};

class Purposes : public SignalTest, public ::testing::WithParamInterface<PurposeCase> {
protected:
    // The purpose is a Variant so that a test can pass either a text to be recognised or a ready
    // numeric code.
    _mapColumnPCell& purposeRow(int number, const Variant& purpose)
    {
        return numberedRow(number, 100041, {{"#signal_type", "BI"}, {"#signal_name", "Q"}, {"#command_type", purpose}});
    }
};

// An empty derived fixture gives the table's cases a suite name of their own, apart from the plain
// tests that run on Purposes.
class PurposeTable : public Purposes {};

TEST_P(PurposeTable, TheFirstPurposeWhoseKeywordsTheTextHoldsGivesTheCode)
{
    const PurposeCase& c = GetParam();
    _mapColumnPCell& row = purposeRow(70, std::string(c.text));
    controller->processDiscretPurpose(row);
    // A removed cell has to be told from one that is present but blank, so the presence check
    // comes before the text is read and "-" stands for absence.
    EXPECT_EQ(row.count("#command_type") ? row.getText("#command_type") : std::string("-"), c.code);
    EXPECT_EQ(signalErrors(70), *c.error ? std::vector<std::string>{c.error} : kNone);
    // A second call finds a code (or nothing) and leaves the row alone.
    const std::string after = row.getText("#command_type");
    controller->processDiscretPurpose(row);
    EXPECT_EQ(row.getText("#command_type"), after);
    // Still one error, not two: the first call either left a code or removed the cell, so the
    // second has no text to refuse.
    EXPECT_EQ(signalErrors(70).size(), *c.error ? 1u : 0u);
}

// The cases are numbered by their position in the table, so inserting one in the middle shifts the
// test names after it.
INSTANTIATE_TEST_SUITE_P(Keywords, PurposeTable, ::testing::ValuesIn(kPurposeCases));

TEST_F(Purposes, APurposeCellThatHoldsANumberIsACode)
{
    _mapColumnPCell& row = purposeRow(71, 7);
    controller->processDiscretPurpose(row);
    EXPECT_EQ(row.getText("#command_type"), "7");
    EXPECT_EQ(signalErrors(71), kNone);
    // 7 is also the code of "Местное / дистанционное", but given as a number it is kept as it
    // stands and brings no local KVR node with it.
    EXPECT_EQ(controller->m_localKvrNode, nullptr);
}

TEST_F(Purposes, TheLastEquipmentFaultRowIsTheControllers)
{
    _mapColumnPCell& first = purposeRow(72, std::string("Неисправность оборудования 1"));
    _mapColumnPCell& second = purposeRow(73, std::string("Неисправность оборудования 2"));
    controller->processDiscretPurpose(first);
    EXPECT_EQ(controller->m_equipmentFaultRow.m_nRow, 72);
    controller->processDiscretPurpose(second);
    EXPECT_EQ(controller->m_equipmentFaultRow.m_nRow, 73);
    // The src_ cell still holds the original wording, so the two fault rows can be told apart
    // after their purposes became codes.
    EXPECT_EQ(controller->m_equipmentFaultRow.getText("src_#command_type"), "Неисправность оборудования 2");
    // A copy: the row's later changes are not the controller's.
    second.setValue("#signal_name", std::string("Другое"));
    EXPECT_EQ(controller->m_equipmentFaultRow.getText("#signal_name"), "Q");
}

// Two similar texts take different paths. "захват ТУ пс" gives code 15, a command mark and an
// analog; "Захват ТУ ПС1", with a digit after ПС, gives code 16, a priority taken from the short
// name and a registered discrete, but no command mark.
TEST_F(Purposes, TheCaptureOfTheWholeSubstationIsAnAnalogNumbered40)
{
    _mapColumnPCell& whole = purposeRow(74, std::string("захват ТУ пс"));
    controller->processDiscretPurpose(whole);
    EXPECT_EQ(whole.getText("#command_type"), "15");
    EXPECT_EQ(whole.getText(special::Signal_HaveCommand->name), "true");
    // Stops the test here if the list is empty, because front() on an empty container is
    // undefined.
    ASSERT_EQ(controller->m_registeredAnalogs.size(), 1u);
    EXPECT_EQ(controller->m_registeredAnalogs.front().getText("#signal_globalnum"), "40");
    EXPECT_EQ(controller->m_registeredAnalogs.front().getText("#signal_name"), "Q\\Блокировка ПС");

    _mapColumnPCell& one = purposeRow(75, std::string("Захват ТУ ПС1"));
    one.setValue("#short_signal_name", std::string("3"));
    controller->processDiscretPurpose(one);
    EXPECT_EQ(one.getText("#command_type"), "16");
    EXPECT_EQ(one.getText(special::SignalFlag_TU_Priority->name), "3");
    EXPECT_FALSE(one.count(special::Signal_HaveCommand->name));
    EXPECT_TRUE(registered("100020 | Q\\Блокировка ПС1"));
}

TEST_F(Purposes, ABlockOfADirectionTheRetranslationRefusesMakesNoInputRow)
{
    _mapColumnPCell& row = purposeRow(76, std::string("Блок по НЕТ_ТАКОГО"));
    controller->processDiscretPurpose(row);
    // The purpose itself is still accepted and coded; the refused direction costs just the
    // input-configuration row.
    EXPECT_EQ(row.getText("#command_type"), "2");
    EXPECT_TRUE(dump(tables::DiscretProc_InDiscrConfig, {"#signal_globalnum"}).empty());
}

TEST_F(Purposes, TheKeyReaderMakesItsInputCountersLockRowAndSwitchingDiscrete)
{
    _mapColumnPCell& row = signalRow(77, {{"#signal_type", "BI"},
                                          {"#signal_name", "Замок"},
                                          {"#signal_globalnum", 10},
                                          {"#magistral", "C"},
                                          {"#module_type", "VEK16-24"},
                                          {"#module_num", 3},
                                          {"#module_channel", 5},
                                          {"#command_type", "Доступ по ключу"}});
    // The two bases number the derived signals: from 500 come the switching discrete 500 and the
    // "key read" input 501, from 3000 the counters 3000 and 3001.
    row.setValue("#signalglobalnum_base", 500);
    row.setValue("#signalglobalnum_base_a", 3000);
    controller->processDiscretPurpose(row);
    EXPECT_EQ(signalErrors(77), kNone);
    EXPECT_EQ(row.getText("#command_type"), "10");
    EXPECT_EQ(row.getText(special::IgnoreSignal->name), "1");
    // The input keeps the row's own channel 5, while the two counters below sit on channels 1 and
    // 2.
    EXPECT_EQ(dump(tables::DiscretProc_InDiscrConfig, {"#signal_globalnum", "#signal_name", "#module_channel"}),
              std::vector<std::string>{"501 | Замок\\Ключ считан | 5"});
    EXPECT_EQ(dump(tables::CounterProc_CounterCfg,
                   {"#signal_globalnum", "#signal_name", "#module_channel", special::Counter_ByValue->name}),
              (std::vector<std::string>{"3000 | Замок\\Считанный ключ (1-4) | 1 | true",
                                        "3001 | Замок\\Считанный ключ (5-6) | 2 | true"}));
    // The lock row ties the others together by number: first counter 3000, switching discrete 500
    // and input 501. Changing either base must change these references too.
    EXPECT_EQ(dump(tables::NORIK_KPLock_Config, {special::DLock_KeyCounter->name, special::BufferValue1->name,
                                                 special::BufferValue2->name, "#signal_globalnum"}),
              std::vector<std::string>{"3000 | 500 | 99900 | 501"});
    EXPECT_TRUE(registered("500 | Замок\\ТС Вкл"));
    // 3051 is 50 above the second counter's number, 3001.
    EXPECT_GE(controller->m_counterCountLimit, 3051);
}

// Through the discrete input: the purpose is worked on the table copy, which shares its cells with the row.
TEST_F(Purposes, ADiscreteInputsProcessingRowCarriesTheCodeAndLosesAnUnknownPurpose)
{
    _mapColumnPCell& known = discreteInput(78, 1, "Лампы", 1);
    known.setValue("#command_type", std::string("Тест лампочек"));
    known.setValue("src_#command_type", std::string("Тест лампочек"));
    _mapColumnPCell& unknown = discreteInput(79, 2, "Прочее", 2);
    unknown.setValue("#command_type", std::string("абракадабра"));
    unknown.setValue("src_#command_type", std::string("абракадабра"));
    model->addSignal(known);
    model->addSignal(unknown);
    EXPECT_EQ(known.getText("#command_type"), "1");
    // A code written through the table copy reaches this row, as the known purpose shows, but
    // removing the cell from the copy does not: the row keeps its text while the table's column is
    // blank.
    EXPECT_EQ(unknown.getText("#command_type"), "абракадабра");
    EXPECT_EQ(dump(tables::NORIK_Discrets, {"#signal_name", "#command_type"}),
              (std::vector<std::string>{"Лампы | 1", "Прочее | "}));
    EXPECT_EQ(signalErrors(79),
              std::vector<std::string>{"Неизвестный тип \"Назначения сигнала\" (BI)  =  <абракадабра>."});
}

} // namespace
