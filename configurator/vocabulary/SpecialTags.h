// The special tags: process-wide tags under which the program keeps in rows the values no sheet holds (counts,
// indexes, derived names, flags, markers, the object built from a row), each with a fixed number where a column
// code has its column. They are built at start-up before the tag sets and never change. A row's cell is found by
// the tag's name alone, so two tags whose names differ only in letter case name one and the same cell.
//
// Each pointer below is set by tagVocabularyInit and refers to a tag that lives until tagVocabularyExit; the
// comment gives the tag's name as written and its number.
#pragma once

#include "kernel/stTagData.h"

#include <span>

namespace pellimor::special {

extern const stTagData* error;                         // #error -999
extern const stTagData* EmptyTag;                      // @EmptyTag 5536
extern const stTagData* ClassPtr;                      // @ClassPtr 11
extern const stTagData* ExtraHdw;                      // @ExtraHdw 10
extern const stTagData* IgnoreRecord;                  // @IgnoreRecord 5336
extern const stTagData* IgnoreSignal;                  // @IgnoreSignal 5336
extern const stTagData* device_type;                   // @device_type -1002
extern const stTagData* mek_type;                      // @mek_type -1004
extern const stTagData* mek_Len_ASDU;                  // @mek_Len_ASDU -1004
extern const stTagData* mek_Len_CAUSE;                 // @mek_Len_CAUSE -1004
extern const stTagData* mek_Len_IEC;                   // @mek_Len_IEC -1004
extern const stTagData* force_format;                  // @force_format -1005
extern const stTagData* base_master_listtype;          // @base_master_listtype -1006
extern const stTagData* basemaster_blockdiscret;       // @basemaster_blockdiscret -1006
extern const stTagData* base_master_listtype2;         // @base_master_listtype -1014
extern const stTagData* Module_Modify;                 // @Module_Modify -1006
extern const stTagData* module_blockdiscret;           // @module_blockdiscret -1006
extern const stTagData* system_discrets_count;         // @system_discrets_count -1007
extern const stTagData* system_analogs_count;          // @system_analogs_count -1008
extern const stTagData* system_counters_count;         // @system_counters_count -1009
extern const stTagData* mek_slave_instance_number;     // @mek_slave_instance_number -1011
extern const stTagData* MEK_Interrogate;               // @MEK_Interrogate -1011
extern const stTagData* CustomMBUS_Task;               // @CustomMBUS_Task -1012
extern const stTagData* ConfiguratorCustomName;        // $ConfiguratorCustomName -1013
extern const stTagData* ExtraSpaceIndex;               // $ExtraSpaceIndex -1013
extern const stTagData* LinkController;                // $LinkController -1013
extern const stTagData* AdjToLinkContr;                // $AdjToLinkContr -1013
extern const stTagData* BufferValue1;                  // $BufferValue1 -1
extern const stTagData* BufferValue2;                  // $BufferValue2 -2
extern const stTagData* link_index;                    // $link_index -20
extern const stTagData* ivirtual_realinterface;        // $ivirtual_realinterface -21
extern const stTagData* syncaccepted;                  // $syncaccepted -8
extern const stTagData* syncperiod;                    // $syncperiod -9
extern const stTagData* EthName;                       // $EthName -3
extern const stTagData* EthROOT;                       // $EthROOT -4
extern const stTagData* displaynumberbycontroller;     // $displaynumberbycontroller -11
extern const stTagData* datchik_index;                 // $datchik_index -30
extern const stTagData* sensor_convert_type;           // $sensor_convert_type -40
extern const stTagData* sensor_tableindex;             // $sensor_tableindex -41
extern const stTagData* signals_count;                 // $signals_count -50
extern const stTagData* Device_ModuleNum;              // $Device_ModuleNum -54
extern const stTagData* displayinterface;              // $displayinterface -52
extern const stTagData* DeviceConnectionName;          // $DeviceConnectionName -53
extern const stTagData* basemaster_typeextrasuffix;    // $basemaster_typeextrasuffix -56
extern const stTagData* basemaster_blockperiod;        // $basemaster_blockperiod -57
extern const stTagData* unitedsignalsstatus;           // $unitedsignalsstatus -53
extern const stTagData* IsGenGroupSignal;              // $IsGenGroupSignal -58
extern const stTagData* unitedsignalsisprocessed;      // $unitedsignalsisprocessed -54
extern const stTagData* Generalized_FreeExpr;          // $Generalized_FreeExpr -54
extern const stTagData* EquipmentDiagExpr;             // $EquipmentDiagExpr -55
extern const stTagData* IsProhibitOn_DataRow;          // $IsProhibitOn_DataRow -56
extern const stTagData* ntp_ip;                        // $ntp_ip -55
extern const stTagData* Ethernet_NetStatDiscret;       // $Ethernet_NetStatDiscret -57
extern const stTagData* Ethernet_WorkMode;             // $Ethernet_WorkMode -58
extern const stTagData* Ethernet_MAC_Address;          // $Ethernet_MAC_Address -59
extern const stTagData* Counter_ByValue;               // $Counter_ByValue -59
extern const stTagData* Baza_Klient_Spisok_nomerov;    // $База_Клиент---Список_номеров -60
extern const stTagData* reserv_periodconnect;          // $reserv_periodconnect -61
extern const stTagData* DNS_IP;                        // $DNS_IP -62
extern const stTagData* unitreserv_usevlan;            // $unitreserv_usevlan -62
extern const stTagData* unitreserv_paramindex;         // $unitreserv_paramindex -63
extern const stTagData* unitreserv_value;              // $unitreserv_value -64
extern const stTagData* Buffer_DP_Mark;                // $Buffer_DP_Mark -65
extern const stTagData* IsAnyRetrFlag;                 // $IsAnyRetrFlag -90
extern const stTagData* retr_IEC;                      // $retr_IEC -90
extern const stTagData* retr_CA;                       // $retr_CA -91
extern const stTagData* Retr_ThisCA;                   // $Retr_ThisCA -89
extern const stTagData* Retr_MEK_Ingore;               // $Retr_MEK_Ingore -88
extern const stTagData* Retr_AIST_Ingore;              // $Retr_AIST_Ingore -87
extern const stTagData* Retr_TU_Mark;                  // $Retr_TU_Mark -91
extern const stTagData* Retr_OpovTU_Mark;              // $Retr_OpovTU_Mark -92
extern const stTagData* Retr_MasterTU_Completed_Mark;  // $Retr_MasterTU_Completed_Mark -93
extern const stTagData* Retr_Aperture;                 // $Retr_Aperture -999
extern const stTagData* Retr_OnlySP_Mark;              // $Retr_OnlySP_Mark -94
extern const stTagData* Retr_SP_SignalNum;             // $Retr_SP_SignalNum -96
extern const stTagData* Retr_SP_SignalNAME;            // $Retr_SP_SignalNAME -97
extern const stTagData* Retr_DP_SignalNum;             // $Retr_DP_SignalNum -98
extern const stTagData* Retr_DP_SignalNAME;            // $Retr_DP_SignalNAME -99
extern const stTagData* Retr_Direction_TU;             // $Retr_Direction_TU -25813
extern const stTagData* device_number_by_IEC;          // $device_number_by_IEC -100
extern const stTagData* tablenumberbymek;              // $tablenumberbymek -101
extern const stTagData* mekslave_datatype;             // $mekslave_datatype -111
extern const stTagData* mekslave_sporadic_datatype;    // $mekslave_sporadic_datatype -112
extern const stTagData* mekslave_blockdiscret;         // $mekslave_blockdiscret -116
extern const stTagData* MekSlave_IgnoreBaseASDU;       // $MekSlave_IgnoreBaseASDU -117
extern const stTagData* mekmaster_writedatatype;       // $mekmaster_writedatatype -113
extern const stTagData* mekmaster_reservnum;           // $mekmaster_reservnum -114
extern const stTagData* mekmaster_reserveindex;        // $mekmaster_reserveindex -115
extern const stTagData* MekMaster_TableIndex;          // $MekMaster_TableIndex -116
extern const stTagData* rw_data_type;                  // $rw_data_type -120
extern const stTagData* bm_LinkDiscret;                // $bm_LinkDiscret -130
extern const stTagData* bm_readFromArc;                // $bm_readFromArc -131
extern const stTagData* BaseMaster_ServerSignalNum;    // $BaseMaster_ServerSignalNum -132
extern const stTagData* link_discret;                  // $link_discret -140
extern const stTagData* BD_ModuleInit;                 // $BD_ModuleInit -141
extern const stTagData* busdriver_param;               // $busdriver_param -143
extern const stTagData* Display_Data;                  // $Display_Data -142
extern const stTagData* MIB_String;                    // $MIB_String -143
extern const stTagData* GenSignMark;                   // $GenSignMark -144
extern const stTagData* Signal_CommandTU_Num;          // $Signal_CommandTU_Num -147
extern const stTagData* Signal_CommandTU_Name;         // $Signal_CommandTU_Name -148
extern const stTagData* signal_local_commandtu_num;    // $signal_local_commandtu_num -147
extern const stTagData* signal_local_commandtu_name;   // $signal_local_commandtu_name -148
extern const stTagData* signal_on_num;                 // $signal_on_num -145
extern const stTagData* signal_on_NAME;                // $signal_on_NAME -146
extern const stTagData* signal_off_num;                // $signal_off_num -150
extern const stTagData* signal_off_NAME;               // $signal_off_NAME -160
extern const stTagData* signal_test_num;               // $signal_test_num -170
extern const stTagData* signal_test_NAME;              // $signal_test_NAME -180
extern const stTagData* signal_comleted_num;           // $signal_comleted_num -181
extern const stTagData* Signal_Comleted_NAME;          // $Signal_Comleted_NAME -182
extern const stTagData* Have_Comleted_Signal;          // $Have_Comleted_Signal -183
extern const stTagData* Is_CustomHandleSignal;         // $Is_CustomHandleSignal -184
extern const stTagData* Discret_01_Values;             // $Discret_01_Values -184
extern const stTagData* IED_LDevice;                   // $IED_LDevice -184
extern const stTagData* IED_LNode;                     // $IED_LNode -184
extern const stTagData* IED_DO;                        // $IED_DO -184
extern const stTagData* signal_alarmnumber;            // $signal_alarmnumber -185
extern const stTagData* signal_alarmExpression;        // $signal_alarmExpression -186
extern const stTagData* signal_command_channel;        // $signal_command_channel -190
extern const stTagData* signal_command_inversion;      // $signal_command_inversion -190
extern const stTagData* Signal_HaveCommand;            // $Signal_HaveCommand -191
extern const stTagData* Signal_IsHandleSignal;         // $Signal_IsHandleSignal -191
extern const stTagData* AutoAlg_BitIndex;              // $AutoAlg_BitIndex -192
extern const stTagData* DLock_KeyCounter;              // $DLock_KeyCounter -192
extern const stTagData* Signals_Count;                 // $Signals_Count -192
extern const stTagData* Signals_NoFromCount;           // $Signals_NoFromCount -192
extern const stTagData* BitBufferSignalNum;            // $BitBufferSignalNum -193
extern const stTagData* MBUS_DeviceNumber;             // $MBUS_DeviceNumber -200
extern const stTagData* MBUS_TypeRequest;              // $MBUS_TypeRequest -210
extern const stTagData* MBUS_Register;                 // $MBUS_Register -220
extern const stTagData* MBUS_DataType;                 // $MBUS_DataType -230
extern const stTagData* MBUS_ProcID;                   // $MBUS_ProcID -240
extern const stTagData* MEK103_TsTableNum;             // $MEK103_TsTableNum -241
extern const stTagData* MEK103_TiTableNum;             // $MEK103_TiTableNum -242
extern const stTagData* MEK103_TuTableNum;             // $MEK103_TuTableNum -243
extern const stTagData* MEK103_DiscretsNames_TableNum; // $MEK103_DiscretsNames_TableNum -245
extern const stTagData* MEK103_AnalogsNames_TableNum;  // $MEK103_AnalogsNames_TableNum -245
extern const stTagData* MEK103_Information;            // $MEK103_Information -250
extern const stTagData* MEK103_Pos;                    // $MEK103_Pos -251
extern const stTagData* MEK103_Koef;                   // $MEK103_Koef -252
extern const stTagData* MEK103_Nominal;                // $MEK103_Nominal -253
extern const stTagData* MEK103_ReadComtrade;           // $MEK103_ReadComtrade -254
extern const stTagData* signal_ArcID;                  // $signal_ArcID -255
extern const stTagData* signal_ArcListNum;             // $signal_ArcListNum -256
extern const stTagData* ArcEventBufferSize;            // $ArcEventBufferSize -259
extern const stTagData* ArcPeriodicStorageDuration;    // $ArcPeriodicStorageDuration -359
extern const stTagData* ArcOneSecondCustomRec;         // $ArcOneSecondCustomRec -361
extern const stTagData* ArcOneSecondCustomRec2;        // $ArcOneSecondCustomRec -362
extern const stTagData* LinkDiscretToArcServer;        // $LinkDiscretToArcServer -256
extern const stTagData* SPABUS_ListNum;                // $SPABUS_ListNum -257
extern const stTagData* SPABUS_EventNum;               // $SPABUS_EventNum -258
extern const stTagData* SPABUS_RequestType;            // $SPABUS_RequestType -265
extern const stTagData* SPABUS_Channel;                // $SPABUS_Channel -260
extern const stTagData* SPABUS_FirstParam;             // $SPABUS_FirstParam -261
extern const stTagData* SPABUS_EventValue;             // $SPABUS_EventValue -262
extern const stTagData* SPABUS_EventFR_Flag;           // $SPABUS_EventFR_Flag -262
extern const stTagData* SPABUS_EventFR_Channel;        // $SPABUS_EventFR_Channel -262
extern const stTagData* SPABUS_EventFR_DataType;       // $SPABUS_EventFR_DataType -262
extern const stTagData* SPABUS_EventFR_FirstParam;     // $SPABUS_EventFR_FirstParam -262
extern const stTagData* SPABUS_EventFR_BitNum;         // $SPABUS_EventFR_BitNum -262
extern const stTagData* SPABUS_MultiEventList;         // $SPABUS_MultiEventList -263
extern const stTagData* SPABUS_LastParamaOrSize;       // $SPABUS_LastParamaOrSize -263
extern const stTagData* TU_ForBRP;                     // $TU_ForBRP -263
extern const stTagData* BRP_OnChannel;                 // $BRP_OnChannel -263
extern const stTagData* BRP_OffChannel;                // $BRP_OffChannel -263
extern const stTagData* BRP_RfChannel;                 // $BRP_RfChannel -263
extern const stTagData* BRP_TestDiscret;               // $BRP_TestDiscret -263
extern const stTagData* BRP_ResultDiscret;             // $BRP_ResultDiscret -263
extern const stTagData* SignalFlag_KvitVal;            // $SignalFlag_KvitVal -263
extern const stTagData* SignalFlag_ReRetrDP;           // $SignalFlag_ReRetrDP -263
extern const stTagData* SignalFlag_AutoCMD;            // $SignalFlag_AutoCMD -263
extern const stTagData* SignalFlag_TU_Priority;        // $SignalFlag_TU_Priority -263
extern const stTagData* SignalFlag_Cmd_RTU;            // $SignalFlag_Cmd_RTU -263
extern const stTagData* SignalFlag_Cmd_BRP_AIST;       // $SignalFlag_Cmd_BRP_AIST -263
extern const stTagData* SignalFlag_Cmd_IEC103;         // $SignalFlag_Cmd_IEC103 -263
extern const stTagData* SignalFlag_Cmd_IEC104;         // $SignalFlag_Cmd_IEC104 -263
extern const stTagData* SignalFlag_Cmd_RPN61850;       // $SignalFlag_Cmd_RPN61850 -263
extern const stTagData* SignalFlag_Cmd_IEC104SATEC;    // $SignalFlag_Cmd_IEC104SATEC -263
extern const stTagData* SambaWriteAccessFlag;          // $SambaWriteAccessFlag -263
extern const stTagData* NORIK_DeviceStatus;            // $NORIK_DeviceStatus -263
extern const stTagData* NORIK_DeviceIndex;             // $NORIK_DeviceIndex -263
extern const stTagData* NORIK_DeviceType;              // $NORIK_DeviceType -263
extern const stTagData* NORIK_DeviceIndex_TU_ON;       // $NORIK_DeviceIndex_TU_ON -263
extern const stTagData* NORIK_DeviceIndex_TU_OFF;      // $NORIK_DeviceIndex_TU_OFF -263
extern const stTagData* RV7_GSM_DS_SimNum;             // $RV7_GSM_DS_SimNum -263
extern const stTagData* RV7_GSM_DS_RS232Change;        // $RV7_GSM_DS_RS232Change -263
extern const stTagData* RV9_IP;                        // $RV9_IP -263
extern const stTagData* RV9_Port;                      // $RV9_Port -263
extern const stTagData* SMTP_Anonymous;                // $SMTP_Anonymous -264
extern const stTagData* Arch_Port;                     // $Arch_Port -264
extern const stTagData* GOOSE_UNIQUE_DS;               // $GOOSE_UNIQUE_DS -264
extern const stTagData* GOOSE_LDev;                    // $GOOSE_LDev -264
extern const stTagData* Report_LDev;                   // $Report_LDev -264

} // namespace pellimor::special

namespace pellimor {

// The special tags in the order they are built (194 while the vocabulary exists).
std::span<const stTagData* const> specialTags();

// Steps of tagVocabularyInit and tagVocabularyExit.
void buildSpecialTags();
void destroySpecialTags();

} // namespace pellimor
