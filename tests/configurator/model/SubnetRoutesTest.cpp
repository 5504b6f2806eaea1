// Subnet routes of the ConfigRoutes sheet: the route address must be its subnet's network address (Python's
// ipaddress module gives the expected values), the interface a route leaves through, the VLAN interfaces a node
// declares once, and the rows refused before they reach the node.
#include "ModelTestSupport.h"
#include "RegisterTestSupport.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

#include <memory>

using namespace pellimor;
using modeltest::ModelTest;

namespace {

// Each test starts from a new configuration holding one node, КП1, of type RV7 at address 1. A
// test builds ConfigRoutes rows with route(), hands them to addConfigRoute and then looks in two
// places: the node's route table through routes(), and the messages stored for a row number
// through errors(). Since messages are looked up by row number, the rows within one test carry
// different numbers.
class SubnetRoutes : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        model = std::make_unique<qorConfiguration>(false, false);
        kp = model->addController(node(3, "КП1", "RV7", 1), kOriginWorkbook);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may dereference kp
        // without checking it.
        ASSERT_NE(kp, nullptr);
    }

    // A ConfigRoutes row of node КП1 (null texts leave their cells out).
    static _mapColumnPCell route(int number, const char* ip, const char* mask, const char* vlan = nullptr,
                                 const char* intf = nullptr, const char* nodeId = "КП1")
    {
        // The row number given here is the key under which errors() later finds the messages for
        // this row.
        _mapColumnPCell r(number, "ConfigRoutes");
        const std::pair<const char*, const char*> cells[] = {{"#node_id", nodeId},
                                                             {"#subnet_ip", ip},
                                                             {"#subnet_mask", mask},
                                                             {"#subnet_vlan", vlan},
                                                             {"#subnet_intf_name", intf}};
        // A null text leaves its tag unset, which is not the same input as a blank cell: the tests
        // pass null for a missing cell and "  " for one that holds just spaces.
        for (const auto& [tag, text] : cells) {
            if (text)
                r.setValue(tag, std::string(text));
        }
        // The gateway is the same in all rows and is not among the dumped columns, so it never
        // decides a result here.
        r.setValue("#subnet_gateway", std::string("10.0.0.1"));
        return r;
    }
    std::vector<std::string> routes() const
    {
        return registertest::tableDump(*kp, tables::Ethernet_ConfigIPv4_Route,
                                       {"#subnet_ip", special::EthName->name, special::EthROOT->name});
    }
    static std::vector<std::string> errors(int number) { return rowErrors(number, "ConfigRoutes"); }

    std::unique_ptr<qorConfiguration> model;
    // Points at the controller that the model returned; it is not freed here and is used only
    // while model is alive.
    qorController* kp = nullptr;
};

TEST_F(SubnetRoutes, TheAddressMustBeTheSubnetsNetworkAddress)
{
    struct Case {
        const char* ip;
        const char* mask;
        const char* network; // empty: the route is accepted
    };
    const Case cases[] = {
#include "SubnetRouteCases.inc"
    };
    // The row number grows with each case, so errors(number) sees the messages of that case alone.
    int number = 3;
    std::size_t accepted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ip) + "/" + c.mask);
        EXPECT_EQ(applySubnetMask(c.ip, c.mask), *c.network ? c.network : c.ip);
        model->addConfigRoute(route(number, c.ip, c.mask));
        if (*c.network) {
            EXPECT_EQ(errors(number),
                      std::vector<std::string>{
                          "\"IP адрес\" и \"Маска\" подсети не соответствуют друг другу.  Результат наложения =  <" +
                          std::string(c.network) + ">"});
        } else {
            EXPECT_TRUE(errors(number).empty());
            ++accepted;
        }
        // Checked after each case: an accepted row adds exactly one route, and a refused one
        // leaves the table as it was.
        EXPECT_EQ(routes().size(), accepted);
        ++number;
    }
}

TEST_F(SubnetRoutes, TheMaskIsAppliedToTheTextAsWritten)
{
    // A part with a leading zero reads as its number, so the result differs from the text as written.
    EXPECT_EQ(applySubnetMask("010.0.0.0", "255.0.0.0"), "10.0.0.0");
    EXPECT_EQ(applySubnetMask("0.1.2.3", "255.0.0.0"), "");
    EXPECT_EQ(applySubnetMask("10.0.0.0", "255.255.256.0"), "");
    EXPECT_EQ(applySubnetMask("10.0.0", "255.0.0.0"), "");
    model->addConfigRoute(route(3, "010.0.0.0", "255.0.0.0"));
    EXPECT_EQ(errors(3), std::vector<std::string>{"\"IP адрес\" и \"Маска\" подсети не соответствуют друг другу.  "
                                                  "Результат наложения =  <10.0.0.0>"});
    EXPECT_TRUE(routes().empty());
}

TEST_F(SubnetRoutes, ARouteLeavesThroughItsInterfaceOrItsVlan)
{
    // Rows 3 to 5 name no VLAN. A missing or blank interface falls back to eth0, and " eth1 " is
    // trimmed before use.
    model->addConfigRoute(route(3, "192.168.10.0", "255.255.255.0"));
    model->addConfigRoute(route(4, "192.168.11.0", "255.255.255.0", nullptr, "  "));
    model->addConfigRoute(route(5, "192.168.12.0", "255.255.255.0", nullptr, " eth1 "));
    // With a VLAN the route leaves through vlan5 or vlan7, and the interface cell, or eth0 without
    // one, becomes the root interface in the third column.
    model->addConfigRoute(route(6, "192.168.13.0", "255.255.255.0", "5"));
    // The same VLAN 5 over another root: this route keeps eth1 as its own root, while the
    // interface declared below stays on eth0 from row 6.
    model->addConfigRoute(route(7, "192.168.14.0", "255.255.255.0", "5", "eth1"));
    model->addConfigRoute(route(8, "192.168.15.0", "255.255.255.0", "7"));
    EXPECT_EQ(routes(), (std::vector<std::string>{"192.168.10.0 | eth0 | -", "192.168.11.0 | eth0 | -",
                                                  "192.168.12.0 | eth1 | -", "192.168.13.0 | vlan5 | eth0",
                                                  "192.168.14.0 | vlan5 | eth1", "192.168.15.0 | vlan7 | eth0"}));
    // Each VLAN interface is declared once, by the first route that uses it.
    EXPECT_EQ(registertest::tableDump(*kp, tables::Ethernet_CreateInterface,
                                      {special::EthName->name, special::EthROOT->name}),
              (std::vector<std::string>{"vlan5 | eth0", "vlan7 | eth0"}));
}

TEST_F(SubnetRoutes, RowsThatReachNoNodeSayWhy)
{
    struct Case {
        _mapColumnPCell row;
        std::vector<std::string> errors;
    };
    // The rows lack a node id, name an unknown node, lack the address, lack the mask, or carry
    // VLAN 4095, which is one above the highest allowed number.
    const Case cases[] = {
        {route(3, "192.168.10.0", "255.255.255.0", nullptr, nullptr, nullptr), {"Не задан 'Идентификатор узла'."}},
        {route(4, "192.168.10.0", "255.255.255.0", nullptr, nullptr, "КП9"),
         {"Не найден контроллер с 'Идентификатором узла'  <КП9>."}},
        {route(5, nullptr, "255.255.255.0"), {"Не задан 'IP адрес' подсети."}},
        {route(6, "192.168.10.0", nullptr), {"Не задана 'Маска' подсети."}},
        {route(7, "192.168.10.0", "255.255.255.0", "4095"),
         {"Некорректный номер VLAN    <4095>. Номер может быть от 0 до 4094."}},
    };
    for (const Case& c : cases) {
        model->addConfigRoute(c.row);
        EXPECT_EQ(errors(c.row.m_nRow), c.errors) << c.row.m_nRow;
    }
    // None of the five refused rows may leave a route behind on КП1.
    EXPECT_TRUE(routes().empty());
}

} // namespace
