// Analog inputs of a controller: the runtime signal and its status, discrete copy and auxiliary discretes, the
// input configuration rows (plain, read-write, write-only, with a reserve device), the refusals, the KVR
// retranslation numbering, non-local nodes, the missing main node, and the primary/secondary ratio.
#include "AnalogsFixture.h"

#include "vocabulary/SpecialTags.h"

#include <deque>

using namespace pellimor;
using analogtest::AnalogsTest;

namespace {

// Each test feeds hand-built rows to a controller and compares the registered signals, the table
// rows and the row errors with literal numbers. These are offsets from the numbers set in
// worked(), so a change of base there has to be carried through the expectations below.
class AnalogInputs : public AnalogsTest {
protected:
    // The worked row: base number b = 1000, workbook number text "21", name "Ток", a channel of module 1 on A.
    _mapColumnPCell& worked(int number = 7)
    {
        // The ratio cells give 200 / 5 = 40 as the expected "#tr_primary". Module type AI-8 and
        // channel 3 come back in the text of the write-only refusal, so changing them here changes
        // that message too.
        _mapColumnPCell& r = signal(number, {{"#signal_type", "AI"},
                                             {"#signal_name", "Ток"},
                                             {"#magistral", "A"},
                                             {"#module_type", "AI-8"},
                                             {"#module_num", 1},
                                             {"#module_channel", 3},
                                             {"#tr_primary", 200},
                                             {"#tr_secondary", 5}});
        // The numbers differ on purpose, so that a result shows which one was used: "21" appears
        // in NORIK_Analogs, the 101000 range numbers the discretes and the 1000 range numbers the
        // analogs. The status offset is the same in both ranges: 101000 − 40 = 100960 and 1000 −
        // 40 = 960.
        r.setValue(makeSourceName("#signal_globalnum"), std::string("21"));
        r.setValue("#signal_globalnum", 101000);
        r.setValue("#signalglobalnum_base", 101000);
        r.setValue("#signalglobalnum_base_a", 1000);
        return r;
    }
    // Gives one line per row, "number type name", in the order of registration, so comparing the
    // result checks the order as well as the content. It serves both the analog and the discrete
    // lists.
    static std::vector<std::string> registered(const std::deque<_mapColumnPCell>& rows)
    {
        std::vector<std::string> lines;
        for (const _mapColumnPCell& r : rows)
            lines.push_back(r.getText("#signal_globalnum") + " " + r.getText("#signal_type") + " " +
                            r.getText("#signal_name"));
        return lines;
    }
};

TEST_F(AnalogInputs, TheWorkedRowOnALocalController)
{
    _mapColumnPCell& row = worked();
    controller->addAnalog(row);

    EXPECT_EQ(dump(tables::NORIK_Analogs, {"#signal_globalnum", "#signal_name"}),
              (std::vector<std::string>{"21 | Ток"}));
    EXPECT_EQ(registered(controller->m_registeredAnalogs), (std::vector<std::string>{"960 AI Ток"}));
    // The status row's command companions come first (the status signals hand them out), then the discrete copy
    // and its status discretes.
    EXPECT_EQ(registered(controller->m_registeredDiscrets),
              (std::vector<std::string>{
                  "100971 BI Ток\\Команда", "100985 BI Ток\\Дискрет завершения для МЭК-Слейв (алг)", "100960 BI Ток",
                  "100961 BI Ток\\Тип причины блокировки", "100963 BI Ток\\Авария", "100964 BI Ток\\Режим работы"}));
    // The input row keeps the base number 1000, while the registered signal has 960. Its
    // "#tr_primary" is already the ratio 200 / 5 = 40, and the aperture is the default 1 because
    // the worked row has none of its own.
    EXPECT_EQ(dump(tables::AnalogProc_InAnalogConfig, {"#signal_globalnum", "#tr_primary", "#aperture"}),
              (std::vector<std::string>{"1000 | 40 | 1"}));
    EXPECT_TRUE(dump(tables::AnalogProc_OutAnalogConfigRead, {"#signal_globalnum"}).empty());
    EXPECT_EQ(dump(tables::AnalogProc_Parms, {special::BufferValue1->name, special::BufferValue2->name}),
              (std::vector<std::string>{"1 | 1"}));
    // The limits are checked as lower bounds: they have to lie above the numbers just used, here
    // 100985 as the highest discrete and 1000 as the input number.
    EXPECT_GE(controller->m_discretCountLimit, 101010);
    EXPECT_GE(controller->m_analogCountLimit, 1050);
    EXPECT_TRUE(controller->m_bTestSignalsAdded);
    // addAnalog rewrites the number in the caller's own row, from 101000 to 1000. A row that has
    // been through it once is therefore no longer the row worked() built.
    EXPECT_EQ(row.getText("#signal_globalnum"), "1000");
    EXPECT_TRUE(rowErrors(7, "Signals").empty());

    // A second analog of the controller adds no second parameter row.
    _mapColumnPCell& second = worked(8);
    // Only the analog base moves; "#signal_globalnum" and "#signalglobalnum_base" stay at 101000
    // as in the first row. The input row numbered 1050 thus shows that the number comes from
    // "#signalglobalnum_base_a".
    second.setValue("#signalglobalnum_base_a", 1050);
    controller->addAnalog(second);
    EXPECT_EQ(dump(tables::AnalogProc_Parms, {special::BufferValue1->name}).size(), 1u);
    EXPECT_EQ(dump(tables::AnalogProc_InAnalogConfig, {"#signal_globalnum"}),
              (std::vector<std::string>{"1000", "1050"}));
}

TEST_F(AnalogInputs, LimitColumnsAddEightLimitSignalsBelowTheBase)
{
    // One filled limit column is enough for the whole set of eight. They sit below the base 1000:
    // the four change signals at 990 to 993 and the four limits at 995 to 998, with 994 left
    // unused.
    _mapColumnPCell& row = worked();
    row.setValue("#upper_aver", 180);
    row.setValue("#signal_disp_name", std::string("Ввод 1"));
    controller->addAnalog(row);
    EXPECT_EQ(registered(controller->m_registeredAnalogs),
              (std::vector<std::string>{
                  "960 AI Ток", "990 AI Ток\\Изменение 'Нижней аварийной границы'",
                  "991 AI Ток\\Изменение 'Нижней предупр. границы'", "992 AI Ток\\Изменение 'Верхней предупр. границы'",
                  "993 AI Ток\\Изменение 'Верхней аварийной границы'", "995 AI Ток\\Нижняя аварийная граница",
                  "996 AI Ток\\Нижняя предупр. граница", "997 AI Ток\\Верхняя предупр. граница",
                  "998 AI Ток\\Верхняя аварийная граница"}));
    // Each limit signal carries the source row's display name and row number, and nothing more of it.
    const _mapColumnPCell& limit = controller->m_registeredAnalogs.back();
    // The last registered row, 998, stands for the set. Its four cells are the number, type and
    // name that registered() prints plus the display name; the row number is a member of the row
    // and not a cell, so it does not count towards the size.
    EXPECT_EQ(limit.getText("#signal_disp_name"), "Ввод 1");
    EXPECT_EQ(limit.m_nRow, 7);
    EXPECT_EQ(limit.count("#upper_aver"), 0u);
    EXPECT_EQ(limit.size(), 4u);
}

TEST_F(AnalogInputs, LimitSignalsNeedALimitColumnAndTheMainNode)
{
    _mapColumnPCell& row = worked();
    // The same row and template go through three calls, each adding what the previous one lacked:
    // first no limit column, then no main node, then both present. The list must still be empty
    // after the first two, so the final 8 comes from the last call alone.
    const _mapColumnPCell templateRow = controller->nodeRow().deepCopy();
    controller->addAnalogLimitSignals(row, templateRow, model->m_defaultController);
    EXPECT_TRUE(controller->m_registeredAnalogs.empty());
    // A different limit column from the one in the previous test, and a lower one, so the
    // condition is not tied to "#upper_aver".
    row.setValue("#lower_warn", 5);
    controller->addAnalogLimitSignals(row, templateRow, nullptr);
    EXPECT_TRUE(controller->m_registeredAnalogs.empty());
    controller->addAnalogLimitSignals(row, templateRow, model->m_defaultController);
    EXPECT_EQ(controller->m_registeredAnalogs.size(), 8u);
}

TEST_F(AnalogInputs, ARowRetranslatedOntoAKvrNodeCarriesItsStatusNumber)
{
    qorController* kvr = model->addController(node(5, "КВР1", "KVR", 3), kOriginWorkbook);
    ASSERT_NE(kvr, nullptr);
    _mapColumnPCell& row = worked();
    // The mark is what the test adds to the worked row, besides using a KVR node. Together they
    // make the row and its input configuration carry 960, the status number, instead of the base
    // 1000.
    row.setValue(special::Retr_OpovTU_Mark->name, std::string("1"));
    kvr->addAnalog(row);
    EXPECT_EQ(row.getText("#signal_globalnum"), "960");
    EXPECT_EQ(dump(*kvr, tables::AnalogProc_InAnalogConfig, {"#signal_globalnum"}), (std::vector<std::string>{"960"}));
    // The two bounds pin down which number raised the limit. With 960 it reaches at least 1010,
    // while counting from the base 1000 would have given 1050, as it does for an ordinary row.
    EXPECT_GE(kvr->m_analogCountLimit, 1010);
    EXPECT_LT(kvr->m_analogCountLimit, 1050);
}

TEST_F(AnalogInputs, ANodeOffTheLocalNetworkGetsOnlyItsInputConfigurationAndCount)
{
    qorController* remote = model->addController(node(5, "КП95", "RV7", 95), kOriginWorkbook);
    ASSERT_NE(remote, nullptr);
    remote->addAnalog(worked());
    // A null result means the table was never created on this node, which is stricter than a table
    // without rows. The input configuration and the count limit still follow the base number 1000,
    // as on a local node.
    EXPECT_EQ(remote->findTable(tables::NORIK_Analogs), nullptr);
    EXPECT_TRUE(remote->m_registeredAnalogs.empty());
    EXPECT_TRUE(remote->m_registeredDiscrets.empty());
    EXPECT_EQ(dump(*remote, tables::AnalogProc_InAnalogConfig, {"#signal_globalnum"}),
              (std::vector<std::string>{"1000"}));
    EXPECT_GE(remote->m_analogCountLimit, 1050);
}

TEST_F(AnalogInputs, WithoutTheMainNodeOnlyTheSignalAndItsStatusAreKept)
{
    // The main node has to be cleared before addAnalog, since the discrete copy, the status
    // discretes and the test signals are decided during that call.
    model->m_defaultController = nullptr;
    controller->addAnalog(worked());
    EXPECT_EQ(dump(tables::NORIK_Analogs, {"#signal_globalnum"}), (std::vector<std::string>{"21"}));
    EXPECT_EQ(registered(controller->m_registeredAnalogs), (std::vector<std::string>{"960 AI Ток"}));
    // Only the status row's command companions; no discrete copy or status discretes without the main node.
    EXPECT_EQ(
        registered(controller->m_registeredDiscrets),
        (std::vector<std::string>{"100971 BI Ток\\Команда", "100985 BI Ток\\Дискрет завершения для МЭК-Слейв (алг)"}));
    EXPECT_FALSE(controller->m_bTestSignalsAdded);
}

TEST_F(AnalogInputs, AReserveDeviceGivesTwoNumberedInputRowsTheSecondOnTheReserve)
{
    _mapColumnPCell& row = worked();
    // The reserve number 5 ends up as the module number of the second input row only; the first
    // leaves that cell empty. The two rows take base + 2 and base + 3, so 1002 and 1003, and no
    // input row is written under 1000 itself.
    row.setValue(special::mekmaster_reservnum->name, 5);
    controller->addAnalog(row);
    EXPECT_EQ(
        dump(tables::AnalogProc_InAnalogConfig, {"#signal_globalnum", "#signal_name", special::Device_ModuleNum->name}),
        (std::vector<std::string>{"1002 | Ток\\рез. 1 | ", "1003 | Ток\\рез. 2 | 5"}));
    // The row under its own number is registered once more.
    EXPECT_EQ(registered(controller->m_registeredAnalogs), (std::vector<std::string>{"960 AI Ток", "1000 AI Ток"}));
}

TEST_F(AnalogInputs, AReadWriteRegisterGoesToTheReadTable)
{
    _mapColumnPCell& row = worked();
    // The mark moves the row from one table to the other and does not duplicate it: the input
    // table must stay empty while the read table gets number 1000.
    row.setValue("&&mbus_rw_mark", std::string("true"));
    controller->addAnalog(row);
    EXPECT_TRUE(dump(tables::AnalogProc_InAnalogConfig, {"#signal_globalnum"}).empty());
    EXPECT_EQ(dump(tables::AnalogProc_OutAnalogConfigRead, {"#signal_globalnum"}), (std::vector<std::string>{"1000"}));
}

TEST_F(AnalogInputs, AWriteOnlyChannelIsReportedAndWritesNoInputRowsButALaterRowStillWritesTheParameters)
{
    // The refusal names the channel in two ways. With the plain mark "true" it shows the row's own
    // channel, 3; with any other text, such as "HR 40001", it shows the mark itself.
    for (const auto& [mark, shown] : {std::pair{"true", "3"}, std::pair{"HR 40001", "HR 40001"}}) {
        SCOPED_TRACE(mark);
        // Both marks run inside one test, so the errors and the model are rebuilt by hand for each
        // pass; otherwise the tables left by the first pass would break the null checks of the
        // second. Each TearDown is paired with a SetUp, which leaves the framework's own final
        // TearDown a live fixture.
        resetErrors(true);
        AnalogsTest::TearDown();
        AnalogsTest::SetUp();
        _mapColumnPCell& row = worked();
        row.setValue("&&mbus_write_mark", std::string(mark));
        controller->addAnalog(row);
        EXPECT_EQ(rowErrors(7, "Signals"),
                  (std::vector<std::string>{std::string(" 'Канал Модуля'  <") + shown +
                                            ">  устройства  <AI-8>  доступен только для ЗАПИСИ."}));
        EXPECT_EQ(controller->findTable(tables::AnalogProc_InAnalogConfig), nullptr);
        EXPECT_EQ(controller->findTable(tables::AnalogProc_Parms), nullptr);
        // The refused row still raises the count limit to cover its number, even though it writes
        // no input row.
        EXPECT_GE(controller->m_analogCountLimit, 1050);
        // The parameter row is written once per controller, and the refused row must not use up
        // that one write. The accepted row 8 therefore has to produce it.
        controller->addAnalog(worked(8));
        EXPECT_EQ(dump(tables::AnalogProc_Parms, {special::BufferValue1->name}).size(), 1u);
    }
}

TEST_F(AnalogInputs, DiscreteColumnsAreRefusedAndRemovedAndARowWithoutChannelStops)
{
    _mapColumnPCell& row = worked();
    row.setValue("#command_type", std::string("Блок ТУ"));
    row.setValue("#sound", 1);
    row.setValue("#alarmclass", std::string("А1"));
    // The three discrete-only cells are each reported and erased, but none of them stops the row:
    // it still gets its input configuration row.
    controller->addAnalog(row);
    EXPECT_EQ(rowErrors(7, "Signals"),
              (std::vector<std::string>{"\"Назначение сигнала\" (BI)  может быть задано только для 'Дискретов'",
                                        "\"Аварийная сигнализация\" может быть задана только для 'Дискретов'",
                                        "Для Аналогов нельзя задавать \"АПТС:  Класс тревоги\" из группы "
                                        "'Дискреты' (BI)."}));
    EXPECT_EQ(row.count("#command_type") + row.count("#sound") + row.count("#alarmclass"), 0u);
    EXPECT_EQ(dump(tables::AnalogProc_InAnalogConfig, {"#signal_globalnum"}).size(), 1u);

    // The missing channel does stop the row, but only after the discrete columns were checked,
    // which is why the sound error comes first. The table must keep the single row of the first
    // signal.
    _mapColumnPCell& bare = worked(9);
    bare.erase("#module_channel");
    bare.setValue("#sound", 1);
    // The first row has already raised the limit, so the bare row is checked against this saved
    // value and not against a fixed number.
    const int countBefore = controller->m_analogCountLimit;
    controller->addAnalog(bare);
    EXPECT_EQ(rowErrors(9, "Signals"),
              (std::vector<std::string>{"\"Аварийная сигнализация\" может быть задана только для 'Дискретов'",
                                        "Не задан 'Канал Модуля'."}));
    EXPECT_EQ(dump(tables::AnalogProc_InAnalogConfig, {"#signal_globalnum"}).size(), 1u);
    EXPECT_EQ(controller->m_analogCountLimit, countBefore);
}

struct PrimaryCase {
    // Becomes the suffix of the test's name, so it has to be unique within the list and made of
    // letters, digits or underscores.
    const char* name;
    std::vector<std::pair<const char*, Variant>> cells;
    std::string primary;  // "#tr_primary" afterwards ("-": no cell)
    std::string aperture; // "#aperture" afterwards ("-": no cell)
    std::vector<std::string> errors;
};

class PrimaryValues : public AnalogsTest, public ::testing::WithParamInterface<PrimaryCase> {};

TEST_P(PrimaryValues, GiveTheRatioAndTheDefaultAperture)
{
    const PrimaryCase& c = GetParam();
    _mapColumnPCell& row = signal(7, {});
    for (const auto& [tag, value] : c.cells)
        row.setValue(tag, value);
    controller->processAnalogPrimary(row);
    // The dash keeps a missing cell apart from an empty one, which getText alone might not show.
    EXPECT_EQ(row.count("#tr_primary") ? row.getText("#tr_primary") : "-", c.primary);
    EXPECT_EQ(row.count("#aperture") ? row.getText("#aperture") : "-", c.aperture);
    EXPECT_EQ(rowErrors(7, "Signals"), c.errors);
}

const std::string kBadRatio =
    "Атрибуты AI:  Некорректные значения параметров 'Максимальное Первичное' и 'Максимальное Вторичное'.";

// A zero secondary is reported and not divided by: the primary stays 200 and the aperture still
// gets its default. Without a primary nothing is calculated, so neither cell appears. An aperture
// given in the row, 3, is left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrimaryValues,
    ::testing::Values(
        PrimaryCase{"PrimaryOnly", {{"#tr_primary", 200}}, "200", "1", {}},
        PrimaryCase{"Ratio", {{"#tr_primary", 200}, {"#tr_secondary", 5}}, "40", "1", {}},
        PrimaryCase{"OwnAperture", {{"#tr_primary", 200}, {"#tr_secondary", 5}, {"#aperture", 3}}, "40", "3", {}},
        PrimaryCase{"ZeroSecondary", {{"#tr_primary", 200}, {"#tr_secondary", 0}}, "200", "1", {kBadRatio}},
        PrimaryCase{"NoPrimary",
                    {{"#tr_secondary", 5}},
                    "-",
                    "-",
                    {"Атрибуты AI:  Не задано 'Максимальное Первичное' значение."}}),
    [](const ::testing::TestParamInfo<PrimaryCase>& info) { return std::string(info.param.name); });

} // namespace
