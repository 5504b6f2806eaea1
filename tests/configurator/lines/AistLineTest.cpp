// AIST lines and their single device: the default speed, the slave-only role, one device per line (made from the
// line row when none is given), the retranslation the line names, the interface channel, the address limit.
#include "LineFixture.h"

#include "catalogue/Cfgdefs.h"
#include "devices/devAIST.h"
#include "lines/intfAIST.h"
#include "vocabulary/SpecialTags.h"

#include <memory>

using namespace pellimor;
using linetest::LineTest;

namespace {

// Adds АИСТ line rows to the fixture's controller and reads back the slave setup table. Devices
// arrive either through processDeviceRow or, for a line that got none, from finishLine, so the
// order of these two calls decides what a test sees.
class AistTest : public LineTest {
protected:
    qorInterface* aistLine(int number, const char* port, const char* role = "Слейв",
                           std::initializer_list<std::pair<const char*, Variant>> more = {})
    {
        // The row is a reference, and the extra cells go in before addInterface so that the line
        // is built with them.
        _mapColumnPCell& r = iface(
            number, {{"#controller_port", port}, {"#protocol", "АИСТ"}, {"#role", role}, {"#interface_type", "RS232"}});
        for (const auto& [tag, value] : more)
            r.setValue(tag, value);
        return controller->addInterface(r, std::string());
    }
    std::vector<std::string> setup() const
    {
        // Column order matters when reading the expected strings: "АИСТ | 3 | 1 | 6 | 0 | " is
        // module address 3, link index 1, interface channel 6, slave instance 0 and an empty
        // retranslation identifier.
        return dump(tables::AIST_Slave_SetupInterface,
                    {"#module_type", "#module_addr", special::link_index->name, "#interface_channel",
                     special::mek_slave_instance_number->name, "#retranslate_id"});
    }
};

TEST_F(AistTest, ASerialLineWithoutSpeedTakes4800AndAGivenSpeedStays)
{
    qorInterface* serial = aistLine(10, "C");
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->row().getText("#line_speed"), "4800");
    EXPECT_EQ(serial->getTypeCode(), 0x80u);
    qorInterface* given = aistLine(20, "D", "Слейв", {{"#line_speed", 9600}});
    EXPECT_EQ(given->row().getText("#line_speed"), "9600");
    EXPECT_TRUE(errorsOf(10).empty());

    // A virtual port off the extension boards gets no speed from the line itself.
    _mapColumnPCell& network = iface(30, {{"#controller_port", "V2"}, {"#protocol", "АИСТ"}, {"#role", "Слейв"}});
    // Constructed directly instead of through addInterface, so the check sees what the constructor
    // alone does to the row.
    const auto line = std::make_unique<intfAIST>(controller, network);
    EXPECT_FALSE(network.count("#line_speed"));
    _mapColumnPCell& board = iface(31, {{"#controller_port", "V3"}, {"#protocol", "АИСТ"}, {"#role", "Слейв"}});
    // Apart from the port name, this source cell is all that sets the V3 row apart from the V2
    // row, and with it the constructor fills in 4800.
    board.setValue("src_#interface_type", std::string("X1::RS232"));
    const auto onBoard = std::make_unique<intfAIST>(controller, board);
    EXPECT_EQ(board.getText("#line_speed"), "4800");
}

TEST_F(AistTest, TheMasterRoleIsReportedOnceAndTheLineGoesOn)
{
    // Two different messages land on the line's row, one for the role and one for the protocol and
    // role together, yet a line is still returned. Comparing the whole list also catches either
    // message being repeated.
    qorInterface* line = aistLine(10, "C", "Мастер");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(errorsOf(10), (std::vector<std::string>{"Для 'Протокола'  <АИСТ>  'Роль'  <Мастер>  не поддерживается.",
                                                      "Не найден 'Протокол'  <АИСТ Мастер>."}));
}

TEST_F(AistTest, OneDeviceIsRegisteredForTheLinesRetranslationAndASecondIsReportedButAttached)
{
    qorInterface* line = aistLine(10, "C", "Слейв", {{"#retranslate_id", "ВУ"}});
    _mapColumnPCell& first = device(11, "C", "АИСТ", 1);
    // The device's own identifier is reported and then loses to the line's: the setup row below
    // carries "ВУ", not "Своё".
    first.setValue("#retranslate_id", std::string("Своё"));
    ASSERT_NE(line->processDeviceRow(first), nullptr);
    EXPECT_EQ(errorsOf(11), std::vector<std::string>{"Ретрансляция не может быть задана для Устройства."});
    _mapColumnPCell& second = device(12, "C", "АИСТ", 2);
    second.setValue("#interface_channel", 2);
    ASSERT_NE(line->processDeviceRow(second), nullptr);
    EXPECT_EQ(errorsOf(12),
              std::vector<std::string>{"По Магистрале \"АИСТ-Слейв\" можно подключить только одно 'Устройство' АИСТ."});

    // The refused second device still gets its setup row, with the next link index. A device row
    // without a channel is written as 6, and one with channel 2 as 9.
    EXPECT_EQ(setup(), (std::vector<std::string>{"АИСТ | 1 | 1 | 6 | 0 | ВУ", "АИСТ | 2 | 2 | 9 | 0 | ВУ"}));
    // Two devices still leave a single registration. Its key joins the line's type code, 0x80 or
    // 128 in decimal, to the line's identifier, and it maps to the line rather than to a device.
    ASSERT_EQ(controller->m_retranslationRows.size(), 1u);
    EXPECT_EQ(controller->m_retranslationRows.front().getText(special::Retr_ThisCA->name), "1");
    ASSERT_EQ(controller->m_retranslationKeys.size(), 1u);
    EXPECT_EQ(controller->m_retranslationKeys.begin()->first, "128_ВУ");
    EXPECT_EQ(controller->m_retranslationKeys.begin()->second, line);

    // The line has its device: finishing makes none.
    line->finishLine();
    EXPECT_EQ(setup().size(), 2u);
}

TEST_F(AistTest, ALineWithoutDeviceRowsMakesItsDeviceFromItsOwnRowWhenFinished)
{
    // The address sits on the line's own row because the device will be made from that row.
    // Nothing is written until finishLine, which leaves time for device rows to arrive first.
    qorInterface* line = aistLine(10, "C", "Слейв", {{"#module_addr", 3}});
    EXPECT_TRUE(setup().empty());
    line->finishLine();
    EXPECT_EQ(setup(), (std::vector<std::string>{"АИСТ | 3 | 1 | 6 | 0 | "}));
    ASSERT_NE(line->getDevice(3), nullptr);
    EXPECT_EQ(line->getDevice(3)->getKindCode(), 0x80u);
    // The made device points back to row 10, the line's row, so it has no row number of its own.
    EXPECT_EQ(line->getDevice(3)->row().m_nRow, 10);
    // No retranslation identifier on the line: nothing is registered.
    EXPECT_TRUE(controller->m_retranslationRows.empty());
    EXPECT_TRUE(errorsOf(10).empty()) << errorsOf(10).front();
}

TEST_F(AistTest, TheSecondAistLineIsInstanceOneAndItsDeviceSaysSo)
{
    // This line is needed just to take instance 0, so that the next one becomes instance 1. It is
    // never finished and gets no device row.
    aistLine(10, "C");
    qorInterface* second = aistLine(20, "D", "Слейв", {{"#module_addr", 1}});
    EXPECT_EQ(second->m_instanceNumber, 1);
    second->finishLine();
    EXPECT_EQ(dump(tables::AIST_Slave_SetupInterface, {special::mek_slave_instance_number->name}, 1),
              std::vector<std::string>{"1"});
}

// One address to try, kept as text so that values too large for an int reach the line unchanged.
// An empty error list means the device is accepted.
struct AistAddress {
    const char* address;
    std::vector<std::string> errors;
};

class AistAddressLimit : public AistTest, public ::testing::WithParamInterface<AistAddress> {};

// An address past eight is refused with its device: nothing of it is written, and the line, which has a device row,
// makes none of its own either.
TEST_P(AistAddressLimit, AddressesGoUpToEight)
{
    qorInterface* line = aistLine(10, "C");
    _mapColumnPCell& r = device(11, "C", "АИСТ", std::string(GetParam().address));
    // The expected errors decide everything else: with none, the device is returned and leaves one
    // setup row and one device row; with any, it comes back null and both tables stay empty even
    // after finishLine.
    const bool carried = GetParam().errors.empty();
    EXPECT_EQ(line->processDeviceRow(r) != nullptr, carried);
    EXPECT_EQ(errorsOf(11), GetParam().errors);
    line->finishLine();
    EXPECT_EQ(setup().size(), carried ? 1u : 0u);
    EXPECT_EQ(count(tables::NORIK_Devices), carried ? 1u : 0u);
}

// The value 4294967297 is 2^32 + 1: cut to 32 bits it would become 1 and pass as a valid address,
// so the range check has to see the full number. The message must also show it whole.
INSTANTIATE_TEST_SUITE_P(Addresses, AistAddressLimit,
                         ::testing::Values(AistAddress{"8", {}}, AistAddress{"0", {}},
                                           AistAddress{"9", {"Недопустимый 'Адрес' <9>. Адрес может быть от 1 до 8."}},
                                           AistAddress{"-2",
                                                       {"Недопустимый 'Адрес' <-2>. Адрес может быть от 1 до 8."}},
                                           AistAddress{"4294967297",
                                                       {"Недопустимый 'Адрес' <4294967297>. Адрес может быть от 1 "
                                                        "до 8."}}));

} // namespace
