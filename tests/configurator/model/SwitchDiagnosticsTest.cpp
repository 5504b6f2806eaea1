// The supervision of network switches: the node that watches them, the numbering of each switch's block, the port
// families of each model with their IF-MIB state objects, and the cells written into the switch rows.
#include "../signals/DiagnosticsFixture.h"

#include <map>
#include <ostream>

using namespace pellimor;
using namespace signalstest;

namespace {

// The watcher's node id follows this text in the log. Tests append the id to check who was chosen,
// or search for the bare prefix to check whether anybody was. The double spaces are part of the
// match.
constexpr const char* kLogLine = "Узел диагностики для устройств CISCO/HIRSCHMANN  =  ";

// Tests add nodes and switches, call buildSwitchDiagnostics once and then read the rows that the
// watching node received. The helpers add a switch, gather the SNMP port rows by number and tick
// off the ports of one family after another.
class SwitchDiagnostics : public DiagnosticsTest {
protected:
    void addSwitch(int rowNumber, const char* id, const char* type, int address)
    {
        // A switch row makes no controller, so addController returns null for it. The row is kept
        // in m_extraNodes under its address, where the tests find it again.
        EXPECT_EQ(model->addController(node(rowNumber, id, type, address), kOriginWorkbook), nullptr);
    }

    // Port number -> its state object, over the watcher's SNMP parameter rows.
    static std::map<int, std::string> ports(const qorController& watcher)
    {
        std::map<int, std::string> found;
        // The watcher holds the port rows of all its switches in one table, so the result mixes
        // switches and is told apart by port number.
        for (const _mapColumnPCell& r : rows(watcher, tables::SNMP_Client_CFG_SNMP_PARAMS))
            found.emplace(static_cast<int>(r.getNumber("#signal_globalnum")), r.getText(special::MIB_String->name));
        return found;
    }

    // The ports a family should have: numbers first..first+count-1 with ifIndex from ifIndex on.
    static void expectFamily(std::map<int, std::string>& remaining, int first, int count, int ifIndex)
    {
        for (int i = 0; i < count; ++i) {
            const auto it = remaining.find(first + i);
            // A fatal assertion in a helper leaves just the helper, so the test goes on with the
            // next family after a missing port.
            ASSERT_NE(it, remaining.end()) << first + i;
            // Port number and ifIndex advance together. With first 96105 and ifIndex 10101, port
            // 96107 must read the object ending in 8.10103.
            EXPECT_EQ(it->second, "1.3.6.1.2.1.2.2.1.8." + std::to_string(ifIndex + i)) << first + i;
            // Matched ports are taken out, so whatever is left after the last family is a port
            // that no family accounts for.
            remaining.erase(it);
        }
    }
};

// Three switches of three models, in address order: each owns a block of 50 numbers from 96050.
TEST_F(SwitchDiagnostics, ThreeSwitchesGetTheirBlocksAndPorts)
{
    qorController* station = addNode(2, "ВС", "КЛН_ВС", 60);
    model->m_subnetRow.setValue("#general_ip", std::string("192.168.1."));
    // The switches are added in the order 9, 5, 7, so blocks that come out as 5, 7, 9 show that
    // the address decides and not the order of adding.
    addSwitch(9, "SW3", "CISCO", 9);
    addSwitch(5, "SW1", "HIRSCHMANN", 5);
    addSwitch(7, "SW2", "CISCO_2960", 7);

    model->buildSwitchDiagnostics();

    EXPECT_TRUE(logged(std::string(kLogLine) + "ВС"));
    EXPECT_EQ(rows(*station, tables::SNMP_Client_CFG_PERIOD).size(), 1u);
    // Within a block, offset 1 is the ping link and offset 2 the SNMP link. The blocks start at
    // 96050, 96100 and 96150, which gives 96051 and 96052 for the first switch.
    EXPECT_EQ(numbers(rows(*station, tables::Ping_Ping_CFG)), (std::vector<int>{96051, 96101, 96151}));
    EXPECT_EQ(numbers(rows(*station, tables::SNMP_Client_CFG_SNMP_SERVERS)), (std::vector<int>{96052, 96102, 96152}));
    // A ping row refers to itself as its link signal, so this column repeats the row numbers.
    EXPECT_EQ(numbers(rows(*station, tables::Ping_Ping_CFG), special::link_discret->name),
              (std::vector<int>{96051, 96101, 96151}));
    // The SNMP rows carry the watcher's node id, the ping rows the switch's.
    EXPECT_EQ(column(rows(*station, tables::SNMP_Client_CFG_SNMP_SERVERS), "#node_id"),
              (std::vector<std::string>{"ВС", "ВС", "ВС"}));
    EXPECT_EQ(column(rows(*station, tables::Ping_Ping_CFG), "#node_id"),
              (std::vector<std::string>{"SW1", "SW2", "SW3"}));
    EXPECT_EQ(column(rows(*station, tables::Ping_Ping_CFG), "#signal_name"),
              (std::vector<std::string>{"Связь с HIRSCHMANN [SW1, 5]", "Связь с CISCO C2960 [SW2, 7]",
                                        "Связь с CISCO IE3000 [SW3, 9]"}));

    const auto devices = rows(*station, tables::NORIK_Devices);
    // The device index is 3000 plus the switch address, so address 5 gives 3005.
    EXPECT_EQ(numbers(devices, special::NORIK_DeviceIndex->name), (std::vector<int>{3005, 3007, 3009}));
    // A device is tied to the SNMP link signal at offset 2 and not to the ping link at offset 1.
    EXPECT_EQ(numbers(devices, special::link_discret->name), (std::vector<int>{96052, 96102, 96152}));
    EXPECT_EQ(column(devices, "#controller_port"), (std::vector<std::string>{"V16", "V16", "V16"}));

    // The first four offsets of each block must be registered with the watcher. The objects of
    // offsets 1, 3 and 4 are also checked against their dictionaries.
    for (const int base : {96050, 96100, 96150}) {
        for (const int number : {base + 1, base + 2, base + 3, base + 4})
            EXPECT_NE(registered(*station, number), nullptr) << number;
        EXPECT_TRUE(hasObject(base + 1, "Equipments"));
        EXPECT_TRUE(hasObject(base + 3, "DeviceState"));
        EXPECT_TRUE(hasObject(base + 4, "OperCommand"));
    }
    // 96103 is offset 3, the status, in the second block, which belongs to SW2.
    ASSERT_NE(registered(*station, 96103), nullptr);
    EXPECT_EQ(registered(*station, 96103)->getText("#signal_name"), "CISCO C2960 [SW2, 7]\\Статус");

    // Ports begin at offset 5 of a block, and a second family follows the first without a gap:
    // 96105 to 96128 are the 24 Gigabit ports of SW2, and 96129 to 96132 its SFP ports.
    std::map<int, std::string> remaining = ports(*station);
    expectFamily(remaining, 96055, 24, 1);     // HIRSCHMANN FastEthernet
    expectFamily(remaining, 96105, 24, 10101); // CISCO_2960 Gigabit
    expectFamily(remaining, 96129, 4, 10125);  // CISCO_2960 SFP
    expectFamily(remaining, 96155, 24, 10001); // CISCO IE3000 FastEthernet
    expectFamily(remaining, 96179, 2, 10101);  // CISCO IE3000 Gigabit
    // The five families add up to 24 + 28 + 26 = 78 ports, and there must be no others.
    EXPECT_TRUE(remaining.empty());
    // Port 96129 belongs to the CISCO_2960 and still uses the dictionary named after the IE3000.
    EXPECT_TRUE(hasObject(96129, "CISCO_IE3000_Ports"));
    const auto params = rows(*station, tables::SNMP_Client_CFG_SNMP_PARAMS);
    // Parameter rows come switch by switch. The 24 ports of SW1 fill indexes 0 to 23, so 24 is the
    // first Gigabit port of SW2 and 24 + 24 = 48 its first SFP port. The numbering in the names
    // starts again at 1 for each family.
    EXPECT_EQ(params[24].getText("#signal_name"), "CISCO C2960 [SW2, 7]\\порт Gigabit 1");
    EXPECT_EQ(params[48].getText("#signal_name"), "CISCO C2960 [SW2, 7]\\порт SFP 1");

    // The switch rows keep what was written into them.
    const _mapColumnPCell& second = model->m_extraNodes.at(7);
    EXPECT_EQ(second.getText("#general_ip"), "192.168.1.7");
    // The switch row refers to its own status signal, offset 3 of its block.
    EXPECT_EQ(static_cast<int>(second.getNumber(special::NORIK_DeviceStatus->name)), 96103);
    EXPECT_EQ(static_cast<int>(second.getNumber(special::ArcOneSecondCustomRec->name)), 60);
}

TEST_F(SwitchDiagnostics, TypesCompareUpperCasedAndAnEmptyIdLeavesTheAddress)
{
    qorController* station = addNode(2, "ВС", "КЛН_ВС", 60);
    // The lower-case type must be recognised as HIRSCHMANN, which the name in the ping row and the
    // 24 ports confirm.
    addSwitch(5, "", "hirschmann", 5);
    // With the id cell gone, the brackets in the signal name hold the address alone, [5] instead
    // of an id and an address.
    model->m_extraNodes.at(5).erase("#node_id");
    model->buildSwitchDiagnostics();
    EXPECT_EQ(column(rows(*station, tables::Ping_Ping_CFG), "#signal_name"),
              (std::vector<std::string>{"Связь с HIRSCHMANN [5]"}));
    EXPECT_EQ(ports(*station).size(), 24u);
}

struct WatcherCase {
    const char* name;
    bool station;         // a described operator station
    bool archive;         // an archive node
    int localKind1;       // address of an ordinary controller (0: none)
    const char* expected; // the watcher's node id, or "" for none
};

// gtest finds this overload through the namespace of the type and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const WatcherCase& c, std::ostream* out)
{
    *out << c.name;
}

class SwitchWatcher : public SwitchDiagnostics, public ::testing::WithParamInterface<WatcherCase> {};

// The candidates are added as the case asks, together with a KVR node and one switch. The test
// then checks that the expected node was logged and received the ping row.
TEST_P(SwitchWatcher, IsTheStationElseTheArchiveElseAnOrdinaryLocalController)
{
    const WatcherCase& c = GetParam();
    if (c.station)
        addNode(2, "ВС", "КЛН_ВС", 60);
    if (c.archive)
        addNode(3, "АРХ", "ЗНЕВ", 70);
    addNode(4, "KVR1", "KVR", 10); // a KVR node never watches switches
    if (c.localKind1)
        addNode(5, "КП", "RV7", c.localKind1);
    addSwitch(6, "SW", "CISCO", 7);

    model->buildSwitchDiagnostics();

    const std::string expected = c.expected;
    EXPECT_EQ(logged(kLogLine), !expected.empty());
    // With no watcher expected, the ping table of every controller must be empty. The test ends
    // here because there is no id to look up.
    if (expected.empty()) {
        for (const auto& [address, controller] : model->m_controllersByAddress)
            EXPECT_TRUE(rows(*controller, tables::Ping_Ping_CFG).empty());
        return;
    }
    EXPECT_TRUE(logged(std::string(kLogLine) + expected));
    qorController* watcher = model->getControllerById(expected);
    ASSERT_NE(watcher, nullptr);
    // One switch was added, so the watcher has exactly one ping row.
    EXPECT_EQ(rows(*watcher, tables::Ping_Ping_CFG).size(), 1u);
}

// The cases take away the preferred candidate step by step: the station wins over the archive
// node, and the archive node over an ordinary controller. An RV7 at address 20 counts as local and
// may watch, one at address 95 does not, and the KVR node alone leaves the switch unwatched.
INSTANTIATE_TEST_SUITE_P(Cases, SwitchWatcher,
                         ::testing::Values(WatcherCase{"station", true, true, 20, "ВС"},
                                           WatcherCase{"archiveWithoutStation", false, true, 20, "АРХ"},
                                           WatcherCase{"localController", false, false, 20, "КП"},
                                           WatcherCase{"remoteControllerOnly", false, false, 95, ""},
                                           WatcherCase{"nobody", false, false, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The watcher is chosen and logged even when there is nothing to watch, but its SNMP period row
// appears only with a switch.
TEST_F(SwitchDiagnostics, AWatcherWithoutSwitchesOnlyLogsItself)
{
    qorController* station = addNode(2, "ВС", "КЛН_ВС", 60);
    model->buildSwitchDiagnostics();
    EXPECT_TRUE(logged(std::string(kLogLine) + "ВС"));
    EXPECT_TRUE(rows(*station, tables::SNMP_Client_CFG_PERIOD).empty());
}

} // namespace
