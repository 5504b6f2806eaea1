// The per-signal retranslation step: the copies a signal row leaves in each direction it names, their retranslation
// cells, the images registered on the signal's controller, the capture row and the deferred AIST scale errors.
#include "../model/ModelTestSupport.h"
#include "RetranslationTestSupport.h"

#include "kernel/ModelState.h"
#include "kernel/stRetranslation.h"
#include "vocabulary/SpecialTags.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace pellimor;

namespace {

// The key under which a direction collects the errors that matter only if an AIST line carries it.
constexpr int kAist = 0x80;

// Each test gets a model with one controller on node КП1 and calls addSignalRetranslation()
// itself, with no line built. What is checked is therefore what the step leaves behind in the
// directions, on the controller and on the incoming row.
class SignalRetranslationTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The settings are global, so they are cleared before and after each test. A value left by
        // one test would change the duplicate check in the next.
        settingsWord = 0;
        model = std::make_unique<qorConfiguration>(false, false);
        nodeRow = node(5, "КП1", "RV7", 1);
        // The controller is given the address of the node row, which is why that row is a member
        // of the fixture and not a local variable of this method.
        controller = new qorController(model.get(), &nodeRow, kOriginWorkbook);
        model->m_controllersById["КП1"] = controller; // the model owns and deletes it
        // The same controller is entered by identifier and by address, so both ways of looking it
        // up lead to one object.
        model->m_controllersByAddress[1] = controller;
    }
    void TearDown() override
    {
        settingsWord = 0;
        // The model goes first, and the controller with it, while the node row is still alive.
        // Left to the member destructors the order would be reversed, since the row is declared
        // after the model.
        model.reset();
        ModelTest::TearDown();
    }

    stRetranslation& direction(const std::string& name) { return retrtest::direction(*model, name); }

    // A signal row as the controller hands it over: number N gives the two base numbers.
    _mapColumnPCell signalRow(int sheetRow, const char* type, int number,
                              std::initializer_list<std::pair<std::string_view, Variant>> cells)
    {
        _mapColumnPCell r(sheetRow, "Signals");
        r.setValue("#node_id", std::string("КП1"));
        r.setValue("#signal_type", std::string(type));
        r.setValue("#signal_name", std::string("Сигнал"));
        // The two names differ so that a test can tell which one was used: registered images are
        // named after the src_ cell, notifications after the plain one.
        r.setValue("src_#signal_name", std::string("Исходный"));
        r.setValue("#signal_globalnum", number);
        // Number 2 gives the bases 100091 and 91. The image of a discrete is expected one below
        // its base, at 100090, and the additional SP image two below, at 100089.
        r.setValue("#signalglobalnum_base", (number - 1) * 50 + 100041);
        r.setValue("#signalglobalnum_base_a", (number - 1) * 50 + 41);
        for (const auto& [tag, value] : cells)
            r.setValue(tag, value);
        return r;
    }

    // "number name [datatype] [SP mark]" of every registered discrete or analog.
    static std::vector<std::string> images(const std::deque<_mapColumnPCell>& rows)
    {
        std::vector<std::string> texts;
        for (const _mapColumnPCell& r : rows) {
            std::string text = std::to_string(static_cast<long long>(r.getNumber("#signal_globalnum"))) + " " +
                               r.getText("#signal_name");
            // The datatype and the SP mark are added only when the cell exists, so a text without
            // them also asserts that the cells are absent.
            if (r.count(special::mekslave_datatype->name))
                text += " [" + r.getText(special::mekslave_datatype->name) + "]";
            if (r.count(special::Retr_OnlySP_Mark->name))
                text += " SP";
            texts.push_back(text);
        }
        return texts;
    }

    std::unique_ptr<qorConfiguration> model;
    _mapColumnPCell nodeRow;
    // A plain pointer into the model, valid only until the model is reset.
    qorController* controller = nullptr;
};

TEST_F(SignalRetranslationTest, RowWithoutRetranslationCellsIsLeftAlone)
{
    direction("A");
    _mapColumnPCell row = signalRow(10, "BI", 1, {});
    // The direction exists, but the row has nothing in its columns. The row must then stay without
    // the flag, and neither a copy nor an image may appear.
    model->addSignalRetranslation(*controller, row);
    EXPECT_FALSE(row.count(special::IsAnyRetrFlag->name));
    EXPECT_TRUE(model->m_retranslations.at("a").m_lstTS.empty());
    EXPECT_TRUE(controller->m_registeredDiscrets.empty());
}

// A discrete over two directions, one of type SP: the discrete image carries the single-point cells only when the SP
// direction comes first in identifier order.
struct SpOrderCase {
    // The directions are handled in identifier order, so giving the SP type to A or to B decides
    // which of them is first. The order of creation plays no part.
    const char* name;
    const char* spDirection;
    const char* plainDirection;
    std::vector<std::string> images;
};

class SpOrderTest : public SignalRetranslationTest, public ::testing::WithParamInterface<SpOrderCase> {};

TEST_P(SpOrderTest, ImagesFollowTheFirstDirection)
{
    const SpOrderCase& c = GetParam();
    stRetranslation& sp = direction(c.spDirection);
    stRetranslation& plain = direction(c.plainDirection);
    // The row has base number 100091 and asks for the two-element type. Only the SP direction has
    // a common address, so the copies can be told apart by address, type and the presence of that
    // cell.
    _mapColumnPCell row = signalRow(10, "BI", 2,
                                    {{sp.m_tagSignIOA.name.c_str(), 7},
                                     {sp.m_tagSignCA.name.c_str(), 3},
                                     {sp.m_tagType.name.c_str(), std::string("SP")},
                                     {plain.m_tagSignIOA.name.c_str(), 8},
                                     {special::mekslave_datatype->name, std::string("(03) Двухэлементная ТС")}});
    model->addSignalRetranslation(*controller, row);

    EXPECT_EQ(row.getText(special::IsAnyRetrFlag->name), "true");
    EXPECT_EQ(images(controller->m_registeredDiscrets), c.images);
    ASSERT_EQ(sp.m_lstTS.size(), 1u);
    ASSERT_EQ(plain.m_lstTS.size(), 1u);
    // The SP type overrides the datatype of the row: its copy gets the single-point types 01 and
    // 30, while the plain copy keeps 03 and gets the matching timed type 31.
    const _mapColumnPCell& spCopy = sp.m_lstTS.front();
    EXPECT_EQ(spCopy.getText(special::mekslave_datatype->name), "(01) Одноэлементная TC");
    EXPECT_EQ(spCopy.getText(special::mekslave_sporadic_datatype->name), "(30) Одноэлементная TC + время 7 байт");
    EXPECT_EQ(spCopy.getText(special::retr_IEC->name), "7");
    EXPECT_EQ(spCopy.getText(special::retr_CA->name), "3");
    const _mapColumnPCell& plainCopy = plain.m_lstTS.front();
    EXPECT_EQ(plainCopy.getText(special::mekslave_datatype->name), "(03) Двухэлементная ТС");
    EXPECT_EQ(plainCopy.getText(special::mekslave_sporadic_datatype->name), "(31) Двухэлементная ТС + время 7 байт");
    EXPECT_FALSE(plainCopy.count(special::retr_CA->name)) << "no CA column value, no CA cell";
    // Addresses are written to the copies only. An address left in the incoming row would carry
    // over into the copy for the next direction.
    EXPECT_FALSE(row.count(special::retr_IEC->name)) << "the incoming row keeps its own cells";
}

// With SP first, the extra image 100089 is registered before the main image 100090, which then
// takes the single-point type and the SP mark. With SP second, the main image is already
// registered with type 03 and keeps it, and 100089 follows.
INSTANTIATE_TEST_SUITE_P(
    Orders, SpOrderTest,
    ::testing::Values(SpOrderCase{"sp_first",
                                  "A",
                                  "B",
                                  {"100089 Исходный\\Ретрансляция-МЭК (SP)",
                                   "100090 Исходный\\Ретрансляция-МЭК [(01) Одноэлементная TC] SP"}},
                      SpOrderCase{"sp_second",
                                  "B",
                                  "A",
                                  {"100090 Исходный\\Ретрансляция-МЭК [(03) Двухэлементная ТС]",
                                   "100089 Исходный\\Ретрансляция-МЭК (SP)"}}),
    [](const ::testing::TestParamInfo<SpOrderCase>& info) { return std::string(info.param.name); });

TEST_F(SignalRetranslationTest, AnalogOverTwoDirectionsHasOneImageAndFloatCopies)
{
    stRetranslation& a = direction("A");
    stRetranslation& b = direction("B");
    // Number 3 gives the analog base 141 and so the image 140. Only direction A has an aperture,
    // and the scale runs from 0 to 100 to keep AIST scale errors out of the result.
    _mapColumnPCell row = signalRow(10, "AI", 3,
                                    {{a.m_tagSignIOA.name.c_str(), 4},
                                     {a.m_tagAperture.name.c_str(), std::string("0.5")},
                                     {b.m_tagSignIOA.name.c_str(), 5},
                                     {"#scale_y0", 0},
                                     {"#scale_y1", 100}});
    model->addSignalRetranslation(*controller, row);
    // The image belongs to the signal and not to the direction, so two directions share one image
    // while each gets its own copy.
    EXPECT_EQ(images(controller->m_registeredAnalogs), std::vector<std::string>{"140 Исходный\\Ретрансляция-МЭК"});
    for (stRetranslation* d : {&a, &b}) {
        ASSERT_EQ(d->m_lstTI.size(), 1u);
        const _mapColumnPCell& copy = d->m_lstTI.front();
        EXPECT_EQ(copy.getText(special::mekslave_datatype->name), "(13) FLOAT");
        EXPECT_EQ(copy.getText(special::mekslave_sporadic_datatype->name), "(36) FLOAT + время 7 байт");
        // The aperture cell is present in both copies. Where the direction has no value the cell
        // is empty, so its presence alone does not mean that an aperture was given.
        EXPECT_TRUE(copy.count(special::Retr_Aperture->name));
        EXPECT_TRUE(d->m_mapErrors.empty()) << "y0 < y1: no AIST scale error";
    }
    EXPECT_EQ(a.m_lstTI.front().getText(special::Retr_Aperture->name), "0.5");
    EXPECT_EQ(b.m_lstTI.front().getText(special::Retr_Aperture->name), "");
}

struct ScaleCase {
    const char* name;
    // Added to a row that has no scale cells of its own, so a case without y1 really lacks that
    // coefficient.
    std::vector<std::pair<std::string_view, Variant>> cells;
    std::vector<std::string> errors;
};

class AistScaleTest : public SignalRetranslationTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(AistScaleTest, ScaleErrorsWaitForAnAistLine)
{
    stRetranslation& d = direction("Up");
    _mapColumnPCell row = signalRow(10, "AI", 1, {{d.m_tagSignIOA.name.c_str(), 4}});
    for (const auto& [tag, value] : GetParam().cells)
        row.setValue(tag, value);
    model->addSignalRetranslation(*controller, row);
    std::vector<std::string> texts;
    // Asking for the key creates an empty list when nothing was filed, which is why the ordered
    // case compares as no errors.
    for (const errStruct& e : d.m_mapErrors[kAist])
        texts.push_back(e.text);
    EXPECT_EQ(texts, GetParam().errors);
    // The sheet row must still be clean at this point, since the error waits in the direction
    // until an AIST line is known to carry it.
    EXPECT_TRUE(rowErrors(10, "Signals").empty());
}

// A missing coefficient and a wrong order have different messages. Equal values, 5 and 5, count as
// wrong because y1 must be strictly greater than y0.
INSTANTIATE_TEST_SUITE_P(
    Scales, AistScaleTest,
    ::testing::Values(
        ScaleCase{"no_y1",
                  {{"#scale_y0", 0}},
                  {"Ретр.:  Up.  Для ретрансляции 'ТелеИзмерения' по (АИСТ) не заданы коэф. масштабирования y0 и/или "
                   "y1."}},
        ScaleCase{"equal",
                  {{"#scale_y0", 5}, {"#scale_y1", 5}},
                  {"Протокол \"АИСТ\", Атрибуты AI:   Коэф. масштабирования \"y1\" должен быть больше, чем \"y0\"."}},
        ScaleCase{"ordered", {{"#scale_y0", 0}, {"#scale_y1", 100}}, {}}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST_F(SignalRetranslationTest, UnknownTypeIsARowErrorAndTheTelecontrolStepStillRuns)
{
    stRetranslation& d = direction("A");
    // The row gives address 4 for the signal itself and 9 for the notification. The unknown type
    // may stop only the first of these two steps.
    _mapColumnPCell row = signalRow(10, "BO", 1, {{d.m_tagSignIOA.name.c_str(), 4}, {d.m_tagOpovTU.name.c_str(), 9}});
    model->addSignalRetranslation(*controller, row);
    EXPECT_EQ(rowErrors(10, "Signals"), std::vector<std::string>{"Неизвестный 'Тип Сигнала' <BO>."});
    EXPECT_TRUE(d.m_lstTS.empty());
    // The flag is set even though the signal got no copy, so it means that the row names a
    // direction and not that a copy was made.
    EXPECT_EQ(row.getText(special::IsAnyRetrFlag->name), "true");
    ASSERT_EQ(d.m_lstOpovTU.size(), 1u);
    const _mapColumnPCell& note = d.m_lstOpovTU.front();
    EXPECT_EQ(note.getText("#signal_name"), "Сигнал\\Опов. ТУ");
    EXPECT_EQ(note.getText("#signal_globalnum"), "-13");
    EXPECT_EQ(note.getText("#signal_type"), "BO") << "a notification keeps the row's own type";
    // The address comes from the notification column; 4, the signal's address, must not appear
    // here.
    EXPECT_EQ(note.getText(special::retr_IEC->name), "9");
    EXPECT_TRUE(note.count(special::Retr_OpovTU_Mark->name));
}

TEST_F(SignalRetranslationTest, CommandCopyNeedsACommandModuleOrAManualSignal)
{
    stRetranslation& d = direction("A");
    // A command address without a command module is passed over silently: no copy and no error on
    // the row.
    _mapColumnPCell plain = signalRow(10, "AI", 2, {{d.m_tagTuIOA.name.c_str(), 6}});
    model->addSignalRetranslation(*controller, plain);
    EXPECT_TRUE(d.m_lstTU.empty());
    EXPECT_TRUE(rowErrors(10, "Signals").empty());

    // The module number makes the command possible. The command brings its own name and its own
    // number 777, which is taken as it is and not lowered by one like an image number.
    _mapColumnPCell commanded = signalRow(11, "AI", 3,
                                          {{d.m_tagTuIOA.name.c_str(), 6},
                                           {d.m_tagSignCA.name.c_str(), 2},
                                           {"#on_module_num", 1},
                                           {special::Signal_CommandTU_Name->name, std::string("Команда")},
                                           {special::Signal_CommandTU_Num->name, 777}});
    model->addSignalRetranslation(*controller, commanded);
    ASSERT_EQ(d.m_lstTU.size(), 1u);
    const _mapColumnPCell& command = d.m_lstTU.front();
    EXPECT_EQ(command.getText("#signal_type"), "BI");
    EXPECT_EQ(command.getText("#signal_name"), "Команда");
    EXPECT_EQ(command.getText("#signal_globalnum"), "777");
    EXPECT_EQ(command.getText(special::retr_IEC->name), "6");
    // The command has its own address column but takes the common address from the signal's
    // column.
    EXPECT_EQ(command.getText(special::retr_CA->name), "2");
    // Only the copy becomes a BI row. The incoming analog must keep its type for whatever handles
    // it afterwards.
    EXPECT_EQ(commanded.getText("#signal_type"), "AI");
}

TEST_F(SignalRetranslationTest, CapturePurposeMakesTheCaptureRowOfItsDirectionOnly)
{
    stRetranslation& a = direction("Scada");
    stRetranslation& b = direction("Other");
    // Both directions get a command address, but the purpose text names only one, in mixed case,
    // so the match must ignore case. The text stands in the src_ cell, while the plain cell holds
    // just x.
    _mapColumnPCell row = signalRow(10, "BI", 1,
                                    {{a.m_tagTuIOA.name.c_str(), 44},
                                     {b.m_tagTuIOA.name.c_str(), 45},
                                     {"#command_type", std::string("x")},
                                     {"src_#command_type", std::string("Захват ТУ sCaDa")}});
    model->addSignalRetranslation(*controller, row);
    EXPECT_EQ(a.m_rowCaptureTU.getText(special::retr_IEC->name), "44");
    EXPECT_TRUE(b.m_rowCaptureTU.empty());
    // For the named direction the row becomes the capture row in place of an ordinary command, so
    // the command list stays empty.
    EXPECT_TRUE(a.m_lstTU.empty());
    EXPECT_EQ(rowErrors(10, "Signals"),
              std::vector<std::string>{"Для сигнала 'Назначения сигнала (BI)'  нельзя задавать ТелеУправление."});
}

TEST_F(SignalRetranslationTest, DuplicateAddressesAreMarkedAcrossRows)
{
    stRetranslation& d = direction("A");
    // Two different signals use address 4 in the same direction, both without a common address.
    // The first keeps the address and only the later one is marked.
    for (int sheetRow : {10, 11}) {
        _mapColumnPCell row = signalRow(sheetRow, "BI", sheetRow, {{d.m_tagSignIOA.name.c_str(), 4}});
        model->addSignalRetranslation(*controller, row);
    }
    ASSERT_EQ(d.m_lstTS.size(), 2u);
    EXPECT_FALSE(d.m_lstTS.front().count(special::Retr_MEK_Ingore->name));
    EXPECT_TRUE(d.m_lstTS.back().count(special::Retr_MEK_Ingore->name));

    // The setting is read when a signal is added, so changing it here affects only the rows below.
    // A new direction is used so that the rows already indexed in A cannot clash with them.
    settingsWord = kSettingIecNotUnique;
    stRetranslation& e = direction("E");
    _mapColumnPCell discrete = signalRow(12, "BI", 12, {{e.m_tagSignIOA.name.c_str(), 4}});
    _mapColumnPCell analog = signalRow(13, "AI", 13, {{e.m_tagSignIOA.name.c_str(), 4}, {"#scale_y1", 1}});
    model->addSignalRetranslation(*controller, discrete);
    model->addSignalRetranslation(*controller, analog);
    EXPECT_FALSE(e.m_lstTI.back().count(special::Retr_MEK_Ingore->name))
        << "with non-unique IEC addresses a number may repeat across kinds";
}

} // namespace
