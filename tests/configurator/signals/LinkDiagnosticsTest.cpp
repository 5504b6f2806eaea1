// What a watching node gets for a controller it supervises: the route, the device record, the link signals and the
// controller's status and operator-command signals, numbered from the controller's network address.
#include "DiagnosticsFixture.h"

#include <ostream>
#include <tuple>

using namespace pellimor;
using namespace signalstest;

namespace {

struct LinkCase {
    const char* name;
    int address;
    bool reserve; // the controller's row has a "#node_reserv" cell
    int watcherLink;
    int linkDiscret;
    int status;
    int command;
};

void PrintTo(const LinkCase& c, std::ostream* out)
{
    *out << c.name;
}

class LinkDiagnostics : public DiagnosticsTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkDiagnostics, NumberTheSignalsFromTheControllerAddress)
{
    const LinkCase& c = GetParam();
    qorController* archive = addNode(2, "АРХ", "ЗНЕВ", 50);
    _mapColumnPCell nodeRow = node(3, "КП", "RV7", c.address);
    if (c.reserve)
        nodeRow.setValue("#node_reserv", 1);
    nodeRow.setValue(special::NORIK_DeviceStatus->name, 777);
    qorController* controller = model->addController(nodeRow, kOriginWorkbook);
    ASSERT_NE(controller, nullptr);

    model->addControllerLinkDiagnostics(*archive, *controller);

    // The link signal lives on the watcher and carries the controller's device status cell.
    const _mapColumnPCell* link = registered(*archive, c.watcherLink);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getText("#node_id"), "АРХ");
    EXPECT_EQ(link->getText("#signal_name"), "Связь с контроллером  КП  [" + std::to_string(c.address) + "]");
    EXPECT_EQ(link->getText(special::NORIK_DeviceStatus->name), "777");
    EXPECT_TRUE(hasObject(c.watcherLink, "Equipments"));

    const auto devices = rows(*archive, tables::NORIK_Devices);
    ASSERT_EQ(devices.size(), 1u);
    const _mapColumnPCell& device = devices[0];
    EXPECT_EQ(device.m_nRow, 3);
    EXPECT_EQ(static_cast<int>(device.getNumber(special::NORIK_DeviceIndex->name)), c.address);
    EXPECT_EQ(static_cast<int>(device.getNumber("#module_addr")), c.address);
    EXPECT_EQ(device.getText("#protocol"), "1");
    EXPECT_EQ(device.getText("#controller_port"), "A");
    EXPECT_EQ(device.getText(special::NORIK_DeviceType->name), "1");
    // The device record names the plain link discrete also for a controller with a reserve partner.
    EXPECT_EQ(static_cast<int>(device.getNumber(special::link_discret->name)), (c.address - 1) * 1050 + 1);
    EXPECT_EQ(static_cast<int>(device.getNumber(special::BufferValue1->name)), c.watcherLink);

    ASSERT_NE(registered(*archive, c.linkDiscret), nullptr);
    // The reserve-neighbour link goes through the watcher's catalogue; the plain one is registered directly.
    EXPECT_EQ(catalogued(*archive, c.linkDiscret), c.reserve);
    if (!c.reserve) {
        EXPECT_EQ(registered(*archive, c.linkDiscret + 1), nullptr);
    }

    for (const auto& [number, suffix, dictionary] :
         {std::tuple{c.status, "\\Статус", "DeviceState"}, std::tuple{c.command, "\\Опер. команда", "OperCommand"}}) {
        const _mapColumnPCell* state = registered(*controller, number);
        ASSERT_NE(state, nullptr) << number;
        EXPECT_EQ(state->getText("#signal_name"), std::string("КП") + suffix);
        EXPECT_NE(registered(*archive, number), nullptr) << number;
        EXPECT_TRUE(hasObject(number, dictionary)) << number;
        EXPECT_TRUE(catalogued(*model->m_defaultController, number)) << number;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkDiagnostics,
                         ::testing::Values(LinkCase{"address1", 1, false, 95951, 1, 24, 25},
                                           LinkCase{"address3", 3, false, 95953, 2101, 2124, 2125},
                                           LinkCase{"address3Reserve", 3, true, 95953, 2102, 2124, 2125}),
                         [](const auto& info) { return std::string(info.param.name); });

// An archive node reaches the nodes that archive on it anyway; any other watcher gets a route to the controller.
TEST_F(DiagnosticsTest, OnlyAWatcherThatIsNoArchiveNodeAddsTheRoute)
{
    qorController* archive = addNode(2, "АРХ", "ЗНЕВ", 50);
    qorController* station = addNode(3, "ВС", "КЛН_ВС", 60);
    qorController* controller = addNode(4, "КП", "RV7", 3);

    model->addControllerLinkDiagnostics(*archive, *controller);
    EXPECT_EQ(archive->m_adjacentNodes.count(3), 0u);
    model->addControllerLinkDiagnostics(*station, *controller);
    EXPECT_EQ(station->m_adjacentNodes.count(3), 1u);
}

TEST_F(DiagnosticsTest, ALinkSignalWithoutDeviceStatusHasNoSuchCell)
{
    qorController* archive = addNode(2, "АРХ", "ЗНЕВ", 50);
    qorController* controller = addNode(4, "КП", "RV7", 3);
    model->addControllerLinkDiagnostics(*archive, *controller);
    const _mapColumnPCell* link = registered(*archive, 95953);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->count(special::NORIK_DeviceStatus->name), 0u);
}

} // namespace
