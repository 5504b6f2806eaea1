// IEC 60870-5-101/104 lines of a controller: slave and master rules by role and by port (101 serial, 104 on a
// virtual port), connection numbers and the master's ASDU tables, the reserve channel, the default slave device, the
// role check, and the addresses and ports the protocol can carry.
#include "IecFixture.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;

namespace iectest {

// Each test describes a line with iecLine, passes device rows to it with addDevice and then calls
// finishLine, where the tables that depend on the whole set of devices are written. Lines belong
// to the fixture's controller, whose network address is 12, unless a test puts another controller
// in its place.
class IecLineTest : public IecTest {
protected:
    // A node of the configuration that the following lines belong to.
    void useNode(const char* id, int address)
    {
        // The address decides everything else here: address 3 gives node row 93 and IP
        // 192.168.10.3.
        _mapColumnPCell node = modeltest::ModelTest::node(90 + address, id, "RV7", address);
        node.setValue("#general_ip", "192.168.10." + std::to_string(address));
        controller = model->addController(node, 0);
        // A fatal assertion can only be used in a function returning void, and it leaves this
        // helper, not the test that called it.
        ASSERT_NE(controller, nullptr);
    }
    // Copies of two tags that many of the expected columns are read by; the other tags are spelled
    // out where they are used.
    const std::string devNo = special::device_number_by_IEC->name;
    const std::string connection = special::tablenumberbymek->name;
};

const std::vector<std::string> none;

// Three device rows are given, but the slave tables hold the first alone. The others are still
// processed, counted and filled with defaults, and none of them is an error.
TEST_F(IecLineTest, ASerialSlaveLineWritesItsFirstDeviceRowOnly)
{
    intfMEK* line = iecLine(10, "A", "Слейв", {{"#interface_type", "RS232"}, {"src_#interface_type", "RS232"}});
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getTypeCode(), 0x900000u);
    EXPECT_FALSE(line->isIec104());
    // The second row carries a length of its own, which the line keeps.
    for (const auto& [number, cells] :
         {std::pair{11, Cells{}}, std::pair{12, Cells{{special::mek_Len_ASDU->name, 2}}}, std::pair{13, Cells{}}})
        EXPECT_NE(addDevice(line, number, "A", cells), nullptr);
    // The tables below are filled by the time the line is finished; all device rows have to be
    // processed before this.
    line->finishLine();

    const std::vector<std::string> tags = {"#module_addr",
                                           devNo,
                                           special::mek_type->name,
                                           special::mek_Len_ASDU->name,
                                           special::mek_Len_IEC->name,
                                           special::mek_Len_CAUSE->name,
                                           special::link_index->name};
    // The slave's own address is the controller's network address.
    EXPECT_EQ(table(tables::IEC101_104_Salve_DeviceCONFIG, tags),
              std::vector<std::string>{"11: 12 | 1 | МЭК101 | 1 | 2 | 1 | 1 |"});
    // This table belongs to the serial variant, and its 104 counterpart further down must stay
    // empty.
    EXPECT_EQ(table(tables::IEC101_104_Salve_IEC101_CONFIG, {devNo}), std::vector<std::string>{"11: 1 |"});
    EXPECT_EQ(table(tables::IEC101_104_Salve_ConfigASDU, {devNo, special::IgnoreRecord->name}),
              std::vector<std::string>{"11: 1 | false |"});
    // The device row's switch and the record's mark are one value: setting the one drops the record.
    for (_mapColumnPCell& r : rows) {
        if (r.m_nRow == 11)
            r.setValue(special::MekSlave_IgnoreBaseASDU->name, std::string("true"));
    }
    EXPECT_EQ(table(tables::IEC101_104_Salve_ConfigASDU, {special::IgnoreRecord->name}),
              std::vector<std::string>{"11: true |"});
    // No signals were given, so the discrete table holds the built-in row, shown with -1 because
    // no sheet row stands behind it.
    EXPECT_EQ(table(tables::IEC101_104_Salve_Discret,
                    {"#signal_globalnum", special::retr_IEC->name, special::mekslave_datatype->name,
                     special::mekslave_sporadic_datatype->name}),
              std::vector<std::string>{"-1: 1 | 1 | (01) Одноэлементная TC | (30) Одноэлементная TC + время 7 байт |"});
    EXPECT_EQ(count(tables::IEC101_104_Salve_IEC104_CONFIG), 0u);
    // The two counters differ on purpose: three rows were processed, one is active. Code that
    // needs the number of described devices cannot take the size of the active list for it.
    EXPECT_EQ(line->m_activeDeviceRows.size(), 1u);
    EXPECT_EQ(line->m_deviceCount, 3);
    // Collected by row number, so that the checks do not depend on the position of a row in the
    // container. Row 12 keeps its own length 2, while row 13 had none and got the default 1.
    std::map<int, std::string> lengths;
    for (const _mapColumnPCell& r : rows)
        lengths[r.m_nRow] = r.getText(special::mek_Len_ASDU->name);
    EXPECT_EQ(lengths[12], "2");
    EXPECT_EQ(lengths[13], "1");
    for (int number : {10, 11, 12, 13})
        EXPECT_EQ(errorsOf(number), none) << number;
}

TEST_F(IecLineTest, ATcpSlaveLineAttachesEveryDeviceAndListensOnTheLinePortOnly)
{
    intfMEK* line = iecLine(20, "V1", "Слейв");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isIec104());
    // The port cell was not given, so the line fills in the default 2404; device 21 below shows
    // the same port.
    EXPECT_EQ(line->row().getText("#port_transport"), "2404");
    EXPECT_EQ(line->row().getText("#interface_type"), "TCP_IP_SERVER");
    // Without an IP address the slave's device is filed with "0", which is not an error here,
    // unlike on a master line.
    addDevice(line, 21, "V1");
    addDevice(line, 22, "V1", {{"#ip_transport", "10.0.0.5"}, {"#port_transport", 2405}});
    // The device's own port is not objected to yet; the message appears only once the line is
    // finished, as the last check shows.
    EXPECT_EQ(errorsOf(22), none);
    line->finishLine();

    // Unlike on a serial line both devices are filed, and both carry device number 1. The two
    // tables below still take their single row from the first device.
    EXPECT_EQ(table(tables::IEC101_104_Salve_DeviceCONFIG,
                    {"#ip_transport", "#port_transport", devNo, special::mek_type->name}),
              (std::vector<std::string>{"21: 0 | 2404 | 1 | МЭК104 |", "22: 10.0.0.5 | 2405 | 1 | МЭК104 |"}));
    EXPECT_EQ(table(tables::IEC101_104_Salve_IEC104_CONFIG, {devNo}), std::vector<std::string>{"21: 1 |"});
    EXPECT_EQ(table(tables::IEC101_104_Salve_ConfigASDU, {devNo}), std::vector<std::string>{"21: 1 |"});
    // The last row added is device 22. A 104 line does not put an ASDU length into its device
    // rows, so the cell must be absent and not merely empty.
    EXPECT_EQ(rows.back().count(special::mek_Len_ASDU->name), 0u);
    EXPECT_EQ(errorsOf(21), none);
    EXPECT_EQ(errorsOf(22), std::vector<std::string>{"\"Порт приема\" для МЭК-Слейва задается на Магистрале."});
}

// A port given on the line's row and the messages it must cause; an empty list also means that the
// line is built.
struct PortCase {
    const char* name;
    // Holds a number or a text, so that values which are no readable port can be tried as well.
    Variant port;
    std::vector<std::string> errors;
};

class SlaveLinePort : public IecLineTest, public ::testing::WithParamInterface<PortCase> {};

// A port TCP cannot carry is refused with the line: no line, no link-layer row of it, nothing under its port.
TEST_P(SlaveLinePort, OnlyPortsTcpCanCarryAreTaken)
{
    // Counted beforehand, because the check is on the difference this line makes and not on what
    // the controller already has.
    const std::size_t lines = count(tables::LLC_Interfaces);
    intfMEK* line = iecLine(30, "V1", "Слейв", {{"#port_transport", GetParam().port}});
    // One flag drives all the checks: the line, its link-layer row and the entry under its port
    // must appear together or not at all.
    const bool carried = GetParam().errors.empty();
    EXPECT_EQ(line != nullptr, carried);
    EXPECT_EQ(errorsOf(30), GetParam().errors);
    EXPECT_EQ(controller->findInterface("V1") != nullptr, carried);
    EXPECT_EQ(count(tables::LLC_Interfaces), lines + (carried ? 1u : 0u));
    // A refused line leaves its port marked as unbuilt, so the controller can tell "V1" from a
    // port that was never described.
    EXPECT_EQ(controller->isUnbuiltLinePort("V1"), !carried);
}

// 1 and 65535 are the ends of the accepted range, 0 and 65536 the first values outside. 1e12 and
// "порт" fail one step earlier, when the cell is read as a number, and so get the number message
// and not the port message.
INSTANTIATE_TEST_SUITE_P(Ports, SlaveLinePort,
                         ::testing::Values(PortCase{"Registered", 2404, none}, PortCase{"Highest", 65535, none},
                                           PortCase{"Lowest", 1, none},
                                           PortCase{"Zero", 0, {"Некорректный TCP_IP 'Порт' <0>."}},
                                           PortCase{"PastTheRange", 65536, {"Некорректный TCP_IP 'Порт' <65536>."}},
                                           PortCase{"Negative", -1, {"Некорректный TCP_IP 'Порт' <-1>."}},
                                           PortCase{"Huge", 1e12, {"Некорректное число = <1000000000000>."}},
                                           PortCase{"Text", std::string("порт"), {"Некорректное число = <порт>."}}),
                         [](const ::testing::TestParamInfo<PortCase>& info) { return std::string(info.param.name); });

TEST_F(IecLineTest, ASlaveDeviceTakesRetranslationAndTimeSynchronisationFromItsLine)
{
    intfMEK* line = iecLine(40, "V1", "Слейв", {{"#retranslate_id", "ЦУС"}, {"#sync_by_iec", "да"}});
    ASSERT_NE(line, nullptr);
    // Both cells differ from the line's, so the overwriting can be seen: the device ends with
    // "ЦУС" and "да", and each cell that was replaced is reported.
    _mapColumnPCell& own = deviceRow(41, "V1", {{"#retranslate_id", "РДУ"}, {"#sync_by_iec", "нет"}});
    ASSERT_NE(line->processDeviceRow(own), nullptr);
    EXPECT_EQ(errorsOf(41), (std::vector<std::string>{"Ретрансляция не может быть задана для Устройства.",
                                                      " 'Cинхр. времени' не может быть задана для Устройства."}));
    EXPECT_EQ(own.getText("#retranslate_id"), "ЦУС");
    EXPECT_EQ(own.getText("#sync_by_iec"), "да");
    // The first row is the line's retranslation row, with its own common address; no default discrete then.
    ASSERT_EQ(controller->m_retranslationRows.size(), 1u);
    EXPECT_EQ(controller->m_retranslationRows.front().m_nRow, 41);
    EXPECT_EQ(controller->m_retranslationRows.front().getText(special::Retr_ThisCA->name), "12");
    // A line that retranslates has content of its own, so the built-in discrete must not be added.
    EXPECT_EQ(count(tables::IEC101_104_Salve_Discret), 0u);
    // A later device row of the line adds no second retranslation row, nor does the first row of another slave line
    // to the same direction; a line to another direction adds its own.
    addDevice(line, 42, "V1");
    // The further lines get ports of their own, 2406 and 2407. Retranslation rows are kept one per
    // direction and not one per line: "ЦУС" is already there, so the count stays at 1, and only
    // "РДУ" raises it to 2.
    addDevice(iecLine(45, "V4", "Слейв", {{"#retranslate_id", "ЦУС"}, {"#port_transport", 2406}}), 46, "V4");
    EXPECT_EQ(controller->m_retranslationRows.size(), 1u);
    addDevice(iecLine(47, "V5", "Слейв", {{"#retranslate_id", "РДУ"}, {"#port_transport", 2407}}), 48, "V5");
    ASSERT_EQ(controller->m_retranslationRows.size(), 2u);
    EXPECT_EQ(controller->m_retranslationRows.back().m_nRow, 48);

    // On a line without them the device keeps neither.
    intfMEK* plain = iecLine(43, "V2", "Слейв", {{"#port_transport", 2405}});
    _mapColumnPCell& second = deviceRow(44, "V2", {{"#retranslate_id", "РДУ"}, {"#sync_by_iec", "нет"}});
    // With nothing to take over from the line, the device's cells are removed, not left as typed;
    // both removals are reported.
    ASSERT_NE(plain->processDeviceRow(second), nullptr);
    EXPECT_EQ(errorsOf(44).size(), 2u);
    EXPECT_EQ(second.count("#retranslate_id") + second.count("#sync_by_iec"), 0u);
}

// The parameter says whether the system already has a GPS time source.
class SlaveTimeSync : public IecLineTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SlaveTimeSync, ASlaveLineGivesWayToAGpsTimeSource)
{
    const bool gps = GetParam();
    // The source has to be in the model before the device row is processed, since that is where
    // the conflict is decided.
    if (gps)
        model->addTimeSyncSource(controller->nodeRow(), 1);
    intfMEK* line = iecLine(50, "V1", "Слейв", {{"#retranslate_id", "ЦУС"}, {"#sync_by_iec", "да"}});
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(model->m_timeSourceNodes.count("192.168.10.12"), 1u);
    _mapColumnPCell& device = deviceRow(51, "V1", {});
    ASSERT_NE(line->processDeviceRow(device), nullptr);
    if (gps) {
        EXPECT_EQ(errorsOf(51), std::vector<std::string>{"Нельзя принимать синхр. времени по данному протоколу т.к. в "
                                                         "системе уже присутствует сервер NTP-GPS."});
        // The refusal has two halves, and both are needed: the cell inherited from the line is
        // dropped from the device, and the node is taken out of the time sources.
        EXPECT_EQ(device.count("#sync_by_iec"), 0u);
        EXPECT_EQ(model->m_timeSourceNodes.count("192.168.10.12"), 0u);
    } else {
        EXPECT_EQ(errorsOf(51), none);
        EXPECT_EQ(device.getText("#sync_by_iec"), "да");
        EXPECT_EQ(model->m_timeSourceNodes.count("192.168.10.12"), 1u);
    }
}

// Bool() yields false and true, so both branches of the test are run.
INSTANTIATE_TEST_SUITE_P(Sources, SlaveTimeSync, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "WithGps" : "WithoutGps");
});

TEST_F(IecLineTest, MasterDevicesOfOneConnectionShareAnAsduTable)
{
    intfMEK* line = iecLine(60, "V3", "Мастер");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getTypeCode(), 0xA00000u);
    EXPECT_EQ(line->row().getText("#interface_type"), "TCP_IP_CLIENT");
    addDevice(line, 61, "V3", {{"#module_addr", 1}, {"#ip_transport", "10.0.0.1"}});
    addDevice(line, 62, "V3", {{"#module_addr", 2}, {"#ip_transport", "10.0.0.2"}});
    // The port is written out here and left to the default in row 61, so the comparison must be
    // made on the filled-in values, or the two would count as different connections.
    addDevice(line, 63, "V3", {{"#module_addr", 3}, {"#ip_transport", "10.0.0.1"}, {"#port_transport", 2404}});
    line->finishLine();

    const std::vector<std::string> tags = {"#module_addr", connection, devNo, special::MekMaster_TableIndex->name};
    // Connection 1 has two devices, so they go to its ASDU table together. Connection 2 has a
    // single device, which goes to the other table below, and that is why no ASDU table numbered 2
    // exists.
    EXPECT_EQ(table(tables::IEC101_104_Master_ConfigASDU, tags, 0, 1),
              (std::vector<std::string>{"61: 1 | 1 | 1 | 1 |", "63: 3 | 1 | 3 | 3 |"}));
    EXPECT_EQ(table(tables::IEC101_104_Master_ConfigASDU_Ver1, tags), std::vector<std::string>{"62: 2 | 2 | 2 | 2 |"});
    EXPECT_EQ(count(tables::IEC101_104_Master_ConfigASDU, 0, 2), 0u);
    EXPECT_EQ(
        table(tables::IEC101_104_Master_DeviceCONFIG, {"#ip_transport", "#port_transport", special::mek_type->name}),
        (std::vector<std::string>{"61: 10.0.0.1 | 2404 | МЭК104 |", "62: 10.0.0.2 | 2404 | МЭК104 |",
                                  "63: 10.0.0.1 | 2404 | МЭК104 |"}));
    // One row per device and not per connection: devices 61 and 63 share a connection and still
    // have a row each.
    EXPECT_EQ(count(tables::IEC101_104_Master_IEC104_CONFIG), 3u);
    // Each main device polls in a table of its own, numbered as the device.
    for (int number : {1, 2, 3})
        EXPECT_EQ(count(tables::IEC101_104_Master_PollingCylcleTC_TI, 0, number), 1u) << number;
    for (int number : {60, 61, 62, 63})
        EXPECT_EQ(errorsOf(number), none) << number;
}

// A serial port has no IP address to compare, so devices are not grouped: 71 and 72 get
// connections 1 and 2, and each lands in the table for connections with one device.
TEST_F(IecLineTest, OnASerialMasterLineEveryDeviceIsItsOwnConnection)
{
    intfMEK* line = iecLine(70, "B", "Мастер", {{"#interface_type", "RS485"}, {"src_#interface_type", "RS485"}});
    ASSERT_NE(line, nullptr);
    addDevice(line, 71, "B", {{"#module_addr", 5}});
    addDevice(line, 72, "B", {{"#module_addr", 6}});
    line->finishLine();
    EXPECT_EQ(table(tables::IEC101_104_Master_ConfigASDU_Ver1, {"#module_addr", connection, special::mek_type->name}),
              (std::vector<std::string>{"71: 5 | 1 | МЭК101 |", "72: 6 | 2 | МЭК101 |"}));
    // Again one configuration row for each device, as on the TCP line.
    EXPECT_EQ(count(tables::IEC101_104_Master_IEC101_CONFIG), 2u);
    EXPECT_EQ(errorsOf(71), none);
}

// The address cells of one device row and the messages expected for them.
struct MasterIpCase {
    const char* name;
    Cells cells;
    std::vector<std::string> errors;
};

class MasterIp : public IecLineTest, public ::testing::WithParamInterface<MasterIpCase> {};

TEST_P(MasterIp, AMasterDeviceOnTcpNeedsItsIpAddress)
{
    intfMEK* line = iecLine(80, "V3", "Мастер");
    ASSERT_NE(line, nullptr);
    // A copy, because the parameter is const and a cell is added to it.
    Cells cells = GetParam().cells;
    // A good common address in every case, so that whatever is reported comes from the IP address.
    cells.emplace_back("#module_addr", 1);
    // A missing or malformed IP address is reported only, in contrast to a common address or a
    // port out of range, which costs the device.
    ASSERT_NE(addDevice(line, 81, "V3", cells), nullptr);
    EXPECT_EQ(errorsOf(81), GetParam().errors);
    // The row is processed all the same.
    EXPECT_EQ(count(tables::IEC101_104_Master_DeviceCONFIG), 1u);
}

// Used by the test of the unsupported role as well, whose device rows are checked by the same
// rule.
const std::string ipMissing = "Для устройства протокола МЭК-Мастер обязательно должен быть задан IP-адрес.";

// "0" gets two messages, because it counts as not given and is also no valid address. "10.0.0" is
// given but malformed and gets one.
INSTANTIATE_TEST_SUITE_P(
    Addresses, MasterIp,
    ::testing::Values(MasterIpCase{"Given", {{"#ip_transport", "10.0.0.9"}}, none},
                      MasterIpCase{"Missing", {}, {ipMissing}},
                      MasterIpCase{"Zero", {{"#ip_transport", "0"}}, {ipMissing, "Некорректный 'IP-адрес'     <0>"}},
                      MasterIpCase{
                          "Malformed", {{"#ip_transport", "10.0.0"}}, {"Некорректный 'IP-адрес'     <10.0.0>"}}),
    [](const ::testing::TestParamInfo<MasterIpCase>& info) { return std::string(info.param.name); });

TEST_F(IecLineTest, AMasterDeviceWithAReserveAddressGetsAReserveChannel)
{
    // Moves the test to a node with address 3, which the link signal number below is computed
    // from.
    useNode("КП3", 3);
    intfMEK* line = iecLine(90, "V3", "Мастер");
    ASSERT_NE(line, nullptr);
    // The reserve channel has its own IP, port and common address cells. The device number 2 is
    // given explicitly, because it too enters the computed number.
    devIEC* main = addDevice(line, 91, "V3",
                             {{"#module_addr", 7},
                              {"#module_num", 2},
                              {"#ip_transport", "10.0.0.1"},
                              {"#rsrv_ip_transport", "10.0.1.1"},
                              {"#rsrv_port_transport", 2410},
                              {"#rsrv_asdu", 8}});
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(errorsOf(91), none);
    // The reserve device needs a row no sheet describes, so the line owns it; the assertion guards
    // the front() that follows.
    ASSERT_EQ(line->m_ownedRows.size(), 1u);
    _mapColumnPCell& reserveRow = line->m_ownedRows.front();
    // Goes from the row back to the object made for it, which allows the check that main and
    // reserve are linked to exactly this one.
    auto* reserve = dynamic_cast<devIEC*>(getRowTypePointer(reserveRow, "test", true));
    ASSERT_NE(reserve, nullptr);
    EXPECT_EQ(main->m_reserveDevice, reserve);
    EXPECT_TRUE(reserve->isReserveDevice());
    EXPECT_FALSE(main->isReserveDevice());
    // Signal rows find the main device by its address, never the reserve one.
    EXPECT_EQ(controller->getDeviceByNum("V3", 7, "test"), main);

    // 3 × 1050 + 2 × 10 − 1009: the main device's link signal; the reserve channel's is ten on.
    EXPECT_EQ(table(tables::RangeReserve_DStatus, {special::BufferValue1->name, special::BufferValue2->name}, 0),
              std::vector<std::string>{"91: 2161 | 2171 |"});
    // Both rows show sheet row 91, since the reserve row stands for the same description. The
    // reserve one has address 8, port 2410 and a connection of its own, and it refers to the main
    // device through 2161, the link signal number computed above. The main row leaves that column
    // empty.
    EXPECT_EQ(table(tables::IEC101_104_Master_DeviceCONFIG, {"#module_addr", "#ip_transport", "#port_transport",
                                                             special::mekmaster_reservnum->name, connection}),
              (std::vector<std::string>{"91: 7 | 10.0.0.1 | 2404 |  | 1 |", "91: 8 | 10.0.1.1 | 2410 | 2161 | 2 |"}));
    EXPECT_EQ(count(tables::IEC101_104_Master_IEC104_CONFIG), 2u);
    // Polling is set up for the main device alone, while the 104 configuration above has a row for
    // both channels.
    EXPECT_EQ(count(tables::IEC101_104_Master_PollingCylcleTC_TI, 0, 1), 1u);
    EXPECT_EQ(count(tables::IEC101_104_Master_PollingCylcleTC_TI, 0, 2), 0u);
    // The controller numbers the reserve channel as a module of its own: that number marks the reserve copies of
    // the main device's signals.
    EXPECT_GT(reserveRow.getNumber("#module_num"), 0);
    // Must differ from the main device's 2, or the reserve copies of its signals could not be told
    // from the originals.
    EXPECT_NE(reserveRow.getText("#module_num"), "2");
}

TEST_F(IecLineTest, TheBalancedRoleIsRefusedAndTheLineWritesNoAsduTables)
{
    // The line is built in spite of the refused role, so its rows can still be checked; its type
    // code is neither the slave's 0x900000 nor the master's 0xA00000.
    intfMEK* line = iecLine(100, "V3", "Балансный");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getTypeCode(), 0x800000u);
    EXPECT_EQ(errorsOf(100),
              (std::vector<std::string>{"Для 'Протокола'  <МЭК>  'Роль'  <Балансный>  не поддерживается.",
                                        "Не найден 'Протокол'  <МЭК Балансный>."}));
    // Its device rows follow the master's rules.
    addDevice(line, 101, "V3", {{"#module_addr", 1}});
    // Pins the first message only: the device was given no IP address, which the master's rules
    // demand.
    EXPECT_EQ(errorsOf(101).front(), ipMissing);
    // Finishing must not fall back to the master's output: no ASDU tables and no default read row
    // either, although the device has no signals.
    line->finishLine();
    EXPECT_EQ(count(tables::IEC101_104_Master_ConfigASDU_Ver1), 0u);
    EXPECT_EQ(count(tables::IEC101_104_Master_ConfigASDU), 0u);
    EXPECT_EQ(count(tables::IEC101_104_Master_ParamCONFIG_READ), 0u);
}

TEST_F(IecLineTest, ASlaveLineWithoutDevicesGetsOneFromItsOwnRowAndItsSignalRowsFindIt)
{
    intfMEK* line = iecLine(110, "V1", "Слейв");
    ASSERT_NE(line, nullptr);
    // Signals are read before the default device exists. The row asks for module 99, which the
    // line does not have, and must be kept until the line is finished.
    _mapColumnPCell& signal = rows.emplace_back(7, "Signals");
    for (const auto& [tag, value] : Cells{{"#signal_type", "BI"},
                                          {"#signal_globalnum", 3},
                                          {"src_#signal_globalnum", 3},
                                          {"#magistral", "V1"},
                                          {"#module_num", 99},
                                          {"#module_channel", "#клиенты"}})
        signal.setValue(tag, value);
    // The row is accepted and parked with the line; the missing device index below shows that it
    // has not been given to a device yet.
    ASSERT_TRUE(controller->addSignalRow(signal, false));
    ASSERT_EQ(line->m_lineSignalRows.size(), 1u);
    EXPECT_EQ(line->m_lineSignalRows.front().count(special::NORIK_DeviceIndex->name), 0u);

    // The default device must be made before the parked signal rows are handed over, because they
    // take their device from it.
    line->finishLine();
    ASSERT_EQ(line->m_ownedRows.size(), 1u);
    const _mapColumnPCell& device = line->m_ownedRows.front();
    // The device row carries the number of the line's row, 110, so messages about the device would
    // lead to the line's description.
    EXPECT_EQ(device.m_nRow, 110);
    EXPECT_EQ(device.getText("#module_type"), "IEC");
    EXPECT_EQ(device.getText("src_#module_type"), "IEC");
    EXPECT_EQ(device.getText("#ip_transport"), "0");
    // No address was described, so the device takes the controller's own, 12.
    EXPECT_EQ(device.getText("#module_addr"), "12");
    EXPECT_EQ(table(tables::IEC101_104_Salve_DeviceCONFIG, {"#ip_transport", "#port_transport"}),
              std::vector<std::string>{"110: 0 | 2404 |"});
    // The parked signal is not a signal of the protocol's discrete table, so the built-in discrete
    // is still written.
    EXPECT_EQ(count(tables::IEC101_104_Salve_Discret), 1u);
    // The signal row now names the default device and reaches it.
    const _mapColumnPCell& handed = line->m_lineSignalRows.front();
    // The 99 is replaced by the device's address, 12, while the index cell takes the device's
    // module number; the two are separate values.
    EXPECT_EQ(handed.getText("#module_num"), "12");
    EXPECT_EQ(handed.getText(special::NORIK_DeviceIndex->name), device.getText("#module_num"));
    EXPECT_EQ(modeltest::ModelTest::rowErrors(7, "Signals"), none);
    // A slave line without devices is a valid description and must not be reported.
    EXPECT_EQ(errorsOf(110), none);
}

// One device row on a TCP or a serial master line, the messages it causes and whether the device
// is kept.
struct AddressCase {
    const char* name;
    const char* port;
    Cells cells;
    std::vector<std::string> errors;
    // Decides all the counts in the test: a refused device must leave no trace in any of the
    // tables.
    bool attached;
};

class CommonAddress : public IecLineTest, public ::testing::WithParamInterface<AddressCase> {};

// An address the protocol cannot carry is reported and nothing of the device is written, neither its rows nor its
// link-status signal; 104 and 101 with a two-octet common address carry up to 65535, 101 with one octet up to 255.
TEST_P(CommonAddress, OnlyAddressesTheProtocolCarriesAreWritten)
{
    const AddressCase& c = GetParam();
    // Ports beginning with "V" are virtual and run 104; the others are serial and need an
    // interface type.
    const bool serial = c.port[0] != 'V';
    Cells lineCells;
    if (serial)
        lineCells = {{"#interface_type", "RS485"}, {"src_#interface_type", "RS485"}};
    intfMEK* line = iecLine(120, c.port, "Мастер", lineCells);
    ASSERT_NE(line, nullptr);
    Cells cells = c.cells;
    // Supplied so that the missing-IP message does not mix with the messages about the address or
    // port.
    if (!serial)
        cells.emplace_back("#ip_transport", "10.0.0.1");
    // The line itself may already have registered discretes, so only the increase caused by the
    // device is checked.
    const std::size_t discretes = controller->m_registeredDiscrets.size();
    EXPECT_EQ(addDevice(line, 121, c.port, cells) != nullptr, c.attached);
    EXPECT_EQ(count(tables::NORIK_Devices), c.attached ? 1u : 0u);
    // An attached device registers its link discrete and its state, operator-command and blocking discretes.
    EXPECT_EQ(controller->m_registeredDiscrets.size(), discretes + (c.attached ? 4u : 0u));
    const std::vector<std::string> errors = errorsOf(121);
    // For unreadable numbers the count of messages is left open and each must have the expected
    // text; for all other cases the list must match exactly.
    if (c.errors.size() == 1 && c.errors.front().starts_with("Некорректное число")) {
        // The base reports a number it cannot read each time it reads the cell.
        ASSERT_FALSE(errors.empty());
        for (const std::string& error : errors)
            EXPECT_EQ(error, c.errors.front());
    } else {
        EXPECT_EQ(errors, c.errors);
    }
    EXPECT_EQ(count(tables::IEC101_104_Master_DeviceCONFIG), c.attached ? 1u : 0u);
    EXPECT_EQ(count(tables::IEC101_104_Master_PollingCylcleTC_TI), c.attached ? 1u : 0u);
    // The line must not keep a refused device either, or finishing it would write rows for that
    // device.
    EXPECT_EQ(line->m_devices.size(), c.attached ? 1u : 0u);
    line->finishLine();
    // Checked after finishing, since this table is written there; the attached device is the only
    // one on its connection and so belongs in this table.
    EXPECT_EQ(count(tables::IEC101_104_Master_ConfigASDU_Ver1), c.attached ? 1u : 0u);
}

// Also the message for addresses that are too low: -1 on TCP reads "от 1 до 65535". The upper
// limit is the only part that depends on the line and its address length.
std::string tooHigh(const char* address, int highest)
{
    return "Недопустимый 'Адрес' <" + std::string(address) + ">. Адрес может быть от 1 до " + std::to_string(highest) +
           ".";
}

// Serial lines use one octet unless the row says otherwise, so 255 passes and 256 fails; with a
// length of 2 the limit moves to 65535. A huge but readable address, 1e12, gets the range message
// with its full value, while a text gets the number message. The last cases keep the address good
// and break the port, which refuses the device just the same.
INSTANTIATE_TEST_SUITE_P(
    Addresses, CommonAddress,
    ::testing::Values(
        AddressCase{"Tcp65535", "V3", {{"#module_addr", 65535}}, none, true},
        AddressCase{"Tcp65536", "V3", {{"#module_addr", 65536}}, {tooHigh("65536", 65535)}, false},
        AddressCase{"TcpNegative", "V3", {{"#module_addr", -1}}, {tooHigh("-1", 65535)}, false},
        AddressCase{"TcpHuge", "V3", {{"#module_addr", 1e12}}, {tooHigh("1000000000000", 65535)}, false},
        AddressCase{"TcpText", "V3", {{"#module_addr", "КП"}}, {"Некорректное число = <КП>."}, false},
        AddressCase{"Serial255", "B", {{"#module_addr", 255}}, none, true},
        AddressCase{"Serial256", "B", {{"#module_addr", 256}}, {tooHigh("256", 255)}, false},
        AddressCase{"SerialTwoOctets", "B", {{"#module_addr", 65535}, {special::mek_Len_ASDU->name, 2}}, none, true},
        AddressCase{"SerialTwoOctetsPast",
                    "B",
                    {{"#module_addr", 65536}, {special::mek_Len_ASDU->name, 2}},
                    {tooHigh("65536", 65535)},
                    false},
        AddressCase{"OwnPortZero",
                    "V3",
                    {{"#module_addr", 1}, {"#port_transport", 0}},
                    {"Некорректный TCP_IP 'Порт' <0>."},
                    false},
        AddressCase{"OwnPort65536",
                    "V3",
                    {{"#module_addr", 1}, {"#port_transport", 65536}},
                    {"Некорректный TCP_IP 'Порт' <65536>."},
                    false},
        AddressCase{"OwnPortText",
                    "V3",
                    {{"#module_addr", 1}, {"#port_transport", "порт"}},
                    {"Некорректное число = <порт>."},
                    false}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

TEST_F(IecLineTest, ANodeTheProgramGeneratedIsNotCheckedForAddresses)
{
    _mapColumnPCell node = modeltest::ModelTest::node(95, "ГЕН", "RV7", 60);
    // The origin is the point of this test: the same device on a node from the workbook would be
    // refused.
    controller = model->addController(node, kOriginGenerated);
    ASSERT_NE(controller, nullptr);
    intfMEK* line = iecLine(130, "V3", "Мастер");
    ASSERT_NE(line, nullptr);
    // 70000 lies above the 65535 that 104 can carry, yet the device is made, nothing is reported
    // and its configuration row is written.
    ASSERT_NE(addDevice(line, 131, "V3", {{"#module_addr", 70000}, {"#ip_transport", "10.0.0.1"}}), nullptr);
    EXPECT_EQ(errorsOf(131), none);
    EXPECT_EQ(count(tables::IEC101_104_Master_DeviceCONFIG), 1u);
}

} // namespace iectest
