// Archive nodes: which node marks the link to the upper level, which archive node each local node archives on
// (sharing that node's free-space counter), and the space each archived analog takes from it.
#include "ModelTestSupport.h"

#include "kernel/ModelState.h"
#include "vocabulary/SpecialTags.h"

#include <cmath>
#include <memory>

using namespace pellimor;
using modeltest::ModelTest;
using modeltest::Variant;

namespace {

class ArchiveNodes : public ModelTest {
protected:
    // A null `archive` leaves "#arc_signals" out, which means that the node names no archive node.
    // The check for null is non-fatal because GoogleTest's ASSERT macros can't be used in a
    // function that returns a value.
    qorController* add(qorConfiguration& model, int number, const char* id, const char* type, int address,
                       const char* archive = nullptr)
    {
        _mapColumnPCell r = node(number, id, type, address);
        if (archive)
            r.setValue("#arc_signals", std::string(archive));
        qorController* made = model.addController(r, 0);
        EXPECT_NE(made, nullptr) << id;
        return made;
    }
    // Having the tag is what marks a node; the value of the cell plays no part.
    static bool marked(const qorController* c, const std::string& tag) { return c->nodeRow().count(tag) != 0; }
    // The ids of the nodes whose rows carry the tag, in address order.
    static std::vector<std::string> markedIds(const qorConfiguration& model, const std::string& tag)
    {
        std::vector<std::string> ids;
        for (const auto& [address, c] : model.m_controllersByAddress) {
            if (marked(c, tag))
                ids.push_back(getNodeIdText(*c));
        }
        // A stub station isn't met in the walk by address, so it is added at the end. The test of
        // its origin keeps a described station, which the walk already covers, from being listed
        // twice.
        if (model.m_operatorStation && model.m_operatorStation->m_origin == kOriginStub &&
            marked(model.m_operatorStation, tag))
            ids.push_back(getNodeIdText(*model.m_operatorStation));
        return ids;
    }
};

// The marks by their names in the vocabulary.
const std::string& linkTag()
{
    return special::LinkController->name;
}
const std::string& adjacentTag()
{
    return special::AdjToLinkContr->name;
}
const std::string& archiveAddressTag()
{
    return special::ArcOneSecondCustomRec->name;
}

TEST_F(ArchiveNodes, WithoutArchiveNodesOnlyTheLinkIsMarked)
{
    {
        // Without a described station the stub takes the link mark, and no node is marked as
        // adjacent. With no archive node either, КП1 has no free-space counter, and this isn't an
        // error.
        qorConfiguration model(false, false);
        add(model, 4, "КП1", "RV7", 3);
        model.checkArchiveNodes();
        EXPECT_EQ(markedIds(model, linkTag()), std::vector<std::string>{"KVR"}); // the default node "Основной"
        EXPECT_TRUE(markedIds(model, adjacentTag()).empty());
        EXPECT_EQ(model.getControllerById("КП1")->m_archiveFreeSpace, nullptr);
        EXPECT_FALSE(operatorStationPresent);
        EXPECT_FALSE(sheetErrors().contains("Unit"));
    }
    {
        // The nodes are added as 7, 5, 3 to show that the adjacent node is chosen by lowest
        // address and not by order of arrival: КП3 wins over КП7. The described station now
        // carries the link mark itself.
        qorConfiguration model(false, false);
        add(model, 4, "КП7", "RV7", 7);
        add(model, 5, "АРМ", "КЛН_ВС", 5);
        add(model, 6, "КП3", "RV7", 3);
        model.checkArchiveNodes();
        EXPECT_TRUE(operatorStationPresent);
        EXPECT_EQ(markedIds(model, linkTag()), std::vector<std::string>{"АРМ"});
        EXPECT_EQ(markedIds(model, adjacentTag()), std::vector<std::string>{"КП3"});
        EXPECT_EQ(model.m_linkAdjacentController, model.getControllerById("КП3"));
        EXPECT_TRUE(model.m_archiveClients.empty());
    }
    EXPECT_FALSE(sheetErrors().contains("Unit"));
}

// КП1 names A2 and gets it. КП2 names nobody, КП3 names a node that is no archive and КП4 one that
// doesn't exist; all three end up on A1, the last two with an error. A2 naming A1 is reported as
// well, but A2 keeps a counter of its own.
TEST_F(ArchiveNodes, EachLocalNodeArchivesOnItsArchiveNodeAndSharesItsCounter)
{
    qorConfiguration model(false, false);
    qorController* a1 = add(model, 4, "A1", "ЗНЕВ", 10);
    qorController* a2 = add(model, 5, "A2", "ЗНЕВ_10", 12, "A1"); // an archive node archives on itself
    qorController* k1 = add(model, 6, "КП1", "RV7", 3, "A2");
    qorController* k2 = add(model, 7, "КП2", "RV7", 4);
    qorController* k3 = add(model, 8, "КП3", "RV7", 5, "КП1");
    qorController* k4 = add(model, 9, "КП4", "RV7", 6, "НЕТ");
    qorController* far = add(model, 10, "КП99", "RV7", 95); // not a local node
    model.checkArchiveNodes();

    EXPECT_EQ(rowErrors(5),
              std::vector<std::string>{"Узел Архивации не может архивироваться на другом узле Архивации."});
    EXPECT_EQ(rowErrors(8), std::vector<std::string>{"Контроллер  <КП1>  не является узлом Архивации."});
    EXPECT_EQ(rowErrors(9), std::vector<std::string>{"Архивный контроллер с ID  <НЕТ>  не существует."});
    for (int row : {4, 6, 7})
        EXPECT_TRUE(rowErrors(row).empty()) << row;

    // These checks are fatal because the counter is dereferenced a few lines below.
    ASSERT_NE(a1->m_archiveFreeSpace, nullptr);
    ASSERT_NE(a2->m_archiveFreeSpace, nullptr);
    EXPECT_NE(a1->m_archiveFreeSpace, a2->m_archiveFreeSpace);
    EXPECT_EQ(*a1->m_archiveFreeSpace, 16384.0);
    // Pointers are compared, not amounts: the nodes must share one counter, so that what one of
    // them takes is missing for the others.
    EXPECT_EQ(k1->m_archiveFreeSpace, a2->m_archiveFreeSpace);
    for (qorController* c : {k2, k3, k4})
        EXPECT_EQ(c->m_archiveFreeSpace, a1->m_archiveFreeSpace) << getNodeIdText(*c);
    EXPECT_EQ(far->m_archiveFreeSpace, nullptr);

    // An archive node is among its own clients. The node at address 95 appears in neither set.
    EXPECT_EQ(model.m_archiveClients.at(a1), (std::set<qorController*>{a1, k2, k3, k4}));
    EXPECT_EQ(model.m_archiveClients.at(a2), (std::set<qorController*>{a2, k1}));
    // The cell holds the address of the archive node, 12 for A2 and 10 for A1. The archive nodes
    // themselves don't carry it.
    EXPECT_EQ(k1->nodeRow().getNumber(archiveAddressTag()), 12);
    EXPECT_EQ(k2->nodeRow().getNumber(archiveAddressTag()), 10);
    EXPECT_FALSE(marked(a1, archiveAddressTag()));
    EXPECT_FALSE(marked(a2, archiveAddressTag()));

    // No operator station: the first local controller node in address order carries the adjacency, nobody the link.
    EXPECT_EQ(markedIds(model, adjacentTag()), std::vector<std::string>{"КП1"});
    EXPECT_TRUE(markedIds(model, linkTag()).empty());
}

// The station takes the adjacent mark at address 20, although КП1 has the lower address 3. As in
// the test before, nobody carries the link mark once an archive node exists.
TEST_F(ArchiveNodes, ADescribedStationThatIsNoArchiveNodeIsTheLinkAdjacentNode)
{
    qorConfiguration model(false, false);
    add(model, 4, "A1", "ЗНЕВ", 10);
    add(model, 5, "КП1", "RV7", 3);
    add(model, 6, "АРМ", "КЛН_ВС", 20);
    model.checkArchiveNodes();
    EXPECT_EQ(markedIds(model, adjacentTag()), std::vector<std::string>{"АРМ"});
    EXPECT_TRUE(markedIds(model, linkTag()).empty());
}

// One analog row of a node, archived with the given period.
_mapColumnPCell analog(int number, const char* node, Variant period, const char* type)
{
    return ModelTest::row(
        number,
        {{"#node_id", node}, {"#signal_type", "AI"}, {"#archive_period", period}, {"#archive_period_type", type}},
        "Signals");
}

class ArchiveSpace : public ArchiveNodes {
protected:
    void SetUp() override
    {
        ArchiveNodes::SetUp();
        model = std::make_unique<qorConfiguration>(false, false);
        archive = add(*model, 4, "A1", "ЗНЕВ", 10);
        add(*model, 5, "КП1", "RV7", 3);
        add(*model, 6, "КП2", "RV7", 4, "A1");
        add(*model, 7, "КП99", "RV7", 95);
        // This has to follow the last addController(): it hands out the counters that freeSpace()
        // reads and obtainArcRecordSize() charges. КП1 and КП2 both draw on A1, while КП99 at
        // address 95 stays without a counter.
        model->checkArchiveNodes();
    }
    void TearDown() override
    {
        // As a member the model would otherwise live until the fixture's destructor, which runs
        // after the base class's TearDown().
        model.reset();
        ArchiveNodes::TearDown();
    }
    double freeSpace() const { return *archive->m_archiveFreeSpace; }

    std::unique_ptr<qorConfiguration> model;
    qorController* archive = nullptr;
};

TEST_F(ArchiveSpace, EachPeriodCostsItsRecordsOverTheStorageTime)
{
    struct Case {
        Variant period;
        const char* type;
        double megabytes; // 6 bytes a record: 31 days of one-second records, 730 days of every other period
    };
    // One record a minute is 1440 * 730 * 6 bytes, or 6.015 MB. A 2-second period costs far more
    // than a 1-second one, because it is kept for 730 days instead of 31. The 1.5-minute case
    // keeps its fraction in the cost, about 4.01 MB, so truncation only decides whether a row is
    // charged at all. It also shows that the case of the unit's name doesn't matter.
    const std::vector<Case> cases = {
        {1, "Секунды", 15.325927734375},
        {1, "Минуты", 6.015},
        {2, "Часы", 0.050},
        {2, "Секунды", 180.45},
        {1.5, "минуты", 1440 / 1.5 * 730 * 6 / 1048576.0},
        {1, "Сутки", 730 * 6 / 1048576.0},
        {1, "Месяц", 730 / 31.0 * 6 / 1048576.0},
        {1, "Квартал", 730 / 91.0 * 6 / 1048576.0},
        {1, "Год", 2 * 6 / 1048576.0},
        {0.5, "Минуты", 0.0}, // truncated to 0: not charged
    };
    int number = 10;
    for (const Case& c : cases) {
        // The counter runs on through all the cases, so each cost is measured as a difference.
        const double before = freeSpace();
        model->obtainArcRecordSize(analog(number, "КП1", c.period, c.type));
        // The tolerance covers the rounded figures in the table: 2-second records take 180.45044
        // MB against the 180.45 given.
        EXPECT_NEAR(before - freeSpace(), c.megabytes, 0.0005) << c.type << " " << number;
        EXPECT_TRUE(rowErrors(number, "Signals").empty()) << c.type;
        ++number;
    }
}

TEST_F(ArchiveSpace, RowsThatCannotBeChargedSayWhy)
{
    _mapColumnPCell noNode = analog(11, "", 1, "Минуты");
    // The cell is erased because an empty text would still leave a "#node_id" in the row.
    noNode.erase("#node_id");
    _mapColumnPCell discrete = analog(15, "КП1", 1, "Минуты");
    discrete.setValue("#signal_type", std::string("BI"));
    _mapColumnPCell noType = analog(16, "КП1", 1, "Минуты");
    noType.erase("#archive_period_type");

    // The unit comes back in lower case in the message, since it is compared in that form. КП7
    // isn't in the model at all, whereas КП99 is but has no counter, hence two different messages.
    // The discrete row and the row without a period type are passed over silently, and none of the
    // six takes any space.
    model->obtainArcRecordSize(analog(10, "КП1", 1, "Неделя"));
    model->obtainArcRecordSize(noNode);
    model->obtainArcRecordSize(analog(12, "КП7", 1, "Минуты"));
    model->obtainArcRecordSize(analog(13, "КП99", 1, "Минуты"));
    model->obtainArcRecordSize(discrete);
    model->obtainArcRecordSize(noType);

    EXPECT_EQ(rowErrors(10, "Signals"), std::vector<std::string>{"Архивирование:  Неизвестный тип Периода  <неделя>."});
    EXPECT_EQ(rowErrors(11, "Signals"),
              std::vector<std::string>{"qorConfiguration::obtainArcRecordSize  =  Не указан 'Signal::NodeID'."});
    EXPECT_EQ(
        rowErrors(12, "Signals"),
        std::vector<std::string>{"qorConfiguration::obtainArcRecordSize  =  Неизвестный 'Signal::NodeID'  <КП7>."});
    EXPECT_EQ(rowErrors(13, "Signals"),
              std::vector<std::string>{
                  "qorConfiguration::obtainArcRecordSize  =  m_pTotalAvaliableSpace in  <КП99>  is not initialized."});
    EXPECT_TRUE(rowErrors(15, "Signals").empty());
    EXPECT_TRUE(rowErrors(16, "Signals").empty());
    EXPECT_EQ(freeSpace(), 16384.0);
}

TEST_F(ArchiveSpace, BelowNineHundredMegabytesEverySignalIsReported)
{
    // 2-second signals take 180.45 MB each: the 86th brings the counter below 900 MB.
    int firstReported = 0;
    // After 85 signals 16384 - 85 * 180.45 leaves about 1046 MB, and the 86th brings it to about
    // 865. Odd rows belong to КП1 and even ones to КП2, so the limit is reached only because both
    // draw on the same counter.
    for (int number = 1; number <= 87; ++number) {
        model->obtainArcRecordSize(analog(100 + number, number % 2 ? "КП1" : "КП2", 2, "Секунды"));
        if (!firstReported && !rowErrors(100 + number, "Signals").empty())
            firstReported = number;
    }
    EXPECT_EQ(firstReported, 86);
    EXPECT_EQ(rowErrors(187, "Signals"),
              std::vector<std::string>{
                  "A1:   Недостаточно свободного места для Архивирования данного сигнала с периодом <2 Секунды>."});

    // A generated one-second row names only the archive node; a node's own archive name is the one it gave.
    _mapColumnPCell oneSecond = analog(200, "КП2", 1, "Секунды");
    // With this tag in the row the message leaves out the period.
    oneSecond.setValue(archiveAddressTag(), std::string("true"));
    model->obtainArcRecordSize(oneSecond);
    EXPECT_EQ(rowErrors(200, "Signals"),
              std::vector<std::string>{"A1:   Недостаточно свободного места для Архивирования данного сигнала."});
    // Falling below 900 proves that a reported signal is charged all the same; otherwise the
    // counter would have stopped above 1000.
    EXPECT_LT(freeSpace(), 900.0);
}

TEST_F(ArchiveNodes, WithoutArchiveNodesNothingIsCharged)
{
    qorConfiguration model(false, false);
    add(model, 4, "КП1", "RV7", 3);
    model.checkArchiveNodes();
    // The unknown unit "Неделя" is an error when an archive node exists. Here it goes unreported,
    // so a model without archive nodes returns before the period is looked at.
    model.obtainArcRecordSize(analog(10, "КП1", 1, "Неделя"));
    EXPECT_FALSE(sheetErrors().contains("Signals"));
}

} // namespace
