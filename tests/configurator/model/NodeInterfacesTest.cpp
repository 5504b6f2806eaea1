// The Unit sheet's side tables of node interfaces, IPv4 addresses, MTUs and parameters, turned into the nodes'
// "Ethernet" rows with their checks; and the two accessors of the Ethernet redundancy setting.
#include "../signals/SignalsFixture.h"

#include "kernel/ModelState.h"

#include <ostream>

using namespace pellimor;
using namespace signalstest;

namespace {

// Tests file their side-table rows first and then call addNodeInterfaces() once, which turns
// everything filed so far into table rows of the nodes. Each side row gets its own number, since
// errors are looked up by it.
class NodeInterfaces : public SignalsTest {
protected:
    // Files a side-table row of the Unit sheet as the model does while the sheet is read.
    void side(int rowNumber, std::initializer_list<std::pair<std::string_view, Variant>> cells)
    {
        // A row that has only side-table columns makes no node, so a null result is the expected
        // outcome here, not a failure.
        EXPECT_EQ(model->addController(row(rowNumber, cells), kOriginWorkbook), nullptr);
    }
    void interfaceRow(int rowNumber, const char* nodeId, const char* name)
    {
        // The type is fixed because the tests using this helper care only about the name; a row
        // that also needs a parent port or a VLAN number goes through side() directly.
        side(rowNumber, {{"#intf_node_id", nodeId}, {"#intf_name", name}, {"#intf_type", "vlan"}});
    }
    void mtuRow(int rowNumber, const char* nodeId, const char* name, Variant value)
    {
        // The value stays a Variant so that fractions, zero and negative numbers reach the model
        // as given.
        side(rowNumber, {{"#mtu_node_id", nodeId}, {"#mtu_name", name}, {"#mtu_value", value}});
    }
};

struct MtuCase {
    const char* name;
    const char* interfaceName;
    Variant value;
    bool declareLater;   // an interface row after the MTU row declares the name
    const char* written; // the MTU written, or "" when the row is refused
    // Compared only when the row is refused; an accepted row must log nothing at all.
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure output
// instead of the bytes of the struct.
void PrintTo(const MtuCase& c, std::ostream* out)
{
    *out << c.name;
}

// The fixture already brings in ::testing::Test through its base, so only the parameter interface
// is added; TestWithParam would bring in a second Test.
class MtuRows : public NodeInterfaces, public ::testing::WithParamInterface<MtuCase> {};

TEST_P(MtuRows, NeedADescribedInterfaceAndAPositiveValue)
{
    const MtuCase& c = GetParam();
    qorController* controller = addNode(2, "КП", "RV7", 3);
    // Filed before any interface row on purpose: the declaredInALaterRow case passes only if the
    // names of all rows are known before the MTU rows are judged.
    mtuRow(10, "КП", c.interfaceName, c.value);
    if (c.declareLater)
        interfaceRow(11, "КП", c.interfaceName);

    model->addNodeInterfaces();

    const auto mtus = rows(*controller, tables::Ethernet_ConfigMTU);
    // A refused row leaves no MTU record, not even one with a corrected value, and logs exactly
    // one error on its own row.
    if (std::string(c.written).empty()) {
        EXPECT_TRUE(mtus.empty());
        EXPECT_EQ(rowErrors(10), (std::vector<std::string>{c.error}));
        return;
    }
    ASSERT_EQ(mtus.size(), 1u);
    EXPECT_EQ(mtus[0].getText(special::EthName->name), c.interfaceName);
    EXPECT_EQ(mtus[0].getText(special::BufferValue1->name), c.written);
    // The written record keeps the number of the sheet row it came from.
    EXPECT_EQ(mtus[0].m_nRow, 10);
    EXPECT_TRUE(rowErrors(10).empty());
}

// port3 and eth0 are accepted without an interface row, while prp0 has to be declared. A fraction
// is cut, not rounded, so 1500.7 gives 1500. Zero and negative values share one message. The names
// become part of the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, MtuRows,
    ::testing::Values(MtuCase{"predefinedPort", "port3", 1400, false, "1400", ""},
                      MtuCase{"truncated", "eth0", 1500.7, false, "1500", ""},
                      MtuCase{"declaredInALaterRow", "prp0", 1400, true, "1400", ""},
                      MtuCase{"undeclared", "prp0", 1400, false, "", "Интерфейс <prp0> для узла <КП> не описан."},
                      MtuCase{"zero", "eth0", 0, false, "",
                              "Значение MTU интерфейса <eth0> для узла <КП> должно быть больше 0."},
                      MtuCase{"negative", "eth0", -5, false, "",
                              "Значение MTU интерфейса <eth0> для узла <КП> должно быть больше 0."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeInterfaces, ARepeatedInterfaceNameIsReportedAndStillWritten)
{
    qorController* first = addNode(2, "КП1", "RV7", 3);
    qorController* second = addNode(3, "КП2", "RV7", 4);
    // Only this row fills the parent port and VLAN columns, so the checks on created[0] also show
    // which row came out first.
    side(10, {{"#intf_node_id", "КП1"},
              {"#intf_name", "vlan5"},
              {"#intf_type", "vlan"},
              {"#intf_num1", "eth0"},
              {"#intf_2or_vlan", 5}});
    interfaceRow(11, "КП1", "vlan5");
    interfaceRow(12, "КП1", "port1"); // a predefined name counts as described
    interfaceRow(13, "КП2", "vlan5"); // the same name on another node is fine

    model->addNodeInterfaces();

    const auto created = rows(*first, tables::Ethernet_CreateInterface);
    // Records come in the order the rows were filed, and neither the repeated name nor the
    // predefined one is dropped.
    EXPECT_EQ(column(created, special::EthName->name), (std::vector<std::string>{"vlan5", "vlan5", "port1"}));
    EXPECT_EQ(created[0].getText("#intf_type"), "vlan");
    // The side table's columns are renamed on the way: "#intf_num1" lands under the EthROOT name
    // and "#intf_2or_vlan" under "#general_vlan", where the number 5 reads back as "5".
    EXPECT_EQ(created[0].getText(special::EthROOT->name), "eth0");
    EXPECT_EQ(created[0].getText("#general_vlan"), "5");
    EXPECT_TRUE(rowErrors(10).empty());
    // The later row takes the blame; the row that described the name first stays without errors.
    EXPECT_EQ(rowErrors(11), (std::vector<std::string>{"Интерфейс <vlan5> для узла <КП1> уже описан."}));
    EXPECT_EQ(rowErrors(12), (std::vector<std::string>{"Интерфейс <port1> для узла <КП1> уже описан."}));
    EXPECT_TRUE(rowErrors(13).empty());
    EXPECT_EQ(rows(*second, tables::Ethernet_CreateInterface).size(), 1u);
}

TEST_F(NodeInterfaces, Ipv4RowsAreCheckedAndWrittenEvenWhenInvalid)
{
    qorController* controller = addNode(2, "КП", "RV7", 3);
    side(10, {{"#ipv4_node_id", "КП"},
              {"#ipv4_name", "vlan5"},
              {"#ipv4_ip", "10.1.1.5"},
              {"#ipv4_mask", "255.255.255.0"},
              {"#ipv4_gate", "10.1.1.1"}});
    // The octet 300 is out of range, and this is the row's only fault: the missing mask and
    // gateway add no message.
    side(11, {{"#ipv4_node_id", "КП"}, {"#ipv4_name", "vlan6"}, {"#ipv4_ip", "10.1.1.300"}});
    side(12, {{"#ipv4_node_id", "КП"}, {"#ipv4_name", "vlan7"}, {"#ipv4_ip", "10.1.1.5"}});

    model->addNodeInterfaces();

    const auto written = rows(*controller, tables::Ethernet_ConfigIPv4);
    // The malformed and the repeated address are reported, but their rows are written all the
    // same.
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(column(written, special::EthName->name), (std::vector<std::string>{"vlan5", "vlan6", "vlan7"}));
    // The "#ipv4_" columns are written under the "#general_" codes that the Description sheet uses
    // too.
    EXPECT_EQ(written[0].getText("#general_ip"), "10.1.1.5");
    EXPECT_EQ(written[0].getText("#general_mask"), "255.255.255.0");
    EXPECT_EQ(written[0].getText("#general_gateway"), "10.1.1.1");
    EXPECT_TRUE(rowErrors(10).empty());
    // An ASSERT, because the next check reads element 0 and would run past the end of an empty
    // list.
    ASSERT_EQ(rowErrors(11).size(), 1u);
    EXPECT_NE(rowErrors(11)[0].find("\"Узлы. IPv4.[КП]\""), std::string::npos) << rowErrors(11)[0];
    // The address another IPv4 row took first is a second use.
    EXPECT_EQ(rowErrors(12).size(), 1u);
}

TEST_F(NodeInterfaces, AnUnknownNodeIsReportedOnceOnItsFirstRow)
{
    // No node with this identifier is added. The two rows belong to different side tables but name
    // the same node, so the error is logged once, on the row filed first.
    interfaceRow(10, "НЕТ", "vlan5");
    mtuRow(11, "НЕТ", "eth0", 1400);
    model->addNodeInterfaces();
    EXPECT_EQ(rowErrors(10), (std::vector<std::string>{"Неизвестный \"Идентификатор узла\"  <НЕТ>."}));
    EXPECT_TRUE(rowErrors(11).empty());
}

TEST_F(NodeInterfaces, AParameterCodeThatIsNoNumberIsAnUnknownParameter)
{
    addNode(2, "КП", "RV7", 3);
    side(10, {{"#param_node_id", "КП"}, {"#node_param", "скорость"}});
    // This code converts to a number and brings neither message, so a parameter row does not cause
    // an error by itself.
    side(11, {{"#param_node_id", "КП"}, {"#node_param", 2000}});
    model->addNodeInterfaces();
    // The code is read while the row is filed and again here: the number error comes once, then the parameter's.
    EXPECT_EQ(rowErrors(10),
              (std::vector<std::string>{"Некорректное число = <скорость>.", "Неизвестный параметр  <скорость>."}));
    EXPECT_TRUE(rowErrors(11).empty());
}

struct RedundancyCase {
    std::uint32_t settings;
    const char* interfaceName;
    int code;
};

class Redundancy : public ::testing::TestWithParam<RedundancyCase> {};

TEST_P(Redundancy, FollowsThePrpAndSimpleSwitchSettings)
{
    // settingsWord is shared by the whole program, so it is put back at the end. The checks
    // between are EXPECTs, which do not leave the function on failure, so the restoring line is
    // still reached.
    const std::uint32_t saved = settingsWord;
    settingsWord = GetParam().settings;
    EXPECT_EQ(getMainInterfaceName(), GetParam().interfaceName);
    EXPECT_EQ(getEthernetRedundancyCode(), GetParam().code);
    settingsWord = saved;
}

// PRP takes precedence: with both settings on, the result is the same prp0 and 7 as with PRP
// alone. Without PRP the name is eth0 either way, and only the code tells a simple switch (0) from
// no setting (1).
INSTANTIATE_TEST_SUITE_P(Cases, Redundancy,
                         ::testing::Values(RedundancyCase{kSettingPrp | kSettingSimpleSwitch, "prp0", 7},
                                           RedundancyCase{kSettingPrp, "prp0", 7},
                                           RedundancyCase{kSettingSimpleSwitch, "eth0", 0},
                                           RedundancyCase{0, "eth0", 1}));

} // namespace
