// The retranslation of a direction on the devices that carry it: the line kinds registered, the slave tables with
// their extra table sets per common address, the client entry, the addresses a line cannot carry, the capture line,
// the block discrete, the AIST common address of a row, and the deferred errors shown for the lines reached.
#include "../lines/IecFixture.h"
#include "RetranslationTestSupport.h"

#include "catalogue/Globals.h"
#include "devices/devIEC.h"
#include "kernel/stRetranslation.h"
#include "lines/intfMEK.h"
#include "retranslation/AistRetranslationNumbering.h"
#include "retranslation/RetranslationClient.h"
#include "vocabulary/SpecialTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace pellimor;
using iectest::Cells;

namespace {

// The three values serve both as members of m_setLineKinds and as keys of m_mapErrors, so an error
// filed under a key concerns lines of that kind. kIecTwoByte is kIec with 0x20 added, yet sets and
// maps treat the two as unrelated entries.
constexpr int kAist = 0x80;
constexpr int kIec = 0x800000;
constexpr int kIecTwoByte = 0x800020;

// The tests here go through one fixed order: fill the lists of a direction, add a slave line with
// its device, call finishLine(), then controller->buildRetranslations(), and only then read the
// tables, clients and errors. The model and the controller come from the base fixture.
class BuildRetranslationTest : public iectest::IecTest {
protected:
    // Calling it again with the same name gives the same object, because the direction is entered
    // into the model under its lower-case name only once. SCADA is therefore found as "scada"
    // wherever a test goes to the model directly.
    stRetranslation& direction(const std::string& name) { return retrtest::direction(*model, name); }
    // A row of a direction's list as the per-signal step leaves it: on the given node, with its addresses (CA 0:
    // none), its workbook number N giving the base numbers.
    static _mapColumnPCell listRow(int sheetRow, int number, int ca, int ioa, const char* nodeId = "КП12",
                                   const char* type = "BI")
    {
        _mapColumnPCell r(sheetRow, "Signals");
        r.setValue("#node_id", std::string(nodeId));
        r.setValue("#signal_type", std::string(type));
        r.setValue("#signal_name", "S" + std::to_string(number));
        r.setValue("src_#signal_name", "S" + std::to_string(number));
        r.setValue("#signal_globalnum", number);
        // Number 1 gives the bases 100041 and 41, number 2 gives 100091 and 91. Tables are
        // expected to show one less than the base, so number 1 appears as 100040 for a discrete
        // and as 40 for an analog.
        r.setValue("#signalglobalnum_base", (number - 1) * 50 + 100041);
        r.setValue("#signalglobalnum_base_a", (number - 1) * 50 + 41);
        // CA 0 leaves the cell out instead of writing a zero. Tests that call count() on this cell
        // depend on the difference between an absent and a filled address.
        if (ca != 0)
            r.setValue(special::retr_CA->name, ca);
        r.setValue(special::retr_IEC->name, ioa);
        return r;
    }
    // A TCP slave line carrying the direction, with its first device.
    intfMEK* tcpSlave(int number, const char* port, int tcpPort, const char* id = "SCADA", const Cells& more = {})
    {
        Cells cells = {{"#port_transport", tcpPort}};
        // A null id makes a line that carries no direction at all. Tests use it for a neighbour
        // that merely occupies a port, or for a controller that has nothing to retranslate.
        if (id)
            cells.emplace_back("#retranslate_id", std::string(id));
        for (const auto& cell : more)
            cells.push_back(cell);
        intfMEK* line = iecLine(number, port, "Слейв", cells);
        addDevice(line, number + 1, port);
        // The line is returned unfinished, so the caller must still call finishLine() before
        // building the retranslations.
        return line;
    }
};

TEST_F(BuildRetranslationTest, ClientCodePacksAddressLineAndTask)
{
    // The address 12 fills the upper half as 0xC0000, the last argument 1 gives 0x800, and 0x8123
    // contributes 0x123 with its top bit gone. Together they make 0xC0923.
    EXPECT_EQ(retranslationClientCode(12, 0x8123, 1), 0xC0923u);
    // Oversized parts are cut and do not spill into their neighbours: 0x12345 keeps 0x2345, and
    // the lower half reads 0x7FFF because bit 15 stays clear even when the other two arguments
    // have all their bits set.
    EXPECT_EQ(retranslationClientCode(0x12345, 0xFFFF, 0x1F), 0x2345FFFFu & ~0x8000u) << "each part keeps its bits";
}

TEST_F(BuildRetranslationTest, FurtherCommonAddressesGetTableSetsInOrderOfFirstUse)
{
    stRetranslation& d = direction("SCADA");
    // Four discretes with the common addresses none, 5, 7 and 5, numbered 1 to 4 by row - 99.
    // Address 5 comes back after 7 to show that a known address reuses its set and does not open a
    // fourth one.
    for (const auto& [row, ca] : {std::pair{100, 0}, std::pair{101, 5}, std::pair{102, 7}, std::pair{103, 5}})
        d.m_lstTS.push_back(listRow(row, row - 99, ca, row));
    intfMEK* line = tcpSlave(10, "V1", 2404);
    line->finishLine();
    controller->buildRetranslations();

    // Collects the sheet rows stored in one table set of instance 0. A set that was never made
    // gives a null pointer and so reads as an empty list, the same as a set without rows.
    auto sheetRows = [this](int number) {
        std::vector<int> numbers;
        if (const TableRows* stored = tableRows(tables::IEC101_104_Salve_Discret, 0, number)) {
            for (const _mapColumnPCell& r : *stored)
                numbers.push_back(r.m_nRow);
        }
        return numbers;
    };
    EXPECT_EQ(sheetRows(1), std::vector<int>{100});
    // Rows 101 and 103 share address 5 and so share set 2, in list order. Row 102 with address 7
    // comes second among the new addresses and gets set 3.
    EXPECT_EQ(sheetRows(2), (std::vector<int>{101, 103}));
    EXPECT_EQ(sheetRows(3), std::vector<int>{102});
    // Each set has its own configuration entry, pairing the common address with the set number.
    // The base set keeps the line's address 12, the same number that is packed into the client
    // code below.
    EXPECT_EQ(table(tables::IEC101_104_Salve_ConfigASDU, {"#module_addr", special::device_number_by_IEC->name}),
              (std::vector<std::string>{"11: 12 | 1 |", "11: 5 | 2 |", "11: 7 | 3 |"}));
    // A table row carries the image number of the signal, one below its base.
    EXPECT_EQ(tableRows(tables::IEC101_104_Salve_Discret, 0, 1)->front().getText("#signal_globalnum"), "100040");
    // A row without a common address of its own uses the base table set, which stays.
    EXPECT_EQ(table(tables::IEC101_104_Salve_ConfigASDU, {special::IgnoreRecord->name}).front(), "11: false |");
    const std::vector<std::string> parameters =
        dump(tables::System_AddParm, {special::BufferValue1->name, special::BufferValue2->name});
    // Exactly one entry is expected, so the three table sets must not each add the parameter
    // again.
    EXPECT_EQ(std::count(parameters.begin(), parameters.end(), "20 | 1"), 1) << "the controller says it retranslates";

    const auto clients = model->m_dictionaries->get_ClientsList();
    // Further common addresses split the tables but not the receiver: one line carrying one
    // direction is one client, whatever the number of its table sets.
    ASSERT_EQ(clients->count(), 1);
    EXPECT_EQ(clients->item(0)->get_name(), "SCADA");
    // The identifier is rebuilt with the packing function from address 12, the slave task and 0,
    // and compared as 32 unsigned bits so that a high bit cannot turn the comparison into one of
    // signs.
    EXPECT_EQ(static_cast<std::uint32_t>(clients->item(0)->get_id()),
              retranslationClientCode(12, Globals::getTaskID("IEC101_104_Salve"), 0));
    EXPECT_EQ(d.m_setLineKinds, std::set<std::int32_t>{kIec});
}

TEST_F(BuildRetranslationTest, OnlyForeignCommonAddressesDropTheBaseTableSet)
{
    stRetranslation& d = direction("SCADA");
    // The only row has common address 5, while the line itself has 12, so nothing is left for the
    // base table set to hold.
    d.m_lstTI.push_back(listRow(100, 1, 5, 1, "КП12", "AI"));
    tcpSlave(10, "V1", 2404)->finishLine();
    controller->buildRetranslations();
    // The base set still has its entry and its number 1, so the set for address 5 is number 2 just
    // as it would be beside a used base set.
    EXPECT_EQ(table(tables::IEC101_104_Salve_ConfigASDU, {"#module_addr", special::device_number_by_IEC->name}),
              (std::vector<std::string>{"11: 12 | 1 |", "11: 5 | 2 |"}));
    // Dropping means marking: the base entry stays in the table with its ignore cell set to true,
    // where the test above expects false.
    EXPECT_EQ(table(tables::IEC101_104_Salve_ConfigASDU, {special::IgnoreRecord->name}).front(), "11: true |");
    // The analog has number 1, so its base is 41 and the stored image number is 40. It is looked
    // for in set 2, the one opened for address 5.
    EXPECT_EQ(tableRows(tables::IEC101_104_Salve_Analog, 0, 2)->front().getText("#signal_globalnum"), "40");
    // The rows are keyed first by the lower-case key of the direction and then by common address.
    // at() throws when the direction is missing, which also fails the test.
    const auto& byAddress = model->m_retranslationRowsByCa.at("scada");
    ASSERT_EQ(byAddress.count(5), 1u);
    const _mapColumnPCell& directionRow = byAddress.at(5).front();
    EXPECT_EQ(directionRow.getText("#module_channel"), "1");
    // The row made for a further address carries that address, 5, as its module number and the
    // table set, 2, as its device number, so the two must not be mixed up.
    EXPECT_EQ(directionRow.getText("#module_num"), "5");
    EXPECT_EQ(directionRow.getText(special::device_number_by_IEC->name), "2");
    EXPECT_EQ(directionRow.getText(special::base_master_listtype->name), "774");
}

TEST_F(BuildRetranslationTest, ADirectionWithoutSignalsStillGetsTheDefaultDiscrete)
{
    direction("SCADA");
    tcpSlave(10, "V1", 2404)->finishLine();
    controller->buildRetranslations();
    // With all lists of the direction empty the table still holds one single-point discrete,
    // signal number 1 at address 1. Its text starts with -1 because no row of the sheet stands
    // behind it.
    EXPECT_EQ(table(tables::IEC101_104_Salve_Discret,
                    {"#signal_globalnum", special::retr_IEC->name, special::mekslave_datatype->name}),
              std::vector<std::string>{"-1: 1 | 1 | (01) Одноэлементная TC |"});
}

// Rows whose addresses the line cannot carry are left out of its tables.
struct CarryCase {
    // The name becomes the suffix of the generated test, so it has to be unique and limited to
    // letters, digits and underscores.
    const char* name;
    bool serial;
    int ioa;
    int ca;
    bool written;
    // The kind expected to be registered does not depend on whether the row is written, since it
    // follows from the line and not from its signals.
    std::int32_t lineKind;
};

class CarryTest : public BuildRetranslationTest, public ::testing::WithParamInterface<CarryCase> {};

TEST_P(CarryTest, OnlyAddressesTheLineCanCarryAreWritten)
{
    const CarryCase& c = GetParam();
    stRetranslation& d = direction("SCADA");
    d.m_lstTS.push_back(listRow(100, 1, c.ca, c.ioa));
    // The serial line is built by hand because tcpSlave() gives each line a transport port. The
    // interface type is filled in both the plain and the src_ cell.
    if (c.serial) {
        intfMEK* line = iecLine(10, "A", "Слейв",
                                {{"#interface_type", "RS232"},
                                 {"src_#interface_type", "RS232"},
                                 {"#retranslate_id", std::string("SCADA")}});
        addDevice(line, 11, "A");
        line->finishLine();
    } else {
        tcpSlave(10, "V1", 2404)->finishLine();
    }
    controller->buildRetranslations();
    EXPECT_EQ(d.m_setLineKinds, std::set<std::int32_t>{c.lineKind});
    std::size_t written = 0;
    // A row with its own common address would land in a further set, so sets 1 to 3 are added up.
    // A refused row must give 0 in total, which also shows that the default discrete of an empty
    // direction does not take its place.
    for (int number = 1; number <= 3; ++number)
        written += count(tables::IEC101_104_Salve_Discret, 0, number);
    EXPECT_EQ(written, c.written ? 1u : 0u);
}

// The cases sit on the limits: 16777215 is the largest three-byte number, so 16777216 fails on
// TCP, and 65535 is the largest two-byte number. The address 70000 passes on TCP and fails on the
// serial line, so the line decides and not the row alone.
INSTANTIATE_TEST_SUITE_P(Lines, CarryTest,
                         ::testing::Values(CarryCase{"tcp_70000", false, 70000, 0, true, kIec},
                                           CarryCase{"tcp_16777216", false, 16777216, 0, false, kIec},
                                           CarryCase{"tcp_ca_65536", false, 1, 65536, false, kIec},
                                           CarryCase{"serial_65535", true, 65535, 0, true, kIecTwoByte},
                                           CarryCase{"serial_70000", true, 70000, 0, false, kIecTwoByte}),
                         [](const ::testing::TestParamInfo<CarryCase>& info) { return std::string(info.param.name); });

TEST_F(BuildRetranslationTest, RegisteredLineKindsFollowTheDevice)
{
    stRetranslation& d = direction("SCADA");
    // A null device is accepted and registers nothing, so a caller may pass on the result of a
    // failed device lookup.
    registerRetranslationLine(d, nullptr);
    EXPECT_TRUE(d.m_setLineKinds.empty());

    intfMEK* tcp = iecLine(10, "V1", "Слейв", {{"#port_transport", 2404}});
    qorDevice* tcpDevice = addDevice(tcp, 11, "V1");
    ASSERT_NE(tcpDevice, nullptr);
    EXPECT_EQ(retranslationLineKind(*tcpDevice), kIec);
    // The length is read from the device row at the time of the call: the same device was
    // three-byte a moment ago and is two-byte once the cell holds 2. It keeps that value for the
    // registrations below.
    tcpDevice->row().setValue(special::mek_Len_IEC->name, 2);
    EXPECT_EQ(retranslationLineKind(*tcpDevice), kIecTwoByte);

    intfMEK* serial = iecLine(20, "A", "Слейв", {{"#interface_type", "RS232"}, {"src_#interface_type", "RS232"}});
    qorDevice* serialDevice = addDevice(serial, 21, "A");
    ASSERT_NE(serialDevice, nullptr);
    // The length 3 is written on purpose to show that it has no effect here, because a serial
    // interface outweighs the cell.
    serialDevice->row().setValue(special::mek_Len_IEC->name, 3);
    EXPECT_EQ(retranslationLineKind(*serialDevice), kIecTwoByte) << "a serial line carries two-byte addresses";

    // Both devices count as two-byte by now, and the serial one is registered twice. The set still
    // ends with a single entry, so registering a line again does no harm.
    registerRetranslationLine(d, tcpDevice);
    registerRetranslationLine(d, serialDevice);
    registerRetranslationLine(d, serialDevice);
    EXPECT_EQ(d.m_setLineKinds, (std::set<std::int32_t>{kIecTwoByte}));
}

TEST_F(BuildRetranslationTest, AistDefaultAddressClashesAreReportedOncePerAddress)
{
    stRetranslation& d = direction("Up");
    // The index is filled directly, by common address, then signal kind, then signal number, which
    // bypasses the address check that normally fills it. Number 5 exists here without an address
    // and, in the next line, under address 3 with the same kind.
    d.m_mapRows[0][1].emplace(5, listRow(100, 1, 0, 5));
    d.m_mapRows[3][1].emplace(5, listRow(101, 2, 3, 5));
    // Number 6 also exists with and without an address, but as kind 2 here and kind 1 in the next
    // row, so it must not count as a clash.
    d.m_mapRows[3][2].emplace(6, listRow(102, 3, 3, 6));
    d.m_mapRows[0][1].emplace(6, listRow(103, 4, 0, 6));
    // Rows without a common address go out under the line's address, here 3, and so can collide
    // with rows that name 3 themselves. The second call must add nothing.
    checkAistDefaultAddress(d, 3);
    checkAistDefaultAddress(d, 3);
    ASSERT_EQ(d.m_mapErrors[kAist].size(), 1u) << "kinds are compared separately and an address once";
    EXPECT_EQ(d.m_mapErrors[kAist].front().text,
              "Ретр.:  Up.  (АИСТ).  Сигнал [ТС] с номером  <5>  уже существует (для СA по-умолч. = 3)");
    // The error is attached to row 100, the one without an address, and not to row 101, which
    // named address 3 explicitly.
    EXPECT_EQ(d.m_mapErrors[kAist].front().row.m_nRow, 100);
    // Without a module address the rows without a common address are not compared with themselves.
    checkAistDefaultAddress(d, 0);
    EXPECT_EQ(d.m_mapErrors[kAist].size(), 1u);
    // The kind 1 rows hold the numbers 5 and 6 without an address and only 5 under address 3, so
    // the intersection has one entry.
    EXPECT_EQ(intersectByNumber(d.m_mapRows[0][1], d.m_mapRows[3][1]).size(), 1u);
}

TEST_F(BuildRetranslationTest, AistKeepsTheCommonAddressARowHadAndAddsNone)
{
    stRetranslation& d = direction("SCADA");
    // The first row names address 3 itself and the second names none. The device below also has
    // address 3, so both must end up with 3 in the table.
    d.m_lstTS.push_back(listRow(100, 1, 3, 1));
    d.m_lstTS.push_back(listRow(101, 2, 0, 2));
    // This line is added through the controller directly, because tcpSlave() makes IEC lines. The
    // device must be accepted before finishLine() is called.
    qorInterface* line = controller->addInterface(iface(10, {{"#controller_port", "C"},
                                                             {"#protocol", "АИСТ"},
                                                             {"#role", "Слейв"},
                                                             {"#interface_type", "RS232"},
                                                             {"#retranslate_id", std::string("SCADA")}}),
                                                  std::string());
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->processDeviceRow(device(11, "C", "АИСТ", 3)), nullptr);
    line->finishLine();
    controller->buildRetranslations();
    EXPECT_EQ(dump(tables::AIST_Slave_CFG_TS, {special::retr_CA->name, special::retr_IEC->name}),
              (std::vector<std::string>{"3 | 1", "3 | 2"}));
    EXPECT_EQ(d.m_lstTS.front().getText(special::retr_CA->name), "3") << "the row's own common address stays";
    // The list belongs to the direction and not to one line. A default address written into it
    // would look like the row's own address to the next line that carries the direction.
    EXPECT_FALSE(d.m_lstTS.back().count(special::retr_CA->name)) << "the default address is written for the table only";
    EXPECT_EQ(d.m_setLineKinds, std::set<std::int32_t>{kAist});
    EXPECT_TRUE(d.m_setAist.count(3));
}

TEST_F(BuildRetranslationTest, CaptureLineTakesTheFirstFreePortAboveTheLine)
{
    stRetranslation& d = direction("SCADA");
    // The capture row is set directly on the direction, as a row without a common address and with
    // address 44, and no port for it is described anywhere.
    d.m_rowCaptureTU = listRow(100, 1, 0, 44);
    tcpSlave(10, "V1", 2404)->finishLine();
    // The second line carries no direction and is there only to occupy port 2405. The search
    // starts above 2404, so the first free port is 2406.
    tcpSlave(20, "V2", 2405, nullptr)->finishLine();
    controller->buildRetranslations();

    // The missing port is reported on the device row, yet the build goes on and makes the capture
    // line itself, under the next free name V3.
    EXPECT_EQ(errorsOf(11), std::vector<std::string>{"Для направления 'SCADA' не описан порт захвата ТУ."});
    qorInterface* capture = controller->findInterface("V3");
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->row().getText("#port_transport"), "2406");
    EXPECT_EQ(capture->getTypeCode(), linetype::kIecSlave);
    const _mapColumnPCell& deviceRow = controller->m_retranslationRows.front();
    // The device row of the original line must name the same port as the new capture line, since
    // this cell is what ties the two together.
    EXPECT_EQ(deviceRow.getText("#port_tu_transport"), "2406");
    EXPECT_EQ(d.m_rowCaptureTU.getText(special::Retr_Direction_TU->name), "true");
    // The capture command is written for the capture line's device, in that line's instance.
    EXPECT_EQ(count(tables::IEC101_104_Salve_DiscretTU, capture->m_instanceNumber), 1u);
    EXPECT_EQ(count(tables::IEC101_104_Salve_DiscretTU, 0), 0u);
}

TEST_F(BuildRetranslationTest, BlockDiscretIsNumberedFromItsSlotAndKeptWithItsNode)
{
    stRetranslation& d = direction("SCADA");
    direction("OTHER");
    _mapColumnPCell block = listRow(100, 1, 0, 0);
    // Checked first because the block number below depends on it: the base 100041 leads to 100020.
    ASSERT_EQ(block.getText("#signalglobalnum_base"), "100041");
    // The direction is addressed by its lower-case key, although it was made as SCADA.
    EXPECT_TRUE(model->addRetranslationBlockSignal(*controller, block, "scada"));
    EXPECT_EQ(d.m_nBlockTU, 100020);

    qorController* other = model->getControllerById("КП7");
    ASSERT_NE(other, nullptr);
    _mapColumnPCell second = listRow(101, 2, 0, 0, "КП7");
    // The second row breaks two rules at once, another controller and a direction that already has
    // its block discrete. Both errors are expected on the row, in this order, so the check does
    // not stop at the first.
    EXPECT_FALSE(model->addRetranslationBlockSignal(*other, second, "scada"));
    EXPECT_EQ(
        modeltest::ModelTest::rowErrors(101, "Signals"),
        (std::vector<std::string>{"Команды блокировки/захвата направлений ТУ должны находится на одном Контроллере.",
                                  "Для направления 'scada' дискрет блокировки уже описан."}));
    // A refused row must change neither the number nor the stored node row, otherwise the number
    // would point at a signal of another controller.
    EXPECT_EQ(d.m_nBlockTU, 100020);
    EXPECT_EQ(d.m_rowBlockTU.getText("#node_id"), "КП12") << "the node row stays with the number it names";

    // This row is on the right controller, so the unknown direction is the only reason to refuse
    // it. The message shows the identifier in upper case although it was passed in lower case.
    _mapColumnPCell unknown = listRow(102, 3, 0, 0);
    EXPECT_FALSE(model->addRetranslationBlockSignal(*controller, unknown, "nowhere"));
    EXPECT_EQ(modeltest::ModelTest::rowErrors(102, "Signals"),
              std::vector<std::string>{"\"Назначение сигнала\":   'Блок по ...', 'Захват ТУ ...' = Неизвестный "
                                       "идентификатор Ретрансляции  <NOWHERE>."});

    tcpSlave(10, "V1", 2404)->finishLine();
    controller->buildRetranslations();
    // The number found when the signal was added reaches the device row only now, so block signals
    // have to be added before the retranslations are built.
    EXPECT_EQ(controller->m_retranslationRows.front().getText(special::mekslave_blockdiscret->name), "100020");
    bool registered = false;
    // One matching discrete is enough, and both cells must match in the same row. The name uses
    // SCADA as the direction was made, not the lower-case key passed in.
    for (const _mapColumnPCell& r : controller->m_registeredDiscrets)
        registered |= r.getText("#signal_name") == "Блок по SCADA" && r.getText("#signal_globalnum") == "100020";
    EXPECT_TRUE(registered);
}

TEST_F(BuildRetranslationTest, AControllerWithoutRetranslationRowsSaysNothing)
{
    direction("SCADA");
    // The direction exists but the line does not name it, so neither the controller parameter nor
    // a client may appear.
    tcpSlave(10, "V1", 2404, nullptr)->finishLine();
    controller->buildRetranslations();
    const std::vector<std::string> parameters =
        dump(tables::System_AddParm, {special::BufferValue1->name, special::BufferValue2->name});
    EXPECT_EQ(std::count(parameters.begin(), parameters.end(), "20 | 1"), 0);
    EXPECT_EQ(model->m_dictionaries->get_ClientsList()->count(), 0);
}

TEST_F(BuildRetranslationTest, UnknownDirectionIsARowErrorWithoutClient)
{
    direction("SCADA");
    // The identifier matches no direction in the model. The error belongs to device row 11 and not
    // to line row 10, and the line is not registered as a client.
    tcpSlave(10, "V1", 2404, "Elsewhere")->finishLine();
    controller->buildRetranslations();
    EXPECT_EQ(errorsOf(11), std::vector<std::string>{"Неизвестный Идентификатор Ретрансляции  <Elsewhere>."});
    EXPECT_EQ(model->m_dictionaries->get_ClientsList()->count(), 0);
}

// Deferred errors are shown for the line kinds a direction reaches; a duplicate or a common address holds for
// two-byte lines too, the three-byte range only for three-byte lines.
struct ReportCase {
    const char* name;
    // The kinds are given directly, so the report can be tested without building a line for each
    // of them.
    std::set<std::int32_t> kinds;
    std::vector<int> rowsWithErrors;
};

class ReportTest : public BuildRetranslationTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportTest, ShowsTheErrorsOfTheLineKindsReached)
{
    stRetranslation& d = direction("SCADA");
    // The last field is the anyIecLine mark. Row 100 is filed under the three-byte kind like row
    // 101, but the mark makes it count for two-byte lines as well.
    d.m_mapErrors[kIec].push_back(errStruct{listRow(100, 1, 0, 1), "duplicate", true});
    d.m_mapErrors[kIec].push_back(errStruct{listRow(101, 1, 0, 1), "three-byte range", false});
    d.m_mapErrors[kIecTwoByte].push_back(errStruct{listRow(102, 1, 0, 1), "two-byte range", false});
    d.m_mapErrors[kAist].push_back(errStruct{listRow(103, 1, 0, 1), "aist", false});
    d.m_setLineKinds = GetParam().kinds;
    model->reportRetranslationErrors();
    std::vector<int> shown;
    // Rows are visited in ascending order, so the expected lists must be ascending too. A row is
    // noted once, however many errors it shows.
    for (int row = 100; row <= 103; ++row) {
        if (!modeltest::ModelTest::rowErrors(row, "Signals").empty())
            shown.push_back(row);
    }
    EXPECT_EQ(shown, GetParam().rowsWithErrors);
}

// For two_byte, row 100 comes in through its mark and row 102 through its own key, while 101 stays
// hidden. For aist the mark has no effect, as it extends to IEC lines only, and with no kind
// reached nothing is shown.
INSTANTIATE_TEST_SUITE_P(Kinds, ReportTest,
                         ::testing::Values(ReportCase{"none", {}, {}}, ReportCase{"three_byte", {kIec}, {100, 101}},
                                           ReportCase{"two_byte", {kIecTwoByte}, {100, 102}},
                                           ReportCase{"both", {kIec, kIecTwoByte}, {100, 101, 102}},
                                           ReportCase{"aist", {kAist}, {103}}),
                         [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

} // namespace
