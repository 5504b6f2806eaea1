// The nodes of a workbook built through Pellimor's console face (tests/fixtures/run_workbooks.py, "controllers"):
// what each kind of node carries in out.xml (its element, its own setting rows, its line levels, its links to the
// other nodes, its signals' expression and parameter rows, its time and share services) and in the model document.
#include "WorkbookRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr char kControllers[] = "controllers";
using ControllersRun = runtest::WorkbookSuite<kControllers>;

TEST_F(ControllersRun, TheWorkbookBuildsWithoutRowErrors)
{
    EXPECT_EQ(run().exitCode(), 0) << run().output();
    for (const auto& [sheet, firstRow] : {std::pair{"Unit", 4}, {"Interface", 5}, {"Signals", 7}})
        EXPECT_TRUE(run().rowErrors(sheet, firstRow).empty()) << sheet;
}

// Every node is an element of the configuration document in ascending network address, named by its node id, with
// its hardware (RV9 for the second-generation controller), its settings and its signal counts.
TEST_F(ControllersRun, EveryNodeIsWrittenWithItsAddressHardwareAndSettings)
{
    const runtest::XmlFile out(run().outXml());
    EXPECT_EQ(out.attributes("/qor_project/ContrList/Contr"),
              (std::vector<std::string>{"Name=КП3 LA=3 Hdw=RV7", "Name=КП4 LA=4 Hdw=RV9", "Name=КП8 LA=8 Hdw=RV7",
                                        "Name=СРВ LA=30 Hdw=KVR_СЕРВЕР", "Name=ШЛЮЗ LA=40 Hdw=KVR",
                                        "Name=АРМ LA=80 Hdw=КЛН_ВС", "Name=KVR LA=30000 Hdw=KVR"}));
    // No FTP server on КП3, so no password among its settings.
    EXPECT_EQ(out.attributes("//Contr[@Name='КП3']/ContrSettings/ContrSetting"),
              (std::vector<std::string>{"ParmName=ContextSize ParmValue=512", "ParmName=KeepDict ParmValue=true",
                                        "ParmName=CfgName ParmValue=Узел КП3"}));
    // The signal dictionaries: the breaker's two inputs lead the discretes, the manual measurement is the analog.
    const std::vector<std::string> discrets =
        out.attributes("//Contr[@Name='КП3']/DictionaryList/Dictionary[@Name='Discret']/DictionaryItem");
    ASSERT_GE(discrets.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(discrets.begin(), discrets.begin() + 2),
              (std::vector<std::string>{"NN=100041 Name=Ввод 10 кВ\\Выключатель\\ТС Вкл",
                                        "NN=100042 Name=Ввод 10 кВ\\Выключатель\\ТС Откл"}));
    EXPECT_EQ(out.attributes("//Contr[@Name='КП3']/DictionaryList/Dictionary[@Name='Analog']/DictionaryItem"),
              std::vector<std::string>{"NN=101 Name=Ввод 10 кВ\\Уставка"});
    for (const char* node : {"КП3", "ШЛЮЗ", "KVR"}) {
        SCOPED_TRACE(node);
        EXPECT_EQ(run().rows(node, "System:0/Main"),
                  std::vector<std::string>{"Count=10000 CountAnalog=50000 CountDiscret=150000"});
    }
}

// A controller, an operator station and a server of the Windows runtime each get the two system parameters and
// the signal-processing component's version; a KVR node gets neither; a node with a bus master line also gets the
// parameter 16.
TEST_F(ControllersRun, EachKindOfNodeGetsItsOwnSettingRows)
{
    const std::vector<std::string> both = {"Parm=21 Value=1", "Parm=19 Value=1"};
    const std::vector<std::string> version = {"ParamID=3 ParamValue=5.5.226"};
    runtest::expectTables(run(), {
                                     {"bus master controller",
                                      "КП3",
                                      "System:0/Add Parm:1",
                                      {"Parm=21 Value=1", "Parm=19 Value=1", "Parm=16 Value=0"}},
                                     {"second-generation controller", "КП4", "System:0/Add Parm:1", both},
                                     {"runtime server", "СРВ", "System:0/Add Parm:1", both},
                                     {"operator station", "АРМ", "System:0/Add Parm:1", both},
                                     {"KVR node", "ШЛЮЗ", "System:0/Add Parm:1", {}},
                                     {"controller's version", "КП4", "NORIK:0/Config", version},
                                     {"server's version", "СРВ", "NORIK:0/Config", version},
                                     {"operator station's version", "АРМ", "NORIK:0/Config", version},
                                     {"no version on a KVR node", "ШЛЮЗ", "NORIK:0/Config", {}},
                                 });
}

// The IEC 60870-5-104 slave line on V1 has a network address of its own: the node's Ethernet gets it, the line
// listens as a TCP server on its port, and its device takes the line's port.
TEST_F(ControllersRun, AVirtualLineWithItsOwnAddressConfiguresTheNodesNetwork)
{
    runtest::expectTables(
        run(), {
                   {"the line's network",
                    "КП3",
                    "Ethernet:0/ConfigIPv4:1",
                    {"Gateway=192.168.5.1 IP=192.168.5.3 Mask=255.255.255.0 Name=eth0"}},
                   {"the TCP server", "КП3", "LLC:0/__TCP_IP_SERVER:1", {"IP=192.168.5.3 Port=2405"}},
                   {"the slave's master",
                    "КП3",
                    "IEC101_104_Salve:0/DeviceCONFIG:1",
                    {"ConfigASDU=1 ConfigLLC=1 DiscretClients=2171 IP=192.168.5.100 LinkIndex=1 PAddress=1 Port=2405 "
                     "TypeLLC=МЭК104"}},
               });
}

// The main KVR node links every node of the network on its line V16 (its own end at address 0 first); КП8 sits on
// КП3's bus, so the main node reaches it through КП3 by a route, and КП3 has КП8 as a controller of its bus.
TEST_F(ControllersRun, TheMainNodeLinksTheNetworkNodesAndRoutesToTheOnesBehindAGateway)
{
    std::vector<std::string> addresses;
    for (const std::string& row : run().rows("KVR", "LLC:0/F_Staffing:1"))
        addresses.push_back(row.substr(0, row.find(' ')));
    ASSERT_FALSE(addresses.empty());
    EXPECT_EQ(addresses.front(), "Address=0");
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses, (std::vector<std::string>{"Address=0", "Address=3", "Address=30", "Address=4", "Address=40",
                                                   "Address=80"}));
    for (const std::string& row : run().rows("KVR", "LLC:0/F_Staffing:1"))
        EXPECT_NE(row.find("FrameTime=1000"), std::string::npos) << row;
    runtest::expectTables(
        run(),
        {
            {"route to КП8", "KVR", "NetLevel:0/RouteTable:1", {"LADest=8 LANext=3"}},
            {"КП3's own end and КП8 on its bus", "КП3", "NetLevel:0/HLinkConfig:1", {"LinkIndex=1", "LinkIndex=2"}},
        });
}

// The breaker's intermediate-position times become parameters 21 and 22 of its signal, the generalised signal its
// expression of type 3.
TEST_F(ControllersRun, SignalParametersAndExpressionsGoToTheSignalProcessingComponent)
{
    runtest::expectTables(run(), {
                                     {"extra parameters",
                                      "КП3",
                                      "NORIK:0/SignalsExtraParams:1",
                                      {"NN=1 ParamID=21 ParamValue=5", "NN=1 ParamID=22 ParamValue=7"}},
                                     {"expressions", "КП3", "NORIK:0/Expressions:1", {"ExprString=d1 NN=2 Type=3"}},
                                 });
}

// Time: every controller without a time source of its own asks the substation's NTP time source (КП4, 10.0.0.4);
// КП4 asks its own NTP server; a KVR node asks nobody. The operator station shares its task folder, read-only, named in
// the model and dictionaries documents.
TEST_F(ControllersRun, NodesGetTheirTimeServersAndTheOperatorStationItsShare)
{
    const std::vector<std::string> substationSource = {"ServerName=10.0.0.4"};
    runtest::expectTables(run(), {
                                     {"controller", "КП3", "NTP:0/ServerCONFIG:1", substationSource},
                                     {"controller behind a gateway", "КП8", "NTP:0/ServerCONFIG:1", substationSource},
                                     {"runtime server", "СРВ", "NTP:0/ServerCONFIG:1", substationSource},
                                     {"operator station", "АРМ", "NTP:0/ServerCONFIG:1", substationSource},
                                     {"the time source", "КП4", "NTP:0/ServerCONFIG:1", {"ServerName=10.0.0.1"}},
                                     {"KVR node", "ШЛЮЗ", "NTP:0/ServerCONFIG:1", {}},
                                     // Read-only, with no login, as long as the settings name no writing account.
                                     {"the station's share",
                                      "АРМ",
                                      "Samba_Server:0/CFG_FOLDERS:1",
                                      {"Name=NORIK WriteAccess=false path=/mnt/user/NORIK"}},
                                     {"the share's logins", "АРМ", "Samba_Server:0/CFG_PASSW:1", {}},
                                     {"no share on a controller", "КП3", "Samba_Server:0/CFG_FOLDERS:1", {}},
                                 });
    EXPECT_EQ(runtest::XmlFile(run().model() / "model.xml").values("/SSNorik/@ServerPath"),
              std::vector<std::string>{"\\\\10.0.0.80\\NORIK"});
    EXPECT_EQ(runtest::XmlFile(run().model() / "dicts.xml").values("/GDB_Dictionaries/@ServerPath"),
              std::vector<std::string>{"\\\\10.0.0.80\\NORIK"});
}

// The model document lists every node with its type as written (the second-generation controller counts as its
// first-generation kind, with its hardware as core), its redundancy, its archive node (the runtime server), and
// the devices of its lines by port and address, without the controllers on its bus.
TEST_F(ControllersRun, TheModelDocumentListsTheNodesAndTheirDevices)
{
    const runtest::XmlFile model(run().model() / "model.xml");
    EXPECT_EQ(model.attributes("/SSNorik/Units/Unit"),
              (std::vector<std::string>{
                  "Desc=Узел КП3 Ident=КП3 Type=RV7 Address=3 Num=3 Reserved=false ArcNode=30 Core=RV7",
                  "Desc=Узел КП4 Ident=КП4 Type=RV7 Address=4 Num=4 Reserved=true ArcNode=30 Core=RV9",
                  "Desc=Узел КП8 Ident=КП8 Type=RV7 Address=8 Num=8 Reserved=false ArcNode=30 Core=RV7",
                  "Desc=Узел СРВ Ident=СРВ Type=KVR_СЕРВЕР Address=30 Num=30 Reserved=false ArcNode=0 Core=RV7",
                  "Desc=Узел ШЛЮЗ Ident=ШЛЮЗ Type=KVR Address=40 Num=40 Reserved=false ArcNode=30 Core=KVR",
                  "Desc=Узел АРМ Ident=АРМ Type=КЛН_ВС Address=80 Num=80 Reserved=false ArcNode=30 Core=RV7"}));
    EXPECT_EQ(model.attributes("/SSNorik/Units/Unit[@Ident='КП3']/Device"),
              (std::vector<std::string>{"Desc=DI1 Type=VEK16-24 Interface=C Address=1 Num=1 Reserved=false "
                                        "DevicePos=Шкаф 3 RetrType=QOR Мастер",
                                        "Desc= Type=IEC Interface=V1 Address=1 Num=3 Reserved=false DevicePos= "
                                        "RetrType=МЭК Слейв"}));
}

} // namespace
