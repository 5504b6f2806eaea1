#include "vocabulary/SpecialTags.h"

#include <cstdint>
#include <deque>
#include <iterator>
#include <string_view>
#include <vector>

namespace pellimor::special {

const stTagData* error = nullptr;
const stTagData* EmptyTag = nullptr;
const stTagData* ClassPtr = nullptr;
const stTagData* ExtraHdw = nullptr;
const stTagData* IgnoreRecord = nullptr;
const stTagData* IgnoreSignal = nullptr;
const stTagData* device_type = nullptr;
const stTagData* mek_type = nullptr;
const stTagData* mek_Len_ASDU = nullptr;
const stTagData* mek_Len_CAUSE = nullptr;
const stTagData* mek_Len_IEC = nullptr;
const stTagData* force_format = nullptr;
const stTagData* base_master_listtype = nullptr;
const stTagData* basemaster_blockdiscret = nullptr;
const stTagData* base_master_listtype2 = nullptr;
const stTagData* Module_Modify = nullptr;
const stTagData* module_blockdiscret = nullptr;
const stTagData* system_discrets_count = nullptr;
const stTagData* system_analogs_count = nullptr;
const stTagData* system_counters_count = nullptr;
const stTagData* mek_slave_instance_number = nullptr;
const stTagData* MEK_Interrogate = nullptr;
const stTagData* CustomMBUS_Task = nullptr;
const stTagData* ConfiguratorCustomName = nullptr;
const stTagData* ExtraSpaceIndex = nullptr;
const stTagData* LinkController = nullptr;
const stTagData* AdjToLinkContr = nullptr;
const stTagData* BufferValue1 = nullptr;
const stTagData* BufferValue2 = nullptr;
const stTagData* link_index = nullptr;
const stTagData* ivirtual_realinterface = nullptr;
const stTagData* syncaccepted = nullptr;
const stTagData* syncperiod = nullptr;
const stTagData* EthName = nullptr;
const stTagData* EthROOT = nullptr;
const stTagData* displaynumberbycontroller = nullptr;
const stTagData* datchik_index = nullptr;
const stTagData* sensor_convert_type = nullptr;
const stTagData* sensor_tableindex = nullptr;
const stTagData* signals_count = nullptr;
const stTagData* Device_ModuleNum = nullptr;
const stTagData* displayinterface = nullptr;
const stTagData* DeviceConnectionName = nullptr;
const stTagData* basemaster_typeextrasuffix = nullptr;
const stTagData* basemaster_blockperiod = nullptr;
const stTagData* unitedsignalsstatus = nullptr;
const stTagData* IsGenGroupSignal = nullptr;
const stTagData* unitedsignalsisprocessed = nullptr;
const stTagData* Generalized_FreeExpr = nullptr;
const stTagData* EquipmentDiagExpr = nullptr;
const stTagData* IsProhibitOn_DataRow = nullptr;
const stTagData* ntp_ip = nullptr;
const stTagData* Ethernet_NetStatDiscret = nullptr;
const stTagData* Ethernet_WorkMode = nullptr;
const stTagData* Ethernet_MAC_Address = nullptr;
const stTagData* Counter_ByValue = nullptr;
const stTagData* Baza_Klient_Spisok_nomerov = nullptr;
const stTagData* reserv_periodconnect = nullptr;
const stTagData* DNS_IP = nullptr;
const stTagData* unitreserv_usevlan = nullptr;
const stTagData* unitreserv_paramindex = nullptr;
const stTagData* unitreserv_value = nullptr;
const stTagData* Buffer_DP_Mark = nullptr;
const stTagData* IsAnyRetrFlag = nullptr;
const stTagData* retr_IEC = nullptr;
const stTagData* retr_CA = nullptr;
const stTagData* Retr_ThisCA = nullptr;
const stTagData* Retr_MEK_Ingore = nullptr;
const stTagData* Retr_AIST_Ingore = nullptr;
const stTagData* Retr_TU_Mark = nullptr;
const stTagData* Retr_OpovTU_Mark = nullptr;
const stTagData* Retr_MasterTU_Completed_Mark = nullptr;
const stTagData* Retr_Aperture = nullptr;
const stTagData* Retr_OnlySP_Mark = nullptr;
const stTagData* Retr_SP_SignalNum = nullptr;
const stTagData* Retr_SP_SignalNAME = nullptr;
const stTagData* Retr_DP_SignalNum = nullptr;
const stTagData* Retr_DP_SignalNAME = nullptr;
const stTagData* Retr_Direction_TU = nullptr;
const stTagData* device_number_by_IEC = nullptr;
const stTagData* tablenumberbymek = nullptr;
const stTagData* mekslave_datatype = nullptr;
const stTagData* mekslave_sporadic_datatype = nullptr;
const stTagData* mekslave_blockdiscret = nullptr;
const stTagData* MekSlave_IgnoreBaseASDU = nullptr;
const stTagData* mekmaster_writedatatype = nullptr;
const stTagData* mekmaster_reservnum = nullptr;
const stTagData* mekmaster_reserveindex = nullptr;
const stTagData* MekMaster_TableIndex = nullptr;
const stTagData* rw_data_type = nullptr;
const stTagData* bm_LinkDiscret = nullptr;
const stTagData* bm_readFromArc = nullptr;
const stTagData* BaseMaster_ServerSignalNum = nullptr;
const stTagData* link_discret = nullptr;
const stTagData* BD_ModuleInit = nullptr;
const stTagData* busdriver_param = nullptr;
const stTagData* Display_Data = nullptr;
const stTagData* MIB_String = nullptr;
const stTagData* GenSignMark = nullptr;
const stTagData* Signal_CommandTU_Num = nullptr;
const stTagData* Signal_CommandTU_Name = nullptr;
const stTagData* signal_local_commandtu_num = nullptr;
const stTagData* signal_local_commandtu_name = nullptr;
const stTagData* signal_on_num = nullptr;
const stTagData* signal_on_NAME = nullptr;
const stTagData* signal_off_num = nullptr;
const stTagData* signal_off_NAME = nullptr;
const stTagData* signal_test_num = nullptr;
const stTagData* signal_test_NAME = nullptr;
const stTagData* signal_comleted_num = nullptr;
const stTagData* Signal_Comleted_NAME = nullptr;
const stTagData* Have_Comleted_Signal = nullptr;
const stTagData* Is_CustomHandleSignal = nullptr;
const stTagData* Discret_01_Values = nullptr;
const stTagData* IED_LDevice = nullptr;
const stTagData* IED_LNode = nullptr;
const stTagData* IED_DO = nullptr;
const stTagData* signal_alarmnumber = nullptr;
const stTagData* signal_alarmExpression = nullptr;
const stTagData* signal_command_channel = nullptr;
const stTagData* signal_command_inversion = nullptr;
const stTagData* Signal_HaveCommand = nullptr;
const stTagData* Signal_IsHandleSignal = nullptr;
const stTagData* AutoAlg_BitIndex = nullptr;
const stTagData* DLock_KeyCounter = nullptr;
const stTagData* Signals_Count = nullptr;
const stTagData* Signals_NoFromCount = nullptr;
const stTagData* BitBufferSignalNum = nullptr;
const stTagData* MBUS_DeviceNumber = nullptr;
const stTagData* MBUS_TypeRequest = nullptr;
const stTagData* MBUS_Register = nullptr;
const stTagData* MBUS_DataType = nullptr;
const stTagData* MBUS_ProcID = nullptr;
const stTagData* MEK103_TsTableNum = nullptr;
const stTagData* MEK103_TiTableNum = nullptr;
const stTagData* MEK103_TuTableNum = nullptr;
const stTagData* MEK103_DiscretsNames_TableNum = nullptr;
const stTagData* MEK103_AnalogsNames_TableNum = nullptr;
const stTagData* MEK103_Information = nullptr;
const stTagData* MEK103_Pos = nullptr;
const stTagData* MEK103_Koef = nullptr;
const stTagData* MEK103_Nominal = nullptr;
const stTagData* MEK103_ReadComtrade = nullptr;
const stTagData* signal_ArcID = nullptr;
const stTagData* signal_ArcListNum = nullptr;
const stTagData* ArcEventBufferSize = nullptr;
const stTagData* ArcPeriodicStorageDuration = nullptr;
const stTagData* ArcOneSecondCustomRec = nullptr;
const stTagData* ArcOneSecondCustomRec2 = nullptr;
const stTagData* LinkDiscretToArcServer = nullptr;
const stTagData* SPABUS_ListNum = nullptr;
const stTagData* SPABUS_EventNum = nullptr;
const stTagData* SPABUS_RequestType = nullptr;
const stTagData* SPABUS_Channel = nullptr;
const stTagData* SPABUS_FirstParam = nullptr;
const stTagData* SPABUS_EventValue = nullptr;
const stTagData* SPABUS_EventFR_Flag = nullptr;
const stTagData* SPABUS_EventFR_Channel = nullptr;
const stTagData* SPABUS_EventFR_DataType = nullptr;
const stTagData* SPABUS_EventFR_FirstParam = nullptr;
const stTagData* SPABUS_EventFR_BitNum = nullptr;
const stTagData* SPABUS_MultiEventList = nullptr;
const stTagData* SPABUS_LastParamaOrSize = nullptr;
const stTagData* TU_ForBRP = nullptr;
const stTagData* BRP_OnChannel = nullptr;
const stTagData* BRP_OffChannel = nullptr;
const stTagData* BRP_RfChannel = nullptr;
const stTagData* BRP_TestDiscret = nullptr;
const stTagData* BRP_ResultDiscret = nullptr;
const stTagData* SignalFlag_KvitVal = nullptr;
const stTagData* SignalFlag_ReRetrDP = nullptr;
const stTagData* SignalFlag_AutoCMD = nullptr;
const stTagData* SignalFlag_TU_Priority = nullptr;
const stTagData* SignalFlag_Cmd_RTU = nullptr;
const stTagData* SignalFlag_Cmd_BRP_AIST = nullptr;
const stTagData* SignalFlag_Cmd_IEC103 = nullptr;
const stTagData* SignalFlag_Cmd_IEC104 = nullptr;
const stTagData* SignalFlag_Cmd_RPN61850 = nullptr;
const stTagData* SignalFlag_Cmd_IEC104SATEC = nullptr;
const stTagData* SambaWriteAccessFlag = nullptr;
const stTagData* NORIK_DeviceStatus = nullptr;
const stTagData* NORIK_DeviceIndex = nullptr;
const stTagData* NORIK_DeviceType = nullptr;
const stTagData* NORIK_DeviceIndex_TU_ON = nullptr;
const stTagData* NORIK_DeviceIndex_TU_OFF = nullptr;
const stTagData* RV7_GSM_DS_SimNum = nullptr;
const stTagData* RV7_GSM_DS_RS232Change = nullptr;
const stTagData* RV9_IP = nullptr;
const stTagData* RV9_Port = nullptr;
const stTagData* SMTP_Anonymous = nullptr;
const stTagData* Arch_Port = nullptr;
const stTagData* GOOSE_UNIQUE_DS = nullptr;
const stTagData* GOOSE_LDev = nullptr;
const stTagData* Report_LDev = nullptr;

} // namespace pellimor::special

namespace pellimor {

namespace {

struct SpecialTag {
    std::string_view name;
    std::int16_t number;
    const stTagData** ref;
};

// In the order they are built.
constexpr SpecialTag kSpecialTags[] = {
    {"#error", -999, &special::error},
    {"@EmptyTag", 5536, &special::EmptyTag},
    {"@ClassPtr", 11, &special::ClassPtr},
    {"@ExtraHdw", 10, &special::ExtraHdw},
    {"@IgnoreRecord", 5336, &special::IgnoreRecord},
    {"@IgnoreSignal", 5336, &special::IgnoreSignal},
    {"@device_type", -1002, &special::device_type},
    {"@mek_type", -1004, &special::mek_type},
    {"@mek_Len_ASDU", -1004, &special::mek_Len_ASDU},
    {"@mek_Len_CAUSE", -1004, &special::mek_Len_CAUSE},
    {"@mek_Len_IEC", -1004, &special::mek_Len_IEC},
    {"@force_format", -1005, &special::force_format},
    {"@base_master_listtype", -1006, &special::base_master_listtype},
    {"@basemaster_blockdiscret", -1006, &special::basemaster_blockdiscret},
    {"@base_master_listtype", -1014, &special::base_master_listtype2},
    {"@Module_Modify", -1006, &special::Module_Modify},
    {"@module_blockdiscret", -1006, &special::module_blockdiscret},
    {"@system_discrets_count", -1007, &special::system_discrets_count},
    {"@system_analogs_count", -1008, &special::system_analogs_count},
    {"@system_counters_count", -1009, &special::system_counters_count},
    {"@mek_slave_instance_number", -1011, &special::mek_slave_instance_number},
    {"@MEK_Interrogate", -1011, &special::MEK_Interrogate},
    {"@CustomMBUS_Task", -1012, &special::CustomMBUS_Task},
    {"$ConfiguratorCustomName", -1013, &special::ConfiguratorCustomName},
    {"$ExtraSpaceIndex", -1013, &special::ExtraSpaceIndex},
    {"$LinkController", -1013, &special::LinkController},
    {"$AdjToLinkContr", -1013, &special::AdjToLinkContr},
    {"$BufferValue1", -1, &special::BufferValue1},
    {"$BufferValue2", -2, &special::BufferValue2},
    {"$link_index", -20, &special::link_index},
    {"$ivirtual_realinterface", -21, &special::ivirtual_realinterface},
    {"$syncaccepted", -8, &special::syncaccepted},
    {"$syncperiod", -9, &special::syncperiod},
    {"$EthName", -3, &special::EthName},
    {"$EthROOT", -4, &special::EthROOT},
    {"$displaynumberbycontroller", -11, &special::displaynumberbycontroller},
    {"$datchik_index", -30, &special::datchik_index},
    {"$sensor_convert_type", -40, &special::sensor_convert_type},
    {"$sensor_tableindex", -41, &special::sensor_tableindex},
    {"$signals_count", -50, &special::signals_count},
    {"$Device_ModuleNum", -54, &special::Device_ModuleNum},
    {"$displayinterface", -52, &special::displayinterface},
    {"$DeviceConnectionName", -53, &special::DeviceConnectionName},
    {"$basemaster_typeextrasuffix", -56, &special::basemaster_typeextrasuffix},
    {"$basemaster_blockperiod", -57, &special::basemaster_blockperiod},
    {"$unitedsignalsstatus", -53, &special::unitedsignalsstatus},
    {"$IsGenGroupSignal", -58, &special::IsGenGroupSignal},
    {"$unitedsignalsisprocessed", -54, &special::unitedsignalsisprocessed},
    {"$Generalized_FreeExpr", -54, &special::Generalized_FreeExpr},
    {"$EquipmentDiagExpr", -55, &special::EquipmentDiagExpr},
    {"$IsProhibitOn_DataRow", -56, &special::IsProhibitOn_DataRow},
    {"$ntp_ip", -55, &special::ntp_ip},
    {"$Ethernet_NetStatDiscret", -57, &special::Ethernet_NetStatDiscret},
    {"$Ethernet_WorkMode", -58, &special::Ethernet_WorkMode},
    {"$Ethernet_MAC_Address", -59, &special::Ethernet_MAC_Address},
    {"$Counter_ByValue", -59, &special::Counter_ByValue},
    {"$База_Клиент---Список_номеров", -60, &special::Baza_Klient_Spisok_nomerov},
    {"$reserv_periodconnect", -61, &special::reserv_periodconnect},
    {"$DNS_IP", -62, &special::DNS_IP},
    {"$unitreserv_usevlan", -62, &special::unitreserv_usevlan},
    {"$unitreserv_paramindex", -63, &special::unitreserv_paramindex},
    {"$unitreserv_value", -64, &special::unitreserv_value},
    {"$Buffer_DP_Mark", -65, &special::Buffer_DP_Mark},
    {"$IsAnyRetrFlag", -90, &special::IsAnyRetrFlag},
    {"$retr_IEC", -90, &special::retr_IEC},
    {"$retr_CA", -91, &special::retr_CA},
    {"$Retr_ThisCA", -89, &special::Retr_ThisCA},
    {"$Retr_MEK_Ingore", -88, &special::Retr_MEK_Ingore},
    {"$Retr_AIST_Ingore", -87, &special::Retr_AIST_Ingore},
    {"$Retr_TU_Mark", -91, &special::Retr_TU_Mark},
    {"$Retr_OpovTU_Mark", -92, &special::Retr_OpovTU_Mark},
    {"$Retr_MasterTU_Completed_Mark", -93, &special::Retr_MasterTU_Completed_Mark},
    {"$Retr_Aperture", -999, &special::Retr_Aperture},
    {"$Retr_OnlySP_Mark", -94, &special::Retr_OnlySP_Mark},
    {"$Retr_SP_SignalNum", -96, &special::Retr_SP_SignalNum},
    {"$Retr_SP_SignalNAME", -97, &special::Retr_SP_SignalNAME},
    {"$Retr_DP_SignalNum", -98, &special::Retr_DP_SignalNum},
    {"$Retr_DP_SignalNAME", -99, &special::Retr_DP_SignalNAME},
    {"$Retr_Direction_TU", -25813, &special::Retr_Direction_TU},
    {"$device_number_by_IEC", -100, &special::device_number_by_IEC},
    {"$tablenumberbymek", -101, &special::tablenumberbymek},
    {"$mekslave_datatype", -111, &special::mekslave_datatype},
    {"$mekslave_sporadic_datatype", -112, &special::mekslave_sporadic_datatype},
    {"$mekslave_blockdiscret", -116, &special::mekslave_blockdiscret},
    {"$MekSlave_IgnoreBaseASDU", -117, &special::MekSlave_IgnoreBaseASDU},
    {"$mekmaster_writedatatype", -113, &special::mekmaster_writedatatype},
    {"$mekmaster_reservnum", -114, &special::mekmaster_reservnum},
    {"$mekmaster_reserveindex", -115, &special::mekmaster_reserveindex},
    {"$MekMaster_TableIndex", -116, &special::MekMaster_TableIndex},
    {"$rw_data_type", -120, &special::rw_data_type},
    {"$bm_LinkDiscret", -130, &special::bm_LinkDiscret},
    {"$bm_readFromArc", -131, &special::bm_readFromArc},
    {"$BaseMaster_ServerSignalNum", -132, &special::BaseMaster_ServerSignalNum},
    {"$link_discret", -140, &special::link_discret},
    {"$BD_ModuleInit", -141, &special::BD_ModuleInit},
    {"$busdriver_param", -143, &special::busdriver_param},
    {"$Display_Data", -142, &special::Display_Data},
    {"$MIB_String", -143, &special::MIB_String},
    {"$GenSignMark", -144, &special::GenSignMark},
    {"$Signal_CommandTU_Num", -147, &special::Signal_CommandTU_Num},
    {"$Signal_CommandTU_Name", -148, &special::Signal_CommandTU_Name},
    {"$signal_local_commandtu_num", -147, &special::signal_local_commandtu_num},
    {"$signal_local_commandtu_name", -148, &special::signal_local_commandtu_name},
    {"$signal_on_num", -145, &special::signal_on_num},
    {"$signal_on_NAME", -146, &special::signal_on_NAME},
    {"$signal_off_num", -150, &special::signal_off_num},
    {"$signal_off_NAME", -160, &special::signal_off_NAME},
    {"$signal_test_num", -170, &special::signal_test_num},
    {"$signal_test_NAME", -180, &special::signal_test_NAME},
    {"$signal_comleted_num", -181, &special::signal_comleted_num},
    {"$Signal_Comleted_NAME", -182, &special::Signal_Comleted_NAME},
    {"$Have_Comleted_Signal", -183, &special::Have_Comleted_Signal},
    {"$Is_CustomHandleSignal", -184, &special::Is_CustomHandleSignal},
    {"$Discret_01_Values", -184, &special::Discret_01_Values},
    {"$IED_LDevice", -184, &special::IED_LDevice},
    {"$IED_LNode", -184, &special::IED_LNode},
    {"$IED_DO", -184, &special::IED_DO},
    {"$signal_alarmnumber", -185, &special::signal_alarmnumber},
    {"$signal_alarmExpression", -186, &special::signal_alarmExpression},
    {"$signal_command_channel", -190, &special::signal_command_channel},
    {"$signal_command_inversion", -190, &special::signal_command_inversion},
    {"$Signal_HaveCommand", -191, &special::Signal_HaveCommand},
    {"$Signal_IsHandleSignal", -191, &special::Signal_IsHandleSignal},
    {"$AutoAlg_BitIndex", -192, &special::AutoAlg_BitIndex},
    {"$DLock_KeyCounter", -192, &special::DLock_KeyCounter},
    {"$Signals_Count", -192, &special::Signals_Count},
    {"$Signals_NoFromCount", -192, &special::Signals_NoFromCount},
    {"$BitBufferSignalNum", -193, &special::BitBufferSignalNum},
    {"$MBUS_DeviceNumber", -200, &special::MBUS_DeviceNumber},
    {"$MBUS_TypeRequest", -210, &special::MBUS_TypeRequest},
    {"$MBUS_Register", -220, &special::MBUS_Register},
    {"$MBUS_DataType", -230, &special::MBUS_DataType},
    {"$MBUS_ProcID", -240, &special::MBUS_ProcID},
    {"$MEK103_TsTableNum", -241, &special::MEK103_TsTableNum},
    {"$MEK103_TiTableNum", -242, &special::MEK103_TiTableNum},
    {"$MEK103_TuTableNum", -243, &special::MEK103_TuTableNum},
    {"$MEK103_DiscretsNames_TableNum", -245, &special::MEK103_DiscretsNames_TableNum},
    {"$MEK103_AnalogsNames_TableNum", -245, &special::MEK103_AnalogsNames_TableNum},
    {"$MEK103_Information", -250, &special::MEK103_Information},
    {"$MEK103_Pos", -251, &special::MEK103_Pos},
    {"$MEK103_Koef", -252, &special::MEK103_Koef},
    {"$MEK103_Nominal", -253, &special::MEK103_Nominal},
    {"$MEK103_ReadComtrade", -254, &special::MEK103_ReadComtrade},
    {"$signal_ArcID", -255, &special::signal_ArcID},
    {"$signal_ArcListNum", -256, &special::signal_ArcListNum},
    {"$ArcEventBufferSize", -259, &special::ArcEventBufferSize},
    {"$ArcPeriodicStorageDuration", -359, &special::ArcPeriodicStorageDuration},
    {"$ArcOneSecondCustomRec", -361, &special::ArcOneSecondCustomRec},
    {"$ArcOneSecondCustomRec", -362, &special::ArcOneSecondCustomRec2},
    {"$LinkDiscretToArcServer", -256, &special::LinkDiscretToArcServer},
    {"$SPABUS_ListNum", -257, &special::SPABUS_ListNum},
    {"$SPABUS_EventNum", -258, &special::SPABUS_EventNum},
    {"$SPABUS_RequestType", -265, &special::SPABUS_RequestType},
    {"$SPABUS_Channel", -260, &special::SPABUS_Channel},
    {"$SPABUS_FirstParam", -261, &special::SPABUS_FirstParam},
    {"$SPABUS_EventValue", -262, &special::SPABUS_EventValue},
    {"$SPABUS_EventFR_Flag", -262, &special::SPABUS_EventFR_Flag},
    {"$SPABUS_EventFR_Channel", -262, &special::SPABUS_EventFR_Channel},
    {"$SPABUS_EventFR_DataType", -262, &special::SPABUS_EventFR_DataType},
    {"$SPABUS_EventFR_FirstParam", -262, &special::SPABUS_EventFR_FirstParam},
    {"$SPABUS_EventFR_BitNum", -262, &special::SPABUS_EventFR_BitNum},
    {"$SPABUS_MultiEventList", -263, &special::SPABUS_MultiEventList},
    {"$SPABUS_LastParamaOrSize", -263, &special::SPABUS_LastParamaOrSize},
    {"$TU_ForBRP", -263, &special::TU_ForBRP},
    {"$BRP_OnChannel", -263, &special::BRP_OnChannel},
    {"$BRP_OffChannel", -263, &special::BRP_OffChannel},
    {"$BRP_RfChannel", -263, &special::BRP_RfChannel},
    {"$BRP_TestDiscret", -263, &special::BRP_TestDiscret},
    {"$BRP_ResultDiscret", -263, &special::BRP_ResultDiscret},
    {"$SignalFlag_KvitVal", -263, &special::SignalFlag_KvitVal},
    {"$SignalFlag_ReRetrDP", -263, &special::SignalFlag_ReRetrDP},
    {"$SignalFlag_AutoCMD", -263, &special::SignalFlag_AutoCMD},
    {"$SignalFlag_TU_Priority", -263, &special::SignalFlag_TU_Priority},
    {"$SignalFlag_Cmd_RTU", -263, &special::SignalFlag_Cmd_RTU},
    {"$SignalFlag_Cmd_BRP_AIST", -263, &special::SignalFlag_Cmd_BRP_AIST},
    {"$SignalFlag_Cmd_IEC103", -263, &special::SignalFlag_Cmd_IEC103},
    {"$SignalFlag_Cmd_IEC104", -263, &special::SignalFlag_Cmd_IEC104},
    {"$SignalFlag_Cmd_RPN61850", -263, &special::SignalFlag_Cmd_RPN61850},
    {"$SignalFlag_Cmd_IEC104SATEC", -263, &special::SignalFlag_Cmd_IEC104SATEC},
    {"$SambaWriteAccessFlag", -263, &special::SambaWriteAccessFlag},
    {"$NORIK_DeviceStatus", -263, &special::NORIK_DeviceStatus},
    {"$NORIK_DeviceIndex", -263, &special::NORIK_DeviceIndex},
    {"$NORIK_DeviceType", -263, &special::NORIK_DeviceType},
    {"$NORIK_DeviceIndex_TU_ON", -263, &special::NORIK_DeviceIndex_TU_ON},
    {"$NORIK_DeviceIndex_TU_OFF", -263, &special::NORIK_DeviceIndex_TU_OFF},
    {"$RV7_GSM_DS_SimNum", -263, &special::RV7_GSM_DS_SimNum},
    {"$RV7_GSM_DS_RS232Change", -263, &special::RV7_GSM_DS_RS232Change},
    {"$RV9_IP", -263, &special::RV9_IP},
    {"$RV9_Port", -263, &special::RV9_Port},
    {"$SMTP_Anonymous", -264, &special::SMTP_Anonymous},
    {"$Arch_Port", -264, &special::Arch_Port},
    {"$GOOSE_UNIQUE_DS", -264, &special::GOOSE_UNIQUE_DS},
    {"$GOOSE_LDev", -264, &special::GOOSE_LDev},
    {"$Report_LDev", -264, &special::Report_LDev},
};

struct Storage {
    std::deque<stTagData> tags;
    std::vector<const stTagData*> order;
};

// Made and freed only by the start-up and exit steps; a plain pointer, so that nothing here is torn down by the
// end of the program behind the exit step's back.
Storage* s_storage = nullptr;

} // namespace

std::span<const stTagData* const> specialTags()
{
    if (!s_storage)
        return {};
    return s_storage->order;
}

void buildSpecialTags()
{
    if (s_storage)
        return;
    s_storage = new Storage();
    s_storage->order.reserve(std::size(kSpecialTags));
    for (const SpecialTag& tag : kSpecialTags) {
        const stTagData* made = &s_storage->tags.emplace_back(stTagData::withNumber(tag.name, tag.number));
        *tag.ref = made;
        s_storage->order.push_back(made);
    }
}

void destroySpecialTags()
{
    if (!s_storage)
        return;
    for (const SpecialTag& tag : kSpecialTags)
        *tag.ref = nullptr;
    delete s_storage;
    s_storage = nullptr;
}

} // namespace pellimor
