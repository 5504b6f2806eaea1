// The substation model of a workbook built through Pellimor's console face (tests/fixtures/run_workbooks.py,
// "model"): its description, networks and routes, connections, dictionaries and alarm classes, as out.xml, the
// model document and dicts.xml carry them.
#include "WorkbookRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr char kModel[] = "model";
using ModelRun = runtest::WorkbookSuite<kModel>;

bool contains(const std::vector<std::string>& rows, const std::string& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

std::vector<std::string> discretsOf(const runtest::WorkbookRun& run, const std::string& node)
{
    return runtest::XmlFile(run.outXml())
        .attributes("//Contr[@Name='" + node + "']/DictionaryList/Dictionary[@Name='Discret']/DictionaryItem");
}

TEST_F(ModelRun, TheWorkbookBuildsWithoutRowErrors)
{
    EXPECT_EQ(run().exitCode(), 0) << run().output();
    for (const auto& [sheet, firstRow] :
         {std::pair{"Description", 4}, {"Unit", 4}, {"Interface", 5}, {"Signals", 7}, {"Alarms", 3}, {"Dicts", 3}})
        EXPECT_TRUE(run().rowErrors(sheet, firstRow).empty()) << sheet;
}

// The keyed rows of the Description sheet describe the substation in the model document, its number also names it in
// the dictionaries; a general setting below the settings marker is logged.
TEST_F(ModelRun, TheDescriptionDescribesTheSubstationInTheDocuments)
{
    const runtest::XmlFile model(run().model() / "model.xml");
    for (const auto& [attribute, value] : {std::pair{"Name", "ПС 35 кВ Озёрная"},
                                           {"DispNo", "21"},
                                           {"Address", "п. Озёрный, ул. Лесная, 3"},
                                           {"Telephone", "+7 (3822) 40-02-21"},
                                           {"Owner", "Озёрные сети"},
                                           {"HighestULevel", "35"}})
        EXPECT_EQ(model.values(std::string("/SSNorik/@") + attribute), std::vector<std::string>{value}) << attribute;
    EXPECT_EQ(runtest::XmlFile(run().model() / "dicts.xml").values("/GDB_Dictionaries/@GlobalPrefix"),
              std::vector<std::string>{"ПС21"});
    EXPECT_TRUE(sampletest::hasLine(run().output(), "НАСТРОЙКА:  Тип резервирования Ethernet:  Простой Switch"));
}

// Every node of the main subnet gets its address on it and on the reserve subnet (the subnets' prefixes and the
// node's network address); КП3 also gets its route to the further subnet.
TEST_F(ModelRun, NodesGetTheirSubnetAddressesAndRoutes)
{
    runtest::expectTables(run(), {
                                     {"КП3's networks",
                                      "КП3",
                                      "Ethernet:0/ConfigIPv4:1",
                                      {"Gateway=10.0.0.1 IP=10.0.0.3 Mask=255.255.255.0 Name=eth0",
                                       "Gateway=10.0.1.1 IP=10.0.1.3 Mask=255.255.255.0 Name=eth0"}},
                                     {"АРМ's networks",
                                      "АРМ",
                                      "Ethernet:0/ConfigIPv4:1",
                                      {"Gateway=10.0.0.1 IP=10.0.0.80 Mask=255.255.255.0 Name=eth0",
                                       "Gateway=10.0.1.1 IP=10.0.1.80 Mask=255.255.255.0 Name=eth0"}},
                                     {"КП3's route",
                                      "КП3",
                                      "Ethernet:0/ConfigIPv4_Route:1",
                                      {"Gateway=10.0.0.254 Mask=255.255.255.0 Name=eth0 Net=172.16.40.0"}},
                                 });
}

// The dictionaries document: the twenty standard dictionaries in their order, then the workbook's dictionary 7, which
// the breaker, an alarm signal sounded as class 1 alarms are, names: it inherits the alarm states. The objects of
// the signals (the breaker in that dictionary with its alarm class
// and the substitution prefix of a main signal, the measurement in the analog states, each connection's rename
// signal) and the unit of the measurement's analog image.
TEST_F(ModelRun, TheDictionariesDocumentHoldsTheDictionariesAndTheSignalsObjects)
{
    const runtest::XmlFile dicts(run().model() / "dicts.xml");
    EXPECT_EQ(dicts.values("/GDB_Dictionaries/DictsList/Dict/@id"), (std::vector<std::string>{"GeneralStateD",
                                                                                              "GeneralStateA",
                                                                                              "APTS_State",
                                                                                              "APTS_State_At_0",
                                                                                              "DeviceState",
                                                                                              "-",
                                                                                              "Command",
                                                                                              "CmdResult",
                                                                                              "OperCommand",
                                                                                              "Sync",
                                                                                              "SetUnset_At1",
                                                                                              "Equipments",
                                                                                              "CISCO_IE3000_Ports",
                                                                                              "BlockReason",
                                                                                              "WorkMode",
                                                                                              "ЕthernetPorts",
                                                                                              "UserRegistration",
                                                                                              "KvitSound",
                                                                                              "Posters",
                                                                                              "ConnFeederRename",
                                                                                              "APTS_State_7"}));
    EXPECT_EQ(dicts.attributes("//Dict[@id='APTS_State_7']"),
              std::vector<std::string>{"id=APTS_State_7 type=3 name=Положение разъединителя inheritsFrom=APTS_State"});
    const std::vector<std::string> objects = dicts.attributes("/GDB_Dictionaries/Config/CfgParam");
    for (const char* object : {"No=100001 dictId=APTS_State_7 alarmClass=1 prefix=Замещение:  prefix_mask=0x20",
                               "No=100051 dictId=GeneralStateA prefix=Замещение:  prefix_mask=0x20",
                               "No=98001 dictId=ConnFeederRename", "No=98002 dictId=ConnFeederRename"})
        EXPECT_TRUE(contains(objects, object)) << object << "\n" << ::testing::PrintToString(objects);
    EXPECT_EQ(dicts.attributes("/GDB_Dictionaries/AnalogsConfig/AParam"), std::vector<std::string>{"No=51 units=кВ"});
}

// The model document lists the connections and the workbook's dictionary.
TEST_F(ModelRun, TheModelDocumentListsTheConnectionsAndDictionaries)
{
    const runtest::XmlFile model(run().model() / "model.xml");
    EXPECT_EQ(model.attributes("/SSNorik/Connections/Conn"),
              (std::vector<std::string>{"ID=1 Subst=ПС Озёрная DispName=Ввод 10 кВ U=10",
                                        "ID=2 Subst=ПС Озёрная DispName=Ввод 35 кВ U=35"}));
    EXPECT_EQ(model.attributes("/SSNorik/Dicts/Dic"),
              std::vector<std::string>{"ID=7 DicName=Положение разъединителя Value0=Отключен Value1=Включен "
                                       "Value00=Промежуточное Value11=Неисправность"});
    for (const auto& [signal, connection] : {std::pair{"1", "1"}, {"2", "2"}})
        EXPECT_EQ(model.values(std::string("/SSNorik/Signals/Signal[@GlobalNo='") + signal + "']/@ConnID"),
                  std::vector<std::string>{connection})
            << signal;
}

// Alarm class 1 is sounded by the operator station on channel 1 of its output module (its general alarm 99801);
// КП3's breaker of that class gives the class signal of КП3 (1050 × 3 − 1048 + 1); the station acknowledges the
// alarms with 99990; every connection has its rename signal on the station.
TEST_F(ModelRun, AlarmClassesAndConnectionsGiveTheOperatorStationItsSignals)
{
    runtest::expectTables(run(), {{"the alarm's output",
                                   "АРМ",
                                   "DiscretProc:0/OutDiscrConfig:1",
                                   {"Dev=1 Magistral=C ModuleNum=4 NN=99801 Name=Тревога = 1 Parm=1"}}});
    const std::vector<std::string> alarms = run().rows("АРМ", "NORIK:0/Alarms:1");
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_NE(alarms.front().find("AlarmDiscret=99801"), std::string::npos) << alarms.front();
    EXPECT_NE(alarms.front().find("ClassID=1"), std::string::npos) << alarms.front();
    const std::vector<std::string> discrets = discretsOf(run(), "АРМ");
    for (const char* item :
         {"NN=99801 Name=Тревога = 1", "NN=99990 Name=Квитировать тревоги", "NN=2103 Name=КП3 = Тревога - '1'",
          "NN=98001 Name=Ввод 10 кВ", "NN=98002 Name=Ввод 35 кВ"})
        EXPECT_TRUE(contains(discrets, item)) << item;
}

} // namespace
