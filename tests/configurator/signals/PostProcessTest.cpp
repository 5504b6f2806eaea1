// The post-processing of a controller after the last sheet.
#include "SignalsFixture.h"

#include "kernel/ModelState.h"

#include <algorithm>
#include <list>

#include <ostream>

using namespace pellimor;
using namespace signalstest;

namespace {

// Tests of postProcess, the step that completes a node from what was gathered on it before. A test
// adds a node, puts it in some state through its row, flags, limits, queued signals or archive
// records, calls postProcess once per node and reads the resulting rows and cells. The
// parameterised suites run one body over a table of cases, mostly picked on both sides of a limit.
// Some effects land outside the node, as with the signals published to the main node.
class PostProcess : public SignalsTest {};

struct AddressCase {
    const char* name;
    const char* type;
    int address;      // above 90 the node is not local: its subnet gives it no address
    bool hasAddress;  // the node row has "#general_ip"
    bool hasEthernet; // the controller has Ethernet/ConfigIPv4 rows
    const char* ip;   // "#general_ip" afterwards
    bool defaulted;
};

// Test names show the case, not its bytes.
void PrintTo(const AddressCase& c, std::ostream* out)
{
    *out << c.name;
}

// WithParamInterface adds the parameter to the existing fixture, which already derives from a
// gtest class.
class DefaultAddress : public PostProcess, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(DefaultAddress, OnlyAnRV7NodeWithoutAnyAddressGetsZero)
{
    const AddressCase& c = GetParam();
    model->checkSubnets(row(2, {{"#general_ip", "10.0.0.254"}, {"#reserve_ip", "10.0.1.254"}}, "Description"));
    qorController* node = addNode(3, "КП1", c.type, c.address);
    ASSERT_NE(node, nullptr);
    if (c.hasAddress)
        node->nodeRow().setValue("#general_ip", std::string("10.0.0.91"));
    if (c.hasEthernet) {
        _mapColumnPCell ip;
        ip.setValue("#general_ip", std::string("10.0.0.9"));
        node->appendTableRecord(tables::Ethernet_ConfigIPv4, ip, 1, 0);
    }
    node->postProcess();
    EXPECT_EQ(node->nodeRow().getText("#general_ip"), c.ip);
    // The condition groups as (defaulted or hasEthernet). A row that was there before stays the
    // single one, and a defaulted node gets one of its own.
    EXPECT_EQ(rows(*node, tables::Ethernet_ConfigIPv4).size(), c.defaulted || c.hasEthernet ? 1u : 0u);
    EXPECT_EQ(rows(*node, tables::Ethernet_ConfigIPv4MinMode, 1).size(), c.defaulted ? 1u : 0u);
    const std::vector<_mapColumnPCell> second = rows(*node, tables::Ethernet_ConfigIPv4MinMode, 2);
    // Must be fatal, since second[0] is read below.
    ASSERT_EQ(second.size(), c.defaulted ? 1u : 0u);
    if (c.defaulted) {
        EXPECT_EQ(second[0].getText("#node_id"), "КП1");
    }
}

// Each of the middle three cases supplies an address in a different way, and any of them prevents
// the default. The kvr case has the same address 1 as the local RV7 but stays empty, so the type
// decides there. The names become parts of test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DefaultAddress,
                         ::testing::Values(AddressCase{"rv7", "RV7", 91, false, false, "0", true},
                                           AddressCase{"rv7WithAddress", "RV7", 91, true, false, "10.0.0.91", false},
                                           AddressCase{"rv7WithEthernetRows", "RV7", 91, false, true, "", false},
                                           AddressCase{"localRv7TakesItsSubnetAddress", "RV7", 1, false, false,
                                                       "10.0.0.1", false},
                                           AddressCase{"kvr", "KVR", 1, false, false, "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PostProcess, TestSignalsBringOneModuleBlockingSignal)
{
    for (const bool testSignals : {false, true}) {
        SCOPED_TRACE(testSignals);
        // Both nodes live in one model, so the second pass takes another row, id and address.
        qorController* node = addNode(testSignals ? 4 : 3, testSignals ? "КП2" : "КП1", "RV7", testSignals ? 2 : 1);
        node->m_bTestSignalsAdded = testSignals;
        node->postProcess();
        const std::vector<int> numbers = registeredDiscrets(*node);
        EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 99998), testSignals ? 1 : 0);
        if (testSignals) {
            // Reading the last entry also pins the order: the blocking signal is registered after
            // the others.
            EXPECT_EQ(node->m_registeredDiscrets.back().getText("#signal_name"), "Блокировка модулей");
        }
    }
}

// The archive server row is added in both passes. The unsynchronised node shows that the table
// otherwise survives, so its absence from the other node is the work of postProcess.
TEST_F(PostProcess, ANodeSynchronisedOverALineDropsItsArchiveServer)
{
    for (const bool synchronised : {false, true}) {
        SCOPED_TRACE(synchronised);
        qorController* node = addNode(synchronised ? 4 : 3, synchronised ? "КП2" : "КП1", "RV7", synchronised ? 2 : 1);
        node->m_bAcceptsTimeSync = synchronised;
        _mapColumnPCell server;
        server.setValue("#v", std::string("1"));
        node->appendTableRecord(tables::TessalyTCP_IP_cfgServer, server, 1, 0);
        node->postProcess();
        EXPECT_EQ(node->findTable(tables::TessalyTCP_IP_cfgServer) != nullptr, !synchronised);
    }
}

// Address 95 is above 90, so the second node is not local and its queue must not reach the main
// node. Both signals of the first node share one list: the key maps to list 1, list 1 holds two
// entries, and the list catalogue has a single row naming КП1.
TEST_F(PostProcess, ALocalNodePublishesItsQueuedSignalsToTheMainNode)
{
    qorController* local = addNode(3, "КП1", "RV7", 1);
    qorController* remote = addNode(4, "КП95", "RV7", 95);
    for (qorController* node : {local, remote}) {
        node->m_publishedSignals.push_back(signal(10, "BI", 1001));
        node->m_publishedSignals.push_back(signal(11, "BI", 1002));
        node->postProcess();
    }
    qorController* main = model->m_defaultController;
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_baseClientListNumbers, (std::map<std::string, int, std::less<>>{{"1_773__diagnostics_0", 1}}));
    ASSERT_EQ(main->m_baseClientCatalog.at(1).size(), 2u);
    const auto lists = rows(*main, tables::Base_Master_ListCatalog);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].getText("#node_id"), "КП1");
    // The node's own row is not changed by the publication.
    EXPECT_EQ(local->nodeRow().count(special::base_master_listtype->name), 0u);
}

struct CountCase {
    const char* name;
    int discrets;
    int analogs;
    const char* discretCell; // "-": absent
    const char* analogCell;
};

// Test names show the case, not its bytes.
void PrintTo(const CountCase& c, std::ostream* out)
{
    *out << c.name;
}

class SignalCounts : public PostProcess, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SignalCounts, AreWrittenOnlyAboveTheirDefaults)
{
    const CountCase& c = GetParam();
    qorController* node = addNode(3, "КП1", "RV7", 1);
    // Without the defaults the node is given, the row shows what the post-processing writes.
    for (const stTagData* tag : {special::system_discrets_count, special::system_analogs_count})
        node->nodeRow().erase(tag->name);
    node->m_discretCountLimit = c.discrets;
    node->m_analogCountLimit = c.analogs;
    node->postProcess();
    // Tells an absent cell from an empty one, which getText alone would not show in the expected
    // value.
    const auto cell = [&](const stTagData* tag) {
        return node->nodeRow().count(tag->name) ? node->nodeRow().getText(tag->name) : std::string("-");
    };
    EXPECT_EQ(cell(special::system_discrets_count), c.discretCell);
    EXPECT_EQ(cell(special::system_analogs_count), c.analogCell);
}

// The limits themselves, 150000 and 50000, leave the cells absent; one more writes the full count,
// not the excess. The two counts are judged separately.
INSTANTIATE_TEST_SUITE_P(Cases, SignalCounts,
                         ::testing::Values(CountCase{"defaults", 150000, 50000, "-", "-"},
                                           CountCase{"moreDiscrets", 150001, 50000, "150001", "-"},
                                           CountCase{"moreAnalogs", 150000, 50001, "-", "50001"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReserveCase {
    const char* name;
    const char* type;
    bool reserved;    // the node row has "#node_reserv"
    bool overRs485;   // and "#node_reserve_rs485"
    int maxAddresses; // the configured number of ping targets
    std::vector<std::string> pinged;
};

void PrintTo(const ReserveCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReservePartners : public PostProcess, public ::testing::WithParamInterface<ReserveCase> {
protected:
    void TearDown() override
    {
        // maxIpCount outlives a test, so it is put back to 4 for the tests that run afterwards.
        maxIpCount = 4;
        PostProcess::TearDown();
    }
};

// The pinged addresses are compared as an ordered list, so both the choice of targets and the
// order of the rows matter.
TEST_P(ReservePartners, ANodeOfAPairPingsTheOtherNodesUpToTheConfiguredCount)
{
    const ReserveCase& c = GetParam();
    maxIpCount = c.maxAddresses;
    qorController* node = addNode(3, "КП5", c.type, 5);
    if (c.reserved)
        node->nodeRow().setValue("#node_reserv", std::string("КП6"));
    if (c.overRs485)
        node->nodeRow().setValue("#node_reserve_rs485", std::string("B"));
    // Out of address order on purpose: the targets are visited by address; the node's own entry and a node
    // without an address do not count.
    auto& targets = model->m_pingTargetsByAddress;
    targets.emplace(9, stPingData("КП9", "10.0.0.9"));
    targets.emplace(5, stPingData("КП5", "10.0.0.5"));
    targets.emplace(2, stPingData("КП2", "10.0.0.2"));
    targets.emplace(3, stPingData());
    targets.emplace(7, stPingData("КП7", "10.0.0.7"));
    targets.emplace(1, stPingData("КП1", "10.0.0.1"));
    targets.emplace(8, stPingData("", "10.0.1.8"));
    targets.emplace(6, stPingData("КП6", "10.0.0.6"));

    node->postProcess();

    const auto made = rows(*node, tables::TolvaneReserve_CommonConfig);
    EXPECT_EQ(column(made, special::unitreserv_value->name), c.pinged);
    for (const _mapColumnPCell& r : made)
        EXPECT_EQ(r.getText(special::unitreserv_paramindex->name), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReservePartners,
    ::testing::Values(
        ReserveCase{"reservedFour", "RV7", true, false, 4, {"10.0.0.1", "10.0.0.2", "10.0.0.6", "10.0.0.7"}},
        ReserveCase{"reservedTwo", "RV7", true, false, 2, {"10.0.0.1", "10.0.0.2"}},
        ReserveCase{"reservedAll",
                    "RV7",
                    true,
                    false,
                    10,
                    {"10.0.0.1", "10.0.0.2", "10.0.0.6", "10.0.0.7", "10.0.1.8", "10.0.0.9"}},
        ReserveCase{"notReserved", "RV7", false, false, 4, {}}, ReserveCase{"kvrOverRs485", "KVR", true, true, 4, {}},
        ReserveCase{"kvrOverNetwork", "KVR", true, false, 1, {"10.0.0.1"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BufferCase {
    const char* name;
    int group;        // event group of the discretes (buffer step 60, 1, 1, 10)
    int count;        // discretes archived in that group
    const char* list; // "$ArcEventBufferSize" of the group's event list
    const char* node; // and of the node row ("-": none)
};

void PrintTo(const BufferCase& c, std::ostream* out)
{
    *out << c.name;
}

class ArchiveBuffers : public PostProcess, public ::testing::WithParamInterface<BufferCase> {};

// The size is the number of archived discretes times the step of their group. A list has at least
// 1000, and the node row gets a cell only when its own total exceeds 1000.
TEST_P(ArchiveBuffers, AListAndANodeThatBufferMoreThan1000EventsGetTheirOwnSize)
{
    const BufferCase& c = GetParam();
    // The archive node is added before the records are appended, and the check makes sure that the
    // model has recognised it.
    addNode(4, "ЗН1", "ЗНЕВ", 2);
    ASSERT_NE(model->m_archiveNode, nullptr);
    qorController* node = addNode(3, "КП1", "RV7", 1);
    // A list keeps references to earlier rows valid while more are added.
    std::list<_mapColumnPCell> signals;
    for (int i = 0; i < c.count; ++i) {
        // Steps of 50 give each discrete its own block: 100041, 100091, 100141 and so on.
        _mapColumnPCell& r = signals.emplace_back(signal(10 + i, "BI", 100041 + 50 * i));
        node->appendArchiveRecord(r, c.group);
    }
    node->postProcess();

    const auto lists = rows(*node, tables::TessalyTCP_IP_cfgEvent);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].getText(special::signal_ArcListNum->name), std::to_string(c.group));
    EXPECT_EQ(lists[0].getText(special::ArcEventBufferSize->name), c.list);
    const _mapColumnPCell& row = node->nodeRow();
    EXPECT_EQ(row.count(special::ArcEventBufferSize->name) ? row.getText(special::ArcEventBufferSize->name) : "-",
              c.node);
}

// Group 4 with 100 discretes gives 100 * 10 = 1000, which is not above the limit. Group 2 with
// 1001 gives 1001, the first value above it. In group 1, 17 * 60 = 1020 passes, where 16 would
// give 960. Five discretes in group 3 need 5, so the list is raised to 1000 and the node gets
// nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ArchiveBuffers,
                         ::testing::Values(BufferCase{"exactly1000", 4, 100, "1000", "-"},
                                           BufferCase{"oneEventMore", 2, 1001, "1001", "1001"},
                                           BufferCase{"group1Of17", 1, 17, "1020", "1020"},
                                           BufferCase{"small", 3, 5, "1000", "-"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each list needs 600 and is raised to 1000, but the node adds up the needs, 600 + 600 = 1200, not
// the raised sizes, which would give 2000. The same signal numbers occur in both lists and count
// twice.
TEST_F(PostProcess, TheNodeBuffersTheEventsOfAllItsListsTogether)
{
    addNode(4, "ЗН1", "ЗНЕВ", 2);
    qorController* node = addNode(3, "КП1", "RV7", 1);
    std::list<_mapColumnPCell> signals;
    // 600 events in list 2 and 600 in list 3: neither list is busy, the node is.
    for (const int group : {2, 3}) {
        for (int i = 0; i < 600; ++i) {
            _mapColumnPCell& r = signals.emplace_back(signal(10 + i, "BI", 100041 + 50 * i));
            node->appendArchiveRecord(r, group);
        }
    }
    node->postProcess();
    EXPECT_EQ(column(rows(*node, tables::TessalyTCP_IP_cfgEvent), special::ArcEventBufferSize->name),
              (std::vector<std::string>{"1000", "1000"}));
    EXPECT_EQ(node->nodeRow().getText(special::ArcEventBufferSize->name), "1200");
}

} // namespace
