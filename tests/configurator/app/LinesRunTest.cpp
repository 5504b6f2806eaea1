// The communication lines of a workbook built through Pellimor's console face (tests/fixtures/run_workbooks.py,
// "lines"): every protocol's line row, the rows its devices leave in the link layer's tables and in the protocol
// components, as out.xml carries them, and the row errors written back into the Interface sheet.
#include "WorkbookRun.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using runtest::TableCase;

constexpr char kLines[] = "lines";
using LinesRun = runtest::WorkbookSuite<kLines>;

const char* const kV16 = "ByteSize=1000 Media=UDP_IP Port=V16 Protocol=СТАФФИНГ Role=QOR Балансный Speed=307200";

TEST_F(LinesRun, TheOnlyRowErrorIsTheBusLineWithoutDevices)
{
    EXPECT_EQ(run().exitCode(), 1) << run().output();
    // The row of the bus line on A (the fifth line row of the sheet, whose first data row is 5).
    EXPECT_EQ(run().rowErrors("Interface", 5),
              (std::map<int, std::string>{{9, "На Магистрале не описано ни одного Устройства."}}));
}

// Each line row in the link layer's table: the protocol and format found for its protocol and role, its medium
// (the network medium a virtual port gets by default), its speed and buffer size when the row gives none, the
// period of its time synchronisation.
TEST_F(LinesRun, EveryLineRowGoesToTheLinkLayerWithItsProtocolFormatAndDefaults)
{
    runtest::expectTables(
        run(), {
                   {"bus, ML bus, IEC 104 master, IEC 101 slave and Modbus master",
                    "КП3",
                    "LLC:0/Interfaces:1",
                    {kV16, "Media=RS485 Port=C Protocol=QOR Role=QOR Мастер Speed=115200",
                     "Media=ML Port=A Protocol=QOR Role=QOR Мастер Speed=4800",
                     "ByteSize=2000 Media=TCP_IP_CLIENT Port=V3 Protocol=ОБЩИЙ Role=Пустой Speed=307200",
                     "ByteSize=300 Media=RS485 Port=B Protocol=ОБЩИЙ Role=Пустой Speed=9600",
                     // The meters' type presets the pause of the line.
                     "ByteSize=300 Media=RS485 Pause=20 Port=D Protocol=ОБЩИЙ Role=MODBUS Мастер Speed=38400"}},
                   // The NTP and IEC 61850 client lines have no link-layer row.
                   {"two IEC 103 lines, AIST and GPS",
                    "КП5",
                    "LLC:0/Interfaces:1",
                    {kV16, "ByteSize=300 Media=RS485 Port=A Protocol=ОБЩИЙ Role=MODBUS Мастер Speed=38400",
                     "ByteSize=300 Media=RS485 Port=B Protocol=ОБЩИЙ Role=MODBUS Мастер Speed=38400",
                     "Media=RS232 Port=C Protocol=АИСТ Role=Пустой Speed=4800",
                     "Media=GPS_GLONASS Port=D Protocol=ОБЩИЙ Role=Пустой Speed=307200"}},
                   {"two SPA-BUS lines, the first synchronised every 2.7 s",
                    "КП6",
                    "LLC:0/Interfaces:1",
                    {kV16, "ByteSize=400 Media=RS485 Port=A Protocol=ОБЩИЙ Role=MODBUS Мастер Speed=9600 SyncPeriod=2",
                     "ByteSize=400 Media=RS485 Port=B Protocol=ОБЩИЙ Role=MODBUS Мастер Speed=9600"}},
                   // Every virtual-port line but the NTP and IEC 61850 ones has a virtual-interface row.
                   {"virtual interfaces of V16 and V3", "КП3", "LLC:0/Interfaces_V:1", {"", ""}},
                   {"virtual interface of V16 only", "КП5", "LLC:0/Interfaces_V:1", {""}},
                   // The line's synchronisation period and the bus master each ask for the system parameter 16.
                   {"system parameters of the bus master node",
                    "КП3",
                    "System:0/Add Parm:1",
                    {"Parm=21 Value=1", "Parm=19 Value=1", "Parm=16 Value=0"}},
                   {"system parameters of the synchronised line's node",
                    "КП6",
                    "System:0/Add Parm:1",
                    {"Parm=21 Value=1", "Parm=19 Value=1", "Parm=16 Value=0"}},
               });
}

// A device row goes to the tables of its line's protocol, medium and format, by its address and its place on the
// line; a GPS receiver is left out of the medium table, the AIST device out of the format table. A reserve channel
// is processed within its main device, so its link-layer rows come before the main device's.
TEST_F(LinesRun, EveryDeviceRowGoesToItsLinesProtocolMediumAndFormatTables)
{
    const std::vector<std::string> iecMaster = {"Address=11 LinkIndex=1", "Address=12 LinkIndex=2",
                                                "Address=13 LinkIndex=4", "Address=13 LinkIndex=3"};
    std::vector<std::string> univer = iecMaster;
    univer.insert(univer.end(), {"Address=1 LinkIndex=1", "Address=7 LinkIndex=1", "Address=8 LinkIndex=2"});
    std::vector<std::string> empty = iecMaster;
    empty.emplace_back("Address=1 LinkIndex=1");
    runtest::expectTables(
        run(),
        {
            {"bus master protocol: the modules and the console",
             "КП3",
             "LLC:0/P_SDLC_M:1",
             {"Address=1 LinkIndex=1 Options=0", "Address=2 LinkIndex=2 Options=0", "Address=3 LinkIndex=3 Options=0"}},
            {"bus format",
             "КП3",
             "LLC:0/F_ASCI_9:1",
             {"Address=1 LinkIndex=1", "Address=2 LinkIndex=2", "Address=3 LinkIndex=3"}},
            {"RS-485 medium: the bus, the first slave device, the meters",
             "КП3",
             "LLC:0/M_RS485:1",
             {"Address=1 LinkIndex=1", "Address=2 LinkIndex=2", "Address=3 LinkIndex=3", "Address=1 LinkIndex=1",
              "Address=7 LinkIndex=1", "Address=8 LinkIndex=2"}},
            {"the IEC master's TCP client medium", "КП3", "LLC:0/M_TCP_IP_CLIENT:1", iecMaster},
            {"the empty protocol of both IEC lines", "КП3", "LLC:0/P_EMPTY:1", empty},
            {"the common format of the IEC and Modbus lines", "КП3", "LLC:0/F_Univer:1", univer},
            {"the Modbus master protocol with the meters' option",
             "КП3",
             "LLC:0/P_MODBUS_M:1",
             {"Address=7 LinkIndex=1 Options=1", "Address=8 LinkIndex=2 Options=1"}},
            {"RS-485 medium of the IEC 103 relays, not the GPS receiver",
             "КП5",
             "LLC:0/M_RS485:1",
             {"Address=4 LinkIndex=1", "Address=9 LinkIndex=1"}},
            {"IEC 103 relays through the Modbus master protocol",
             "КП5",
             "LLC:0/P_MODBUS_M:1",
             {"Address=4 LinkIndex=1", "Address=9 LinkIndex=1"}},
            {"the AIST device and the GPS receiver through the empty protocol",
             "КП5",
             "LLC:0/P_EMPTY:1",
             {"Address=2 LinkIndex=1", "Address=255 LinkIndex=1"}},
            {"the AIST device's RS-232 medium", "КП5", "LLC:0/__RS232:1", {"Address=2 LinkIndex=1"}},
            {"no AIST format rows", "КП5", "LLC:0/F_AIST:1", {}},
            {"common format of the relays and the receiver",
             "КП5",
             "LLC:0/F_Univer:1",
             {"Address=4 LinkIndex=1", "Address=9 LinkIndex=1", "Address=255 LinkIndex=1"}},
            {"SPA-BUS relays through the Modbus master protocol",
             "КП6",
             "LLC:0/P_MODBUS_M:1",
             {"Address=5 LinkIndex=1", "Address=6 LinkIndex=1"}},
        });
}

// The maker's bus: the bus driver's parameters with its first module, the fixed initialisation of the control
// module, the console in the displays' list.
TEST_F(LinesRun, TheOwnBusWritesItsDriverParametersModulesAndConsole)
{
    runtest::expectTables(
        run(), {
                   {"driver parameters", "КП3", "BUS-driver:0/Parms:1", {"Parm=1 fValue=0,4", "Parm=9 fValue=99997"}},
                   {"modules: the control module is modified",
                    "КП3",
                    "BUS-driver:0/LusoConfig:1",
                    {"Address=1 BlockDin=2156 LinkIndex=1 Modify=1 ProcDin=true StateDin=2151 Type=VEK16-24",
                     "Address=2 BlockDin=2166 LinkIndex=2 Modify=115 ProcDin=true StateDin=2161 Type=K-PX4N8 (MRK3M)"}},
                   {"console", "КП3", "Display:0/DeviceList:1", {"Address=3 Funcs=1 Ixxx=Интерфейс C LinkIndex=3"}},
               });
    const std::vector<std::string> init = run().rows("КП3", "BUS-driver:0/ModuleInit:1");
    EXPECT_EQ(std::count(init.begin(), init.end(), "Data=01 E0 C1 01 01 00 00 01"), 1)
        << ::testing::PrintToString(init);
}

// IEC 60870-5-104 master on V3: the two devices on 10.0.0.50 share connection 1 and its ASDU table, the third and
// its reserve channel (10.0.0.52) are connections 2 and 3, each alone in the one-device ASDU table; the reserve
// channel's status pair is the link signals of the main device and of its reserve. IEC 60870-5-101 slave on B (the
// controller's second IEC line, instance 1): only its first device row counts.
TEST_F(LinesRun, IecLinesNumberTheirConnectionsAndReserveChannels)
{
    runtest::expectTables(
        run(),
        {
            {"master devices",
             "КП3",
             "IEC101_104_Master:0/DeviceCONFIG:1",
             {"BlockDin=2186 ConfigASDU=1 ConfigKP=1 ConfigLLC=1 IP=10.0.0.50 LinkIndex=1 PAddress=11 Port=2404 "
              "TypeLLC=МЭК104",
              "BlockDin=2196 ConfigASDU=1 ConfigKP=1 ConfigLLC=2 IP=10.0.0.50 LinkIndex=2 PAddress=12 Port=2404 "
              "TypeLLC=МЭК104",
              "BlockDin=2206 ConfigASDU=2 ConfigKP=2 ConfigLLC=3 IP=10.0.0.51 LinkIndex=3 PAddress=13 Port=2404 "
              "TypeLLC=МЭК104",
              "BlockDin=2216 ConfigASDU=3 ConfigKP=3 ConfigLLC=4 IP=10.0.0.52 LinkIndex=4 PAddress=13 Port=2404 "
              "TypeLLC=МЭК104"}},
            {"master protocol rows",
             "КП3",
             "IEC101_104_Master:0/IEC104_CONFIG:1",
             {"ConfigNumber=1", "ConfigNumber=2", "ConfigNumber=3", "ConfigNumber=4"}},
            {"the shared connection's ASDU table",
             "КП3",
             "IEC101_104_Master:0/ConfigASDU:1",
             {"DiscretState=2181 TableIndex=1", "DiscretState=2191 TableIndex=2"}},
            {"one-device connections",
             "КП3",
             "IEC101_104_Master:0/ConfigASDU_Ver1:1",
             {"DiscretState=2201 NumberConfigASDU=2 NumberConfigKP=2 TableIndex=3",
              "DiscretState=2211 NumberConfigASDU=3 NumberConfigKP=3 TableIndex=3"}},
            {"polling of the main devices only", "КП3", "IEC101_104_Master:0/PollingCylcleTC_TI:3", {""}},
            {"no polling table of the reserve", "КП3", "IEC101_104_Master:0/PollingCylcleTC_TI:4", {}},
            {"reserve channel status", "КП3", "RangeReserve:0/DStatus:1", {"line1=2201 line2=2211"}},
            {"slave device",
             "КП3",
             "IEC101_104_Salve:1/DeviceCONFIG:1",
             {"ConfigASDU=1 ConfigLLC=1 DiscretClients=2221 Len_ASDU=1 Len_CAUSE=1 Len_IEC=2 LinkIndex=1 PAddress=1 "
              "TypeLLC=МЭК101"}},
            {"slave protocol row", "КП3", "IEC101_104_Salve:1/IEC101_CONFIG:1", {"ConfigNumber=1"}},
            {"slave ASDU row", "КП3", "IEC101_104_Salve:1/ConfigASDU:1", {"TableIndex=1"}},
            // The slave retranslates nothing: its one single-point indication.
            {"slave default discrete",
             "КП3",
             "IEC101_104_Salve:1/Discret:1",
             {"IecAddr=1 RequestType=(01) Одноэлементная TC SporadicType=(30) Одноэлементная TC + время 7 байт"}},
        });
}

// Modbus, IEC 60870-5-103, SPA-BUS, AIST, GPS, NTP and IEC 61850 client lines: each protocol's device rows, numbered
// per line; the second line of a protocol on a controller is the component's instance 1.
TEST_F(LinesRun, PolledAndServedLinesWriteTheirProtocolComponents)
{
    runtest::expectTables(
        run(),
        {
            {"meters",
             "КП3",
             "MODBUS_M:0/DeviceCONFIG:1",
             {"BlockDin=2256 DiscretState=2251 LinkIndex=1 PAddress=7 Timeout=300",
              "BlockDin=2266 DiscretState=2261 LinkIndex=2 PAddress=8 Timeout=300"}},
            // Neither meter reads a parameter: the line's one default parameter row.
            {"default parameter table",
             "КП3",
             "MODBUS_M:0/ParamCONFIG:200",
             {"TypeBase=Обработка ДИСКРЕТОВ TypeData=WORD TypeRequest=1 VarBase=1"}},
            {"first IEC 103 line",
             "КП5",
             "IEC103_Master:0/DeviceCONFIG:1",
             {"DinBlock=4256 DinState=4251 FlgComtrade=1 LinkIndex=1 NameCTF1=Без присоединения PAddress=4 TablNameA=0 "
              "TablNameD=0"}},
            {"its sector",
             "КП5",
             "IEC103_Master:0/SectorCONFIG:1",
             {"ConfigNumberTI=0 ConfigNumberTS=0 ConfigNumberTU=0"}},
            {"second IEC 103 line",
             "КП5",
             "IEC103_Master:1/DeviceCONFIG:1",
             {"DinBlock=4266 DinState=4261 FlgComtrade=1 LinkIndex=1 NameCTF1=Без присоединения PAddress=9 TablNameA=0 "
              "TablNameD=0"}},
            // The AIST line without device rows makes its device at the line's address.
            {"AIST device", "КП5", "AIST_Slave:0/SetupInterface:1", {"LinkIndex=1"}},
            // The receiver takes the highest free address.
            {"GPS receiver", "КП5", "GPS_Receiver:0/DeviceCONFIG:1", {"DiscretState=4291 LinkIndex=1 PAddress=255"}},
            // The client device's link index is its module number on the controller.
            {"IEC 61850 client device",
             "КП5",
             "IEC61850_Client:0/DeviceCONFIG:1",
             {"BlockD=4276 ConnName=Без присоединения DinState=4271 IP=10.0.0.60 LinkIndex=3 PAddress=1"}},
            {"first SPA-BUS line",
             "КП6",
             "SPABus:0/DeviceCONFIG:1",
             {"ConState=5301 DisBlockState=5306 EventNum=0 LinkIndex=1 ListNum=0 PAddress=5 Timeout=500"}},
            {"second SPA-BUS line",
             "КП6",
             "SPABus:1/DeviceCONFIG:1",
             {"ConState=5311 DisBlockState=5316 EventNum=0 LinkIndex=1 ListNum=0 PAddress=6 Timeout=500"}},
        });
    const std::vector<std::string> ntp = run().rows("КП5", "NTP:0/ServerCONFIG:1");
    EXPECT_EQ(std::count(ntp.begin(), ntp.end(), "ServerName=10.0.0.1"), 1) << ::testing::PrintToString(ntp);
}

// The link-status signal of every device but a slave line's (K = 1050 × node address + 10 × module number − 1010,
// the signal K + 1): its device row in the signal-processing component, its name in the controller's dictionary;
// a display's state comes from its channel 193; a GPS receiver is not a device of the component.
TEST_F(LinesRun, EveryDeviceHasItsLinkStatusSignal)
{
    runtest::expectTables(
        run(), {
                   {"devices of the bus, the IEC master with its reserve and the meters",
                    "КП3",
                    "NORIK:0/Devices:1",
                    {"DeviceIdx=1 FirstDiscret=2151", "DeviceIdx=2 FirstDiscret=2161", "DeviceIdx=3 FirstDiscret=2171",
                     "DeviceIdx=4 FirstDiscret=2181", "DeviceIdx=5 FirstDiscret=2191", "DeviceIdx=7 FirstDiscret=2211",
                     "DeviceIdx=6 FirstDiscret=2201", "DeviceIdx=8 FirstDiscret=2221 Type=2",
                     "DeviceIdx=9 FirstDiscret=2231 Type=2", "DeviceIdx=10 FirstDiscret=2241 Type=2",
                     "DeviceIdx=11 FirstDiscret=2251", "DeviceIdx=12 FirstDiscret=2261"}},
                   {"relays, IED and AIST device",
                    "КП5",
                    "NORIK:0/Devices:1",
                    {"DeviceIdx=1 FirstDiscret=4251", "DeviceIdx=2 FirstDiscret=4261", "DeviceIdx=3 FirstDiscret=4271",
                     "DeviceIdx=4 FirstDiscret=4281"}},
                   {"the console's state input",
                    "КП3",
                    "DiscretProc:0/InDiscrConfig:1",
                    {"Channel=193 Dev=3 Magistral=C ModuleNum=3 NN=2171 Name=КП3\\C\\Связь с  CONSOLE [3]"}},
               });
    runtest::XmlFile out(run().outXml());
    const auto discrets = [&](const std::string& node) {
        return out.attributes("//Contr[@Name='" + node +
                              "']/DictionaryList/Dictionary[@Name='Discret']/DictionaryItem");
    };
    for (const char* item :
         {"NN=2181 Name=КП3\\V3\\Связь с  МЭК_Слейв_104 [11]", "NN=2211 Name=КП3\\V3\\Связь с  МЭК_Слейв_104 [13] рез.",
          "NN=2251 Name=КП3\\D\\Связь с  MB-METER [7]"}) {
        const auto items = discrets("КП3");
        EXPECT_EQ(std::count(items.begin(), items.end(), item), 1) << item;
    }
    const auto kp5 = discrets("КП5");
    EXPECT_EQ(
        std::count(kp5.begin(), kp5.end(), "NN=4291 Name=КП5\\D\\Связь с  GPS NMEA PPS [D]  (Количество спутников)"),
        1);
}

} // namespace
