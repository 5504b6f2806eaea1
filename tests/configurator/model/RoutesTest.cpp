// Routes between the nodes of the maker's bus and the nodes that have a time source.
#include "ModelTestSupport.h"

#include "devices/qorDevice.h"
#include "lines/intfQOR.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using modeltest::ModelTest;

namespace {

class Routes : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        model = std::make_unique<qorConfiguration>(false, false);
        // A local node's IP address is its subnet's prefix and its network address: 10.0.0.1 for KP1.
        model->checkSubnets(row(2, {{"#general_ip", "10.0.0.254"}, {"#reserve_ip", "10.0.1.254"}}, "Description"));
        for (const auto& [id, address] : {std::pair{"KP1", 1}, std::pair{"KP2", 2}, std::pair{"KP3", 3}})
            nodes.push_back(model->addController(node(3 + address, id, "RV7", address), 0));
    }

    // A device at a bus address on a line of the given role of a node.
    struct Bus {
        _mapColumnPCell lineRow;
        _mapColumnPCell deviceRow;
        intfQOR line;
        qorDevice device;
        Bus(qorController* owner, const char* role, int address, int rowNumber)
            : lineRow(row(rowNumber, {{"#role", role}}, "Interface")),
              deviceRow(row(rowNumber + 1, {{"#module_addr", address}}, "Interface")), line(owner, lineRow),
              device(owner, &line, deviceRow, true)
        {
        }
    };

    std::unique_ptr<qorConfiguration> model;
    std::vector<qorController*> nodes;
};

TEST_F(Routes, AMasterDeviceRecordsOneRouteToTheNodeAtItsAddress)
{
    Bus first(nodes[0], "QOR Мастер", 2, 10);
    model->appendRoute(first.deviceRow, &first.line, first.line.row(), nodes[0]);
    EXPECT_EQ(first.line.row().getText(special::syncperiod->name), "60");
    const _mapColumnPCell* route = model->getRouteByAddress(2);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->m_nRow, 11);
    EXPECT_EQ(route->m_strSheet, "Interface");
    EXPECT_EQ(route->getText(special::BufferValue1->name), "2");
    EXPECT_EQ(route->getText(special::BufferValue2->name), "1");
    EXPECT_EQ(route->size(), 2u);

    // A second master of the same node: reported, the first route stays.
    Bus second(nodes[2], "QOR Мастер", 2, 20);
    model->appendRoute(second.deviceRow, &second.line, second.line.row(), nodes[2]);
    EXPECT_EQ(rowErrors(21, "Interface"), std::vector<std::string>{"Маршрут до Узла  <2>  уже описан."});
    EXPECT_EQ(model->getRouteByAddress(2)->getText(special::BufferValue2->name), "1");

    // An address that names no node: no route, no message, the line still gets its sync period.
    Bus nowhere(nodes[0], "QOR Мастер", 40, 30);
    model->appendRoute(nowhere.deviceRow, &nowhere.line, nowhere.line.row(), nodes[0]);
    EXPECT_EQ(model->getRouteByAddress(40), nullptr);
    EXPECT_EQ(nowhere.line.row().getText(special::syncperiod->name), "60");
    EXPECT_TRUE(rowErrors(31, "Interface").empty());
    EXPECT_EQ(model->m_routes.size(), 1u);
}

TEST_F(Routes, TimeSourcesAreKeptOncePerAddressAndASlaveLosesItsOwn)
{
    model->addTimeSyncSource(nodes[0]->nodeRow(), kTimeSourceGps);
    model->addTimeSyncSource(nodes[0]->nodeRow(), kTimeSourceNtp);
    model->addTimeSyncSource(nodes[1]->nodeRow(), kTimeSourceReceived);
    EXPECT_EQ(model->m_timeSourceMask, 7);
    EXPECT_EQ(model->m_timeSourceNodes, (std::set<std::string>{"10.0.0.1", "10.0.0.2"}));

    model->removeTimeSyncSource(nodes[1]->nodeRow());
    EXPECT_EQ(model->m_timeSourceNodes, (std::set<std::string>{"10.0.0.1"}));
    EXPECT_EQ(model->m_timeSourceMask, 7); // the mask keeps its bits

    // A slave on the bus takes its time from the line, even with a source of its own.
    model->m_archivingControllers.insert(nodes[0]);
    Bus slave(nodes[0], "QOR Слейв", 3, 10);
    model->appendRoute(slave.deviceRow, &slave.line, slave.line.row(), nodes[0]);
    EXPECT_TRUE(nodes[0]->acceptsTimeSync());
    EXPECT_EQ(slave.line.row().getText(special::syncaccepted->name), "true");
    EXPECT_TRUE(model->m_timeSourceNodes.empty());
    EXPECT_TRUE(model->m_archivingControllers.empty());
    EXPECT_TRUE(model->m_routes.empty());

    // Any other role is passed over; a node without an address adds the empty text.
    Bus balanced(nodes[1], "QOR Балансный", 1, 20);
    model->appendRoute(balanced.deviceRow, &balanced.line, balanced.line.row(), nodes[1]);
    EXPECT_FALSE(nodes[1]->acceptsTimeSync());
    model->addTimeSyncSource(model->m_defaultController->nodeRow(), kTimeSourceNtp);
    EXPECT_EQ(model->m_timeSourceNodes, (std::set<std::string>{""}));
}

} // namespace
