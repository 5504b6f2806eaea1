// The archive lists of a controller's signals: analogs by period (with their one-second rows) or on change,
// discretes by event group and list load, the list configuration rows, the refusals of bad archive columns, the
// conditions under which nothing is archived, and the buffer steps of the event groups.
#include "AnalogsFixture.h"

#include "signals/qorDefines.h"
#include "vocabulary/SpecialTags.h"

#include <set>
#include <tuple>

using namespace pellimor;
using analogtest::AnalogsTest;

namespace {

std::vector<std::string> listColumns()
{
    return {"#signal_globalnum", "#archive_period", "#archive_period_type", special::signal_ArcID->name,
            special::base_master_listtype->name};
}

class ArchiveLists : public AnalogsTest {
protected:
    void SetUp() override
    {
        AnalogsTest::SetUp();
        addArchiveNode();
        // As after the Unit sheet: КП1 archives on ЗН1 and shares its space counter.
        model->checkArchiveNodes();
    }
    // Signals rows of КП1: the archive charges a signal to the archive node of the node the row names.
    _mapColumnPCell& signal(int number, std::initializer_list<std::pair<std::string_view, Variant>> cells)
    {
        return onController(AnalogsTest::signal(number, cells));
    }
    _mapColumnPCell& analog(int number, int x, std::initializer_list<std::pair<std::string_view, Variant>> cells = {})
    {
        return onController(AnalogsTest::analog(number, x, cells));
    }
    _mapColumnPCell& discret(int number, int globalNumber)
    {
        return signal(number, {{"#signal_type", "BI"}, {"#signal_globalnum", globalNumber}});
    }

private:
    static _mapColumnPCell& onController(_mapColumnPCell& row)
    {
        row.setValue("#node_id", std::string("КП1"));
        row.setValue(makeSourceName("#node_id"), std::string("КП1"));
        return row;
    }
};

TEST_F(ArchiveLists, APeriodicAnalogFirstGivesItsOneSecondRowList9AndItselfList10)
{
    _mapColumnPCell& row = analog(7, 1);
    controller->appendArchiveRecord(row, 1);

    EXPECT_EQ(tableNumbers(*controller, tables::TessalyTCP_IP_ListAnalog), (std::vector<int>{9, 10}));
    EXPECT_EQ(dump(tables::TessalyTCP_IP_ListAnalog, listColumns(), 9),
              (std::vector<std::string>{"100041 | 1 | Секунды | 9 | 4"}));
    EXPECT_EQ(dump(tables::TessalyTCP_IP_ListAnalog, listColumns(), 10),
              (std::vector<std::string>{"100041 | 30 | Минуты | 10 | 4"}));
    // Each periodic list is configured once, the one-second list kept 31 days, the other 730.
    EXPECT_EQ(dump(tables::TessalyTCP_IP_cfgPeriod,
                   {special::signal_ArcListNum->name, special::ArcPeriodicStorageDuration->name,
                    special::ArcOneSecondCustomRec->name}),
              (std::vector<std::string>{"9 | 31 | true", "10 | 730 | "}));
    EXPECT_EQ(dump(tables::TessalyTCP_IP_cfgServer, {"#signal_globalnum"}).size(), 1u);
    EXPECT_TRUE(dump(tables::TessalyTCP_IP_cfgEvent, {special::signal_ArcID->name}).empty());
    EXPECT_EQ(controller->m_arcListByKey,
              (std::map<std::string, int, std::less<>>{{"1_секунды", 9}, {"30_минуты", 10}}));
    EXPECT_EQ(model->m_archivingControllers.count(controller), 1u);
    EXPECT_TRUE(rowErrors(7, "Signals").empty());
    // The archive node is charged for both rows: 31 days of one-second records, two years of half-hourly ones.
    ASSERT_NE(controller->m_archiveFreeSpace, nullptr);
    constexpr double kMegabytesPerRecord = 6.0 / (1024.0 * 1024.0);
    EXPECT_NEAR(*controller->m_archiveFreeSpace, 16384.0 - (86400.0 * 31 + 48.0 * 730) * kMegabytesPerRecord, 1e-9);

    // A second analog of the same period joins the lists; no list is configured again.
    controller->appendArchiveRecord(analog(8, 2), 1);
    EXPECT_EQ(dump(tables::TessalyTCP_IP_ListAnalog, {"#signal_globalnum"}, 10),
              (std::vector<std::string>{"100041", "100091"}));
    EXPECT_EQ(dump(tables::TessalyTCP_IP_cfgPeriod, {special::signal_ArcListNum->name}).size(), 2u);
    EXPECT_EQ(dump(tables::TessalyTCP_IP_cfgServer, {"#signal_globalnum"}).size(), 1u);
}

TEST_F(ArchiveLists, AnOnChangeAnalogFirstOpensList1AndTheFirstPeriodicOneSecondRowGetsList10)
{
    controller->appendArchiveRecord(analog(7, 1, {{"#archive_period", 0}, {"#archive_period_type", "Минуты"}}), 2);
    controller->appendArchiveRecord(analog(8, 2), 2);

    EXPECT_EQ(tableNumbers(*controller, tables::TessalyTCP_IP_ListAnalog), (std::vector<int>{1, 10, 11}));
    EXPECT_EQ(dump(tables::TessalyTCP_IP_cfgEvent,
                   {special::signal_ArcID->name, special::ArcEventBufferSize->name, "#signal_globalnum"}),
              (std::vector<std::string>{"1 | 1000 | 100041"}));
    EXPECT_EQ(controller->m_arcListByKey,
              (std::map<std::string, int, std::less<>>{{"change1", 1}, {"1_секунды", 10}, {"30_минуты", 11}}));
}

TEST_F(ArchiveLists, DiscretesOfGroup1FillList1UntilItsLoadPasses27500)
{
    // 459 discretes of step 60 bring list 1 to 27540; the 460th goes to list 11.
    for (int i = 0; i < 460; ++i)
        controller->appendArchiveRecord(discret(10 + i, 100041 + 50 * i), 1);
    EXPECT_EQ(dump(tables::TessalyTCP_IP_ListDiscret, {"#signal_globalnum"}, 1).size(), 459u);
    EXPECT_EQ(dump(tables::TessalyTCP_IP_ListDiscret, {"#signal_globalnum"}, 11),
              (std::vector<std::string>{std::to_string(100041 + 50 * 459)}));
    EXPECT_EQ(controller->m_discretArcListLoad[1], 27540);
    EXPECT_EQ(
        dump(tables::TessalyTCP_IP_cfgEvent, {special::signal_ArcID->name, special::signal_ArcListNum->name,
                                              special::base_master_listtype->name, special::ArcEventBufferSize->name}),
        (std::vector<std::string>{"1 | 1 | 3 | 1000", "11 | 11 | 3 | 1000"}));

    // Other groups have lists of their own, loaded by their own steps.
    controller->appendArchiveRecord(discret(600, 200041), 4);
    EXPECT_EQ(controller->m_discretArcListLoad[4], 10);
}

// One row of each kind of archive columns: the list it gets (-1: refused) and the errors of its row.
struct ColumnsCase {
    const char* name;
    const char* type;
    std::vector<std::pair<std::string, Variant>> cells;
    int list;
    std::vector<std::string> errors;
};

class ArchiveColumns : public ArchiveLists, public ::testing::WithParamInterface<ColumnsCase> {};

TEST_P(ArchiveColumns, GiveTheirListOrTheirErrors)
{
    const ColumnsCase& c = GetParam();
    _mapColumnPCell& row = signal(9, {{"#signal_type", c.type}, {"#signal_globalnum", 100041}});
    for (const auto& [tag, value] : c.cells)
        row.setValue(tag, value);
    EXPECT_EQ(controller->assignArchiveList(row, 1), c.list);
    EXPECT_EQ(rowErrors(9, "Signals"), c.errors);
}

const std::string kDiscretPeriod = "Архив:  Для 'Дискретов' нельзя задавать \"Период Архива\".";
const std::string kDiscretType = "Архив:  Для 'Дискретов' нельзя задавать \"Тип Периода\".";

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveColumns,
    ::testing::Values(
        ColumnsCase{"DiscretPlain", "BI", {}, 1, {}},
        ColumnsCase{"DiscretWithPeriod", "BI", {{"#archive_period", 5}}, -1, {kDiscretPeriod}},
        ColumnsCase{"DiscretWithType", "BI", {{"#archive_period_type", "Минуты"}}, -1, {kDiscretType}},
        ColumnsCase{"DiscretWithBoth",
                    "BI",
                    {{"#archive_period", 5}, {"#archive_period_type", "Минуты"}},
                    -1,
                    {kDiscretPeriod, kDiscretType}},
        ColumnsCase{
            "AnalogPeriodWithoutType", "AI", {{"#archive_period", 5}}, -1, {"Архив:  Не задан \"Тип Периода\"."}},
        ColumnsCase{"AnalogZeroPeriodWithoutType", "AI", {{"#archive_period", 0}}, 1, {}},
        ColumnsCase{"AnalogTypeWithoutPeriod",
                    "AI",
                    {{"#archive_period_type", "Часы"}},
                    -1,
                    {"Архив:  Не задан \"Период Архива\"."}},
        ColumnsCase{"AnalogSeconds",
                    "AI",
                    {{"#archive_period", 15}, {"#archive_period_type", "Секунды"}},
                    -1,
                    {"Архив:  Сигнал не может Архивироваться с периодом менее \"1 Минуты\"."}},
        ColumnsCase{
            "AnalogZeroSecondsIsOnChange", "AI", {{"#archive_period", 0}, {"#archive_period_type", "Секунды"}}, 1, {}},
        ColumnsCase{"AnalogKeptByHandIsOnChange", "AI", {{special::Signal_IsHandleSignal->name, "true"}}, 1, {}},
        ColumnsCase{"AnalogHourly", "AI", {{"#archive_period", 2}, {"#archive_period_type", "Часы"}}, 10, {}},
        ColumnsCase{"UnknownType", "XX", {}, -1, {"Архивирование:  Неизвестный тип сигнала  <XX>."}}),
    [](const ::testing::TestParamInfo<ColumnsCase>& info) { return std::string(info.param.name); });

TEST_F(ArchiveLists, NothingIsArchivedWithoutAnArchiveNodeOffALocalNodeOrOnATimeSynchronisedOne)
{
    // The archive node archives its own memory-limit signal as it is made; no other node archives anything here.
    qorController* archiveNode = model->m_archiveNode;
    ASSERT_EQ(model->m_archivingControllers, (std::set<qorController*>{archiveNode}));
    qorController* remote = model->addController(node(5, "КП95", "RV7", 95), kOriginWorkbook);
    ASSERT_NE(remote, nullptr);
    remote->appendArchiveRecord(analog(7, 1), 1);
    EXPECT_EQ(remote->findTable(tables::TessalyTCP_IP_ListAnalog), nullptr);

    controller->m_bAcceptsTimeSync = true;
    controller->appendArchiveRecord(analog(8, 2), 1);
    EXPECT_EQ(controller->findTable(tables::TessalyTCP_IP_ListAnalog), nullptr);
    EXPECT_EQ(controller->assignArchiveList(analog(8, 2), 1), -1);

    controller->m_bAcceptsTimeSync = false;
    model->m_archiveNode = nullptr;
    controller->appendArchiveRecord(analog(9, 3), 1);
    EXPECT_EQ(controller->findTable(tables::TessalyTCP_IP_ListAnalog), nullptr);
    EXPECT_EQ(model->m_archivingControllers, (std::set<qorController*>{archiveNode}));
}

TEST_F(ArchiveLists, EventGroupsHaveTheirBufferStepsAndAnUnknownGroupIsShownAndArchivedWithStep0)
{
    for (const auto& [group, step] : {std::pair{1, 60}, std::pair{2, 1}, std::pair{3, 1}, std::pair{4, 10}})
        EXPECT_EQ(g_groupBufferStep(group), step) << group;
    EXPECT_TRUE(boxes.boxes().empty());

    EXPECT_EQ(g_groupBufferStep(7), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "Invalid 'groupID'");
    EXPECT_EQ(boxes.boxes()[0].text, "int g_groupBufferStep(int groupID = 7)\n\nFile: qorDefines, line: 1145");
    EXPECT_EQ(boxes.boxes()[0].icon, platform::win::BoxIcon::Error);

    // The discrete goes to list 5 and leaves its load at 0, so the next one opens the list again.
    controller->appendArchiveRecord(discret(10, 100041), 5);
    controller->appendArchiveRecord(discret(11, 100091), 5);
    EXPECT_EQ(dump(tables::TessalyTCP_IP_ListDiscret, {"#signal_globalnum"}, 5),
              (std::vector<std::string>{"100041", "100091"}));
    EXPECT_EQ(dump(tables::TessalyTCP_IP_cfgEvent, {special::signal_ArcID->name}),
              (std::vector<std::string>{"5", "5"}));
}

} // namespace
