// The lines of a controller: which Interface rows become which lines, with what physical and network level, aliases,
// LLC rows and family numbers; the link-signal slots; device addresses; attaching a device to its component; the
// controller-wide numbering and limits of device rows.
#include "../lines/LineFixture.h"

#include "kernel/ModelState.h"
#include "lines/LineFactory.h"
#include "lines/intfQOR.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using linetest::LineTest;

namespace {

// A line of a protocol whose class comes later, standing in for it in the factory with a fixed type code.
template <std::uint32_t Code> class FakeLine : public qorInterface {
public:
    using qorInterface::qorInterface;
    std::uint32_t getTypeCode() const override { return Code; }
    qorDevice* createDevice(_mapColumnPCell&) override { return nullptr; }
    void processDevice(_mapColumnPCell&) override {}
    static qorInterface* make(qorController* owner, _mapColumnPCell& row) { return new FakeLine(owner, row); }
};

// Enters a maker for a protocol for one test and puts the previous one back.
class ScopedLineMaker {
public:
    // The initialiser of m_previous also does the replacing, since setLineMaker returns the maker
    // it displaced. Only the pointer to the protocol name is kept, so the name must outlive this
    // object; string literals do.
    ScopedLineMaker(const char* protocol, LineMaker make)
        : m_protocol(protocol), m_previous(setLineMaker(protocol, make))
    {
    }
    // Runs on an early return from a failed ASSERT too, so a replaced maker cannot leak into the
    // tests that follow. Several of these objects in one test are undone in reverse order.
    ~ScopedLineMaker() { setLineMaker(m_protocol, m_previous); }

private:
    const char* m_protocol;
    LineMaker m_previous;
};

// One Interface row and what must come of it. An empty port, protocol, role or board means the row
// has no such cell. When made is false, the type code and the "After" fields are not compared;
// only the errors are.
struct LineCase {
    const char* name;
    const char* port;
    const char* protocol;
    const char* role;
    const char* board;
    bool made;
    std::uint32_t code;
    const char* roleAfter;     // "#role" after the line is set up
    const char* protocolAfter; // "#protocol" after the line is set up
    const char* boardAfter;
    const char* speedAfter;
    std::vector<std::string> errors;
};

class LineCreation : public LineTest, public ::testing::WithParamInterface<LineCase> {};

// Builds the row from the case, hands it to the controller and compares first the messages, then
// the finished line. The line is read through its own row, because setting it up rewrites cells:
// "qor" becomes "QOR", and the role "Мастер" becomes "QOR Мастер".
TEST_P(LineCreation, InterfaceRowBecomesItsLine)
{
    const LineCase& c = GetParam();
    _mapColumnPCell& r = iface(10, {});
    for (const auto& [tag, value] : {std::pair{"#controller_port", c.port}, std::pair{"#protocol", c.protocol},
                                     std::pair{"#role", c.role}, std::pair{"#interface_type", c.board}}) {
        // An empty value is skipped so that the cell is absent instead of present with empty text.
        // A filled one is entered twice, as the translated value and as the raw text under the
        // "src_" name.
        if (*value) {
            r.setValue(tag, std::string(value));
            r.setValue(std::string("src_") + tag, std::string(value));
        }
    }
    qorInterface* line = controller->addInterface(r, std::string());
    EXPECT_EQ(line != nullptr, c.made);
    // Compared before the early return below, so that refused rows have their messages checked as
    // well.
    EXPECT_EQ(errorsOf(10), c.errors);
    if (!line)
        return;
    EXPECT_EQ(line->getTypeCode(), c.code);
    EXPECT_EQ(line->row().getText("#role"), c.roleAfter);
    EXPECT_EQ(line->row().getText("#protocol"), c.protocolAfter);
    EXPECT_EQ(line->row().getText("#interface_type"), c.boardAfter);
    EXPECT_EQ(line->row().getText("#line_speed"), c.speedAfter);
    EXPECT_EQ(controller->findInterface(c.port), line);
}

const std::vector<std::string> none;

// The role picks the type code: 0xA000 for master, 0x9000 for slave, 0xC000 for balanced, and
// 0x8000 when the role is missing or unknown. In those last two cases the line is still made, with
// an error on its row. On the virtual ports V2 and V3 the protocol cell ends as "СТАФФИНГ"; an
// empty board becomes "UDP_IP", while a typed one is reported but kept. A missing protocol is
// expected to be reported twice, so the repeated text is no slip.
INSTANTIATE_TEST_SUITE_P(
    Rows, LineCreation,
    ::testing::Values(
        LineCase{"BusMasterLowerCase", "C", "qor", "Мастер", "RS485", true, 0xA000, "QOR Мастер", "QOR", "RS485",
                 "307200", none},
        LineCase{"BusSlaveOnMediumMl", "D", "QOR", "Слейв", "ML", true, 0x9000, "QOR Слейв", "QOR", "ML", "1200", none},
        LineCase{"BalancedOnVirtualPort", "V2", "QOR", "Балансный", "", true, 0xC000, "QOR Балансный", "СТАФФИНГ",
                 "UDP_IP", "307200", none},
        LineCase{"UnknownRole",
                 "C",
                 "QOR",
                 "Никакой",
                 "RS485",
                 true,
                 0x8000,
                 "Никакой",
                 "QOR",
                 "RS485",
                 "307200",
                 {"Не найден 'Протокол'  <QOR Никакой>."}},
        LineCase{"NoPort", "", "", "", "", false, 0, "", "", "", "", {"Нe задан 'Порт Контроллера'."}},
        LineCase{"NoProtocolTwice",
                 "C",
                 "",
                 "Мастер",
                 "",
                 false,
                 0,
                 "",
                 "",
                 "",
                 "",
                 {"Для магистрали не задан 'Протокол' \"Прикладного уровня\".",
                  "Для магистрали не задан 'Протокол' \"Прикладного уровня\"."}},
        LineCase{"UnknownProtocol",
                 "C",
                 "МЭК 103",
                 "Мастер",
                 "",
                 false,
                 0,
                 "",
                 "",
                 "",
                 "",
                 {"Неизвестный 'Протокол'  <МЭК 103>  \"Прикладного уровня\"."}},
        LineCase{"NoRole",
                 "C",
                 "QOR",
                 "",
                 "RS485",
                 true,
                 0x8000,
                 "",
                 "QOR",
                 "RS485",
                 "307200",
                 {"Для магистрали не задана 'Роль' \"Прикладного уровня\".", "Не найден 'Протокол'  <QOR >."}},
        LineCase{"PhysicalLevelOnVirtualPort",
                 "V3",
                 "QOR",
                 "Мастер",
                 "RS485",
                 true,
                 0xA000,
                 "QOR Мастер",
                 "СТАФФИНГ",
                 "RS485",
                 "307200",
                 {"Для 'Порта контроллера'  <V3> нельзя задавать параметры \"Физического уровня\"."}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// The model gives every controller its virtual link line as soon as it makes the controller: the node of the
// workbook, the default node and the operator-station stub alike.
TEST_F(LineTest, EveryControllerGetsItsVirtualLinkLineWithItsOwnEndAsDevice)
{
    // None of these nodes had a V16 row entered by the test. The line must therefore come from
    // making the controller, whichever way the node came about.
    for (qorController* node :
         {controller, model->getControllerById("КП7"), model->m_defaultController, model->m_operatorStation}) {
        ASSERT_NE(node, nullptr);
        SCOPED_TRACE(node->nodeRow().getText("#node_id"));
        const qorInterface* line = node->findInterface("V16");
        ASSERT_NE(line, nullptr);
        // The same code as a balanced QOR line in the table of line cases above.
        EXPECT_EQ(line->getTypeCode(), 0xC000u);
        // The device of the controller's own end, under module address 0.
        ASSERT_EQ(line->m_devices.size(), 1u);
        EXPECT_EQ(line->m_devices.count(0), 1u);
    }
    const qorInterface* line = controller->findInterface("V16");
    EXPECT_EQ(line->row().getText("#interface_type"), "UDP_IP");
    EXPECT_EQ(line->row().getText("#line_speed"), "307200");
    EXPECT_EQ(line->m_mediumTable.table, "M_UDP_IP");
    EXPECT_EQ(line->m_formatTable.table, "F_Staffing");
    EXPECT_EQ(line->m_protocolTable.table, "P_SDLC_B");
    // The line row went to Interfaces_V, Interface_Crypto, the medium's own table and Interfaces; the line now
    // works on the stored Interfaces row, which holds no module address.
    for (const TaskTable& table :
         {tables::LLC_Interfaces_V, tables::LLC_Interface_Crypto, tables::LLC_Interfaces, TaskTable("LLC", "__UDP")}) {
        const TableRows* stored = tableRows(table);
        ASSERT_NE(stored, nullptr) << table.table;
        EXPECT_EQ(stored->size(), 1u) << table.table;
    }
    // Compares addresses, not contents: a change made later through the line's row must land in
    // the stored table row and not in a separate copy.
    EXPECT_EQ(&line->row(), &tableRows(tables::LLC_Interfaces)->back());
    // The text ends in a bare separator because the last column, the module address, is empty.
    EXPECT_EQ(dump(tables::LLC_Interfaces,
                   {"#controller_port", "#interface_type", "#line_speed", "#line_bytesize", "#module_addr"}),
              std::vector<std::string>{"V16 | UDP_IP | 307200 | 1000 | "});
    // The own end's record in the base-slave component: address 0, module number 0, no IP address.
    EXPECT_EQ(dump(tables::Base_Slave_NoUse,
                   {"#controller_port", "#module_type", "#module_addr", "#module_num", "#ip_transport"}),
              std::vector<std::string>{"V16 | TolVANE | 0 | 0 | 0"});
    EXPECT_EQ(pellimor::errorStatus(), 0);
}

// When the line or the own end's device cannot be made, the controller stays without them and the run goes on.
TEST_F(LineTest, AVirtualLinkLineThatCannotBeMadeIsASystemError)
{
    const std::string text = "СИСТЕМНАЯ ОШИБКА!  qorConfiguration::processController =  Не удалось создать ";
    // The port is taken already: no second line.
    model->processController(*controller);
    EXPECT_EQ(logged(), (std::vector<std::string>{"ОШИБКА!!!   Магистраль по порту <V16> уже описана.  (-1)",
                                                  text + "ExtendedInterface."}));
    // The refused line must not add a second record for the controller's own end; the one from the
    // first pass stays alone.
    const TableRows* ownEnd = tableRows(tables::Base_Slave_NoUse);
    ASSERT_NE(ownEnd, nullptr);
    EXPECT_EQ(ownEnd->size(), 1u);

    // A line that makes no device for the own end: the line stays, without device and base-slave record.
    clearLog();
    // The fake maker has to be in place before addController, which makes the virtual line at
    // once. Its createDevice returns null, and that leads to the "ExtendedDevice" message instead
    // of the "ExtendedInterface" one above.
    const ScopedLineMaker qor("QOR", FakeLine<0xC000>::make);
    qorController* node = model->addController(modeltest::ModelTest::node(5, "КП9", "RV7", 9), 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(logged(), std::vector<std::string>{text + "ExtendedDevice."});
    ASSERT_NE(node->findInterface("V16"), nullptr);
    EXPECT_TRUE(node->findInterface("V16")->m_devices.empty());
    // A null table means that no base-slave row was filed for this node at all.
    EXPECT_EQ(node->findTable(tables::Base_Slave_NoUse), nullptr);
}

// Covers the two ways a port can have a second name. A virtual port remembers how the user typed
// it, so "v5" and "V5" lead to one line, while an entry in the alias table that was put there for
// a GSM board changes the message given when the port is taken.
TEST_F(LineTest, PortsAreTakenOnceAndVirtualPortsKeepTheirTypedNameAsAlias)
{
    _mapColumnPCell& first = iface(10, {{"#controller_port", "V5"}, {"#protocol", "QOR"}, {"#role", "Балансный"}});
    first.setValue("src_#controller_port", std::string("v5"));
    ASSERT_NE(controller->addInterface(first, std::string()), nullptr);
    // Needed beside the comparison that follows, which would also hold if both lookups returned
    // null.
    EXPECT_NE(controller->findInterface("v5"), nullptr);
    EXPECT_EQ(controller->findInterface("v5"), controller->findInterface("V5"));

    // The typed name of the port is no board: the second row is told the port is taken.
    _mapColumnPCell& second = iface(11, {{"#controller_port", "V5"}, {"#protocol", "QOR"}, {"#role", "Мастер"}});
    EXPECT_EQ(controller->addInterface(second, std::string()), nullptr);
    EXPECT_EQ(errorsOf(11), std::vector<std::string>{"Магистраль по порту <V5> уже описана."});

    // A port that a GSM board on C stands behind names the board in the message.
    controller->m_portAliases.emplace("C", "V15");
    _mapColumnPCell& board = iface(12, {{"#controller_port", "V15"}, {"#protocol", "QOR"}, {"#role", "Балансный"}});
    ASSERT_NE(controller->addInterface(board, std::string()), nullptr);
    _mapColumnPCell& again = iface(13, {{"#controller_port", "V15"}, {"#protocol", "QOR"}, {"#role", "Балансный"}});
    EXPECT_EQ(controller->addInterface(again, std::string()), nullptr);
    EXPECT_EQ(errorsOf(13),
              std::vector<std::string>{" 'Порт контроллера' <E15> занят платой 'RV7-GSM', интерфейса <C>."});
}

// A protocol whose maker is null is known but has no line class. Its rows give no line and no row
// error, just one log notice per protocol, and their ports are remembered so that device rows on
// them can be told from rows with a wrong port.
TEST_F(LineTest, LinesOfAProtocolNotBuiltYetAreNoticedOncePerKindAndTheirDevicesAreSkipped)
{
    // Whatever is built by now, these two protocols stand for the ones that are not.
    const ScopedLineMaker modbus("MODBUS", nullptr);
    const ScopedLineMaker iec("МЭК", nullptr);
    // Rows 10 and 11 name the same protocol in different letter case, so three rows must give two
    // notices.
    for (const auto& [number, port, protocol] :
         {std::tuple{10, "A", "MODBUS"}, std::tuple{11, "B", "modbus"}, std::tuple{12, "V1", "МЭК"}}) {
        _mapColumnPCell& r = iface(number, {{"#controller_port", port}, {"#protocol", protocol}, {"#role", "Мастер"}});
        EXPECT_EQ(controller->addInterface(r, std::string()), nullptr);
        EXPECT_TRUE(errorsOf(number).empty());
    }
    const std::string notice = " в этой версии Pellimor не формируются: строки таких магистралей и их устройств "
                               "пропущены.";
    EXPECT_EQ(logged(), (std::vector<std::string>{"Магистрали по протоколу <MODBUS>" + notice,
                                                  "Магистрали по протоколу <МЭК>" + notice}));
    // B belongs to the second MODBUS row, which printed no notice of its own, so the port is
    // recorded whether or not a notice is due. C had no row at all.
    EXPECT_TRUE(controller->isUnbuiltLinePort("B"));
    EXPECT_FALSE(controller->isUnbuiltLinePort("C"));
    EXPECT_EQ(errorStatus(), 0);
}

// The first half checks that a controller accepts one GPS line and becomes a time source through
// it. The second half adds lines of two protocols in turn and checks that each protocol counts its
// own lines from zero.
TEST_F(LineTest, TheSecondGpsLineIsRefusedAndFamiliesNumberTheirLinesEachOnItsOwn)
{
    const ScopedLineMaker gps("GPS NMEA PPS", FakeLine<0x60000000>::make);
    const ScopedLineMaker iec("МЭК", FakeLine<0x900000>::make);
    const ScopedLineMaker modbus("MODBUS", FakeLine<0xA0000000>::make);

    _mapColumnPCell& firstGps =
        iface(10, {{"#controller_port", "A"}, {"#protocol", "GPS NMEA PPS"}, {"#role", "Мастер"}});
    qorInterface* gpsLine = controller->addInterface(firstGps, std::string());
    ASSERT_NE(gpsLine, nullptr);
    EXPECT_EQ(controller->m_gpsLine, gpsLine);
    EXPECT_TRUE(controller->m_bTimeSource);
    // The time source is also marked in the model, where this controller answers to bit 0.
    EXPECT_EQ(model->m_timeSourceMask & 1, 1);
    _mapColumnPCell& secondGps =
        iface(11, {{"#controller_port", "B"}, {"#protocol", "GPS NMEA PPS"}, {"#role", "Мастер"}});
    EXPECT_EQ(controller->addInterface(secondGps, std::string()), nullptr);
    EXPECT_EQ(errorsOf(11),
              std::vector<std::string>{"Нельзя описывать еще одину Магистраль по протоколу 'GPS NMEA PPS'."});
    // The refused line must not hold port B either.
    EXPECT_EQ(controller->findInterface("B"), nullptr);

    std::vector<int> numbers;
    int row = 20;
    for (const auto& [port, protocol] :
         {std::pair{"V1", "МЭК"}, std::pair{"C", "MODBUS"}, std::pair{"V2", "МЭК"}, std::pair{"D", "MODBUS"}}) {
        // The rows share TCP port 2405 on purpose, to bring up the port clash checked below. Rows
        // 20 to 23 go to V1, C, V2 and D.
        _mapColumnPCell& r =
            iface(row++,
                  {{"#controller_port", port}, {"#protocol", protocol}, {"#role", "Слейв"}, {"#port_transport", 2405}});
        qorInterface* line = controller->addInterface(r, std::string());
        ASSERT_NE(line, nullptr);
        numbers.push_back(line->m_instanceNumber);
    }
    // In order of making: V1 is МЭК 0, C is MODBUS 0, V2 is МЭК 1 and D is MODBUS 1. A counter
    // shared by both would give 0, 1, 2, 3.
    EXPECT_EQ(numbers, (std::vector<int>{0, 0, 1, 1}));
    // The second IEC slave on the same TCP port is told so.
    EXPECT_EQ(errorsOf(22), std::vector<std::string>{"Магистраль по протоколу 'МЭК-Слейв' на TCP_IP Порту <2405> уже "
                                                     "существует. Необходимо задать другой Порт."});
}

// Each call takes the next lower slot, writes the slot's index into the given row and returns its
// signal number. Index 100 gives 12590 and index 99 gives 12580, so neighbouring slots lie ten
// numbers apart.
TEST_F(LineTest, LinkSignalSlotsCountDownFromTheTopOfTheNodeBlock)
{
    _mapColumnPCell first;
    _mapColumnPCell second;
    EXPECT_EQ(controller->allocateLinkSignalNumber(first), 12590);
    EXPECT_EQ(first.getText(special::ExtraSpaceIndex->name), "100");
    EXPECT_EQ(controller->allocateLinkSignalNumber(second), 12580);
    EXPECT_EQ(second.getText(special::ExtraSpaceIndex->name), "99");
}

TEST_F(LineTest, ADeviceAddressIsTakenOncePerPortWhateverTheLetterCase)
{
    // All three rows use address 5. The first two differ only in the case of the port letter and
    // must collide, while the third is on another port and must not.
    const _mapColumnPCell& lower = device(10, "c", "AI16", 5);
    const _mapColumnPCell& upper = device(11, "C", "AI16", 5);
    const _mapColumnPCell& other = device(12, "D", "AI16", 5);
    EXPECT_TRUE(controller->checkDeviceAddress(lower, true));
    EXPECT_FALSE(controller->checkDeviceAddress(upper, true));
    EXPECT_TRUE(controller->checkDeviceAddress(other, true));
    EXPECT_EQ(errorsOf(11), std::vector<std::string>{"Устройство с 'Адресом' <5> уже существует на Магистрале  <C>."});
    // A lower-case port finds the row it registered.
    ASSERT_NE(busLine(20, "c", "Мастер"), nullptr);
    // Compares addresses: the lookup must return row 10 itself, the one that took the address
    // first, and not row 11, which was refused.
    EXPECT_EQ(controller->findDeviceRow("c", 5), &lower);
    EXPECT_EQ(controller->findDeviceRow("X", 5), nullptr);

    // On one line the second row of an address gets no device and does not count.
    qorInterface* line = busLine(30, "D", "Мастер");
    ASSERT_NE(line, nullptr);
    // Address 5 on D was taken by row 12 above, so this part uses 3. Here the line claims the
    // address itself while processing the row, with no separate call to checkDeviceAddress.
    EXPECT_NE(line->processDeviceRow(device(31, "D", "AI16", 3)), nullptr);
    EXPECT_EQ(line->processDeviceRow(device(32, "D", "DI16", 3)), nullptr);
    EXPECT_EQ(errorsOf(32), std::vector<std::string>{"Устройство с 'Адресом' <3> уже существует на Магистрале  <D>."});
    EXPECT_EQ(line->m_deviceCount, 1);
}

// A line, one device row put on it, and the outcome. Messages are kept apart by the row they
// belong to, since a device can fail because of its line: in "ModuleWithoutBoard" the line row
// names the cause and the device row only points to it.
struct AttachCase {
    const char* name;
    const char* port;
    const char* role;
    const char* board;
    const char* type;
    bool stored;
    const char* boardAfter;
    std::vector<std::string> deviceErrors;
    std::vector<std::string> lineErrors;
};

class DeviceAttach : public LineTest, public ::testing::WithParamInterface<AttachCase> {};

TEST_P(DeviceAttach, TheDeviceClassDecidesPortProtocolFrameAndBoard)
{
    const AttachCase& c = GetParam();
    // The line must be made even where the device will be refused. An empty board is no error at
    // this stage; it is judged when a device arrives.
    qorInterface* line = busLine(10, c.port, c.role, c.board);
    ASSERT_NE(line, nullptr);
    _mapColumnPCell& r = device(11, c.port, c.type, 4);
    // A device its class refuses is refused with its row: the line keeps no device of it.
    EXPECT_EQ(line->processDeviceRow(r) != nullptr, c.stored);
    EXPECT_EQ(line->m_devices.size(), c.stored ? 1u : 0u);
    EXPECT_EQ(errorsOf(11), c.deviceErrors);
    EXPECT_EQ(errorsOf(10), c.lineErrors);
    // Attaching a device can change the line. With no board given, a TolVANE device sets it to
    // "RS485", while an AI16 device leaves it empty and is refused.
    EXPECT_EQ(line->row().getText("#interface_type"), c.boardAfter);
    // A refused device must not stay findable by its address, just as it must not stay among the
    // line's devices.
    EXPECT_EQ(controller->findDeviceRow(c.port, 4) != nullptr, c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceAttach,
    ::testing::Values(
        AttachCase{"ModuleOnMaster", "C", "Мастер", "RS485", "AI16", true, "RS485", {}, {}},
        AttachCase{"ModuleOnVirtualPort",
                   "V3",
                   "Мастер",
                   "",
                   "AI16",
                   false,
                   "UDP_IP",
                   {"Устройство не может быть подсоединено по данному 'Порту' <V3>."},
                   {}},
        AttachCase{"ModuleOnSlaveLine",
                   "C",
                   "Слейв",
                   "RS485",
                   "AI16",
                   false,
                   "RS485",
                   {"Устройство не может быть подсоединено по данному 'Протоколу' <QOR Слейв>."},
                   {}},
        AttachCase{"ModuleOnRs232",
                   "C",
                   "Мастер",
                   "RS232",
                   "AI16",
                   false,
                   "RS232",
                   {"Устройство не может быть подсоединено по данной \"Интерфейсной плате\"  <RS232>."},
                   {}},
        // The line's board error is the device's one message: refused, it is written to no table of a medium the
        // line does not have.
        AttachCase{"ModuleWithoutBoard",
                   "C",
                   "Мастер",
                   "",
                   "AI16",
                   false,
                   "",
                   {"Невозможно добавить Устройство. См. ошибки Магистрали."},
                   {"Не задана 'Интерфейсная плата' для \"Физического уровня\"."}},
        AttachCase{"ControllerWithoutBoardTakesTheOnlyOne", "C", "Мастер", "", "TolVANE", true, "RS485", {}, {}}),
    [](const ::testing::TestParamInfo<AttachCase>& info) { return std::string(info.param.name); });

// Rows without a module number get the next free one, and rows with their own number keep it. The
// count of numbers that can be given falls with each link-signal slot in use, because both draw on
// the same hundred.
TEST_F(LineTest, ModuleNumbersAreGivenOnceAndTheDeviceLimitSharesTheRangeWithLinkSlots)
{
    qorInterface* line = busLine(10, "C", "Мастер");
    ASSERT_NE(line, nullptr);
    std::vector<std::string> numbers;
    int row = 11;
    // An empty Variant stands for a row without a module number. The row number doubles as the
    // device address, which keeps the addresses different.
    for (const Variant& own : {Variant(), Variant(), Variant(7), Variant()}) {
        _mapColumnPCell& r = device(row, "C", "AI16", row);
        ++row;
        if (!own.isEmpty())
            r.setValue("#module_num", own);
        line->processDeviceRow(r);
        numbers.push_back(r.getText("#module_num"));
    }
    // The typed 7 does not move the counter, so the next row gets 3 and not 8.
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "7", "3"}));
    // Four rows were processed but the count is 3: the row that brought its own number is left
    // out.
    EXPECT_EQ(controller->m_deviceCount, 3);

    // With 98 link-signal slots taken, two module numbers are left.
    qorController* other = model->getControllerById("КП7");
    // Slots are handed out from 100 downwards, so 98 calls leave 100 - 98 = 2, the figure quoted
    // in the message below.
    for (int i = 0; i < 98; ++i) {
        _mapColumnPCell slot;
        other->allocateLinkSignalNumber(slot);
    }
    _mapColumnPCell& lineRow = iface(40, {{"#node_id", "КП7"},
                                          {"#controller_port", "C"},
                                          {"#protocol", "QOR"},
                                          {"#role", "Мастер"},
                                          {"#interface_type", "RS485"}});
    qorInterface* otherLine = other->addInterface(lineRow, std::string());
    ASSERT_NE(otherLine, nullptr);
    for (int i = 1; i <= 3; ++i) {
        _mapColumnPCell& r = device(40 + i, "C", "AI16", i);
        // Rows for the second controller must name its node, as the line row above does.
        r.setValue("#node_id", std::string("КП7"));
        otherLine->processDeviceRow(r);
    }
    // Rows 41 and 42 take the last two numbers; row 43 is the first over the limit.
    EXPECT_TRUE(errorsOf(41).empty());
    EXPECT_TRUE(errorsOf(42).empty());
    EXPECT_EQ(errorsOf(43),
              std::vector<std::string>{
                  "Превышено макс. кол-во Устройств. К Контроллеру нельзя посоединять более  <2>  Устройств."});
}

// Consoles get a display number besides their module number. The loop goes one past the limit to
// show that the extra console is reported, yet neither dropped nor given a number above 40.
TEST_F(LineTest, DisplaysAreNumberedUpToFortyPerController)
{
    qorInterface* line = busLine(10, "C", "Мастер");
    ASSERT_NE(line, nullptr);
    std::vector<std::string> numbers;
    for (int i = 1; i <= 41; ++i) {
        _mapColumnPCell& r = device(10 + i, "C", "CONSOLE", i);
        r.setValue("#module_num", i);
        line->processDeviceRow(r);
        numbers.push_back(r.getText(special::displaynumberbycontroller->name));
    }
    EXPECT_EQ(numbers[0], "1");
    EXPECT_EQ(numbers[39], "40");
    // The counter stops at its limit, so the 41st console repeats number 40.
    EXPECT_EQ(numbers[40], "40");
    // Row 50 holds the 40th console and row 51 the 41st, so the message must start exactly there.
    EXPECT_TRUE(errorsOf(50).empty());
    EXPECT_EQ(errorsOf(51),
              std::vector<std::string>{
                  "Превышено максимальное кол-во устройств типа 'Дисплей' на Контроллере <макс = 40 шт>."});
    EXPECT_EQ(controller->m_displayCount, 40);
    // Every console went to the display component with its interface name.
    EXPECT_EQ(dump(tables::Display_DeviceList, {special::displayinterface->name}).size(), 41u);
    EXPECT_EQ(dump(tables::Display_DeviceList, {special::displayinterface->name}).front(), "Интерфейс C");
}

} // namespace
