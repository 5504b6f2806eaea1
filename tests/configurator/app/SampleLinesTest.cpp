// The lines of the sample workbook as a build through Pellimor's console face writes them into out.xml: every
// controller's virtual link line with its own end, the maker's own bus of node КП1 with its modules, console and
// mini operator panel. out.xml is read back as parsed XML.
#include "OutXmlTables.h"
#include "SampleInstallation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sampletest::hasLine;
using sampletest::SampleInstallation;

namespace {

using outxml::rowsOf;
using outxml::Tables;

class SampleLines : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SampleInstallation sample;
        sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
        const auto result = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
        output = new std::string(result.output);
        exitCode = result.exitCode;
        controllers = new std::map<std::string, Tables>(
            outxml::readControllers(sample.runtime() / "qor" / "Pellimor" / "out.xml"));
    }
    static void TearDownTestSuite()
    {
        delete output;
        delete controllers;
        output = nullptr;
        controllers = nullptr;
    }
    static const Tables& controller(const std::string& name)
    {
        static const Tables none;
        const auto it = controllers->find(name);
        return it == controllers->end() ? none : it->second;
    }

    static std::string* output;
    static int exitCode;
    static std::map<std::string, Tables>* controllers;
};

std::string* SampleLines::output = nullptr;
int SampleLines::exitCode = -1;
std::map<std::string, Tables>* SampleLines::controllers = nullptr;

TEST_F(SampleLines, TheBuildEndsWithoutErrors)
{
    EXPECT_EQ(exitCode, 0) << *output;
    EXPECT_FALSE(hasLine(*output, "ОШИБКА")) << *output;
    // The workbook's eight nodes, the generated diagnostics nodes of the direction that КП1's IEC 104 slave line
    // serves and of the one КП2 serves over its own bus, and КП1's local KVR node that its local/remote switch row
    // asks for.
    EXPECT_EQ(controllers->size(), 11u);
    EXPECT_EQ(controllers->count("KVR  ЦУС = КП1"), 1u);
    EXPECT_EQ(controllers->count("KVR  ОДУ = КП2"), 1u);
    EXPECT_EQ(controllers->count("KVR_КП1"), 1u);
}

// Every controller, the default one included, has its link line "V16" and the record of its own end on it.
TEST_F(SampleLines, EveryControllerHasItsVirtualLinkLine)
{
    const std::string v16 = "ByteSize=1000 Media=UDP_IP Port=V16 Protocol=СТАФФИНГ Role=QOR Балансный Speed=307200";
    for (const auto& [name, tables] : *controllers) {
        SCOPED_TRACE(name);
        const std::vector<std::string> lines = rowsOf(tables, "LLC/Interfaces");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), v16);
        // Its own end comes first; a node that receives other nodes' signals has their ends after it.
        const auto first = [&, &tables = tables](const char* table) {
            const std::vector<std::string> rows = rowsOf(tables, table);
            return rows.empty() ? std::string() : rows.front();
        };
        EXPECT_EQ(first("LLC/F_Staffing"), "Address=0 FrameTime=1000 LinkIndex=1");
        EXPECT_EQ(first("LLC/P_SDLC_B"), "Address=0 LinkIndex=1 Options=1");
        EXPECT_EQ(first("LLC/M_UDP_IP"), "Address=0 LinkIndex=1");
        EXPECT_EQ(rowsOf(tables, "Base-Slave/NoUse").size(), 1u);
    }
}

// КП1's own bus on port C: the line, the bus modules with their link-state discretes and blocking discretes (five
// numbers above), the console, the panel and the input controller КП9.
TEST_F(SampleLines, TheOwnBusOfNodeOneHoldsItsModulesConsoleAndPanel)
{
    const Tables& kp1 = controller("КП1");
    // The link line first, then the bus (the node's protocol lines follow them). The bus reaches the controller КП9,
    // so the master line synchronises the time every 60 seconds.
    const std::vector<std::string> interfaces = rowsOf(kp1, "LLC/Interfaces");
    ASSERT_GE(interfaces.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(interfaces.begin(), interfaces.begin() + 2),
              (std::vector<std::string>{
                  "ByteSize=1000 Media=UDP_IP Port=V16 Protocol=СТАФФИНГ Role=QOR Балансный Speed=307200",
                  "Media=RS485 Port=C Protocol=QOR Role=QOR Мастер Speed=115200 SyncPeriod=60"}));
    EXPECT_EQ(rowsOf(kp1, "BUS-driver/LusoConfig"),
              (std::vector<std::string>{
                  "Address=1 BlockDin=56 LinkIndex=1 ProcDin=true StateDin=51 Type=AI16",
                  "Address=2 BlockDin=66 LinkIndex=2 ProcDin=true StateDin=61 Type=BQS-33",
                  "Address=3 BlockDin=76 LinkIndex=3 Modify=1 ProcDin=true StateDin=71 Type=VEK16-24",
                  "Address=4 BlockDin=86 LinkIndex=4 ProcDin=true StateDin=81 Type=SAB16-T05",
                  "Address=5 BlockDin=96 LinkIndex=5 ProcDin=false StateDin=91 Type=RV7-AIN6-I20",
                  "Address=6 BlockDin=106 LinkIndex=6 ProcDin=true StateDin=101 Type=K-PX4N8",
                  "Address=10 BlockDin=176 LinkIndex=9 Modify=1 ProcDin=true StateDin=171 Type=VEK16-24",
              }));
    EXPECT_EQ(rowsOf(kp1, "Display/DeviceList"),
              std::vector<std::string>{"Address=7 Funcs=1 Ixxx=Интерфейс C LinkIndex=7"});
    EXPECT_EQ(rowsOf(kp1, "Dorvik/Devices"), std::vector<std::string>{"Address=8 LinkIndex=8 Num=8 StateDin=121"});
    // Every device of the bus, the console, the panel and the controller included, is polled through the master
    // line's tables; the controller's options say it is one.
    std::vector<std::string> polled;
    for (int address = 1; address <= 8; ++address)
        polled.push_back("Address=" + std::to_string(address) + " LinkIndex=" + std::to_string(address) + " Options=0");
    polled.push_back("Address=10 LinkIndex=9 Options=0"); // the second input module, after the panel
    polled.push_back("Address=9 LinkIndex=10 Options=1"); // КП9
    EXPECT_EQ(rowsOf(kp1, "LLC/P_SDLC_M"), polled);
    // The other nodes have no bus of their own in the sample.
    EXPECT_EQ(rowsOf(controller("КП2"), "BUS-driver/LusoConfig"), std::vector<std::string>{});
}

// КП1 polls a relay over SPA-BUS on port D, serves an upper-level AIST system on port B and reads an IED as an IEC
// 61850 client on V2, whose configuration file the workbook embeds.
TEST_F(SampleLines, NodeOnePollsSpaBusServesAistAndReadsAnIed)
{
    const Tables& kp1 = controller("КП1");
    // The relay's row: its link-state discrete (after the bus modules' slots) and its blocking discrete, no parameter
    // or event table yet (no signal names it), the preset timeout of its type.
    EXPECT_EQ(rowsOf(kp1, "SPABus/DeviceCONFIG"),
              std::vector<std::string>{
                  "ConState=141 DisBlockState=146 EventNum=0 LinkIndex=1 ListNum=0 PAddress=5 Timeout=500"});
    EXPECT_EQ(rowsOf(kp1, "AIST_Slave/SetupInterface"), std::vector<std::string>{"LinkIndex=1"});
    // The AIST device is polled through the empty protocol (as is the IEC slave's client), not through the AIST
    // frame's table.
    EXPECT_EQ(rowsOf(kp1, "LLC/P_EMPTY"), (std::vector<std::string>{"Address=1 LinkIndex=1", "Address=1 LinkIndex=1"}));
    EXPECT_EQ(rowsOf(kp1, "LLC/F_AIST"), std::vector<std::string>{});
    // The IED: its own row, with its address, link-state and blocking discretes and no connection name; a missing
    // ".dpc" would have been a row error of the build.
    EXPECT_EQ(rowsOf(kp1, "IEC61850_Client/DeviceCONFIG"),
              std::vector<std::string>{
                  "BlockD=166 ConnName=Без присоединения DinState=161 IP=192.168.10.50 LinkIndex=12 PAddress=1"});
    // The SPA-BUS and AIST lines have their link-layer rows (the last two), the client line none.
    const std::vector<std::string> lines = rowsOf(kp1, "LLC/Interfaces");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"ByteSize=400 Media=RS485 Port=D Protocol=ОБЩИЙ Role=MODBUS Мастер Speed=9600",
                                        "Media=RS232 Port=B Protocol=АИСТ Role=Пустой Speed=4800"}));
}

// КП1 reads the input breaker of the controller КП9 on its bus, and the input of its control, from КП9, under the
// numbers КП9 serves them by (their channels 11 and 12): one list of type 5. The control's switch-on and switch-off
// commands go to КП9 as channels 21 and 22 in a list of type 9. The bus controller is attached to the network level.
TEST_F(SampleLines, NodeOneReadsTheInputControllerOverItsBus)
{
    const Tables& kp1 = controller("КП1");
    EXPECT_EQ(rowsOf(kp1, "Base-Master/ListCatalog"), (std::vector<std::string>{"ID=1 Lsttype=5", "ID=2 Lsttype=9"}));
    EXPECT_EQ(rowsOf(kp1, "Base-Master/Bound"),
              (std::vector<std::string>{"ID=1 Sglobal=11 count=1", "ID=1 Sglobal=12 count=1", "ID=2 Sglobal=21 count=1",
                                        "ID=2 Sglobal=22 count=1"}));
    EXPECT_EQ(rowsOf(kp1, "NetLevel/HLinkConfig"), (std::vector<std::string>{"LinkIndex=1", "LinkIndex=10"}));
}

// КП2 serves the regional dispatch office "ОДУ" over its own bus: a balanced line on V3 without devices stands for
// the office's controller, so КП2 marks that it retranslates, receives the direction's signals of КП1 (breaker Q1
// as a discrete, the current of phase A as an analog, the control of Q1 as a command) and has a diagnostics node that
// receives them from it.
TEST_F(SampleLines, NodeTwoRetranslatesOverItsOwnBus)
{
    const Tables& kp2 = controller("КП2");
    const std::vector<std::string> addParms = rowsOf(kp2, "System/Add Parm");
    EXPECT_EQ(std::count(addParms.begin(), addParms.end(), "Parm=20 Value=1"), 1);
    const std::vector<std::string> lines = rowsOf(kp2, "LLC/Interfaces");
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Media=UDP_IP Port=V3 Protocol=СТАФФИНГ Role=QOR Балансный Speed=307200"),
              1);
    const std::vector<std::string> lists{"ID=1 Lsttype=517", "ID=2 Lsttype=774", "ID=3 Lsttype=521"};
    const std::vector<std::string> signals{"ID=1 Sglobal=100041 count=1", "ID=2 Sglobal=91 count=1",
                                           "ID=3 Sglobal=100112 count=1"};
    for (const char* node : {"КП2", "KVR  ОДУ = КП2"}) {
        SCOPED_TRACE(node);
        EXPECT_EQ(rowsOf(controller(node), "Base-Master/ListCatalog"), lists);
        EXPECT_EQ(rowsOf(controller(node), "Base-Master/Bound"), signals);
    }
}

// КП2's IEC 60870-5-103 relay delivers oscillograms: КП2 runs an FTP server, and the archive node АРХ that КП2 names
// for them fetches its files; the other archive node СРВ does not.
TEST_F(SampleLines, NodeTwoServesItsRelaysOscillogramsToTheArchive)
{
    EXPECT_EQ(rowsOf(controller("КП2"), "FTP_Server/CFG_SERVER"), std::vector<std::string>{"Enabled=1"});
    EXPECT_EQ(rowsOf(controller("КП1"), "FTP_Server/CFG_SERVER"), std::vector<std::string>{});
    const Tables& archive = controller("АРХ");
    EXPECT_EQ(rowsOf(archive, "FTP_Server/CFG_SERVER"), std::vector<std::string>{"Enabled=1"});
    EXPECT_EQ(rowsOf(archive, "COMTRADE_Transfer/CFG_CONNECTION"), std::vector<std::string>{"HostIp=192.168.10.2"});
    EXPECT_EQ(rowsOf(archive, "COMTRADE_Transfer/CFG_PERIOD"), std::vector<std::string>{""});
    EXPECT_EQ(rowsOf(archive, "ComtradeWatch/Config").size(), 1u);
    EXPECT_EQ(rowsOf(controller("СРВ"), "COMTRADE_Transfer/CFG_CONNECTION"), std::vector<std::string>{});
}

} // namespace
