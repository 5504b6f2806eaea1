// GSM modem boards: the link line on the real port, the free virtual interface for the row's own line, the modem
// options of the single- and dual-SIM board with the APN settings, the ports that may carry a board, and the status
// signals the first device on the port makes, whose numbers reach the stored options through shared cells.
#include "LineFixture.h"

#include "catalogue/Cfgdefs.h"
#include "controller/GsmModemSettings.h"
#include "vocabulary/SpecialTags.h"

#include <fstream>

using namespace pellimor;
using linetest::LineTest;

namespace {

// Feeds GSM board rows to the controller and follows one row as it turns into two lines. The link
// line stays on the real port in m_lines, while the row itself is rewritten to a virtual interface
// and gets its own line there. The modem options go to a table whose number follows the port: 3
// for C and 4 for D. Until a device arrives, the board's status row waits in m_gsmBoards and
// shares cells with those options; the first device row then puts signal numbers into them.
class GsmBoardTest : public LineTest {
protected:
    // Both kinds of board carry the same "#interface_type"; only the source cell names the board.
    // The dual-SIM options therefore depend on that cell, and since "rv7-gsm-ds" and "RV7-GSM-DS"
    // both give them, its case does not matter.
    _mapColumnPCell& gsmRow(int number, const char* port, const char* board = "RV7-GSM")
    {
        _mapColumnPCell& r = iface(number, {{"#controller_port", port}, {"#protocol", "QOR"}, {"#role", "Слейв"}});
        r.setValue("#interface_type", std::string("RV7-GSM"));
        r.setValue("src_#interface_type", std::string(board));
        return r;
    }
    // An absent table and an empty one both give an empty list. Tests that must prove no table was
    // made ask tableRows for null instead.
    std::vector<std::string> modem(int table) const
    {
        std::vector<std::string> lines;
        if (const TableRows* stored = tableRows(tables::LLC_ExternModem, 0, table)) {
            for (const _mapColumnPCell& r : *stored)
                lines.push_back(r.getText(special::BufferValue1->name) + "=" + r.getText(special::BufferValue2->name));
        }
        return lines;
    }
};

TEST_F(GsmBoardTest, ABoardOnPortCPutsItsLineOnV15BehindABalancedLinkLine)
{
    _mapColumnPCell& r = gsmRow(10, "C");
    qorInterface* line = controller->addInterface(r, std::string());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(errorsOf(10).empty()) << errorsOf(10).front();
    EXPECT_EQ(line->port(), "V15");
    EXPECT_EQ(controller->findInterface("V15"), line);
    // The row's own line names its real port and no board.
    EXPECT_EQ(r.getText("#controller_port"), "V15");
    EXPECT_EQ(r.getText(special::ivirtual_realinterface->name), "C");
    EXPECT_FALSE(r.count("src_#interface_type"));
    EXPECT_EQ(r.getText("#interface_type"), "UDP_IP");

    // The link line on C: the maker's bus, balanced, staffing format, found behind the alias of C.
    const auto link = controller->m_lines.find("C");
    // m_lines is searched directly because findInterface("C") answers with the row's own line on
    // V15, as checked below, and would hide the link line.
    ASSERT_NE(link, controller->m_lines.end());
    EXPECT_EQ(link->second->getTypeCode(), 0xC000u);
    EXPECT_EQ(link->second->m_formatTable.table, "F_Staffing");
    EXPECT_EQ(link->second->row().getText("#line_speed"), "307200");
    EXPECT_EQ(link->second->row().getText("#line_bytesize"), "500");
    EXPECT_EQ(controller->findInterface("C"), line);

    EXPECT_EQ(modem(3), (std::vector<std::string>{"258=0", "1=##APNSERV=internet", "1=##APNUN=zqv", "1=##APNPW=zqv",
                                                  "14=1", "15=1"}));
    EXPECT_TRUE(modem(4).empty());
    ASSERT_EQ(controller->m_gsmBoards.count("C"), 1u);
    // Only the dual-SIM board has a SIM number cell in its status row.
    EXPECT_FALSE(controller->m_gsmBoards.at("C").count(special::RV7_GSM_DS_SimNum->name));

    // A second board takes the next free virtual interface.
    qorInterface* second = controller->addInterface(gsmRow(20, "d"), std::string());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->port(), "V14");
    EXPECT_EQ(modem(4).size(), 6u);
}

TEST_F(GsmBoardTest, TheDualSimBoardSharesItsSimAndRelayOptionsWithTheStatusRow)
{
    qorInterface* line = controller->addInterface(gsmRow(10, "D", "rv7-gsm-ds"), std::string());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(modem(4), (std::vector<std::string>{"258=0", "1=##APNSERV=internet", "1=##APNUN=zqv", "1=##APNPW=zqv",
                                                  "14=1", "1=##APNSERV2=internet", "1=##APNUN2=zqv", "1=##APNPW2=zqv",
                                                  "17=2", "13=10", "15=1"}));
    // Held by reference, since the writes below must go through the very cells that the stored
    // options use. Three different numbers are written so that a mix-up of cells would show:
    // option 14 turns from 1 to 333, 17 from 2 to 111 and 13 from 10 to 222.
    _mapColumnPCell& status = controller->m_gsmBoards.at("D");
    status.setValue(special::RV7_GSM_DS_SimNum->name, 111);
    status.setValue(special::RV7_GSM_DS_RS232Change->name, 222);
    status.setValue(special::BufferValue2->name, 333);
    EXPECT_EQ(modem(4)[4], "14=333");
    EXPECT_EQ(modem(4)[8], "17=111");
    EXPECT_EQ(modem(4)[9], "13=222");
}

TEST_F(GsmBoardTest, ABoardOffPortsCAndDIsRefusedAndItsLinkLineStays)
{
    _mapColumnPCell& r = gsmRow(10, "A");
    EXPECT_EQ(controller->addInterface(r, std::string()), nullptr);
    EXPECT_EQ(errorsOf(10), std::vector<std::string>{
                                "Плата 'RV7-GSM' может быть установленна только на Портах Контроллера 'C' или 'D'."});
    // The refusal comes after the link line was made, so that line remains, while no virtual
    // interface, status row or modem table is left and the row keeps its port.
    ASSERT_NE(controller->m_lines.find("A"), controller->m_lines.end());
    EXPECT_EQ(controller->m_lines.at("A")->getTypeCode(), 0xC000u);
    EXPECT_EQ(controller->findInterface("V15"), nullptr);
    EXPECT_TRUE(controller->m_gsmBoards.empty());
    EXPECT_EQ(tableRows(tables::LLC_ExternModem, 0, 1), nullptr);
    EXPECT_EQ(r.getText("#controller_port"), "A");
}

TEST_F(GsmBoardTest, WithEveryVirtualInterfaceTakenTheRowIsRefusedAndV16NeverTaken)
{
    // Ordinary balanced lines occupy V1 to V15, which leaves the board nothing to take.
    for (int n = 1; n <= 15; ++n) {
        _mapColumnPCell& r = iface(
            100 + n,
            {{"#controller_port", ("V" + std::to_string(n)).c_str()}, {"#protocol", "QOR"}, {"#role", "Балансный"}});
        ASSERT_NE(controller->addInterface(r, std::string()), nullptr);
    }
    // Whatever V16 holds at this point, a line or null, must be the same after the refusal, so the
    // pointer is kept for comparison.
    const qorInterface* v16 = controller->findInterface("V16");
    _mapColumnPCell& r = gsmRow(10, "C");
    EXPECT_EQ(controller->addInterface(r, std::string()), nullptr);
    EXPECT_EQ(errorsOf(10), std::vector<std::string>{"Нет свободных 'Виртуальных' интерфейсов для конфигурирования "
                                                     "данного протокола с платой RV7-GSM."});
    EXPECT_EQ(controller->findInterface("V16"), v16);
    EXPECT_EQ(controller->findInterface("C"), nullptr);
    EXPECT_EQ(r.getText("#controller_port"), "C");
    EXPECT_EQ(tableRows(tables::LLC_ExternModem, 0, 3), nullptr);
}

TEST_F(GsmBoardTest, TheFirstDeviceOnThePortMakesTheBoardSignalsWhoseNumbersReachTheOptions)
{
    qorInterface* line = controller->addInterface(gsmRow(10, "C", "RV7-GSM-DS"), std::string());
    ASSERT_NE(line, nullptr);
    line->processDeviceRow(device(11, "C", "MRK3", 1));
    // The second device must add nothing: the signal list below has one entry of each kind, and
    // the link signal count stays at 1.
    line->processDeviceRow(device(12, "C", "MRK3", 2));

    // The node's first link slot: 12 × 1050 − 10 = 12590.
    const std::vector<std::string> options = modem(3);
    // The signals sit at fixed offsets from the slot: 12590 + 5 = 12595 for the level, + 7 = 12597
    // for the SIM number and + 8 = 12598 for the relay.
    EXPECT_EQ(options[4], "14=12595");
    EXPECT_EQ(options[8], "17=12597");
    EXPECT_EQ(options[9], "13=12598");
    std::vector<std::string> signals;
    // Other signals may be registered as well, so only those named after the interface are
    // collected.
    for (const _mapColumnPCell& s : controller->m_registeredDiscrets)
        if (s.getText("#signal_name").find("Интерфейс C") != std::string::npos)
            signals.push_back(s.getText("#signal_globalnum") + " " + s.getText("#signal_name"));
    EXPECT_EQ(signals, (std::vector<std::string>{"12595 КП12\\Интерфейс C\\Уровень сигнала GSM",
                                                 "12597 КП12\\Интерфейс C\\Номер SIM-карты платы RV7-GSM-DS",
                                                 "12598 КП12\\Интерфейс C\\Управление реле RS232"}));
    EXPECT_EQ(controller->m_linkSignalCount, 1);
    // The status row moves to the key with the suffix "_processed", which leaves no entry under
    // "C" for a later device to find.
    EXPECT_EQ(controller->m_gsmBoards.count("C"), 0u);
    EXPECT_EQ(controller->m_gsmBoards.count("C_processed"), 1u);
}

TEST_F(GsmBoardTest, TheApnComesFromTheProgramSettingsAndThePasswordIsNeverLogged)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "gsm-registry-test.reg";
    {
        std::ofstream out(file);
        out << "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Pellimor\\GSM]\n"
               "\"ApnHost\"=\"apn.example\"\n\"ApnUser\"=\"engineer\"\n\"ApnPassword\"=\"s3cr3t-Pw\"\n";
    }
    useRegistry(file);
    const GsmApnSettings apn = readGsmApnSettings();
    EXPECT_EQ(apn.host, "apn.example");
    EXPECT_EQ(apn.password, "s3cr3t-Pw");
    ASSERT_NE(controller->addInterface(gsmRow(10, "C"), std::string()), nullptr);
    EXPECT_EQ(modem(3), (std::vector<std::string>{"258=0", "1=##APNSERV=apn.example", "1=##APNUN=engineer",
                                                  "1=##APNPW=s3cr3t-Pw", "14=1", "15=1"}));
    // The option table must hold the password, as checked above, so the log is the place searched
    // for it, by its first part only.
    for (const std::string& line : logged())
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    std::filesystem::remove(file);
}

} // namespace
