// The system part every local node receives when the model makes it: its diagnostic and redundancy signals at their
// fixed offsets in the node's block, its addresses on the main and reserve subnets, the redundancy component's
// records and the ping targets.
#include "ModelTestSupport.h"

#include "catalogue/Cfgdefs.h"
#include "kernel/ModelState.h"
#include "vocabulary/SpecialTags.h"

#include <sstream>

using namespace pellimor;
using modeltest::ModelTest;

namespace {

// Each test builds a fresh configuration, fills its subnet row first and then adds nodes, because
// addController makes a node's addresses, signals and tables in that one call. The results are
// read back from three places: the node's registered discretes, its task tables and the model's
// map of ping targets. Settings such as settingsWord and maxIpCount lie outside the model, so they
// are set or read beside it. The helpers turn these results into plain lists or text, so that
// whole outcomes, their order included, can be compared at once.
class ControllerSystemSignals : public ModelTest {
protected:
    // A model whose subnet row uses the main subnet 192.168.10.x and the reserve subnet 192.168.20.x.
    static void useSubnets(qorConfiguration& model, bool useSubnet = true)
    {
        // Assigning a new row drops whatever the old one held, so VLANs and limits must be set
        // after this call, as the tests below do.
        model.m_subnetRow = _mapColumnPCell(4, "Description");
        // The texts end with a dot because the node's own number is joined to them: address 1
        // gives 192.168.10.1.
        model.m_subnetRow.setValue("#general_ip", std::string("192.168.10."));
        model.m_subnetRow.setValue("#reserve_ip", std::string("192.168.20."));
        // When the subnet is not in use the column is left out altogether; it is not set to a
        // negative word.
        if (useSubnet)
            model.m_subnetRow.setValue("#general_use_subnet", std::string("да"));
    }

    // The node's discrete signals as offsets in its block, in the order they were made.
    static std::vector<int> signalOffsets(const qorController& node, int address)
    {
        // Each address owns a block of 1050 numbers. A signal 2131 of the node at address 3 gives
        // 2131 - 1050 * 2 = 31, so nodes at different addresses can share one list of expected
        // offsets.
        std::vector<int> offsets;
        for (const _mapColumnPCell& row : node.m_registeredDiscrets)
            offsets.push_back(row.getInteger("#signal_globalnum") - 1050 * (address - 1));
        return offsets;
    }

    // The pointer leads into the node's own table, so it is good while that table stands. A
    // missing table and a missing number both give null, which callers must rule out before they
    // dereference it.
    static const TableRows* rows(const qorController& node, const TaskTable& table, int number = 1)
    {
        const _mapTableNumbers* numbers = node.findTable(table);
        // The test for the number comes first because at() throws on an absent key.
        if (!numbers || !numbers->count(number))
            return nullptr;
        return &numbers->at(number);
    }

    // The redundancy component's common parameters: "index=value" per row.
    static std::vector<std::string> commonParameters(const qorController& node)
    {
        // A node without the table gives an empty list, which is what the cases without redundancy
        // expect.
        std::vector<std::string> pairs;
        if (const TableRows* common = rows(node, tables::TolvaneReserve_CommonConfig)) {
            for (const _mapColumnPCell& row : *common)
                pairs.push_back(row.getText(special::unitreserv_paramindex->name) + "=" +
                                row.getText(special::unitreserv_value->name));
        }
        return pairs;
    }

    // Everything the system part made for the nodes of the model, one line per fact, in address order.
    static std::string dump(const qorConfiguration& model)
    {
        std::ostringstream out;
        for (const auto& [address, node] : model.m_controllersByAddress) {
            out << address << " " << getNodeIdText(*node) << " ip=" << node->nodeRow().getText("#general_ip");
            out << " signals:";
            for (const _mapColumnPCell& row : node->m_registeredDiscrets)
                out << " " << row.getText("#signal_globalnum") << "[" << row.getText("#signal_name") << "]";
            out << " common:";
            for (const std::string& pair : commonParameters(*node))
                out << " " << pair;
            // The line prints the table's short name, and two of these tables are both called
            // ConfigIPv4. Their records can be told apart in the dump by position alone, so the
            // order of this list is part of the expected text.
            for (const TaskTable* table : {&tables::TolvaneReserve_ConfigIPv4, &tables::Ethernet_ConfigIPv4,
                                           &tables::Ethernet_ConfigIPv4MinMode}) {
                if (const _mapTableNumbers* numbers = node->findTable(*table)) {
                    for (const auto& [number, list] : *numbers) {
                        for (const _mapColumnPCell& row : list)
                            out << " " << table->table << "/" << number << "=" << row.getText("#general_ip") << ","
                                << row.getText("#reserve_ip");
                    }
                }
            }
            out << "\n";
        }
        for (const auto& [address, ping] : model.m_pingTargetsByAddress)
            out << "ping " << address << " " << ping.nodeId << " " << ping.ipAddress << "\n";
        return out.str();
    }
};

// The offsets are relative to the node's block, but the common parameters hold full signal
// numbers: at address 3 the offset 2 appears as "3=2102". Both lists are compared in order.
struct NodeCase {
    const char* type;
    int address;
    bool redundant;
    bool prp;
    std::vector<int> offsets;
    std::vector<std::string> common;
};

// ModelTest already brings the test base class, so the parameters are added through
// WithParamInterface; TestWithParam would bring that base in a second time.
class ControllerSystemSignalsByKind : public ControllerSystemSignals, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(ControllerSystemSignalsByKind, SignalsTakeTheirOffsetsInTheNodesBlock)
{
    const NodeCase& c = GetParam();
    qorConfiguration model(false, false);
    useSubnets(model);
    // The bit has to be set before addController, which makes the system part; other bits of the
    // word are kept.
    if (c.prp)
        settingsWord |= kSettingPrp;
    _mapColumnPCell row = node(4, "KP", c.type, c.address);
    if (c.redundant)
        row.setValue("#node_reserv", std::string("да"));
    qorController* made = model.addController(row, kOriginWorkbook);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(signalOffsets(*made, c.address), c.offsets);
    EXPECT_EQ(commonParameters(*made), c.common);
    // Every signal of the system part is a dictionary object of the dictionaries document.
    const std::string dicts = modeltest::dictionariesDocument(model);
    // The quotes belong to the search text: No="31" cannot be found inside No="2131" or No="310".
    for (const int offset : c.offsets)
        EXPECT_NE(dicts.find("No=\"" + std::to_string(1050 * (c.address - 1) + offset) + "\""), std::string::npos)
            << offset;
}

// The values of the common parameters follow from the offsets and the address: for KVR at address
// 6 the block starts after 1050 * 5 = 5250, so offsets 2, 8 and 14 become 5252, 5258 and 5264.
// Parameter 7 appears in the cases that have offset 41, and PRP leaves the offsets of a redundant
// RV7 as they are without it.
INSTANTIATE_TEST_SUITE_P(
    Nodes, ControllerSystemSignalsByKind,
    ::testing::Values(NodeCase{"RV7", 1, false, false, {31, 32}, {}},
                      NodeCase{"RV7", 1, true, false, {31, 32, 2, 8, 14, 41, 42}, {"3=2", "5=8", "6=14", "7=41"}},
                      NodeCase{"RV9",
                               1,
                               true,
                               false,
                               {31, 32, 33, 34, 35, 36, 2, 8, 14, 12, 16, 41, 42, 43, 44, 45, 46},
                               {"3=2", "5=8", "6=14", "11=12", "12=31", "14=16", "7=41"}},
                      NodeCase{
                          "RV7", 3, true, true, {31, 32, 2, 8, 14, 41, 42}, {"3=2102", "5=2108", "6=2114", "7=2141"}},
                      NodeCase{"RV9", 3, false, true, {31, 32, 33, 34, 35, 36}, {}},
                      // An archive node also reports its memory limit; a KVR node has no Ethernet diagnostics.
                      NodeCase{"ЗНЕВ", 5, false, false, {31, 32, 20}, {}},
                      NodeCase{"KVR", 6, true, false, {2, 8, 14}, {"3=5252", "5=5258", "6=5264"}}));

TEST_F(ControllerSystemSignals, TheDumpOfNodesAtAddressesOneAndThreeIsTheSameOverTwoRuns)
{
    // Every call builds its own model, so equal dumps show that nothing left by the first run
    // changes the second.
    const auto run = [] {
        qorConfiguration model(false, false);
        useSubnets(model);
        model.m_subnetRow.setValue("#reserve_vlan", 20);
        _mapColumnPCell first = node(4, "KP1", "RV7", 1);
        first.setValue("#node_reserv", std::string("да"));
        model.addController(first, kOriginWorkbook);
        model.addController(node(5, "KP3", "RV9", 3), kOriginWorkbook);
        return dump(model);
    };
    const std::string once = run();
    EXPECT_EQ(once, run());
    // KP1 is redundant, so its partner's record has 100 added to the last part of the reserve
    // address: 1 becomes 101. KP3 is not, so its common list is empty, and its second ConfigIPv4
    // record carries the reserve address in the #general_ip column with nothing after the comma.
    // The node 30000 KVR comes from the model itself, as the run adds just two nodes.
    const std::string expected =
        "1 KP1 ip=192.168.10.1 signals: 31[KP1\\Дискрет диагностики сети Ethernet  (порт 1).] "
        "32[KP1\\Дискрет диагностики сети Ethernet  (порт 2).] 2[KP1\\Связь с соседним резервным контроллером] "
        "8[KP1\\Дискрет полной синхронизации с резервным] 14[KP1\\Номер полукомплекта] "
        "41[KP1\\Дискрет диагностики сети Ethernet, рез. (порт 1).] "
        "42[KP1\\Дискрет диагностики сети Ethernet, рез. (порт 2).] common: 3=2 5=8 6=14 7=41 "
        "ConfigIPv4/1=192.168.10.1,192.168.20.1 ConfigIPv4/1=192.168.10.1,192.168.20.101 "
        "ConfigIPv4/1=192.168.10.1,192.168.20.1 ConfigIPv4MinMode/1=192.168.10.1,192.168.20.1 "
        "ConfigIPv4MinMode/2=192.168.10.101,192.168.20.1\n"
        "3 KP3 ip=192.168.10.3 signals: 2131[KP3\\Дискрет диагностики сети Ethernet  (порт 1).] "
        "2132[KP3\\Дискрет диагностики сети Ethernet  (порт 2).] 2133[KP3\\Дискрет диагностики сети Ethernet  (порт "
        "3).] "
        "2134[KP3\\Дискрет диагностики сети Ethernet  (порт 4).] 2135[KP3\\Дискрет диагностики сети Ethernet  (порт "
        "5).] "
        "2136[KP3\\Дискрет диагностики сети Ethernet  (порт 6).] common: "
        "ConfigIPv4/1=192.168.10.3,192.168.20.3 ConfigIPv4/1=192.168.20.3,\n"
        "30000 KVR ip= signals: common:\n"
        "ping 1 KP1 192.168.10.1\n"
        "ping 3 KP3 192.168.10.3\n";
    EXPECT_EQ(once, expected);
}

TEST_F(ControllerSystemSignals, NodesOutsideTheSubnetOrTheSubstationGetLessOrNothing)
{
    qorConfiguration model(false, false);
    useSubnets(model, false);
    model.m_subnetRow.setValue("#general_max_ip_count", 7);
    _mapColumnPCell redundant = node(4, "KP1", "RV7", 1);
    redundant.setValue("#node_reserv", std::string("да"));
    qorController* local = model.addController(redundant, kOriginWorkbook);
    qorController* far = model.addController(node(5, "KP91", "RV7", 91), kOriginWorkbook);
    qorController* hub = model.addController(node(6, "HB", "HUB", 7), kOriginWorkbook);
    ASSERT_TRUE(local && far && hub);

    // Without the main subnet the node still gets its address, but no diagnostics and no redundancy; the subnet's
    // limit of ping targets is taken all the same.
    EXPECT_EQ(local->nodeRow().getText("#general_ip"), "192.168.10.1");
    EXPECT_TRUE(local->m_registeredDiscrets.empty());
    EXPECT_TRUE(commonParameters(*local).empty());
    EXPECT_EQ(maxIpCount, 7);
    // A node beyond address 90 has no system signals and no ping entry; a hub is pinged on the reserve subnet.
    EXPECT_TRUE(far->m_registeredDiscrets.empty());
    EXPECT_EQ(model.m_pingTargetsByAddress.count(91), 0u);
    // The count is asserted first because the find() calls below would otherwise dereference
    // end().
    ASSERT_EQ(model.m_pingTargetsByAddress.count(7), 1u);
    EXPECT_EQ(model.m_pingTargetsByAddress.find(7)->second.nodeId, "");
    EXPECT_EQ(model.m_pingTargetsByAddress.find(7)->second.ipAddress, "192.168.20.7");
    // The hub's reserve address goes to its ping entry alone; the node row does not get the
    // column.
    EXPECT_FALSE(hub->nodeRow().contains("#reserve_ip"));
    // A local node without the subnet in use has an entry with empty texts.
    ASSERT_EQ(model.m_pingTargetsByAddress.count(1), 1u);
    EXPECT_EQ(model.m_pingTargetsByAddress.find(1)->second.ipAddress, "");

    // The next model starts again from four targets.
    qorConfiguration next(false, false);
    EXPECT_EQ(maxIpCount, 4);
}

TEST_F(ControllerSystemSignals, PrpMakesItsInterfaceUnlessBothVlansAreGiven)
{
    // Both passes set the same bits in settingsWord, so the VLANs are the one difference between
    // them.
    for (const bool bothVlans : {false, true}) {
        qorConfiguration model(false, false);
        useSubnets(model);
        settingsWord |= kSettingPrp | kSettingNoIpFilter;
        if (bothVlans) {
            model.m_subnetRow.setValue("#general_vlan", 10);
            model.m_subnetRow.setValue("#reserve_vlan", 20);
        }
        qorController* made = model.addController(node(4, "KP1", "RV7", 1), kOriginWorkbook);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->nodeRow().getText("#ip_filter"), "false");
        const TableRows* created = rows(*made, tables::Ethernet_CreateInterface);
        if (bothVlans) {
            // With VLANs 10 and 20 no interface record is made, and the name prp10 is put on the
            // node row instead.
            EXPECT_EQ(made->m_createInterfaceRow, nullptr);
            EXPECT_EQ(made->nodeRow().getText(special::EthName->name), "prp10");
        } else {
            ASSERT_NE(created, nullptr);
            ASSERT_EQ(created->size(), 1u);
            EXPECT_EQ(created->front().getText(special::EthName->name), "prp0");
            EXPECT_EQ(created->front().getText("#general_vlan"), "port2");
            // The addresses are compared, not the contents: the node keeps a pointer to the record
            // inside its table, so that record must stay in place while the pointer is used.
            EXPECT_EQ(made->m_createInterfaceRow, &created->front());
        }
    }
}

TEST_F(ControllerSystemSignals, AKvrNodeOnAnRs485ReserveLinkReservesTheNextAddress)
{
    qorConfiguration model(false, false);
    useSubnets(model);
    // The ordinary node at address 8 is added first, so the address is already taken when the KVR
    // node at 7 reserves 7 + 1 = 8. The error then belongs to row 4, the row of the earlier node,
    // and not to the KVR node's row 5.
    ASSERT_NE(model.addController(node(4, "KP8", "RV7", 8), kOriginWorkbook), nullptr);
    _mapColumnPCell kvr = node(5, "SRV", "KVR", 7);
    kvr.setValue("#node_reserv", std::string("да"));
    kvr.setValue("#node_reserve_rs485", std::string("B"));
    qorController* made = model.addController(kvr, kOriginWorkbook);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(model.m_reservedAddresses.count(8), 1u);
    EXPECT_EQ(rowErrors(4),
              (std::vector<std::string>{"Контроллер с 'Сетевым Адресом' <8> зарезервирован. Выберите другой адрес."}));
    // The partner takes the next address on the reserve subnet; the KVR node's own port becomes parameter 10.
    const TableRows* addresses = rows(*made, tables::TolvaneReserve_ConfigIPv4);
    ASSERT_NE(addresses, nullptr);
    ASSERT_EQ(addresses->size(), 2u);
    // On this link the partner is 7 + 1 = 8, where an ordinary redundant node in the dump above
    // has 100 added.
    EXPECT_EQ(addresses->back().getText("#reserve_ip"), "192.168.20.8");
    const std::vector<std::string> common = commonParameters(*made);
    EXPECT_NE(std::find(common.begin(), common.end(), "10=B"), common.end());
}

} // namespace
