// The GPS NMEA PPS line: its role, the receiver row it makes when it is finished (the highest free address), the
// receiver's device row in its component and the global number of the receiver's link signal.
#include "LineFixture.h"

#include "lines/LineFactory.h"
#include "lines/intfGPS.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using linetest::LineTest;

namespace {

// Drives a GPS line through the controller and checks what the line leaves behind. The receiver
// tests add the interface row first, then feed device rows or link numbers, and then call
// finishLine, which makes the receiver's row and its link signal. Their results are read from
// shared controller state: the end of m_generatedRows, the end of m_registeredDiscrets and the
// stored task tables. The order matters, since the receiver's row is added by finishLine and does
// not exist before it. The last test covers the rows that are refused.
const TaskTable kReceiverDevices{"GPS_Receiver", "DeviceCONFIG"};

class GpsLine : public LineTest {
protected:
    // Null comes back both when the controller refuses the row and when the line it makes is of
    // another class, so the pointer has to be asserted before it is used.
    intfGPS* gpsLine(int number, const char* port = "B")
    {
        _mapColumnPCell& r = iface(number, {{"#controller_port", port},
                                            {"#protocol", "GPS NMEA PPS"},
                                            {"#role", "Мастер"},
                                            {"#interface_type", "GPS_GLONASS"}});
        return dynamic_cast<intfGPS*>(controller->addInterface(r, std::string()));
    }
    // The receiver row the line made: the last row the controller generated.
    const _mapColumnPCell& receiver() const { return controller->m_generatedRows.back(); }
};

// An expected receiver of 0 belongs to the full range: with 1 to 255 taken no address is left, yet
// the line still makes its receiver row.
struct AddressCase {
    std::vector<int> taken;
    int receiver;
};

class GpsReceiverAddress : public GpsLine, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(GpsReceiverAddress, TheReceiverTakesTheHighestFreeAddress)
{
    intfGPS* line = gpsLine(10);
    ASSERT_NE(line, nullptr);
    for (int address : GetParam().taken) {
        _mapColumnPCell& r = device(1000 + address, "B", "GPS NMEA PPS", address);
        ASSERT_NE(line->processDeviceRow(r), nullptr) << address;
    }
    // Counted after the device rows are processed, so the check below sees only what finishLine
    // adds: exactly one row.
    const std::size_t before = controller->m_generatedRows.size();
    line->finishLine();
    ASSERT_EQ(controller->m_generatedRows.size(), before + 1);
    EXPECT_EQ(receiver().getText("#module_addr"), std::to_string(GetParam().receiver));
    // The row alone is not enough: the line must also find the receiver as its device under that
    // address, 0 included.
    ASSERT_NE(line->getDevice(GetParam().receiver), nullptr);
}

std::vector<int> allAddresses()
{
    std::vector<int> all;
    for (int a = 1; a <= 255; ++a)
        all.push_back(a);
    return all;
}

// The case {255, 253} gives 254, so a gap between taken addresses is used; taking one below the
// lowest address would give 252.
INSTANTIATE_TEST_SUITE_P(Taken, GpsReceiverAddress,
                         ::testing::Values(AddressCase{{}, 255}, AddressCase{{255, 254}, 253},
                                           AddressCase{{255, 253}, 254}, AddressCase{allAddresses(), 0}));

TEST_F(GpsLine, TheReceiverRowIsAGpsDeviceOfItsComponent)
{
    intfGPS* line = gpsLine(10);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getTypeCode(), 0x60000000u);
    EXPECT_EQ(controller->m_gpsLine, line);
    EXPECT_TRUE(errorsOf(10).empty());
    line->finishLine();
    const _mapColumnPCell& r = receiver();
    // A generated row carries -1 as its number, and its errors are looked up under the same -1
    // further down.
    EXPECT_EQ(r.m_nRow, -1);
    EXPECT_EQ(r.getText("#node_id"), "КП12");
    EXPECT_EQ(r.getText("#controller_port"), "B");
    EXPECT_EQ(r.getText("#module_type"), "GPS NMEA PPS");
    EXPECT_EQ(r.getText("src_#module_type"), "GPS NMEA PPS");
    EXPECT_EQ(r.getText("#interface_type"), "GPS_GLONASS");
    EXPECT_EQ(dump(kReceiverDevices, {"#module_addr", special::CustomMBUS_Task->name, special::link_index->name}),
              std::vector<std::string>{"255 | GPS_Receiver | 1"});
    // The receiver reaches the protocol and format tables of the link layer, never the medium table.
    EXPECT_EQ(dump(TaskTable("LLC", "P_EMPTY"), {"#module_addr"}), std::vector<std::string>{"255"});
    EXPECT_EQ(dump(TaskTable("LLC", "F_Univer"), {"#module_addr"}), std::vector<std::string>{"255"});
    EXPECT_TRUE(dump(TaskTable("LLC", "M_RS485"), {"#module_addr"}).empty());
    EXPECT_TRUE(modeltest::ModelTest::rowErrors(-1, "").empty());
    EXPECT_EQ(log.texts(), std::vector<std::string>{});
}

struct LinkCase {
    std::vector<int> given;
    int expected; // 0: the number the controller computes
};

class GpsLinkSignal : public GpsLine, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(GpsLinkSignal, TheFirstNumberOtherThanZeroNamesTheReceiversLinkSignal)
{
    intfGPS* line = gpsLine(10);
    ASSERT_NE(line, nullptr);
    // Zero is passed over and the first other number stays: 0 then 6000 keeps 6000, while 5000
    // then 6000 keeps 5000.
    for (int number : GetParam().given)
        line->setLinkSignal(number);
    line->finishLine();
    // Node 12: 1050 × 12 + 10 × the module number the controller gave the receiver − 1010, and 1.
    const int computed = 1050 * 12 + 10 * static_cast<int>(receiver().getNumber("#module_num")) - 1010 + 1;
    // The module number is read back from the row, so the test does not fix which one the
    // controller hands out. With 100, for instance, the computed number would be 12600 + 1000 -
    // 1010 + 1 = 12591.
    const int expected = GetParam().expected ? GetParam().expected : computed;
    EXPECT_EQ(receiver().getText(special::link_discret->name), std::to_string(expected));
    ASSERT_FALSE(controller->m_registeredDiscrets.empty());
    const _mapColumnPCell& signal = controller->m_registeredDiscrets.back();
    EXPECT_EQ(signal.getText("#signal_globalnum"), std::to_string(expected));
    EXPECT_EQ(signal.getText("#signal_name"), "КП12\\B\\Связь с  GPS NMEA PPS [B]  (Количество спутников)");
}

INSTANTIATE_TEST_SUITE_P(Numbers, GpsLinkSignal,
                         ::testing::Values(LinkCase{{5000, 6000}, 5000}, LinkCase{{0, 6000}, 6000}, LinkCase{{}, 0}));

TEST_F(GpsLine, OnlyTheMasterRoleIsAcceptedAndASecondLineIsRefused)
{
    // The lower-case spelling is refused like the slave and the empty role, so the role is
    // compared with its case.
    for (const char* role : {"Слейв", "мастер", ""}) {
        resetErrors(true);
        _mapColumnPCell& r = iface(20, {{"#controller_port", "V3"}, {"#protocol", "GPS NMEA PPS"}, {"#role", role}});
        // The line from createLine belongs to the test, which deletes it at the end of the pass;
        // the role checks are then called one at a time by their code.
        qorInterface* line = controller->createLine(r);
        ASSERT_NE(line, nullptr);
        line->checkRole(5);
        EXPECT_EQ(errorsOf(20), std::vector<std::string>{std::string("Для 'Протокола'  <GPS NMEA PPS>  'Роль'  <") +
                                                         role + ">  не поддерживается."})
            << role;
        // Check code 2 is the base rule: an address on a line that does not retranslate.
        resetErrors(true);
        r.setValue("#module_addr", 5);
        line->checkRole(2);
        EXPECT_EQ(errorsOf(20).size(), std::string_view(role) == "Слейв" ? 0u : 1u) << role;
        delete line;
    }
    resetErrors(true);
    ASSERT_NE(gpsLine(10), nullptr);
    // Port D differs from the first line's port B, so the refusal comes from the repeated protocol
    // and not from an occupied port.
    EXPECT_EQ(gpsLine(11, "D"), nullptr);
    EXPECT_EQ(errorsOf(11),
              std::vector<std::string>{"Нельзя описывать еще одину Магистраль по протоколу 'GPS NMEA PPS'."});
}

} // namespace
