// The operator signals of a controller with a local KVR node: the numbers of a signal's block the local node
// receives (discrete and analog), the node-wide signals, and the archive instance kept for the local node.
#include "SignalsFixture.h"

#include "../model/RegisterTestSupport.h"

#include <algorithm>
#include <memory>

using namespace pellimor;
using namespace signalstest;

namespace {

// Tests of addOperatorSignals on a controller whose local node is linked by hand. SetUp makes the
// pair, signalOf registers a sheet row with the model, and a test then calls addOperatorSignals on
// the controller and reads back what arrived in three places: the catalogue of the local node, the
// discretes registered on the controller and the configuration objects of the model. Expected
// numbers follow from the bases given to signalOf. The archive test fills tables of the controller
// instead and compares instance 0 with the instance 1 that the call builds.
class OperatorSignals : public SignalsTest {
protected:
    void SetUp() override
    {
        SignalsTest::SetUp();
        kp = addNode(3, "КП1", "RV7", 1);
        local = addNode(4, "L1", "KVR", 91);
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests use both
        // pointers without checking them.
        ASSERT_TRUE(kp && local);
        kp->m_localKvrNode = local;
    }
    // A registered Signals row of КП1, numbered as the dispatch numbers sheet number x.
    _mapColumnPCell& signalOf(int x, const char* type, const char* name, int base, int analogBase)
    {
        // Each row is its own heap object because the model is given its address; rows held by
        // value would move when the vector grows.
        _mapColumnPCell& r = *rows.emplace_back(std::make_unique<_mapColumnPCell>(10 + x, "Signals"));
        r.setValue("#node_id", std::string("КП1"));
        r.setValue("#signal_type", std::string(type));
        r.setValue("src_#signal_type", std::string(type));
        r.setValue("#signal_name", std::string(name));
        r.setValue("src_#signal_name", std::string(name));
        r.setValue("src_#signal_globalnum", x);
        r.setValue("#signal_globalnum", base);
        // The bases are passed in, not computed: with 50 numbers per signal, x = 1 has 100000 + 50
        // * 0 + 41 = 100041 and x = 2 has 100091.
        r.setValue("#signalglobalnum_base", base);
        r.setValue("#signalglobalnum_base_a", analogBase);
        model->m_signals[x] = stSignalData{kp, &r};
        return r;
    }
    // Counts exact matches, so expecting 1 also catches a line that was added twice.
    static int count(const std::vector<std::string>& lines, const std::string& line)
    {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    qorController* kp = nullptr;
    qorController* local = nullptr;
    std::vector<std::unique_ptr<_mapColumnPCell>> rows;
};

// The block starts at base - 40, here 100041 - 40 = 100001. The offset for 100003 is left out, the
// work mode is 100041 - 36 = 100005 and the command 100041 - 26 = 100015. The command type is set
// after registration, which works because the model points at the same row.
TEST_F(OperatorSignals, ADiscreteWithAWorkModeGivesItsBlockToTheLocalNode)
{
    signalOf(1, "BI", "Выключатель", 100041, 41).setValue("#command_type", 7);
    kp->addOperatorSignals({});

    const auto entries = registertest::catalogueEntries(*local);
    for (const char* entry : {"517:100001", "517:100002", "517:100004", "517:100005"})
        EXPECT_EQ(count(entries, entry), 1) << entry;
    EXPECT_EQ(count(entries, "517:100003"), 0);
    const auto objects = registertest::configObjects(*model);
    EXPECT_EQ(count(objects, "100005 WorkMode"), 1);
    EXPECT_EQ(count(objects, "100015 Command"), 1);
    const auto registered = registertest::registeredDiscrets(*kp);
    EXPECT_EQ(count(registered, "100015 | Выключатель\\Команда (местн.)"), 1);
    // Without an operator station in the workbook the user action is described by its dictionary and the sound
    // signal stays off every catalogue.
    EXPECT_EQ(count(registered, "99900 | Действие пользователя"), 1);
    EXPECT_EQ(count(registered, "99991 | Квитирование/запрет звука"), 1);
    EXPECT_EQ(count(objects, "99900 UserRegistration"), 1);
    EXPECT_EQ(count(entries, "521:99991"), 0);
}

// The value is 200041 - 40 = 200001, and its twin among the discretes lies 100000 higher, at
// 300001. The companions come from 100091: minus 39 gives 100052 and minus 37 gives 100054. No
// command type is set, so 100055 gets no work mode.
TEST_F(OperatorSignals, AnAnalogGivesItsValueAndABinaryTwin)
{
    signalOf(2, "AI", "Ток", 100091, 200041);
    kp->addOperatorSignals({});
    const auto entries = registertest::catalogueEntries(*local);
    EXPECT_EQ(count(entries, "774:200001"), 1);
    EXPECT_EQ(count(entries, "517:300001"), 1);
    // Companions take their numbers from the discrete base.
    EXPECT_EQ(count(entries, "517:100052"), 1);
    EXPECT_EQ(count(entries, "517:100054"), 1);
    EXPECT_EQ(count(registertest::registeredDiscrets(*kp), "300001 | Ток"), 1);
    EXPECT_EQ(count(registertest::configObjects(*model), "100055 WorkMode"), 0);
}

TEST_F(OperatorSignals, AStationOfTheWorkbookReceivesTheNodeWideSignals)
{
    addNode(5, "ARM", "КЛН_ВС", 80);
    kp->addOperatorSignals({});
    const auto entries = registertest::catalogueEntries(*local);
    EXPECT_EQ(count(entries, "521:99900"), 1);
    EXPECT_EQ(count(entries, "521:99991"), 1);
    EXPECT_EQ(count(registertest::configObjects(*model), "99900 UserRegistration"), 0);
}

// Instance 0 holds lists of type 3, 4 and 3. Instance 1 must get the two of type 3, with 31 days
// in place of their own 10 and 30, while instance 0 keeps its values.
TEST_F(OperatorSignals, TheLocalNodesArchiveKeepsOnlyDiscreteEventLists)
{
    _mapTables& own = (*kp)[tables::TessalyTCP_IP_cfgEvent.component][0];
    for (const auto& [listType, days] : {std::pair{"3", 10}, std::pair{"4", 20}, std::pair{"3", 30}}) {
        _mapColumnPCell event;
        event.setValue(special::base_master_listtype->name, std::string(listType));
        event.setValue(special::ArcPeriodicStorageDuration->name, days);
        own[tables::TessalyTCP_IP_cfgEvent.table][1].push_back(event);
    }
    _mapColumnPCell listed;
    listed.setValue("#signal_globalnum", 100041);
    own[tables::TessalyTCP_IP_ListDiscret.table][1].push_back(listed);
    kp->addOperatorSignals({});

    const std::vector<std::string> storage = {special::base_master_listtype->name,
                                              special::ArcPeriodicStorageDuration->name};
    EXPECT_EQ(registertest::tableDump(*kp, tables::TessalyTCP_IP_cfgEvent, storage, 1),
              (std::vector<std::string>{"3 | 31", "3 | 31"}));
    EXPECT_EQ(registertest::tableDump(*kp, tables::TessalyTCP_IP_cfgEvent, storage, 0),
              (std::vector<std::string>{"3 | 10", "4 | 20", "3 | 30"}));
    EXPECT_EQ(registertest::tableDump(*kp, tables::TessalyTCP_IP_ListDiscret, {"#signal_globalnum"}, 1),
              std::vector<std::string>{"100041"});
    const std::vector<std::string> link = {"#general_ip", special::Arch_Port->name};
    EXPECT_EQ(registertest::tableDump(*kp, tables::TessalyTCP_IP_cfgServer, link, 1),
              std::vector<std::string>{"127.0.0.1 | 2445"});
    EXPECT_EQ(registertest::tableDump(*kp, tables::ArchiveClientTCP_IP_CFG_ARC_STORAGE2, link, 0),
              std::vector<std::string>{"127.0.0.1 | 2445"});
    EXPECT_EQ(registertest::tableDump(*kp, tables::BUS_driver_Parms,
                                      {special::busdriver_param->name, special::BufferValue1->name}),
              std::vector<std::string>{"1 | 0,1"});
}

TEST_F(OperatorSignals, AControllerWithoutALocalNodeAddsNothing)
{
    kp->m_localKvrNode = nullptr;
    signalOf(1, "BI", "Выключатель", 100041, 41);
    // Taken after the signal is registered, so the comparison covers addOperatorSignals alone.
    const std::size_t before = kp->size();
    kp->addOperatorSignals({});
    EXPECT_TRUE(registertest::registeredDiscrets(*kp).empty());
    EXPECT_EQ(kp->size(), before);
}

} // namespace
