// Unit-sheet rows become nodes, network switches or filed sub-rows, or are refused with their message; the
// operator-station role goes to exactly one station node.
#include "ModelTestSupport.h"

#include "kernel/ModelState.h"

using namespace pellimor;
using modeltest::ModelTest;
using modeltest::Variant;

namespace {

class NodeRows : public ModelTest {};

TEST_F(NodeRows, EachUnitRowMakesItsNodeOrItsMessage)
{
    struct Case {
        _mapColumnPCell row;
        int origin;
        bool made;
        std::vector<std::string> errors;
    };
    qorConfiguration model(false, false);
    model.m_reservedAddresses.insert(7);
    const std::vector<Case> cases = {
        {node(4, "KP1", "RV7", 1), 0, true, {}},
        {node(5, "KP2", "RV7", 0), 0, false, {" 'Сетевой Адрес' Узла <0> не может быть меньше 1."}},
        {node(6, "KP3", "RV7", -5), 0, false, {" 'Сетевой Адрес' Узла <-5> не может быть меньше 1."}},
        {node(7, "KP4", "RV7", "abc"), 0, false, {"Некорректное число = <abc>."}},
        {node(8, "KP1", "RV7", 2), 0, false, {"Контроллер с 'Идентификатором узла'  <KP1> уже существует."}},
        {node(9, "KP5", "RV7", 1), 0, false, {"Контроллер с 'Сетевым Адресом' <1> уже существует."}},
        {node(10, "KP6", "RV7", 91), 0, true, {" 'Сетевой Адрес' Узла <91> не может быть больше 90."}},
        {node(11, "KP7", "RV7", 7),
         0,
         false,
         {"Контроллер с 'Сетевым Адресом' <7> зарезервирован. Выберите другой адрес."}},
        {row(12, {{"#descr", "без узла"}, {"#controller_type", "RV7"}, {"#net_address", 8}}),
         0,
         false,
         {"Не задан 'Идентификатор узла'."}},
        {row(13, {{"#node_id", "KP8"}, {"#controller_type", "RV7"}}), 0, false, {"Не задан 'Сетевой Адрес'."}},
        {node(14, "KP9", "RV", 9), 0, true, {"Неизвестный 'Тип контроллера'  <RV>."}},
        {row(15, {{"#node_id", "KP10"}, {"#net_address", 10}}), 0, true, {"Не задан 'Тип контроллера'."}},
        {row(16, {{"#controller_type", "cisco"}, {"#net_address", 255}}),
         0,
         false,
         {" 'Сетевой Адрес' Узла <255> не может быть больше 254."}},
        {row(17, {{"#controller_type", "CISCO"}, {"#net_address", 1}}),
         0,
         false,
         {"Контроллер с 'Сетевым Адресом' <1> уже существует."}},
        {node(18, "KVR9", "KVR", 92), 1, true, {}}, // generated nodes have no address limit
    };
    for (const Case& c : cases) {
        qorController* made = model.addController(c.row, c.origin);
        EXPECT_EQ(made != nullptr, c.made) << c.row.m_nRow;
        EXPECT_EQ(rowErrors(c.row.m_nRow), c.errors) << c.row.m_nRow;
    }
    // The default node and the five made above, by address; the switch row is kept apart.
    std::vector<int> addresses;
    for (const auto& [address, controller] : model.m_controllersByAddress)
        addresses.push_back(address);
    EXPECT_EQ(addresses, (std::vector<int>{1, 9, 10, 91, 92, 30000}));
    EXPECT_EQ(model.m_controllersById.size(), 6u);
    ASSERT_EQ(model.m_extraNodes.count(255), 1u);
    EXPECT_EQ(model.getControllerById("KP6")->nodeRow().getText("#descr"), "KP6");
    EXPECT_EQ(model.getControllerById("kp6"), nullptr); // exact comparison
}

TEST_F(NodeRows, SubRowsAreFiledUnderTheirOwnNodeIdsWhateverTheNodePartSays)
{
    qorConfiguration model(false, false);
    // Only a parameter part: filed, no node, no message.
    EXPECT_EQ(model.addController(row(4, {{"#param_node_id", "KP1"}, {"#node_param", 5}, {"#node_arg1", "x"}}), 0),
              nullptr);
    // A node marked not used still files its parts; a part marked not used is not filed.
    _mapColumnPCell notUsed = node(5, "KP2", "RV7", 2);
    notUsed.setValue("#not_use", std::string("да"));
    notUsed.setValue("#ipv4_node_id", std::string("KP2"));
    notUsed.setValue("#ipv4_ip", std::string("10.0.0.2"));
    notUsed.setValue("#mtu_node_id", std::string("KP2"));
    notUsed.setValue("#mtu_not_use", std::string("да"));
    EXPECT_EQ(model.addController(notUsed, 0), nullptr);
    // A node with an interface part of another node: the node keeps only its own columns.
    _mapColumnPCell withPart = node(6, "KP3", "RV7", 3);
    withPart.setValue("#intf_node_id", std::string("KP1"));
    withPart.setValue("#intf_type", std::string("PRP"));
    qorController* kp3 = model.addController(withPart, 0);
    ASSERT_NE(kp3, nullptr);
    EXPECT_EQ(kp3->nodeRow().count("#intf_type"), 0u);
    EXPECT_EQ(withPart.count("#intf_type"), 1u); // the reader's row is not trimmed

    ASSERT_EQ(model.m_nodeInterfaceRows.count("KP1"), 1u);
    const auto& kp1 = model.m_nodeInterfaceRows.at("KP1");
    ASSERT_EQ(kp1.size(), 2u);
    EXPECT_EQ(kp1.front().getText("#node_arg1"), "x");
    EXPECT_EQ(kp1.front().m_nRow, 4);
    EXPECT_EQ(kp1.back().getText("#intf_type"), "PRP");
    EXPECT_EQ(kp1.back().count("#node_id"), 0u); // only the part's own columns
    ASSERT_EQ(model.m_nodeInterfaceRows.count("KP2"), 1u);
    EXPECT_EQ(model.m_nodeInterfaceRows.at("KP2").size(), 1u);
    EXPECT_EQ(model.m_nodeInterfaceRows.at("KP2").front().getText("#ipv4_ip"), "10.0.0.2");
    EXPECT_EQ(model.getControllerById("KP2"), nullptr);
    EXPECT_TRUE(rowErrors(4).empty());
    EXPECT_TRUE(rowErrors(5).empty());
}

TEST_F(NodeRows, OpticalSpeedsAreRecordedEvenFromAPartMarkedNotUsed)
{
    qorConfiguration model(false, false);
    model.addController(
        row(4, {{"#param_node_id", "KP1"}, {"#node_param", 31}, {"#node_arg1", "1.100"}, {"#param_not_use", "да"}}), 0);
    model.addController(row(5, {{"#param_node_id", "KP1"}, {"#node_param", 31}, {"#node_arg1", "2.1000"}}), 0);
    model.addController(row(6, {{"#param_node_id", "KP2"}, {"#node_param", 31}, {"#node_arg1", "3.100"}}), 0);
    ASSERT_EQ(model.m_opticalPortSpeeds.size(), 2u);
    EXPECT_EQ(model.m_opticalPortSpeeds[0].nodeId, "KP1");
    EXPECT_EQ(model.m_opticalPortSpeeds[0].speedPort1, 100);
    EXPECT_EQ(model.m_opticalPortSpeeds[0].speedPort2, 1000);
    EXPECT_EQ(model.m_opticalPortSpeeds[1].speedPort1, 0);
    EXPECT_EQ(model.m_opticalPortSpeeds[1].speedPort2, 0);

    // The mismatch is reported only where the node sheet pairs the two optical ports.
    const _mapColumnPCell parameter = row(5, {{"#param_node_id", "KP1"}, {"#node_param", 31}});
    model.checkOpticalPortSpeeds(parameter);
    EXPECT_TRUE(rowErrors(5).empty());
    model.m_prpPorts.push_back({"KP9", "PRP", "port1", "port2"});
    model.checkOpticalPortSpeeds(parameter);
    EXPECT_EQ(rowErrors(5),
              std::vector<std::string>{"Не совпадает скорость оптических портов(1 и 2) у контроллера  <KP1>."});
}

TEST_F(NodeRows, TheOperatorStationRoleGoesToOneStationNodeByRank)
{
    struct Case {
        std::vector<const char*> kinds; // in sheet order; node i gets id "N<i>" and address i + 1
        int station;                    // index of the node that holds the role
    };
    const Case cases[] = {
        {{"КЛН_ВС_10"}, 0},      // the first station node replaces the placeholder
        {{"ЗНЕВ", "КЛН_ВС"}, 1}, // an operator station outranks an archive node
        {{"KVR_СЕРВЕР", "ЗНЕВ_10"}, 1},
        {{"КЛН_ВС", "ЗНЕВ", "KVR_СЕРВЕР"}, 0},
        {{"КЛН_ВС_10", "ЗНЕВ"}, 0}, // second-generation kinds rank as their first generation
        {{"ЗНЕВ_10", "КЛН_ВС_10"}, 1},
        {{"КЛН_ВС", "КЛН_ВС_10"}, 0}, // the first of equal rank keeps it
        {{"RV7", "KVR"}, -1},         // no station node: the placeholder stays
    };
    for (const Case& c : cases) {
        qorConfiguration model(false, false);
        std::vector<qorController*> nodes;
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            const std::string id = "N" + std::to_string(i);
            nodes.push_back(
                model.addController(node(static_cast<int>(4 + i), id.c_str(), c.kinds[i], static_cast<int>(i + 1)), 0));
            ASSERT_NE(nodes.back(), nullptr);
        }
        const std::string label = c.kinds.front();
        if (c.station < 0) {
            EXPECT_EQ(model.m_operatorStation->m_origin, kOriginStub) << label;
            EXPECT_FALSE(operatorStationPresent) << label;
            continue;
        }
        EXPECT_EQ(model.m_operatorStation, nodes[static_cast<std::size_t>(c.station)]) << label;
        EXPECT_TRUE(operatorStationPresent) << label;
        EXPECT_EQ(model.m_operatorStation->m_equipmentSignals, &model.m_systemSignalRows) << label;
        int stubs = 0;
        for (const qorController* n : nodes)
            stubs += n->isStub() ? 1 : 0;
        EXPECT_EQ(stubs, 1) << label;
    }
}

TEST_F(NodeRows, TheFirstArchiveKindNodeBecomesTheArchiveNode)
{
    qorConfiguration model(false, false);
    qorController* archive = model.addController(node(4, "ARC", "ЗНЕВ", 5), 0);
    qorController* station = model.addController(node(5, "ARM", "КЛН_ВС", 6), 0);
    qorController* server = model.addController(node(6, "SRV", "KVR_СЕРВЕР", 7), 0);
    EXPECT_EQ(model.m_archiveNode, archive);
    EXPECT_EQ(model.m_operatorStation, station);
    EXPECT_EQ(model.m_archiveClients.size(), 2u);
    EXPECT_EQ(model.m_archiveClients.count(server), 1u);
    EXPECT_EQ(model.m_archiveClients.count(station), 0u);
}

} // namespace
