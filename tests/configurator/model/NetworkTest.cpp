/*
 * Drives address validation, the VLAN+100 shift of the last octet, tag lookup in a row, and the
 * checks of one row's network settings and of the main and reserve subnets. The tests build a
 * single Description row from texts, hand it to the model code and, where messages matter, compare
 * the errors filed under that row's sheet and number. Errors outlive a single call, so loops that
 * expect messages clear them at the start of each case. The register of used addresses lives in
 * the configuration, so a case that registers addresses starts with a new one.
 */
#include "ModelTestSupport.h"

#include "model/RowTags.h"
#include "vocabulary/TagSets.h"
#include "vocabulary/TagVocabulary.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pellimor {
namespace {

// Errors are looked up by sheet and row number, so the rows built here and the lookup in the
// fixture have to share this pair.
constexpr const char* kSheet = "Описание";
constexpr std::int32_t kRow = 4;

// A row of the Description sheet holding the given texts under their codes.
_mapColumnPCell descriptionRow(const std::map<std::string, std::string>& cells)
{
    _mapColumnPCell row(kRow, kSheet);
    // Numbers go in as text too, so a VLAN such as "4094,9" reaches the model unconverted and its
    // error can quote the cell as written.
    for (const auto& [code, text] : cells)
        row.setValue(code, platform::text::Variant(text));
    return row;
}

class Network : public modeltest::ModelTest {
protected:
    // Hides the base function of the same name and fixes its arguments, so a bare rowErrors() in
    // these tests means the row built by descriptionRow.
    static std::vector<std::string> rowErrors() { return ModelTest::rowErrors(kRow, kSheet); }
};

TEST_F(Network, DottedAddressTest)
{
    struct Case {
        const char* text;
        std::uint32_t maximum;
        bool valid;
    };
    const Case cases[] = {
        {"1.2.3.4", 254, true},       {"254.254.254.254", 254, true}, {"10.0.0.01", 254, true},
        {"255.255.255.0", 255, true}, {"1.2.3.4.5", 254, false},      {"1.2.3", 254, false},
        {"1.2.3.4.", 254, false},     {"0.1.2.3", 254, false},        {"10.0.255.1", 254, false},
        {"10.0.0.256", 255, false},   {"0.0.0.0", 255, false},        {"", 254, false},
        {"1..2.3", 254, false},       {"a.b.c.d", 254, false},        {"-1.2.3.4", 254, false},
        {"1.-2.3.4", 254, false},     {"1.2.3.4 ", 254, false},       {"99999999999.1.1.1", 254, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidIpAddress(c.text, c.maximum), c.valid) << c.text << " / " << c.maximum;
}

TEST_F(Network, VlanPlusHundredAddresses)
{
    struct Case {
        const char* address;
        const char* shifted;
        bool reported;
    };
    // 154 + 100 gives 254, the largest result taken as it is. Above that the shift is reported and
    // the octet wraps at 256: 200 + 100 = 300 gives 44, while 155 and 156, which reach 255 and
    // 256, both give 1. An empty last octet counts as 0, text after the digits is dropped ("7x"
    // gives 107), and an address without a dot is all octet.
    const Case cases[] = {
        {"10.0.0.57", "10.0.0.157", false}, {"10.0.0.154", "10.0.0.254", false},
        {"10.0.0.155", "10.0.0.1", true},   {"10.0.0.156", "10.0.0.1", true},
        {"10.0.0.200", "10.0.0.44", true},  {"10.0.0.", "10.0.0.100", false},
        {"10.0.0.7x", "10.0.0.107", false}, {"57", "157", false},
    };
    for (const Case& c : cases) {
        resetErrors(false);
        // The message names the row's own address, not the one being shifted.
        const _mapColumnPCell row = descriptionRow({{"#general_ip", "192.168.1.1"}});
        // The function changes its argument as well as returning the result, so it gets a copy;
        // both are checked, and c.address still holds the octet from before the shift.
        std::string address = c.address;
        EXPECT_EQ(shiftIpForVlan(address, row), c.shifted) << c.address;
        EXPECT_EQ(address, c.shifted) << c.address;
        // Without a dot rfind gives npos, and npos + 1 wraps to 0, so "57" is taken whole.
        const std::string octet = std::string(c.address).substr(std::string(c.address).rfind('.') + 1);
        // The message quotes the octet before the shift, for example <155> and not 255.
        const std::vector<std::string> expected =
            c.reported ? std::vector<std::string>{"Пересчет последнего октета <" + octet +
                                                  "> для VLAN+100 оказался больше 254 у IP-адреса <192.168.1.1>."}
                       : std::vector<std::string>{};
        EXPECT_EQ(rowErrors(), expected) << c.address;
    }
}

TEST_F(Network, RowHasAnyTagLooksForAnyNameOfTheSet)
{
    const _mapColumnPCell row = descriptionRow({{"#general_ip", "10.0.0.1"}});
    const std::vector<stTagData> none;
    const std::vector<stTagData> other = {*codes::network::reserve_ip, *codes::network::general_mask};
    // The first tag is missing from the row and the second is present, so the search has to go on
    // past a miss.
    const std::vector<stTagData> hit = {*codes::network::reserve_ip, *codes::network::general_ip};
    EXPECT_FALSE(rowHasAnyTag(row, none));
    EXPECT_FALSE(rowHasAnyTag(row, other));
    EXPECT_TRUE(rowHasAnyTag(row, hit));
    EXPECT_FALSE(rowHasAnyTag(*g_rowEmpty, hit));
}

TEST_F(Network, SettingsOfOneRow)
{
    constexpr const char* kName = "Интерфейс eth0";
    // The flags go straight into checkNetworkSettings; the remaining fields say what it must
    // return, log and leave in the row.
    struct Case {
        const char* name;
        std::map<std::string, std::string> cells;
        // A clash with a taken address is an error only when both flags are set. With either one
        // off, the same row passes and logs nothing.
        bool reportDuplicate;
        bool registerIp;
        bool result;
        std::vector<std::string> errors;
        // Defaults to true so that only the cases whose VLAN cell is removed have to mention it.
        bool vlanKept = true;
    };
    // These two halves enclose the quoted value; the doubled spaces around the interface name
    // belong to the message and are compared exactly.
    const std::string badVlan = "Некорректный номер VLAN  Интерфейс eth0  <";
    const std::string vlanRange = ">. Номер может быть от 0 до 4094.";
    const Case cases[] = {
        {"all valid",
         {{"#general_vlan", "10"},
          {"#general_ip", "10.0.0.1"},
          {"#general_mask", "255.255.255.0"},
          {"#general_gateway", "10.0.0.254"}},
         true,
         true,
         true,
         {}},
        {"nothing given", {}, true, true, true, {}},
        {"VLAN 4094", {{"#general_vlan", "4094"}}, true, true, true, {}},
        {"VLAN 0", {{"#general_vlan", "0"}}, true, true, true, {}},
        // A fraction is no VLAN, like a text or a number past the 32-bit range.
        {"VLAN fraction", {{"#general_vlan", "4094,9"}}, true, true, true, {"Некорректное число = <4094,9>."}, false},
        {"VLAN 4095", {{"#general_vlan", "4095"}}, true, true, false, {badVlan + "4095" + vlanRange}},
        {"VLAN -1", {{"#general_vlan", "-1"}}, true, true, false, {badVlan + "-1" + vlanRange}},
        // A number past the 32-bit range is no number for the VLAN, like a text: quoted as the cell holds it, never
        // as the range's end, and gone from the row.
        {"VLAN far too large",
         {{"#general_vlan", "5000000000"}},
         true,
         true,
         true,
         {"Некорректное число = <5000000000>."},
         false},
        {"VLAN not a number", {{"#general_vlan", "abc"}}, true, true, true, {"Некорректное число = <abc>."}, false},
        {"IP octet 255",
         {{"#general_ip", "10.0.255.1"}},
         true,
         true,
         false,
         {"Некорректный 'IP-адрес'  Интерфейс eth0  <10.0.255.1>"}},
        {"mask",
         {{"#general_mask", "0.255.255.0"}},
         true,
         true,
         false,
         {"Некорректная 'Маска подсети'  Интерфейс eth0  <0.255.255.0>"}},
        {"mask all ones", {{"#general_mask", "255.255.255.255"}}, true, true, true, {}},
        {"gateway",
         {{"#general_gateway", "10.0.0.255"}},
         true,
         true,
         false,
         {"Некорректный 'Шлюз'  Интерфейс eth0  <10.0.0.255>"}},
        {"every value wrong",
         {{"#general_vlan", "5000"}, {"#general_ip", "1.2.3"}, {"#general_mask", "x"}, {"#general_gateway", "0.0.0.1"}},
         true,
         true,
         false,
         {badVlan + "5000" + vlanRange, "Некорректный 'IP-адрес'  Интерфейс eth0  <1.2.3>",
          "Некорректная 'Маска подсети'  Интерфейс eth0  <x>", "Некорректный 'Шлюз'  Интерфейс eth0  <0.0.0.1>"}},
        {"address taken, reported",
         {{"#general_ip", "10.0.0.5"}},
         true,
         true,
         false,
         {"IP-адрес Интерфейс eth0 <10.0.0.5>  уже используется для Основной подсети."}},
        {"address taken, not reported", {{"#general_ip", "10.0.0.5"}}, false, true, true, {}},
        {"address taken, not registering", {{"#general_ip", "10.0.0.5"}}, true, false, true, {}},
        {"same address written otherwise", {{"#general_ip", "10.0.0.05"}}, true, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetErrors(false);
        qorConfiguration config(true, false);
        // One address is already taken in every case; the duplicate cases use it, and the others
        // show that it stays untouched.
        config.m_usedIpAddresses.emplace("10.0.0.5", "Основной подсети");
        // Not const, because the check removes a VLAN that is no number.
        _mapColumnPCell row = descriptionRow(c.cells);
        namespace n = codes::network;
        EXPECT_EQ(config.checkNetworkSettings(row, *n::general_vlan, *n::general_ip, *n::general_mask,
                                              *n::general_gateway, kName, c.reportDuplicate, c.registerIp),
                  c.result);
        EXPECT_EQ(rowErrors(), c.errors);
        // A case without a VLAN cell expects none afterwards, whatever vlanKept says.
        EXPECT_EQ(row.contains("#general_vlan"), c.cells.contains("#general_vlan") && c.vlanKept);
        // The first network to register an address keeps it; only registering calls add addresses.
        EXPECT_EQ(config.m_usedIpAddresses.at("10.0.0.5"), "Основной подсети");
        const auto ip = c.cells.find("#general_ip");
        // An empty error list can stand for a registered address because, in these cases, each row
        // that has both an address and errors has a malformed or taken address. The seeded address
        // is left out, since its entry keeps the first owner's name.
        if (ip != c.cells.end() && c.registerIp && c.errors.empty() && ip->second != "10.0.0.5") {
            EXPECT_EQ(config.m_usedIpAddresses.at(ip->second), kName);
        } else {
            EXPECT_EQ(config.m_usedIpAddresses.size(), 1u);
        }
    }
}

TEST_F(Network, SubnetRow)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> cells;
        std::vector<std::string> errors;
        const char* mainIp; // "#general_ip" of m_subnetRow afterwards
        const char* reserveIp;
        // Whole addresses with their owners, unlike the shortened ones kept in the subnet row.
        std::map<std::string, std::string> registered;
    };
    const std::string main = "Основной подсети";
    const std::string reserve = "РЕЗЕРВНОЙ подсети";
    const Case cases[] = {
        {"both subnets",
         {{"#general_ip", "192.168.10.1"},
          {"#general_mask", "255.255.255.0"},
          {"#general_vlan", "10"},
          {"#reserve_ip", "192.168.20.1"},
          {"#reserve_gateway", "192.168.20.254"}},
         {},
         "192.168.10.",
         "192.168.20.",
         {{"192.168.10.1", main}, {"192.168.20.1", reserve}}},
        {"the same network",
         {{"#general_ip", "10.0.0.1"}, {"#reserve_ip", "10.0.0.2"}},
         {"'IP-адрес' Основной подсети не должен совпадать с РЕЗЕРВНЫМ."},
         "10.0.0.",
         "10.0.0.",
         {{"10.0.0.1", main}, {"10.0.0.2", reserve}}},
        {"no main address",
         {{"#general_mask", "255.255.255.0"}, {"#reserve_ip", "10.0.1.1"}},
         {"Не задан 'IP-адрес' Основной подсети."},
         "",
         "10.0.1.",
         {{"10.0.1.1", reserve}}},
        {"no reserve address",
         {{"#general_ip", "10.0.0.1"}},
         {"Не задан 'IP-адрес' РЕЗЕРВНОЙ подсети."},
         "10.0.0.",
         "",
         {{"10.0.0.1", main}}},
        // A refused subnet keeps nothing a node's address could be built from.
        {"main address wrong: nothing kept",
         {{"#general_ip", "10.0.0.300"}, {"#general_mask", "255.255.255.0"}, {"#reserve_ip", "10.0.0.5"}},
         {"Некорректный 'IP-адрес'  Основной подсети  <10.0.0.300>"},
         "",
         "10.0.0.",
         {{"10.0.0.5", reserve}}},
        {"reserve mask wrong: nothing of the reserve kept",
         {{"#general_ip", "10.0.0.1"}, {"#reserve_ip", "10.0.0.2"}, {"#reserve_mask", "0x10"}, {"#reserve_vlan", "5"}},
         {"Некорректная 'Маска подсети'  РЕЗЕРВНОЙ подсети  <0x10>"},
         "10.0.0.",
         "",
         {{"10.0.0.1", main}, {"10.0.0.2", reserve}}},
        {"both addresses equal",
         {{"#general_ip", "10.0.0.1"}, {"#reserve_ip", "10.0.0.1"}},
         {"'IP-адрес' Основной подсети не должен совпадать с РЕЗЕРВНЫМ."},
         "10.0.0.",
         "10.0.0.",
         {{"10.0.0.1", main}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetErrors(false);
        qorConfiguration config(true, false);
        const _mapColumnPCell row = descriptionRow(c.cells);
        config.checkSubnets(row);
        EXPECT_EQ(rowErrors(), c.errors);
        EXPECT_EQ(config.m_subnetRow.getText("#general_ip"), c.mainIp);
        EXPECT_EQ(config.m_subnetRow.getText("#reserve_ip"), c.reserveIp);
        // A network left without an address must have lost its VLAN, mask and gateway as well,
        // which covers both a missing address and a refused subnet.
        for (const char* network : {"general", "reserve"}) {
            if (!config.m_subnetRow.getText("#" + std::string(network) + "_ip").empty())
                continue;
            for (const char* part : {"_vlan", "_mask", "_gateway"})
                EXPECT_FALSE(config.m_subnetRow.contains("#" + std::string(network) + part)) << network << part;
        }
        // The shortened row keeps the position of the row it came from, even when a subnet was
        // refused.
        EXPECT_EQ(config.m_subnetRow.m_nRow, kRow);
        EXPECT_EQ(config.m_subnetRow.m_strSheet, kSheet);
        // Copied into a std::map to be compared as a whole, so an unexpected extra entry fails as
        // surely as a missing one.
        EXPECT_EQ(
            (std::map<std::string, std::string>(config.m_usedIpAddresses.begin(), config.m_usedIpAddresses.end())),
            c.registered);
        // The reader's row keeps what the workbook holds.
        for (const auto& [code, text] : c.cells)
            EXPECT_EQ(row.getText(code), text) << code;
    }
}

TEST_F(Network, SubnetAddressesAreTakenBeforeAnyNodeInterface)
{
    qorConfiguration config(true, false);
    // The network parts 10.0.0. and 10.0.1. differ, so this call logs nothing. The node row below
    // shares the same sheet and row number, and a message from here would show up in the final
    // comparison.
    config.checkSubnets(descriptionRow({{"#general_ip", "10.0.0.1"}, {"#reserve_ip", "10.0.1.1"}}));
    _mapColumnPCell node = descriptionRow({{"#general_ip", "10.0.0.1"}});
    namespace n = codes::network;
    // The address is compared with the full one registered by the subnet check, not with the
    // shortened form kept in m_subnetRow.
    EXPECT_FALSE(config.checkNetworkSettings(node, *n::general_vlan, *n::general_ip, *n::general_mask,
                                             *n::general_gateway, "Узел КП1", true, true));
    EXPECT_EQ(rowErrors(),
              std::vector<std::string>{"IP-адрес Узел КП1 <10.0.0.1>  уже используется для Основной подсети."});
}

} // namespace
} // namespace pellimor
