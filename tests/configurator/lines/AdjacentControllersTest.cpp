// Links between nodes: every controller's own virtual link line "V16", the row that describes another node's device
// on it, and the routes and devices that links between nodes give.
#include "../model/ConfigurationFixture.h"

#include "catalogue/cfgEncoder.h"
#include "devices/qorDevice.h"
#include "lines/qorInterface.h"

#include <algorithm>
#include <memory>
#include <tuple>

using namespace pellimor;

namespace {

class AdjacentRow : public modeltest::ConfigurationTest {
protected:
    // Every local node asks for the version of the redundancy component.
    AdjacentRow()
    {
        const std::string end = "</QOR_Configurator_Data>";
        system = modeltest::kSystemXml;
        system.insert(system.find(end), R"(<Task Name="TolvaneReserve"><Version num="2"/></Task>)");
        systemXml = system.c_str();
    }

    void SetUp() override
    {
        ConfigurationTest::SetUp();
        model = std::make_unique<qorConfiguration>(false, false);
        // A local node's IP address is its subnet's prefix and its network address: 10.0.0.7 for node 7.
        model->checkSubnets(modeltest::ModelTest::row(2, {{"#general_ip", "10.0.0.254"}, {"#reserve_ip", "10.0.1.254"}},
                                                      "Description"));
        ASSERT_NE(model->addController(modeltest::ModelTest::node(3, "КП7", "RV7", 7), kOriginWorkbook), nullptr);
        _mapColumnPCell twelve = modeltest::ModelTest::node(4, "КП12", "RV7", 12);
        twelve.setValue("#general_mask", std::string("255.255.255.0"));
        owner = model->addController(twelve, kOriginWorkbook);
        ASSERT_NE(owner, nullptr);
    }

    // The row's cells as "tag=text", in tag order.
    static std::vector<std::string> dump(const _mapColumnPCell& row)
    {
        std::vector<std::string> lines;
        for (const auto& [tag, value] : row)
            lines.push_back(tag + "=" + (value ? value->text() : std::string("(null)")));
        return lines;
    }

    std::string system;
    std::unique_ptr<qorConfiguration> model;
    qorController* owner = nullptr;
};

TEST_F(AdjacentRow, DescribesTheLineAndTheNodeItStandsFor)
{
    const std::string frameTime = cfgEncoder::getAppendedFieldTag(tables::LLC_F_Staffing, "FrameTime");
    ASSERT_FALSE(frameTime.empty());
    const std::vector<std::string> line = {
        "#controller_port=V16",       "#line_bytesize=1000", "#module_type=TolVANE", "#protocol=QOR",
        "#protocol_transport=UDP_IP", "#role=Балансный",     frameTime + "=1000",    "@force_format=СТАФФИНГ",
    };
    // The line's cells, then the device's: module address, module number, IP address and mask.
    const auto expected = [&](std::vector<std::string> device) {
        std::vector<std::string> all = line;
        all.insert(all.end(), device.begin(), device.end());
        std::sort(all.begin(), all.end());
        return all;
    };
    _mapColumnPCell templateOf12 = owner->nodeRow();
    _mapColumnPCell withoutAddress = modeltest::ModelTest::row(9, {{"#node_id", "X"}});
    const struct {
        const char* name;
        _mapColumnPCell templateRow;
        int address;
        std::vector<std::string> device;
    } cases[] = {
        {"the line itself", _mapColumnPCell(), 0, {"#module_addr=0", "#module_num=0"}},
        {"an empty template ignores the address", _mapColumnPCell(), 7, {"#module_addr=0", "#module_num=0"}},
        {"node 12 itself",
         templateOf12,
         0,
         {"#ip_transport=10.0.0.12", "#mask_transport=255.255.255.0", "#module_addr=12", "#module_num=102"}},
        {"node 12 through node 7, which has no mask",
         templateOf12,
         7,
         {"#ip_transport=10.0.0.7", "#mask_transport=255.255.255.0", "#module_addr=7", "#module_num=97"}},
        {"an address of no node",
         templateOf12,
         40,
         {"#ip_transport=10.0.0.12", "#mask_transport=255.255.255.0", "#module_addr=40", "#module_num=130"}},
        {"a template without an address", withoutAddress, 0, {"#module_addr=0", "#module_num=90"}},
    };
    std::size_t generated = owner->m_generatedRows.size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const _mapColumnPCell* made = makeAdjacentControllerRow(owner, c.templateRow, c.address);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(dump(*made), expected(c.device));
        EXPECT_EQ(made->m_nRow, -1);
        EXPECT_TRUE(made->m_strSheet.empty());
        // Every call appends a row of the controller's own.
        EXPECT_EQ(owner->m_generatedRows.size(), ++generated);
        EXPECT_EQ(&owner->m_generatedRows.back(), made);
    }
    // The template's cells are copies: the node's row keeps its own values.
    makeAdjacentControllerRow(owner, owner->nodeRow(), 0)->setValue("#ip_transport", std::string("1.1.1.1"));
    EXPECT_EQ(owner->nodeRow().getText("#general_ip"), "10.0.0.12");
    EXPECT_EQ(log.texts(), std::vector<std::string>{});
    EXPECT_EQ(errorStatus(), 0);
}

// Without a FrameTime field in the link layer's staffing table, every link-line row says so once and goes without it;
// the lines are made all the same.
class AdjacentRowWithoutFrameTime : public modeltest::ConfigurationTest {
protected:
    AdjacentRowWithoutFrameTime()
    {
        const std::string field = R"(<field Name="FrameTime" DataType="DWORD"/>)";
        catalogue = modeltest::kCatalogue;
        catalogue.erase(catalogue.find(field), field.size());
        catalogueXml = catalogue.c_str();
    }
    std::string catalogue;
};

TEST_F(AdjacentRowWithoutFrameTime, EveryLinkRowSaysSoAndGoesWithoutIt)
{
    qorConfiguration model(false, false);
    qorController* node = model.addController(modeltest::ModelTest::node(4, "КП12", "RV7", 12), kOriginWorkbook);
    ASSERT_NE(node, nullptr);
    const _mapColumnPCell* row = makeAdjacentControllerRow(node, node->nodeRow(), 0);
    EXPECT_EQ(row->getText("#module_num"), "102");
    // No appended field at all: FrameTime is the only one the row would carry.
    EXPECT_FALSE(
        std::any_of(row->begin(), row->end(), [](const auto& cell) { return cell.first.starts_with("*app_tag_"); }));
    for (qorController* controller : {node, model.m_defaultController, model.m_operatorStation})
        EXPECT_NE(controller->findInterface("V16"), nullptr);
    // The default node, the stub, node 12 and the row above: one message each.
    const std::vector<std::string> logged = log.texts();
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                            [](const std::string& text) {
                                return text.find("СИСТЕМНАЯ ОШИБКА!") == 0 &&
                                       text.find("F_Staffing") != std::string::npos &&
                                       text.find("FrameTime") != std::string::npos;
                            }),
              4);
}

} // namespace

namespace {

// Network nodes A (1) and B (2) and the gateway G (3), which polls X1 (11) and X2 (15) on its bus; L1 (21) and L2
// (22) are recorded as each other's gateway, and X3 (13) as behind a gateway 40 that is no node.
class NodeLinks : public AdjacentRow {
protected:
    void SetUp() override
    {
        AdjacentRow::SetUp();
        int unitRow = 10;
        for (const auto& [id, address] :
             {std::pair{"A", 1}, std::pair{"B", 2}, std::pair{"G", 3}, std::pair{"X1", 11}, std::pair{"X2", 15},
              std::pair{"X3", 13}, std::pair{"L1", 21}, std::pair{"L2", 22}}) {
            _mapColumnPCell r = modeltest::ModelTest::node(unitRow++, id, "RV7", address);
            r.setValue("#general_mask", std::string("255.255.255.0"));
            nodes[id] = model->addController(r, kOriginWorkbook);
            ASSERT_NE(nodes[id], nullptr) << id;
        }
        for (const auto& [destination, gateway] :
             {std::pair{11, 3}, std::pair{15, 3}, std::pair{13, 40}, std::pair{21, 22}, std::pair{22, 21}}) {
            _mapColumnPCell route(30, "Interface");
            route.setValue(special::BufferValue1->name, destination);
            route.setValue(special::BufferValue2->name, gateway);
            model->m_routes.emplace(destination, route);
        }
    }
    bool link(const char* from, const char* to) { return nodes.at(from)->appendAdjancedController(row(to)); }
    const _mapColumnPCell& row(const char* id) { return nodes.at(id)->nodeRow(); }

    // One line per node that has links: its route-table rows (destination>next), the devices on its link line
    // (module address/module number), then the nodes it has handled and those whose link signal is still to make.
    std::vector<std::string> table() const
    {
        const auto join = [](const std::set<int>& numbers) {
            std::string text;
            for (const int n : numbers)
                text += (text.empty() ? "" : ",") + std::to_string(n);
            return text;
        };
        std::vector<std::string> lines;
        for (const auto& [id, controller] : nodes) {
            std::string routes;
            if (const _mapTableNumbers* numbers = controller->findTable(tables::NetLevel_RouteTable)) {
                for (const auto& [number, rows] : *numbers) {
                    for (const _mapColumnPCell& r : rows)
                        routes +=
                            " " + r.getText(special::BufferValue1->name) + ">" + r.getText(special::BufferValue2->name);
                }
            }
            // The link line's devices, but for the controller's own end (address 0).
            std::string devices;
            if (const qorInterface* line = controller->findInterface("V16")) {
                for (const auto& [address, device] : line->m_devices) {
                    if (address != 0)
                        devices += " " + std::to_string(address) + "/" + device->row().getText("#module_num");
                }
            }
            if (routes.empty() && devices.empty() && controller->m_adjacentNodes.empty())
                continue;
            lines.push_back(id + ": routes" + routes + "; V16" + devices + "; adjacent " +
                            join(controller->m_adjacentNodes) + "; linked " + join(controller->m_linkedNodes));
        }
        return lines;
    }

    std::map<std::string, qorController*> nodes;
};

TEST_F(NodeLinks, RoutesLeadThroughGatewaysAndOneLinkDeviceServesAllBehindAGateway)
{
    const struct {
        const char* from;
        const char* to;
        bool result;
    } calls[] = {
        {"A", "X1", true},  // a route to X1 through G, and G's device on A's link line
        {"A", "X2", false}, // the device for G is there already; the route is still written
        {"X1", "B", true},  // X1 asks its gateway, which links B on its own link line
        {"X1", "B", true},  // handled before: nothing more
        {"X1", "G", false}, // X1's own gateway
        {"G", "X2", true},  // a node on G's own bus: only recorded
        {"X2", "X1", true}, // behind the same gateway: the gateway records X1 as a node of its own bus
        {"A", "B", true},   // two network nodes: one device
        {"A", "B", false},  // the device for B is there already: nothing more
        {"A", "A", false},  // itself
        {"L1", "A", true},  // gateways naming each other: each handles the request once
        {"X3", "A", true},  // the gateway is no node: reported against the other node's row
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(link(c.from, c.to), c.result);
    }
    _mapColumnPCell unknown = modeltest::ModelTest::node(50, "Z", "RV7", 50);
    EXPECT_FALSE(nodes.at("A")->appendAdjancedController(unknown));

    const std::vector<std::string> expected = {
        "A: routes 11>3 15>3; V16 2/92 3/93; adjacent 2,3,11,15; linked 2,3,11,15",
        "G: routes; V16 2/92; adjacent 2,11,15; linked 2,11,15",
        "L1: routes 1>22; V16; adjacent 1; linked 1",
        "L2: routes 1>21; V16; adjacent 1; linked 1",
        "X1: routes 2>3; V16; adjacent 2,3; linked 2",
        "X2: routes 11>3; V16; adjacent 11; linked 11",
        "X3: routes 1>40; V16; adjacent 1; linked 1",
    };
    EXPECT_EQ(table(), expected);
    EXPECT_EQ(modeltest::ModelTest::rowErrors(10), std::vector<std::string>{"Не найден Узел-Шлюз с адресом  <40>."});
    EXPECT_EQ(errorStatus(), kStatusRowError);
}

// The device row of a linked node as the link line stored it: module address and number, the node's own IP address
// and mask, and the link layer's frame time.
TEST_F(NodeLinks, TheDeviceOfALinkedNodeCarriesItsAddressAndNetwork)
{
    ASSERT_TRUE(link("A", "B"));
    const qorInterface* line = nodes.at("A")->findInterface("V16");
    ASSERT_NE(line, nullptr);
    const qorDevice* device = line->m_devices.at(2);
    ASSERT_NE(device, nullptr);
    const std::string frameTime = cfgEncoder::getAppendedFieldTag(tables::LLC_F_Staffing, "FrameTime");
    std::vector<std::string> cells;
    for (const char* tag : {"#module_type", "#module_addr", "#module_num", "#ip_transport", "#mask_transport"})
        cells.push_back(std::string(tag) + "=" + device->row().getText(tag));
    cells.push_back("FrameTime=" + device->row().getText(frameTime));
    EXPECT_EQ(cells,
              (std::vector<std::string>{"#module_type=TolVANE", "#module_addr=2", "#module_num=92",
                                        "#ip_transport=10.0.0.2", "#mask_transport=255.255.255.0", "FrameTime=1000"}));
    EXPECT_EQ(errorStatus(), 0);
}

// A node the link line is missing on says so once per node it needs a device for, and does not try again.
TEST_F(NodeLinks, WithoutItsLinkLineANodeSaysSoOncePerNode)
{
    for (qorController* controller : {nodes.at("A"), nodes.at("G")}) {
        if (qorInterface* line = controller->findInterface("V16")) {
            controller->m_lines.erase("V16");
            delete line;
        }
    }
    resetErrors(true);
    EXPECT_FALSE(link("A", "B"));
    EXPECT_TRUE(link("A", "B"));   // not tried again
    EXPECT_FALSE(link("A", "X1")); // the device would stand for G
    EXPECT_TRUE(link("A", "X2"));  // G was tried already: only the route is written
    const std::string missing =
        "СИСТЕМНАЯ ОШИБКА!  qorController::appendAdjancedController =  Не найден интерфейс V16.";
    EXPECT_EQ(log.texts(), (std::vector<std::string>{missing, missing}));
    EXPECT_EQ(table(), (std::vector<std::string>{"A: routes 11>3 15>3; V16; adjacent 2,3,11,15; linked 11,15"}));
}

} // namespace
