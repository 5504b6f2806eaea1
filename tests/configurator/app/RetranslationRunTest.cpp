// Retranslation, archive nodes and the generated system signals and files of a workbook built through Pellimor's
// console face (tests/fixtures/run_workbooks.py, "retranslation"), as out.xml, the model document, the log and the
// project folder carry them.
#include "WorkbookRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr char kRetranslation[] = "retranslation";
using RetranslationRun = runtest::WorkbookSuite<kRetranslation>;

bool contains(const std::vector<std::string>& rows, const std::string& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

TEST_F(RetranslationRun, TheWorkbookBuildsWithoutRowErrors)
{
    EXPECT_EQ(run().exitCode(), 0) << run().output();
    for (const auto& [sheet, firstRow] : {std::pair{"Unit", 4}, {"Interface", 5}, {"Signals", 7}})
        EXPECT_TRUE(run().rowErrors(sheet, firstRow).empty()) << sheet;
}

// КП3's slave answers ЦУС at its own address 3, which no signal uses: the signals of common address 1 go to table
// 2, those of common address 2 to table 3, each with its ASDU row, and the slave's own ASDU row is left out. Q1 is a
// single point by its type; the control of Q1 gives its object 3001, with the completion discrete of the control
// signal, and its notification 3101; the current keeps the aperture of the direction.
TEST_F(RetranslationRun, TheSlaveLineSendsEachCommonAddressInATableOfItsOwn)
{
    const char* const sp = "RequestType=(01) Одноэлементная TC SporadicType=(30) Одноэлементная TC + время 7 байт";
    runtest::expectTables(
        run(),
        {
            {"discretes of common address 1",
             "КП3",
             "IEC101_104_Salve:0/Discret:2",
             {std::string("IecAddr=1001 ") + sp, std::string("IecAddr=3101 ") + sp}},
            {"discretes of common address 2", "КП3", "IEC101_104_Salve:0/Discret:3", {std::string("IecAddr=1 ") + sp}},
            {"no discretes of the slave's own address", "КП3", "IEC101_104_Salve:0/Discret:1", {}},
            {"measurement",
             "КП3",
             "IEC101_104_Salve:0/Analog:2",
             {"Aperture=1,0 IecAddr=2001 RequestType=(13) FLOAT SporadicType=(36) FLOAT + время 7 байт"}},
            {"control", "КП3", "IEC101_104_Salve:0/DiscretTU:2", {"BdNumComplite=100126 IecAddr=3001"}},
            {"ASDU rows of the two common addresses",
             "КП3",
             "IEC101_104_Salve:0/ConfigASDU:1",
             {"TableIndex=2", "TableIndex=3"}},
            {"the slave's master at the node's address",
             "КП3",
             "IEC101_104_Salve:0/DeviceCONFIG:1",
             {"ConfigASDU=1 ConfigLLC=1 DiscretClients=2171 IP=10.0.0.100 LinkIndex=1 PAddress=3 Port=2404 "
              "TypeLLC=МЭК104"}},
            {"КП4's discrete to the dispatch point over AIST",
             "КП4",
             "AIST_Slave:0/CFG_TS:1",
             {"Address=1 SignalNumber=1"}},
        });
}

// A node with a retranslating line, IEC or AIST, turns retranslation on in its system parameters; the operator
// station retranslates nothing.
TEST_F(RetranslationRun, ANodeThatRetranslatesSaysSoInItsSystemParameters)
{
    runtest::expectTables(
        run(),
        {
            {"IEC slave and bus master",
             "КП3",
             "System:0/Add Parm:1",
             {"Parm=21 Value=1", "Parm=19 Value=1", "Parm=16 Value=0", "Parm=20 Value=1"}},
            {"AIST slave", "КП4", "System:0/Add Parm:1", {"Parm=21 Value=1", "Parm=19 Value=1", "Parm=20 Value=1"}},
            {"no retranslation", "АРМ", "System:0/Add Parm:1", {"Parm=21 Value=1", "Parm=19 Value=1"}},
        });
}

// The direction gets a KVR node of its own (the first address from 15000) that polls the slave as its master would:
// one device per common address, reading what КП3 sends.
TEST_F(RetranslationRun, TheDirectionGetsADiagnosticsNodeThatPollsTheSlave)
{
    ASSERT_TRUE(run().hasController("KVR  ЦУС = КП3"));
    EXPECT_EQ(runtest::XmlFile(run().outXml()).values("//Contr[@Name='KVR  ЦУС = КП3']/@LA"),
              std::vector<std::string>{"15000"});
    runtest::expectTables(
        run(),
        {
            {"a device per common address",
             "KVR  ЦУС = КП3",
             "IEC101_104_Master:0/DeviceCONFIG:1",
             {"ConfigASDU=1 ConfigKP=1 ConfigLLC=1 IP=10.0.0.100 LinkIndex=1 PAddress=1 Port=2404 TypeLLC=МЭК104",
              "ConfigASDU=1 ConfigKP=1 ConfigLLC=2 IP=10.0.0.100 LinkIndex=2 PAddress=2 Port=2404 "
              "TypeLLC=МЭК104"}},
            {"common address 2",
             "KVR  ЦУС = КП3",
             "IEC101_104_Master:0/ParamCONFIG_READ:2",
             {"IecAddr=1 SignalNumber=1 TypeBase=Обработка ДИСКРЕТОВ"}},
        });
    const std::vector<std::string> first = run().rows("KVR  ЦУС = КП3", "IEC101_104_Master:0/ParamCONFIG_READ:1");
    for (const char* row : {"IecAddr=1001 SignalNumber=1 TypeBase=Обработка ДИСКРЕТОВ",
                            "IecAddr=2001 SignalNumber=1 TypeBase=Обработка АНАЛОГОВ"})
        EXPECT_TRUE(contains(first, row)) << row << "\n" << ::testing::PrintToString(first);
}

// КП3 names its archive node, КП4 archives on the first one; the archive node itself and the KVR nodes have none.
// The current archived every minute takes 1440 × 730 × 6 bytes of АРХ's 16384 megabytes.
TEST_F(RetranslationRun, EveryNodeArchivesOnItsArchiveNodeWhoseFreeSpaceIsLogged)
{
    const runtest::XmlFile model(run().model() / "model.xml");
    std::vector<std::string> archives;
    for (const char* node : {"КП3", "КП4", "АРХ", "АРМ"}) {
        const auto value = model.values("/SSNorik/Units/Unit[@Ident='" + std::string(node) + "']/@ArcNode");
        archives.push_back(std::string(node) + "=" + (value.empty() ? "?" : value.front()));
    }
    EXPECT_EQ(archives, (std::vector<std::string>{"КП3=20", "КП4=20", "АРХ=0", "АРМ=20"}));
    EXPECT_TRUE(sampletest::hasLine(run().output(), "АРХ:  16377.98  Мб  свободно  (6.02  Мб занято)."))
        << run().output();
}

// КП4's own interface: the VLAN 7 on eth0, its address and its MTU.
TEST_F(RetranslationRun, ANodesOwnInterfaceRowsConfigureItsEthernet)
{
    runtest::expectTables(
        run(), {
                   {"interface", "КП4", "Ethernet:0/CreateInterface:1", {"Name1=eth0 Name2=7 NewName=vlan7 Type=VLAN"}},
                   {"address",
                    "КП4",
                    "Ethernet:0/ConfigIPv4:1",
                    {"Gateway=172.16.7.1 IP=172.16.7.4 Mask=255.255.255.0 Name=vlan7"}},
                   {"MTU", "КП4", "Ethernet:0/ConfigMTU:1", {"MTU_val=1400 Name=vlan7"}},
               });
}

// The operator station watches the switch (its first, k = 0, so its numbers start at 96050): a ping at the address
// of the main subnet and the switch's network address, SNMP, a device record, and the state of each of the 24 Fast
// Ethernet and 2 Gigabit ports of a model that is neither of the named ones. The station also has the user-action
// and sound-acknowledgement signals.
TEST_F(RetranslationRun, TheOperatorStationWatchesTheSwitchAndHasItsOwnSignals)
{
    runtest::expectTables(
        run(),
        {
            {"ping", "АРМ", "Ping:0/Ping_CFG:1", {"IpAddrStr=10.0.0.200 NoDiscretConnect=96051"}},
            {"SNMP server", "АРМ", "SNMP_Client:0/CFG_SNMP_SERVERS:1", {"DiscretConnect=96052 IpAddr=10.0.0.200"}},
        });
    EXPECT_TRUE(contains(run().rows("АРМ", "NORIK:0/Devices:1"), "DeviceIdx=3200 FirstDiscret=96052 Type=3000"));
    const std::vector<std::string> ports = run().rows("АРМ", "SNMP_Client:0/CFG_SNMP_PARAMS:1");
    ASSERT_EQ(ports.size(), 26u);
    EXPECT_EQ(ports.front(), "MIB_String=1.3.6.1.2.1.2.2.1.8.10001 SignalNumber=96055");
    EXPECT_EQ(ports[23], "MIB_String=1.3.6.1.2.1.2.2.1.8.10024 SignalNumber=96078");
    EXPECT_EQ(ports.back(), "MIB_String=1.3.6.1.2.1.2.2.1.8.10102 SignalNumber=96080");

    const std::vector<std::string> discrets = runtest::XmlFile(run().outXml())
                                                  .attributes("//Contr[@Name='АРМ']/DictionaryList/"
                                                              "Dictionary[@Name='Discret']/DictionaryItem");
    for (const char* item :
         {"NN=99900 Name=Действие пользователя", "NN=99991 Name=Квитирование/запрет звука",
          "NN=96051 Name=Связь с CISCO IE3000 [200]", "NN=96080 Name=CISCO IE3000 [200]\\порт Gigabit 2"})
        EXPECT_TRUE(contains(discrets, item)) << item;
}

// After the import the project's runtime platform folder gets the add-on settings: nine lines ended by CR LF in
// Windows-1251, one variable asking for the node's network address.
TEST_F(RetranslationRun, TheAddOnSettingsFileIsWrittenIntoTheRuntimePlatformsFolder)
{
    const std::filesystem::path file = run().project() / "KVR" / "addons.xml";
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string text = testsupport::readFile(file);
    std::size_t lineEnds = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lineEnds;
    EXPECT_EQ(lineEnds, 9u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);
    EXPECT_TRUE(text.ends_with("</Addons>\r\n"));
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n", 0), 0u);
    const runtest::XmlFile addons(file);
    EXPECT_EQ(addons.attributes("/Addons"), std::vector<std::string>{"version=2"});
    EXPECT_EQ(addons.attributes("/Addons/Autofill"), std::vector<std::string>{"Active=true"});
    EXPECT_EQ(addons.attributes("/Addons/Autofill/VariableList/Variable"),
              std::vector<std::string>{"Name=LA Caption=Введите уникальный 'Сетевой адрес' (от 30 001  до  32 000) "
                                       "Formula= Value= Input=true ObjectID=19 CompID=19 InstNo=0 BagID=1 "
                                       "FieldName=NetAddress Row=1"});
    EXPECT_EQ(addons.attributes("/Addons/BaseView").size(), 1u);
}

} // namespace
