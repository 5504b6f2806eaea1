// The devices of a workbook built through Pellimor's console face (tests/fixtures/run_workbooks.py, "devices"):
// what each kind of device writes for its signals into out.xml (channel binding, module initialisation, protocol
// parameter tables) and the files it leaves in its controller's folder of the project.
#include "WorkbookRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char kDevices[] = "devices";
using DevicesRun = runtest::WorkbookSuite<kDevices>;

TEST_F(DevicesRun, TheWorkbookBuildsWithoutRowErrors)
{
    EXPECT_EQ(run().exitCode(), 0) << run().output();
    for (const auto& [sheet, firstRow] : {std::pair{"Interface", 5}, {"Signals", 7}, {"Client61850", 6}})
        EXPECT_TRUE(run().rowErrors(sheet, firstRow).empty()) << sheet;
}

// Every signal is bound to its device's channel: a bus module's channel as written, a meter's register (Ua is
// register 100), the IEC device's signal number in place of its object address, a relay's parameter number (the
// current of the SPA-BUS relay is parameter 13, the IEC 61850 device's data point 1); the device's module number
// (the devices are numbered in row order) names it.
TEST_F(DevicesRun, EverySignalIsBoundToItsDevicesChannel)
{
    runtest::expectTables(run(),
                          {
                              {"discrete inputs",
                               "КП7",
                               "DiscretProc:0/InDiscrConfig:1",
                               {"Channel=1 Dev=1 Magistral=C ModuleNum=1 NN=100041 Name=Вход 1\\ТС Вкл",
                                "Channel=9 Dev=1 Magistral=C ModuleNum=1 NN=100091 Name=Вход 9\\ТС Вкл",
                                "Channel=1 Dev=2 Magistral=C ModuleNum=2 NN=100141 Name=Дискрет AIN\\ТС Вкл",
                                "Channel=2 Dev=1 Magistral=C ModuleNum=1 NN=100241 Name=Дверь\\ТС Вкл",
                                "Channel=1 Dev=5 Magistral=V3 ModuleNum=1 NN=100341 Name=Положение\\ТС Вкл",
                                "Channel=2 Dev=6 Magistral=A ModuleNum=4 NN=100441 Name=Отключение\\ТС Вкл",
                                "Channel=1 Dev=8 Magistral=V2 ModuleNum=1 NN=100591 Name=Пуск защиты\\ТС Вкл"}},
                              {"measurements",
                               "КП7",
                               "AnalogProc:0/InAnalogConfig:1",
                               {"Aperture=0,5 Channel=3 Dev=2 Magistral=C ModuleNum=2 NN=191 Name=Ток AIN",
                                "Aperture=0,5 Channel=100 Dev=4 Magistral=D ModuleNum=5 NN=291 Name=Напряжение Ua",
                                "Aperture=0,5 Channel=1 Dev=5 Magistral=V3 ModuleNum=1 NN=391 Name=Мощность",
                                "Aperture=0,5 Channel=1 Dev=6 Magistral=A ModuleNum=4 NN=491 Name=Ток Ia",
                                "Aperture=0,5 Channel=13 Dev=7 Magistral=B ModuleNum=6 NN=541 Name=Ток Ia SPA"}},
                          });
}

// The bus modules initialise themselves from their signals, in the order of their addresses: the SAB16's inputs on
// channels 1, 2 and 9 (bytes: channels 1-8 twice, 9-16 twice), the analog module's discrete input on channel 1
// (nibble C) beside its measurement on channel 3, and the mini operator panel, a SAB16 without inputs.
TEST_F(DevicesRun, BusModulesWriteTheirInitialisationFromTheirSignals)
{
    runtest::expectTables(run(),
                          {
                              {"initialisation rows",
                               "КП7",
                               "BUS-driver:0/ModuleInit:1",
                               {"Data=0A 04 03 03 01 01", "Data=0C 2D 0C 00 00 28 00", "Data=0A 04 00 00 00 00"}},
                              {"modules (the panel is not one)",
                               "КП7",
                               "BUS-driver:0/LusoConfig:1",
                               {"Address=1 BlockDin=6356 LinkIndex=1 ProcDin=true StateDin=6351 Type=SAB16-T05",
                                "Address=2 BlockDin=6366 LinkIndex=2 ProcDin=false StateDin=6361 Type=RV7-AIN6-I20"}},
                          });
}

// The mini operator panel (panel 1 of the controller) shows the measurement of the analog module (parameter 151,
// its runtime number less 40), with its discrete companion (100151), and the door input (100201); its parameter file
// lists them in ascending order, the measurement with two points.
TEST_F(DevicesRun, TheOperatorPanelListsItsParametersInItsTablesAndItsFile)
{
    runtest::expectTables(
        run(), {
                   {"panel device", "КП7", "Dorvik:1/Devices:1", {"Address=3 LinkIndex=3 Num=3 StateDin=6371"}},
                   {"panel settings", "КП7", "Dorvik:1/Settings:1", {"Parm=1 value=1"}},
                   {"panel parameters",
                    "КП7",
                    "Dorvik:1/ParmIN:1",
                    {"baseNo=151 baseType=1 parmId=151", "baseNo=100151 baseType=0 parmId=100151",
                     "baseNo=100201 baseType=0 parmId=100201"}},
               });
    const std::filesystem::path file = run().project() / "КП7" / "CfgFiles" / "Dorvik3" / "signals.xml";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(testsupport::readFile(file).rfind("<?xml version=\"1.0\" encoding=\"windows-1251\"?>", 0), 0u);
    EXPECT_EQ(runtest::XmlFile(file).attributes("/params/param"),
              (std::vector<std::string>{"id=151 type=10 min= max= npoints=2", "id=100151 type=5 min= max= npoints=0",
                                        "id=100201 type=5 min= max= npoints=0"}));
}

// Protocol devices write their parameter tables (table number: the device's number on its line): the meter its
// register with its own period table, the IEC device its two objects numbered per kind, the IEC 103 relay its trip
// and current with the numbers of its tables in its sector row and its connection name, the SPA-BUS relay its
// current in its parameter list, the IEC 61850 device its connection name.
TEST_F(DevicesRun, ProtocolDevicesWriteTheirParameterTables)
{
    runtest::expectTables(
        run(), {
                   {"meter register",
                    "КП7",
                    "MODBUS_M:0/ParamCONFIG:1",
                    {"TypeBase=Обработка АНАЛОГОВ TypeData=FLOAT TypeRequest=3 VarBase=100"}},
                   {"meter period table of its own", "КП7", "MODBUS_M:0/PeriodCONFIG:1", {"Period=1000 TableIndex=1"}},
                   {"no shared parameter table", "КП7", "MODBUS_M:0/ParamCONFIG:200", {}},
                   {"IEC objects",
                    "КП7",
                    "IEC101_104_Master:0/ParamCONFIG_READ:1",
                    {"IecAddr=1001 SignalNumber=1 TypeBase=Обработка ДИСКРЕТОВ",
                     "IecAddr=2001 SignalNumber=1 TypeBase=Обработка АНАЛОГОВ"}},
                   {"IEC 103 trip", "КП7", "IEC103_Master:0/ParamTsCONFIG:1", {"FUN=160 INF=90 TYP=0"}},
                   {"IEC 103 current",
                    "КП7",
                    "IEC103_Master:0/ParamTiCONFIG:1",
                    {"FUN=160 INF=148 MultiplValue=1,0 NominalValue=5 PosMeasure=1 TYP=0"}},
                   {"IEC 103 sector",
                    "КП7",
                    "IEC103_Master:0/SectorCONFIG:1",
                    {"ConfigNumberTI=1 ConfigNumberTS=1 ConfigNumberTU=0"}},
                   {"IEC 103 device",
                    "КП7",
                    "IEC103_Master:0/DeviceCONFIG:1",
                    {"DinBlock=6406 DinState=6401 FlgComtrade=1 LinkIndex=1 NameCTF1=Ввод 10 кВ PAddress=4 TablNameA=0 "
                     "TablNameD=0"}},
                   {"SPA-BUS current",
                    "КП7",
                    "SPABus:0/ParamList:1",
                    {"ChanNum=3 DataType=I MessageType=0 NumberData=4 TypBus=Обработка АНАЛОГОВ"}},
                   {"SPA-BUS device with its list",
                    "КП7",
                    "SPABus:0/DeviceCONFIG:1",
                    {"ConState=6411 DisBlockState=6416 EventNum=0 LinkIndex=1 ListNum=1 PAddress=6 Timeout=500"}},
                   {"IEC 61850 device",
                    "КП7",
                    "IEC61850_Client:0/DeviceCONFIG:1",
                    {"BlockD=6426 ConnName=Ввод 10 кВ DinState=6421 IP=10.0.0.71 LinkIndex=8 PAddress=1"}},
               });
}

// The IEC 61850 device's configuration file, taken from the workbook's FILES sheet, lands in its controller's
// folder as it was stored.
TEST_F(DevicesRun, TheIedFileOfTheWorkbookIsCopiedIntoTheControllersFolder)
{
    const std::filesystem::path file = run().project() / "КП7" / "CfgFiles" / "Терминал Т7.dpc";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(testsupport::readFile(file), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dpc ied=\"T7\"/>\n");
}

} // namespace
