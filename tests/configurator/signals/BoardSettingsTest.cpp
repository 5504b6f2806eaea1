// Board network settings: the channel lines of an RV9-RS485_8 board in slot X1 or X2 (the board's address, UDP port
// and channel, the controller's address on the board's subnet, the board's own line), the interface records created
// once per name, and the node switch services (switch record, client-count expression, free virtual port).
#include "../lines/LineFixture.h"

#include "devices/qorDevice.h"
#include "kernel/ModelState.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using linetest::LineTest;

namespace {

// Puts channel lines on a node and checks what the controller derives from them. boardLine fills a
// row and hands it to addInterface; the tests then read back the derived cells in that row, the
// messages kept under its row number, and the rows stored in the board tables. Order matters,
// because the first line of a slot fixes the board's address and later lines are checked against
// it. The last tests call the record, switch and virtual-port services of the same controller
// directly.
class Boards : public LineTest {
protected:
    void SetUp() override
    {
        LineTest::SetUp();
        controller->nodeRow().setValue(special::ExtraHdw->name, std::string("RV9"));
    }
    // A channel line of the board in a slot on a virtual port.
    qorInterface* boardLine(int number, const char* port, const char* slot,
                            std::initializer_list<std::pair<std::string_view, Variant>> cells)
    {
        _mapColumnPCell& r = iface(number, {{"#controller_port", port},
                                            {"#protocol", "QOR"},
                                            {"#role", "Мастер"},
                                            {"#interface_type", std::string(slot) + "::RS485"}});
        for (const auto& [tag, value] : cells)
            r.setValue(tag, value);
        return controller->addInterface(r, std::string());
    }
    // Component/table#number of every stored row, in the order the tables were first filled, one line per row.
    std::vector<std::string> boardTables() const
    {
        std::vector<std::string> lines;
        // The output follows the order of this list, whatever order the tables were filled in. A
        // pair names a table and the set number to look up; two of the tables are asked for sets 1
        // and 2.
        for (const auto& [table, number] :
             {std::pair{&tables::LLC_SettingRS485_8, 1}, std::pair{&tables::LLC_SettingRS485_8, 2},
              std::pair{&tables::LLC_RS485_8, 1}, std::pair{&tables::Ethernet_ConfigIPv4, 1},
              std::pair{&tables::Ethernet_ConfigIPv4MinMode, 1}, std::pair{&tables::Ethernet_ConfigIPv4MinMode, 2}}) {
            if (const TableRows* stored = tableRows(*table, 0, number)) {
                for (const _mapColumnPCell& r : *stored)
                    lines.push_back(table->table + "#" + std::to_string(number) + " " +
                                    r.getText(special::RV9_IP->name) + " " + r.getText("#general_ip") + " " +
                                    r.getText("#controller_port"));
            }
        }
        return lines;
    }
};

TEST_F(Boards, TheFirstX1LineWithoutAddressMakesTheBoard)
{
    // No address is given, so the defaults show. The expected port 3002 is 3000 plus channel 2,
    // and 4003 goes with virtual port V03.
    qorInterface* line = boardLine(20, "V03", "X1", {{"#interface_channel", 2}});
    ASSERT_NE(line, nullptr);
    const _mapColumnPCell& row = line->row();
    EXPECT_EQ(row.getText("#ip_transport"), "192.168.0.15");
    EXPECT_EQ(row.getText(special::RV9_IP->name), "192.168.0.254");
    EXPECT_EQ(row.getText(special::RV9_Port->name), "4003");
    EXPECT_EQ(row.getText(special::ivirtual_realinterface->name), "X1");
    EXPECT_EQ(row.getText("#port_transport"), "3002");
    EXPECT_NE(controller->findInterface("X1"), nullptr);
    // The whole list is compared, so an extra row or another order fails too. Only the settings
    // row carries the line's port V03; the other four carry the slot X1.
    EXPECT_EQ(boardTables(),
              (std::vector<std::string>{"SettingRS485_8#1 192.168.0.254  V03", "__RS485_8#1 192.168.0.254  X1",
                                        "ConfigIPv4#1 192.168.0.254 192.168.0.254 X1",
                                        "ConfigIPv4MinMode#1 192.168.0.254 192.168.0.254 X1",
                                        "ConfigIPv4MinMode#2 192.168.0.254 192.168.0.254 X1"}));
    EXPECT_TRUE(errorsOf(20).empty());
}

TEST_F(Boards, LaterLinesShareTheBoardAndItsChecks)
{
    boardLine(20, "V3", "X1", {{"#interface_channel", 1}});
    qorInterface* second = boardLine(21, "V4", "X1", {{"#interface_channel", 2}});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->row().getText("#ip_transport"), "192.168.0.15");
    boardLine(22, "V5", "X1", {{"#interface_channel", 2}, {"#ip_transport", "10.1.1.7"}, {"#port_transport", 3001}});
    // One conflict does not stop the later checks; the messages come in the order address, port,
    // channel.
    EXPECT_EQ(errorsOf(22),
              (std::vector<std::string>{"IP-адрес для платы X1 уже задан. Нельзя задавать другой IP-адрес.  <10.1.1.7>",
                                        "\"RV9_RS485_8\":  UDP-порт  <3001>  уже использован в строке <20>.",
                                        "\"RV9_RS485_8\":  'Канал платы'  <2>  уже использован в строке <21>."}));
    // The X2 board: its own line and keys, no second set of controller addresses.
    boardLine(23, "V6", "X2", {{"#interface_channel", 1}, {"#ip_transport", "192.168.0.15"}});
    // Only the address is refused. Channel 1 is also used by row 20 on X1 yet brings no message,
    // so channels and ports are compared within one board.
    EXPECT_EQ(errorsOf(23), std::vector<std::string>{"Данный IP-адрес задан для платы X1.  <192.168.0.15>"});
    EXPECT_NE(controller->findInterface("X2"), nullptr);
    EXPECT_EQ(tableRows(tables::Ethernet_ConfigIPv4)->size(), 1u);
    EXPECT_EQ(tableRows(tables::LLC_SettingRS485_8, 0, 2)->size(), 1u);
}

struct ChannelCase {
    const char* label;
    Variant channel;  // empty: no cell
    const char* mask; // empty: no cell
    std::vector<std::string> errors;
    const char* controllerIp;
};

class BoardChannel : public Boards, public testing::WithParamInterface<ChannelCase> {};

TEST_P(BoardChannel, IsCheckedAndTheSubnetGivesTheControllerAddress)
{
    const ChannelCase& c = GetParam();
    // This first line has no channel: it takes port 3000 and leaves channels 1 to 8 free, so only
    // the NoChannel case collides with it.
    qorInterface* line = boardLine(30, "V3", "X1", {{"#ip_transport", "10.20.30.40"}});
    ASSERT_NE(line, nullptr);
    pellimor::resetErrors(false);
    _mapColumnPCell& r = iface(31, {{"#controller_port", "V4"},
                                    {"#protocol", "QOR"},
                                    {"#role", "Мастер"},
                                    {"#interface_type", "X1::RS485"},
                                    {"#ip_transport", "10.20.30.40"}});
    // An empty Variant leaves the cell out of the row; -1 is a value and is written.
    if (!c.channel.isEmpty())
        r.setValue("#interface_channel", c.channel);
    // Looks at the first character, so the pointer must not be null; an empty text leaves the cell
    // out.
    if (*c.mask)
        r.setValue("#mask_transport", std::string(c.mask));
    qorInterface* second = controller->addInterface(r, std::string());
    // A bad channel or mask is reported, but the line is still created in all the cases below.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(errorsOf(31), c.errors);
    EXPECT_EQ(second->row().getText(special::RV9_IP->name), c.controllerIp);
}

// A malformed or non-contiguous mask is reported, and the address then comes out as if no mask had
// been given. The labels become test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardChannel,
    testing::Values(ChannelCase{"Channel8", 8, "", {}, "10.20.30.254"},
                    ChannelCase{"Channel9",
                                9,
                                "",
                                {"Канал платы \"RV9_RS485_8\" может принимать значение от 1 до 8.  <задано: 9>"},
                                "10.20.30.254"},
                    ChannelCase{"ChannelMinus1",
                                -1,
                                "",
                                {"Канал платы \"RV9_RS485_8\" может принимать значение от 1 до 8.  <задано: -1>"},
                                "10.20.30.254"},
                    // Without a channel the port is 3000 like the first line's: both messages.
                    ChannelCase{"NoChannel",
                                Variant(),
                                "",
                                {"\"RV9_RS485_8\":  UDP-порт  <3000>  уже использован в строке <30>.",
                                 "Необходимо задать 'Канал платы' \"RV9_RS485_8\""},
                                "10.20.30.254"},
                    ChannelCase{"Mask16", 3, "255.255.0.0", {}, "10.20.255.254"},
                    ChannelCase{"MaskNotContiguous",
                                3,
                                "255.0.255.0",
                                {"Некорректная маска подсети платы \"RV9_RS485_8\".  <255.0.255.0>"},
                                "10.20.30.254"},
                    ChannelCase{"MaskMalformed",
                                3,
                                "255.255",
                                {"Некорректная маска подсети платы \"RV9_RS485_8\".  <255.255>"},
                                "10.20.30.254"}),
    [](const testing::TestParamInfo<ChannelCase>& info) { return std::string(info.param.label); });

TEST_F(Boards, InterfacesAreCreatedOncePerName)
{
    _mapColumnPCell vlan = controller->nodeRow().emptyCopy();
    vlan.setValue(special::EthName->name, std::string("vlan12"));
    EXPECT_NE(controller->appendCreateInterfaceRecord(vlan), nullptr);
    EXPECT_EQ(controller->appendCreateInterfaceRecord(vlan), nullptr);
    // This call does not look for an earlier record of the name: a second vlan12 row appears, now
    // with 12 in its last column.
    controller->appendVlanInterfaceRecord("vlan12", "VLAN", "eth0", "12");
    EXPECT_EQ(dump(tables::Ethernet_CreateInterface, {special::EthName->name, "#general_vlan"}),
              (std::vector<std::string>{"vlan12 | ", "vlan12 | 12"}));

    // Without an Ethernet_NetStatDiscret cell the call leaves no row. Once 4321 is set, the same
    // call writes one row with work mode 15 and that number.
    controller->appendConfigSwitchRecord(vlan);
    vlan.setValue(special::Ethernet_NetStatDiscret->name, 4321);
    controller->appendConfigSwitchRecord(vlan);
    EXPECT_EQ(dump(tables::Ethernet_ConfigSwitch, {special::Ethernet_WorkMode->name, special::BufferValue1->name}),
              std::vector<std::string>{"15 | 4321"});
}

// ---- node switch parameters, client counts, virtual ports ----

TEST_F(Boards, NodeParameterRowsBecomeSwitchRecords)
{
    const auto parameter = [](std::initializer_list<std::pair<std::string_view, Variant>> cells) {
        return modeltest::ModelTest::row(8, cells, "Unit");
    };
    // Mode 31 turns the dots of the argument into commas, 1.2.3 to 1,2,3, while mode 5 below keeps
    // the text as it is.
    controller->appendNodeSwitchRecord(parameter({{"#node_param", 31}, {"#node_arg1", "1.2.3"}}));
    controller->appendNodeSwitchRecord(parameter({{"#node_param", 5}, {"#node_arg1", "1.2.3"}}));
    // A row without #node_param still makes a record, shown as the bare argument 7.
    controller->appendNodeSwitchRecord(parameter({{"#node_arg1", "7"}}));
    EXPECT_EQ(dump(tables::Ethernet_ConfigSwitch, {special::Ethernet_WorkMode->name, special::BufferValue1->name}),
              (std::vector<std::string>{"31 | 1,2,3", "5 | 1.2.3", "7"}));
}

TEST_F(Boards, AFreeVirtualPortIsTheFirstGap)
{
    EXPECT_EQ(controller->getFreeVirtualPort(), 1);
    // V1 and V3 are taken, so the answer below is the gap 2 and not 4, the number after the
    // highest.
    boardLine(40, "V1", "X1", {{"#interface_channel", 1}});
    boardLine(41, "V3", "X1", {{"#interface_channel", 2}});
    EXPECT_EQ(controller->getFreeVirtualPort(), 2);
}

} // namespace
