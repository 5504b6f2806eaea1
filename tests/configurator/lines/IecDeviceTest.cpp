// The device of an IEC 60870-5-101/104 line: signal numbers by information object address, the master's read and
// write parameter rows, reserve-range rows, command outputs, the default row, the link signal and the object
// addresses the protocol can carry.
#include "IecFixture.h"

#include "catalogue/Cfgdefs.h"
#include "controller/ControllerTagSets.h"
#include "kernel/Cfgbuginspector.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;

namespace iectest {

// Every test gets its device through deviceOn, feeds it rows from signal and command, and reads
// the parameter tables back by tag. Input rows go through processSignal and command rows through
// addCommand; the default row appears only after finishLine on the stored line.
class IecDeviceTest : public IecTest {
protected:
    // A master (or slave) line on a virtual port (104) or on port "B" (101) and one device on it at address 1.
    devIEC* deviceOn(const char* port, const char* role, const Cells& deviceCells = {})
    {
        // A serial line needs its interface type, given both as the working cell and as its "src_"
        // twin; a virtual port gets no such cells.
        Cells lineCells;
        if (port[0] != 'V')
            lineCells = {{"#interface_type", "RS485"}, {"src_#interface_type", "RS485"}};
        line = iecLine(10, port, role, lineCells);
        // A line that was not built yields no device, so the test's own assertion on the device
        // reports it before anything is dereferenced.
        if (!line)
            return nullptr;
        Cells cells = {{"#module_addr", 1}};
        // On a virtual port the master's device must have an IP address; without it the row would
        // carry an extra error.
        if (port[0] == 'V')
            cells.emplace_back("#ip_transport", "10.0.0.1");
        // The caller's cells come after the defaults and are set in that order, so a test may
        // replace the address or add lengths and reserve cells.
        cells.insert(cells.end(), deviceCells.begin(), deviceCells.end());
        return addDevice(line, 11, port, cells);
    }
    // A Signals-sheet row of a type at a channel, its block of numbers starting at the base.
    _mapColumnPCell& signal(int number, const char* type, Variant channel, const Cells& cells = {})
    {
        // Tests keep references to earlier rows while adding later ones, so rows must be a
        // container that does not move its elements when it grows.
        _mapColumnPCell& r = rows.emplace_back(number, "Signals");
        r.setValue("#signal_type", std::string(type));
        r.setValue("#module_channel", channel);
        // The bases lie 50 apart, so the number blocks of the rows do not meet: row 1 starts at
        // 100091 and row 2 at 100141. The analog bases below run the same way, 91 and 141.
        r.setValue("#signalglobalnum_base", 100041 + 50 * number);
        r.setValue("#signalglobalnum_base_a", 41 + 50 * number);
        r.setValue("#signal_name", "Сигнал " + std::to_string(number));
        r.setValue("src_#signal_name", "Сигнал " + std::to_string(number));
        // Set last, so a test can replace a base; the reserve test puts 500 in place of 100091.
        for (const auto& [tag, value] : cells)
            r.setValue(tag, value);
        return r;
    }
    // A command row whose "Включить" output names its channel in "#on_channel".
    _mapColumnPCell& command(int number, const char* type, Variant channel)
    {
        // The 999 in "#module_channel" is deliberately not the address. It shows that the output
        // is found through "#on_channel" and that the module channel is overwritten with the
        // assigned number.
        return signal(number, type, 999, {{"#on_channel", channel}});
    }
    static std::vector<std::string> signalErrors(int number)
    {
        return modeltest::ModelTest::rowErrors(number, "Signals");
    }

    // Set by deviceOn, which keeps the line so that a test can finish it; null until then.
    intfMEK* line = nullptr;
    // The order fixes the expected texts: "1: 100 | 1 | ..." reads as sheet row 1, object address
    // 100, assigned number 1, then the data type.
    const std::vector<std::string> readTags = {special::retr_IEC->name, "#module_channel", special::rw_data_type->name};
    const std::vector<std::string> writeTags = {special::retr_IEC->name, "#module_channel", special::rw_data_type->name,
                                                special::mekmaster_writedatatype->name};
};

// The expected list of a row without errors. A const at namespace scope has internal linkage, so
// another source file of this namespace may define the same name.
const std::vector<std::string> none;

TEST_F(IecDeviceTest, InputsAndCommandOutputsAreNumberedEachInTheirOwnSequence)
{
    devIEC* device = deviceOn("V3", "Мастер");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getKindCode(), 0x810000u);
    EXPECT_EQ(device->row().getText(special::CustomMBUS_Task->name), "IEC101_104_Master");
    // Discretes count 1, 2 and the analog starts again at 1, because each input class has its own
    // sequence. The commands below share one sequence from 30001 whatever their type: the BI
    // command gets 30001 and the AI command 30002.
    device->processSignal(signal(1, "BI", 100), true);
    device->processSignal(signal(2, "BI", 101), true);
    device->processSignal(signal(3, "AI", 200), false);
    _mapColumnPCell& on = command(4, "BI", 300);
    _mapColumnPCell& set = command(5, "AI", 301);
    device->addCommand(on, g_onDescr);
    device->addCommand(set, g_onDescr);

    EXPECT_EQ(table(tables::IEC101_104_Master_ParamCONFIG_READ, readTags),
              (std::vector<std::string>{"1: 100 | 1 | Обработка ДИСКРЕТОВ |", "2: 101 | 2 | Обработка ДИСКРЕТОВ |",
                                        "3: 200 | 1 | Обработка АНАЛОГОВ |"}));
    EXPECT_EQ(table(tables::IEC101_104_Master_ParamCONFIG_WRITE, writeTags),
              (std::vector<std::string>{"4: 300 | 30001 | Обработка ДИСКРЕТОВ | 45 |",
                                        "5: 301 | 30002 | Обработка АНАЛОГОВ | 45 |"}));
    // The command's channel column carries the number in place of the address.
    EXPECT_EQ(on.getText("#on_channel"), "30001");
    // The placeholder 999 is gone: the module channel repeats the number written to the command's
    // own channel.
    EXPECT_EQ(on.getText("#module_channel"), "30001");
    EXPECT_EQ(on.getText(special::Retr_MasterTU_Completed_Mark->name), "1");
    EXPECT_EQ(on.getText(special::device_number_by_IEC->name), "1");
    // Both operation bits are down again.
    EXPECT_EQ(device->m_attributes, 0u);
    // The row number is streamed so that a failure inside the loop says which signal row it
    // concerns.
    for (int number = 1; number <= 5; ++number)
        EXPECT_EQ(signalErrors(number), none) << number;
    EXPECT_EQ(errorStatus(), 0);
}

// Object addresses form one space for the whole device, across discretes, analogs and commands,
// although the numbers are counted per class. A later signal at address 100 is given the number of
// the first, 1, and writes no parameter row.
TEST_F(IecDeviceTest, ASecondSignalOnAnAddressTakesItsNumberAndIsReported)
{
    devIEC* device = deviceOn("V3", "Мастер");
    ASSERT_NE(device, nullptr);
    device->processSignal(signal(1, "BI", 100), true);
    _mapColumnPCell& analog = signal(2, "AI", 100);
    device->processSignal(analog, false);
    _mapColumnPCell& output = command(3, "BI", 100);
    device->addCommand(output, g_onDescr);

    EXPECT_EQ(analog.getText("#module_channel"), "1");
    // Even a command takes over the input's number 1 here and not 30001.
    EXPECT_EQ(output.getText("#on_channel"), "1");
    const std::string duplicate = "devIEC::processSignal:  dublicate 'IOA(100), toNum(1)'.";
    EXPECT_EQ(signalErrors(2), std::vector<std::string>{duplicate});
    EXPECT_EQ(signalErrors(3), std::vector<std::string>{duplicate});
    EXPECT_EQ(table(tables::IEC101_104_Master_ParamCONFIG_READ, readTags),
              std::vector<std::string>{"1: 100 | 1 | Обработка ДИСКРЕТОВ |"});
    // Null rather than an empty table: the duplicate command was the only candidate, so the write
    // table was never created.
    EXPECT_EQ(tableRows(tables::IEC101_104_Master_ParamCONFIG_WRITE), nullptr);
}

TEST_F(IecDeviceTest, ASignalOfNoKnownClassLeavesItsAddressFree)
{
    devIEC* device = deviceOn("V3", "Мастер");
    ASSERT_NE(device, nullptr);
    // The type "XX" belongs to no class the device numbers. It must neither occupy address 100 nor
    // use up a number, or the discrete after it would be reported as a duplicate or start at 2.
    device->processSignal(signal(1, "XX", 100), true);
    _mapColumnPCell& discrete = signal(2, "BI", 100);
    device->processSignal(discrete, true);
    // Number 1 shows that the sequence had not moved.
    EXPECT_EQ(discrete.getText("#module_channel"), "1");
    EXPECT_EQ(signalErrors(2), none);
    EXPECT_EQ(table(tables::IEC101_104_Master_ParamCONFIG_READ, readTags),
              std::vector<std::string>{"2: 100 | 1 | Обработка ДИСКРЕТОВ |"});
}

TEST_F(IecDeviceTest, ADeviceOnASlaveLineTakesNoSignalsAndWritesNothing)
{
    devIEC* device = deviceOn("V1", "Слейв");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getKindCode(), 0x820000u);
    _mapColumnPCell& input = signal(1, "BI", 100);
    // Neither call may touch its row on a slave line: both channels still hold the addresses they
    // were given, 100 and 300.
    device->processSignal(input, true);
    _mapColumnPCell& output = command(2, "BI", 300);
    device->addCommand(output, g_onDescr);
    // Finishing is part of the check, since it is the step at which a master's device without
    // signals writes its default row; a slave's device must not.
    line->finishLine();
    EXPECT_EQ(input.getText("#module_channel"), "100");
    // Counted and not read, because the point is that the cell was not created at all.
    EXPECT_EQ(input.count(special::retr_IEC->name), 0u);
    EXPECT_EQ(output.getText("#on_channel"), "300");
    EXPECT_EQ(tableRows(tables::IEC101_104_Master_ParamCONFIG_READ), nullptr);
    EXPECT_EQ(tableRows(tables::IEC101_104_Master_ParamCONFIG_WRITE), nullptr);
}

TEST_F(IecDeviceTest, AMasterDeviceWithoutSignalsWritesTheDefaultRow)
{
    ASSERT_NE(deviceOn("V3", "Мастер"), nullptr);
    // The default row is written here and not when the device is made: until the line is finished
    // a signal may still arrive.
    line->finishLine();
    EXPECT_EQ(table(tables::IEC101_104_Master_ParamCONFIG_READ, readTags),
              std::vector<std::string>{"-1: 1 | 1 | Обработка ДИСКРЕТОВ |"});
    // The default row is the single-point discrete at address 1 with the global number 1.
    const TableRows* stored = tableRows(tables::IEC101_104_Master_ParamCONFIG_READ);
    // Stops the test before front() is called on a missing table.
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->front().getText("#signal_globalnum"), "1");
}

TEST_F(IecDeviceTest, AMasterDeviceWithASignalWritesNoDefaultRow)
{
    devIEC* device = deviceOn("V3", "Мастер");
    ASSERT_NE(device, nullptr);
    // One analog is enough to suppress the default row, even though that row would be a discrete:
    // the table below has the analog alone.
    device->processSignal(signal(1, "AI", 7), false);
    line->finishLine();
    EXPECT_EQ(table(tables::IEC101_104_Master_ParamCONFIG_READ, readTags),
              std::vector<std::string>{"1: 7 | 1 | Обработка АНАЛОГОВ |"});
}

TEST_F(IecDeviceTest, TheMainDeviceOfAReserveChannelWritesReserveRanges)
{
    // The reserve IP cell alone makes the device a main device with a reserve one behind it.
    devIEC* device = deviceOn("V3", "Мастер", {{"#rsrv_ip_transport", "10.0.1.1"}});
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->m_reserveDevice, nullptr);
    // The ranges are counted from the row's base. With base 500 the input takes 502 and 503, the
    // analog with base 600 takes 602 and 603, and the command with base 500 takes 504 and 505, so
    // an input and a command on one base do not collide.
    _mapColumnPCell& input = signal(1, "BI", 100, {{"#signalglobalnum_base", 500}});
    device->processSignal(input, true);
    _mapColumnPCell& analog = signal(2, "AI", 200, {{"#signalglobalnum_base_a", 600}});
    device->processSignal(analog, false);
    _mapColumnPCell& output = command(3, "BI", 300);
    output.setValue("#signalglobalnum_base", 500);
    // Taken right before the command, so that the difference afterwards is what addCommand alone
    // registered.
    const std::size_t registered = controller->m_registeredDiscrets.size();
    device->addCommand(output, g_onDescr);

    const std::vector<std::string> range = {special::BufferValue1->name, special::BufferValue2->name,
                                            special::retr_IEC->name};
    EXPECT_EQ(table(tables::RangeReserve_DRange, range), std::vector<std::string>{"1: 502 | 503 | 100 |"});
    EXPECT_EQ(table(tables::RangeReserve_ARange, range), std::vector<std::string>{"2: 602 | 603 | 200 |"});
    EXPECT_EQ(table(tables::RangeReserve_DTU, range), std::vector<std::string>{"3: 504 | 505 | 300 |"});
    // Inputs name the reserve device's module number; a command names it too and becomes the first of two.
    const std::string reserveNumber = device->m_reserveDevice->row().getText("#module_num");
    // Checked on its own: two empty texts would otherwise satisfy the comparisons below.
    EXPECT_FALSE(reserveNumber.empty());
    EXPECT_EQ(input.getText(special::mekmaster_reservnum->name), reserveNumber);
    EXPECT_EQ(output.getText(special::mekmaster_reservnum->name), reserveNumber);
    EXPECT_EQ(output.getText("#signal_name"), "Сигнал 3\\ТУ. 1");
    EXPECT_EQ(output.getText("#signal_globalnum"), "504");
    // The command as it was is registered once more, as a signal of its own.
    ASSERT_EQ(controller->m_registeredDiscrets.size(), registered + 1);
    // The registered copy keeps the plain name, while the command row itself has been renamed with
    // the "ТУ. 1" suffix, so the copy must be taken before the row is changed.
    EXPECT_EQ(controller->m_registeredDiscrets.back().getText("#signal_name"), "Сигнал 3");

    // The reserve device, given rows through its main device, writes no default row of its own.
    line->finishLine();
    EXPECT_EQ(tableRows(tables::IEC101_104_Master_ParamCONFIG_READ, 0, 2), nullptr);
}

TEST_F(IecDeviceTest, ADoublePointSignalWithoutItsSecondPointIsMarked)
{
    devIEC* device = deviceOn("V3", "Мастер");
    ASSERT_NE(device, nullptr);
    // The row names a two-element type but gives no "#dp_module_channel". It is still numbered as
    // usual and gets two marks in addition.
    _mapColumnPCell& discrete = signal(1, "BI", 100, {{"#add_signal_type", "(03) Двухэлементная ТС"}});
    device->processSignal(discrete, true);
    EXPECT_EQ(discrete.getText(special::Discret_01_Values->name), "1/2");
    EXPECT_EQ(discrete.getText(special::SignalFlag_ReRetrDP->name), "-");
    _mapColumnPCell& analog = signal(2, "AI", 200, {{"#add_signal_type", "(03) Двухэлементная ТС"}});
    device->processSignal(analog, false);
    // The refinement is refused for an analog, but the signal itself is not: it still receives
    // number 1.
    EXPECT_EQ(signalErrors(2), std::vector<std::string>{"Для Аналога нельзя задавать 'Уточняющий тип сигнала'."});
    EXPECT_EQ(analog.getText("#module_channel"), "1");
    // With its second point described it stays as it is.
    _mapColumnPCell& described =
        signal(3, "BI", 101, {{"#add_signal_type", "(03) Двухэлементная ТС"}, {"#dp_module_channel", 102}});
    device->processSignal(described, true);
    EXPECT_EQ(described.count(special::Discret_01_Values->name), 0u);
}

// One object address on one kind of line, with the messages and whether a parameter row results.
struct IoaCase {
    const char* name;
    const char* port;
    Cells deviceCells;
    // A Variant, so that a case can give a number beyond the integer range or a text as well as an
    // ordinary address.
    Variant ioa;
    std::vector<std::string> errors;
    // Stands for the count too: a written signal makes the discrete count 1, a refused one leaves
    // it at 0.
    bool written;
};

class ObjectAddress : public IecDeviceTest, public ::testing::WithParamInterface<IoaCase> {};

// 104 carries three octets of object address; 101 as many as the device row's length says (two by default).
TEST_P(ObjectAddress, OnlyAddressesTheProtocolCarriesAreNumbered)
{
    const IoaCase& c = GetParam();
    devIEC* device = deviceOn(c.port, "Мастер", c.deviceCells);
    ASSERT_NE(device, nullptr);
    _mapColumnPCell& row = signal(1, "BI", c.ioa);
    device->processSignal(row, true);
    EXPECT_EQ(signalErrors(1), c.errors);
    // A refused address leaves no table at all, so a null pointer is the expected answer there.
    EXPECT_EQ(tableRows(tables::IEC101_104_Master_ParamCONFIG_READ) != nullptr, c.written);
    EXPECT_EQ(device->m_discreteCount, c.written ? 1 : 0);
}

// The highest address follows from the octets: one gives 255, two give 65535 and three give
// 16777215. The message prints the address as given, so a negative or huge value must appear in
// full.
std::string badIoa(const char* ioa, int highest)
{
    return "Недопустимый 'Адрес объекта информации' (IOA) <" + std::string(ioa) + ">. Адрес может быть от 1 до " +
           std::to_string(highest) + ".";
}

// Each limit is tried on its last good and first bad value or on one side of it. 1e12 does not fit
// into 32 bits and must be refused as itself, not after being cut to a smaller number. A text such
// as "ТС1" is no number and gets the message about an unknown channel, not the one about the
// range.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ObjectAddress,
    ::testing::Values(IoaCase{"Tcp16777215", "V3", {}, 16777215, none, true},
                      IoaCase{"Tcp16777216", "V3", {}, 16777216, {badIoa("16777216", 16777215)}, false},
                      IoaCase{"TcpZero", "V3", {}, 0, {badIoa("0", 16777215)}, false},
                      IoaCase{"TcpNegative", "V3", {}, -5, {badIoa("-5", 16777215)}, false},
                      IoaCase{"TcpHuge", "V3", {}, 1e12, {badIoa("1000000000000", 16777215)}, false},
                      IoaCase{"Serial65535", "B", {}, 65535, none, true},
                      IoaCase{"Serial65536", "B", {}, 65536, {badIoa("65536", 65535)}, false},
                      IoaCase{
                          "SerialOneOctet", "B", {{special::mek_Len_IEC->name, 1}}, 256, {badIoa("256", 255)}, false},
                      IoaCase{"SerialThreeOctets", "B", {{special::mek_Len_IEC->name, 3}}, 65536, none, true},
                      IoaCase{"Unknown",
                              "V3",
                              {},
                              std::string("ТС1"),
                              {" Неизвестный идентиф. 'Канала Модуля'  <ТС1>  устройства IEC."},
                              false}),
    [](const ::testing::TestParamInfo<IoaCase>& info) { return std::string(info.param.name); });

struct LinkCase {
    const char* name;
    bool reserve;
    const char* channel;
    // Expected as text, because the device returns the signal number as text.
    const char* number;
};

class LinkSignal : public IecDeviceTest, public ::testing::WithParamInterface<LinkCase> {};

// Controller address 5, module 3: 5 × 1050 + 3 × 10 − 1010 + 1; the second channel of a reserve pair is one on.
TEST_P(LinkSignal, TheLinkSignalNumberFollowsTheChannelOfAReservePair)
{
    const LinkCase& c = GetParam();
    _mapColumnPCell node = modeltest::ModelTest::node(95, "КП5", "RV7", 5);
    // Replaces the fixture's controller, since the number is computed from the controller's
    // address.
    controller = model->addController(node, kOriginWorkbook);
    ASSERT_NE(controller, nullptr);
    _mapColumnPCell& r = iface(11, {{"#controller_port", "V3"}, {"#module_type", "IEC"}, {"#module_num", 3}});
    // Only the presence of a reserve address matters: without it the device has one channel and
    // "канал 2" means nothing.
    if (c.reserve)
        r.setValue("#rsrv_ip_transport", std::string("10.0.1.1"));
    // Built directly, without a line: the number needs only the controller and the device row.
    const devIEC device(controller, nullptr, r);
    EXPECT_EQ(device.getLinkSignalList(c.channel), c.number);
}

// 5250 + 30 − 1010 + 1 gives 4271, and the second channel of a pair gives 4272. The channel text
// is compared without regard to case, and asking for channel 2 of a device without a reserve falls
// back to 4271.
INSTANTIATE_TEST_SUITE_P(Channels, LinkSignal,
                         ::testing::Values(LinkCase{"Plain", false, "*связь", "4271"},
                                           LinkCase{"SecondChannel", true, "*связь канал 2", "4272"},
                                           LinkCase{"SecondChannelInCapitals", true, "*СВЯЗЬ КАНАЛ 2", "4272"},
                                           LinkCase{"FirstChannel", true, "*связь канал 1", "4271"},
                                           LinkCase{"SecondChannelWithoutReserve", false, "*связь канал 2", "4271"}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// The row comes from a free function, so the test needs neither a model nor a line.
TEST(IecDiscretProcessingRow, SlaveAndMasterRowsAndNoneForOtherLines)
{
    const struct {
        // The line type codes: 0x900000 is a slave line and 0xA00000 a master; 0x800000 is what a
        // line with an unsupported role keeps, and it must get an empty row.
        std::uint32_t code;
        std::vector<std::string> cells;
    } cases[] = {
        {0x900000,
         {"#signal_globalnum=1", "$mekslave_datatype=(01) Одноэлементная TC",
          "$mekslave_sporadic_datatype=(30) Одноэлементная TC + время 7 байт", "$retr_iec=1"}},
        {0xA00000, {"#module_channel=1", "#signal_globalnum=1", "$retr_iec=1", "$rw_data_type=Обработка ДИСКРЕТОВ"}},
        {0x800000, {}},
    };
    for (const auto& c : cases) {
        const _mapColumnPCell row = makeDiscretProcessingRow(c.code);
        std::vector<std::string> cells;
        // The expected cells are listed in the order the row iterates them, which is by tag. A
        // cell too many fails the comparison just as a missing one does.
        for (const auto& [tag, value] : row)
            cells.push_back(tag + "=" + row.getText(tag));
        EXPECT_EQ(cells, c.cells) << std::hex << c.code;
        // No sheet row stands behind this one, which is why it shows up as "-1:" in the texts of
        // the stored tables.
        EXPECT_EQ(row.m_nRow, -1);
        EXPECT_TRUE(row.m_strSheet.empty());
    }
}

} // namespace iectest
