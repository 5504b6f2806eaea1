// The names of every component table the configurator fills or consults, one constant per (component, table)
// pair, so that writers and field bindings never name a table through loose text. The constants are inline
// variables: a unit that includes this header gets them built before its own globals, whatever the link order.
#pragma once

#include "catalogue/TaskTable.h"

#include <span>

namespace pellimor::tables {

// Stands where no table applies.
inline const TaskTable Empty{"", ""};

// System
inline const TaskTable System_Main{"System", "Main"};
// The table name holds a space that an identifier cannot, so the constant drops it. The string is
// the real name, and "AddParm" would be a different one.
inline const TaskTable System_AddParm{"System", "Add Parm"};

// LLC
inline const TaskTable LLC_ETHERNET{"LLC", "__ETHERNET"};
inline const TaskTable LLC_Interfaces{"LLC", "Interfaces"};
// A table of its own beside Interfaces. Maps such as stContrTask::tables are keyed by the whole
// name, so the "_V" suffix makes a separate key.
inline const TaskTable LLC_Interfaces_V{"LLC", "Interfaces_V"};
inline const TaskTable LLC_Interface_Crypto{"LLC", "Interface_Crypto"};
inline const TaskTable LLC_SegmentReserve{"LLC", "SegmentReserve"};
inline const TaskTable LLC_ExternModem{"LLC", "ExternModem"};
// The two leading underscores belong to the table name. The identifier cannot repeat them, since
// C++ reserves names that contain a double underscore, so search by the string and not by the
// constant's name.
inline const TaskTable LLC_RS485_8{"LLC", "__RS485_8"};
// No underscores lead this name, unlike "__RS485_8" above, so neither string can be built from the
// other by adding or dropping the word Setting.
inline const TaskTable LLC_SettingRS485_8{"LLC", "SettingRS485_8"};
inline const TaskTable LLC_F_Staffing{"LLC", "F_Staffing"};

// BUS-driver
inline const TaskTable BUS_driver_LusoConfig{"BUS-driver", "LusoConfig"};
// The component has a hyphen in the string and an underscore in the identifier. A search by exact
// text, like the one in extendDeviceTable, treats "BUS-driver" and "BUS_driver" as different keys.
inline const TaskTable BUS_driver_ModuleInit{"BUS-driver", "ModuleInit"};
inline const TaskTable BUS_driver_Parms{"BUS-driver", "Parms"};

// Ethernet
inline const TaskTable Ethernet_CreateInterface{"Ethernet", "CreateInterface"};
inline const TaskTable Ethernet_ConfigSwitch{"Ethernet", "ConfigSwitch"};
// TolvaneReserve has a table with this same name. The component half of the pair keeps them apart,
// so a table name passed on by itself does not tell which one is meant.
inline const TaskTable Ethernet_ConfigIPv4{"Ethernet", "ConfigIPv4"};
// The underscore is inside the table name "ConfigIPv4_Route" and does not mark a child of
// ConfigIPv4. A pair has a component and a table and no third level.
inline const TaskTable Ethernet_ConfigIPv4_Route{"Ethernet", "ConfigIPv4_Route"};
inline const TaskTable Ethernet_ConfigIPv4_NAT{"Ethernet", "ConfigIPv4_NAT"};
inline const TaskTable Ethernet_ConfigIPv4_DNS{"Ethernet", "ConfigIPv4_DNS"};
inline const TaskTable Ethernet_ConfigMTU{"Ethernet", "ConfigMTU"};
// MinMode follows IPv4 with no underscore, while Route, NAT and DNS have one.
inline const TaskTable Ethernet_ConfigIPv4MinMode{"Ethernet", "ConfigIPv4MinMode"};

// Base-Slave
inline const TaskTable Base_Slave_NoUse{"Base-Slave", "NoUse"};

// RZATrend
inline const TaskTable RZATrend_Params{"RZATrend", "Params"};

// Base-Master
inline const TaskTable Base_Master_ListCatalog{"Base-Master", "ListCatalog"};
inline const TaskTable Base_Master_SignalList{"Base-Master", "SignalList"};
inline const TaskTable Base_Master_Bound{"Base-Master", "Bound"};
// Spelled "Parms" here as in BUS-driver and AnalogProc, but "Params" in RZATrend and MailNotify.
// Take the spelling from the constant of the component at hand.
inline const TaskTable Base_Master_Parms{"Base-Master", "Parms"};
inline const TaskTable Base_Master_Block{"Base-Master", "Block"};

// NetLevel
inline const TaskTable NetLevel_HLinkConfig{"NetLevel", "HLinkConfig"};
inline const TaskTable NetLevel_RouteTable{"NetLevel", "RouteTable"};

// DiscretProc
inline const TaskTable DiscretProc_InDiscrConfig{"DiscretProc", "InDiscrConfig"};
inline const TaskTable DiscretProc_OutDiscrConfig{"DiscretProc", "OutDiscrConfig"};
// The suffixes Read and Real differ by one letter, so a slip between this constant and the next
// still compiles and names the wrong table.
inline const TaskTable DiscretProc_OutDiscrConfigRead{"DiscretProc", "OutDiscrConfigRead"};
inline const TaskTable DiscretProc_OutDiscrConfigReal{"DiscretProc", "OutDiscrConfigReal"};

// AnalogProc
inline const TaskTable AnalogProc_InAnalogConfig{"AnalogProc", "InAnalogConfig"};
inline const TaskTable AnalogProc_DType{"AnalogProc", "DType"};
inline const TaskTable AnalogProc_ConvertTable{"AnalogProc", "ConvertTable"};
inline const TaskTable AnalogProc_OutAnalogConfig{"AnalogProc", "OutAnalogConfig"};
// AnalogProc has a Read table as DiscretProc does, but no Real one, so code shared by the two
// components cannot assume matching sets of tables.
inline const TaskTable AnalogProc_OutAnalogConfigRead{"AnalogProc", "OutAnalogConfigRead"};
inline const TaskTable AnalogProc_Parms{"AnalogProc", "Parms"};

// IEC101_104_Master
inline const TaskTable IEC101_104_Master_DeviceCONFIG{"IEC101_104_Master", "DeviceCONFIG"};
// The component name has underscores of its own, so an identifier cannot be split at the first
// one. The pair here is "IEC101_104_Master" and "IEC101_CONFIG".
inline const TaskTable IEC101_104_Master_IEC101_CONFIG{"IEC101_104_Master", "IEC101_CONFIG"};
inline const TaskTable IEC101_104_Master_IEC104_CONFIG{"IEC101_104_Master", "IEC104_CONFIG"};
// ConfigASDU_Ver1 and ConfigASDU are two tables side by side in this component, while
// IEC101_104_Salve has ConfigASDU alone.
inline const TaskTable IEC101_104_Master_ConfigASDU_Ver1{"IEC101_104_Master", "ConfigASDU_Ver1"};
inline const TaskTable IEC101_104_Master_ConfigASDU{"IEC101_104_Master", "ConfigASDU"};
// "Cylcle" is part of the table's name in both the identifier and the string. Respelling the
// string would still compile but would name a different table.
inline const TaskTable IEC101_104_Master_PollingCylcleTC_TI{"IEC101_104_Master", "PollingCylcleTC_TI"};
inline const TaskTable IEC101_104_Master_ParamCONFIG_READ{"IEC101_104_Master", "ParamCONFIG_READ"};
inline const TaskTable IEC101_104_Master_ParamCONFIG_WRITE{"IEC101_104_Master", "ParamCONFIG_WRITE"};

// IEC101_104_Salve
inline const TaskTable IEC101_104_Salve_DeviceCONFIG{"IEC101_104_Salve", "DeviceCONFIG"};
// "Salve" is the component's key as the strings have it. The seven constants of this group must
// keep the same text, or their tables would fall under two components.
inline const TaskTable IEC101_104_Salve_IEC101_CONFIG{"IEC101_104_Salve", "IEC101_CONFIG"};
inline const TaskTable IEC101_104_Salve_IEC104_CONFIG{"IEC101_104_Salve", "IEC104_CONFIG"};
inline const TaskTable IEC101_104_Salve_ConfigASDU{"IEC101_104_Salve", "ConfigASDU"};
inline const TaskTable IEC101_104_Salve_Discret{"IEC101_104_Salve", "Discret"};
inline const TaskTable IEC101_104_Salve_Analog{"IEC101_104_Salve", "Analog"};
inline const TaskTable IEC101_104_Salve_DiscretTU{"IEC101_104_Salve", "DiscretTU"};

// TolvaneReserve
inline const TaskTable TolvaneReserve_ConfigIP{"TolvaneReserve", "ConfigIP"};
// ConfigIP and ConfigIPv4 are separate tables here, while Ethernet has ConfigIPv4 and no ConfigIP.
inline const TaskTable TolvaneReserve_ConfigIPv4{"TolvaneReserve", "ConfigIPv4"};
inline const TaskTable TolvaneReserve_CommonConfig{"TolvaneReserve", "CommonConfig"};

// AnalogSets
inline const TaskTable AnalogSets_CfgBinLogic{"AnalogSets", "CfgBinLogic"};
inline const TaskTable AnalogSets_CfgScanDiscret{"AnalogSets", "CfgScanDiscret"};
inline const TaskTable AnalogSets_CfgScanCounter{"AnalogSets", "CfgScanCounter"};

// MODBUS_M
inline const TaskTable MODBUS_M_DeviceCONFIG{"MODBUS_M", "DeviceCONFIG"};
// SPABus has a table of this name too. Similar names elsewhere are different strings: CFG_PERIOD
// in COMTRADE_Transfer and SNMP_Client, cfgPeriod in TessalyTCP_IP.
inline const TaskTable MODBUS_M_PeriodCONFIG{"MODBUS_M", "PeriodCONFIG"};
inline const TaskTable MODBUS_M_ParamCONFIG{"MODBUS_M", "ParamCONFIG"};

// Display
inline const TaskTable Display_DeviceList{"Display", "DeviceList"};
inline const TaskTable Display_ViewParamList{"Display", "ViewParamList"};
inline const TaskTable Display_DisplayParamList{"Display", "DisplayParamList"};

// AIST_Slave
inline const TaskTable AIST_Slave_SetupInterface{"AIST_Slave", "SetupInterface"};
inline const TaskTable AIST_Slave_CFG_TS{"AIST_Slave", "CFG_TS"};
inline const TaskTable AIST_Slave_CFG_TI{"AIST_Slave", "CFG_TI"};
inline const TaskTable AIST_Slave_CFG_APTS{"AIST_Slave", "CFG_APTS"};
inline const TaskTable AIST_Slave_CFG_TU{"AIST_Slave", "CFG_TU"};

// NORIK
inline const TaskTable NORIK_Config{"NORIK", "Config"};
inline const TaskTable NORIK_Discrets{"NORIK", "Discrets"};
inline const TaskTable NORIK_Analogs{"NORIK", "Analogs"};
inline const TaskTable NORIK_Alarms{"NORIK", "Alarms"};
inline const TaskTable NORIK_Expressions{"NORIK", "Expressions"};
inline const TaskTable NORIK_SignalsExtraParams{"NORIK", "SignalsExtraParams"};
inline const TaskTable NORIK_Devices{"NORIK", "Devices"};

// NORIK_KPLock
inline const TaskTable NORIK_KPLock_Config{"NORIK_KPLock", "Config"};
// The component is "NORIK_KPLock", not NORIK. The identifiers of both groups start with NORIK_, so
// the strings have to be read to see where the component ends.
inline const TaskTable NORIK_KPLock_Imitate{"NORIK_KPLock", "Imitate"};

// NTP
inline const TaskTable NTP_ServerCONFIG{"NTP", "ServerCONFIG"};

// IEC103_Master
inline const TaskTable IEC103_Master_DeviceCONFIG{"IEC103_Master", "DeviceCONFIG"};
inline const TaskTable IEC103_Master_SectorCONFIG{"IEC103_Master", "SectorCONFIG"};
inline const TaskTable IEC103_Master_ParamTsCONFIG{"IEC103_Master", "ParamTsCONFIG"};
inline const TaskTable IEC103_Master_ParamTiCONFIG{"IEC103_Master", "ParamTiCONFIG"};
inline const TaskTable IEC103_Master_ParamTuCONFIG{"IEC103_Master", "ParamTuCONFIG"};
inline const TaskTable IEC103_Master_NameAnalogCONFIG{"IEC103_Master", "NameAnalogCONFIG"};
inline const TaskTable IEC103_Master_NameDiscCONFIG{"IEC103_Master", "NameDiscCONFIG"};

// ArchiveClientTCP_IP
inline const TaskTable ArchiveClientTCP_IP_CFG_ARC_STORAGE2{"ArchiveClientTCP_IP", "CFG_ARC_STORAGE2"};
// The digit is part of the name. The group has 2 and 3 and no table without a digit.
inline const TaskTable ArchiveClientTCP_IP_CFG_ARC_STORAGE3{"ArchiveClientTCP_IP", "CFG_ARC_STORAGE3"};

// TessalyTCP_IP
inline const TaskTable TessalyTCP_IP_cfgServer{"TessalyTCP_IP", "cfgServer"};
// The prefix is lower-case "cfg" here and upper-case "CFG_" in ArchiveClientTCP_IP. The maps in
// ContrTask.h order their keys with std::less, which tells letter case apart, so the case must be
// kept.
inline const TaskTable TessalyTCP_IP_cfgEvent{"TessalyTCP_IP", "cfgEvent"};
inline const TaskTable TessalyTCP_IP_cfgPeriod{"TessalyTCP_IP", "cfgPeriod"};
inline const TaskTable TessalyTCP_IP_ListDiscret{"TessalyTCP_IP", "ListDiscret"};
inline const TaskTable TessalyTCP_IP_ListAnalog{"TessalyTCP_IP", "ListAnalog"};
inline const TaskTable TessalyTCP_IP_ListCounter{"TessalyTCP_IP", "ListCounter"};

// COMTRADE_Transfer
inline const TaskTable COMTRADE_Transfer_CFG_CONNECTION{"COMTRADE_Transfer", "CFG_CONNECTION"};
inline const TaskTable COMTRADE_Transfer_CFG_PERIOD{"COMTRADE_Transfer", "CFG_PERIOD"};

// FTP_Server
inline const TaskTable FTP_Server_CFG_SERVER{"FTP_Server", "CFG_SERVER"};

// SPABus
inline const TaskTable SPABus_DeviceCONFIG{"SPABus", "DeviceCONFIG"};
inline const TaskTable SPABus_PeriodCONFIG{"SPABus", "PeriodCONFIG"};
inline const TaskTable SPABus_ParamList{"SPABus", "ParamList"};
inline const TaskTable SPABus_EventList{"SPABus", "EventList"};

// Samba_Server
inline const TaskTable Samba_Server_CFG_FOLDERS{"Samba_Server", "CFG_FOLDERS"};
inline const TaskTable Samba_Server_CFG_PASSW{"Samba_Server", "CFG_PASSW"};

// SNMP_Client
inline const TaskTable SNMP_Client_CFG_SNMP_SERVERS{"SNMP_Client", "CFG_SNMP_SERVERS"};
inline const TaskTable SNMP_Client_CFG_SNMP_PARAMS{"SNMP_Client", "CFG_SNMP_PARAMS"};
inline const TaskTable SNMP_Client_CFG_PERIOD{"SNMP_Client", "CFG_PERIOD"};

// Ping
inline const TaskTable Ping_Ping_CFG{"Ping", "Ping_CFG"};

// RangeReserve
inline const TaskTable RangeReserve_DStatus{"RangeReserve", "DStatus"};
inline const TaskTable RangeReserve_DRange{"RangeReserve", "DRange"};
inline const TaskTable RangeReserve_ARange{"RangeReserve", "ARange"};
inline const TaskTable RangeReserve_DTU{"RangeReserve", "DTU"};

// BRP_NORIK
inline const TaskTable BRP_NORIK_Config{"BRP_NORIK", "Config"};
// BRP_NORIK is a component separate from NORIK, and both have a table called Config.
inline const TaskTable BRP_NORIK_TuDiscrets{"BRP_NORIK", "TuDiscrets"};

// MailNotify
inline const TaskTable MailNotify_Params{"MailNotify", "Params"};
inline const TaskTable MailNotify_SMTP_Config{"MailNotify", "SMTP_Config"};
inline const TaskTable MailNotify_RecipientsList{"MailNotify", "RecipientsList"};
inline const TaskTable MailNotify_ArcParams{"MailNotify", "ArcParams"};
inline const TaskTable MailNotify_EventsTriggers{"MailNotify", "EventsTriggers"};
inline const TaskTable MailNotify_ExtraParams{"MailNotify", "ExtraParams"};

// ComtradeWatch
inline const TaskTable ComtradeWatch_Config{"ComtradeWatch", "Config"};
inline const TaskTable ComtradeWatch_ExtraParams{"ComtradeWatch", "ExtraParams"};

// CounterProc
inline const TaskTable CounterProc_CounterCfg{"CounterProc", "CounterCfg"};
inline const TaskTable CounterProc_COutCfg{"CounterProc", "COutCfg"};
inline const TaskTable CounterProc_COutStCfg{"CounterProc", "COutStCfg"};

// IEC61850_Client
inline const TaskTable IEC61850_Client_DeviceCONFIG{"IEC61850_Client", "DeviceCONFIG"};
// This component's DeviceCONFIG is one of six tables with that name in this header.
// extendDeviceTable makes such a pair at run time from a component's text, so it is not limited to
// the constants here.
inline const TaskTable IEC61850_Client_AdditionalParams{"IEC61850_Client", "AdditionalParams"};

// IEC61850_Server
inline const TaskTable IEC61850_Server_Config{"IEC61850_Server", "Config"};

// Dorvik
inline const TaskTable Dorvik_Devices{"Dorvik", "Devices"};
inline const TaskTable Dorvik_ParmIN{"Dorvik", "ParmIN"};
// allTaskTables gives the constants in the order of this header, so a table added inside a group
// shifts the position of those after it. Refer to a table by its constant and not by an index.
inline const TaskTable Dorvik_Settings{"Dorvik", "Settings"};

// Merc230_AR_WIN
inline const TaskTable Merc230_AR_WIN_NoUse{"Merc230_AR_WIN", "NoUse"};

} // namespace pellimor::tables

namespace pellimor {

// All 135 constants in the order they are made: the empty pair, then the components and their tables as above.
std::span<const TaskTable* const> allTaskTables();

} // namespace pellimor
