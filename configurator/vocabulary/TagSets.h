// The built-in vocabulary of workbook column codes: fifteen tag sets, one per table the workbook reader knows (the
// Description sheet holds two tables, every other sheet one). Each maps a lower-case code to its entry; the header
// matching writes the entry's column, the row reading takes the cells of the known columns into rows.
//
// Every insertion of a code has a named reference: a pointer, set at start-up, to the entry in its tag set (not to
// a copy), so that handlers see the column the header matching found. A code that occurs in several tag sets has a
// separate entry in each. The pointers are set by tagVocabularyInit and stay valid until tagVocabularyExit; the
// comment gives the code as written and its kind.
#pragma once

#include "kernel/stTagData.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace pellimor {

// One tag set: lower-case code -> its entry.
using _mapCodeTag = std::map<std::string, stTagData, std::less<>>;
// Sheets -> copies of their tag sets as the header matching left them (with the columns found). The workbook
// decoder keeps one under the readers' sheet keys and one under the workbook's sheet names, which the error
// write-back walks.
using _mapSheetCodes = std::map<std::string, _mapCodeTag, std::less<>>;

// One insertion of a code into a tag set, and the named reference it binds.
struct TagSetCode {
    std::string_view code;
    std::int32_t kind;
    stTagData** ref;
};

// One tag set: the key of the sheet whose reader uses it, what its table holds, the set, and its insertions.
struct TagSetDescription {
    std::string_view sheetKey;
    std::string_view table;
    _mapCodeTag** tagSet;
    std::span<const TagSetCode> codes;
};

// The fifteen tag sets in the order they are built.
std::span<const TagSetDescription> tagSetDescriptions();

// Steps of tagVocabularyInit and tagVocabularyExit.
void buildTagSets();
void destroyTagSets();

} // namespace pellimor

// Tag set 1: sheet "Description", network settings.
namespace pellimor::codes::network {
extern _mapCodeTag* tagSet;
extern stTagData* general_vlan;         // #general_vlan 0
extern stTagData* general_ip;           // #general_ip 0
extern stTagData* general_mask;         // #general_mask 0
extern stTagData* general_gateway;      // #general_gateway 0
extern stTagData* reserve_vlan;         // #reserve_vlan 0
extern stTagData* reserve_ip;           // #reserve_ip 0
extern stTagData* reserve_mask;         // #reserve_mask 0
extern stTagData* reserve_gateway;      // #reserve_gateway 0
extern stTagData* general_use_subnet;   // #general_use_subnet 0
extern stTagData* general_max_ip_count; // #general_max_ip_count 0
extern stTagData* error;                // #error 0
} // namespace pellimor::codes::network

// Tag set 2: sheet "Description", substation description.
namespace pellimor::codes::description {
extern _mapCodeTag* tagSet;
extern stTagData* descr_text;      // #descr_text 0
extern stTagData* descr_column;    // #descr_column 0
extern stTagData* tags_column;     // #tags_column 0
extern stTagData* subst_name;      // #subst_name 3
extern stTagData* subst_number;    // #subst_number 3
extern stTagData* address_ps;      // #address_ps 3
extern stTagData* telephone;       // #telephone 3
extern stTagData* coordinates;     // #coordinates 3
extern stTagData* owner;           // #owner 3
extern stTagData* highestulevel;   // #highestulevel 3
extern stTagData* oves_name;       // #oves_name 3
extern stTagData* ps_group;        // #ps_group 3
extern stTagData* ovb_number;      // #ovb_number 3
extern stTagData* ovb_telephone;   // #ovb_telephone 3
extern stTagData* wire_net;        // #wire_net 3
extern stTagData* mes_type;        // #mes_type 3
extern stTagData* ethernet_prp;    // #ethernet_prp 3
extern stTagData* settings_header; // #settings_header 3
} // namespace pellimor::codes::description

// Tag set 3: sheet "Unit", nodes.
namespace pellimor::codes::unit {
extern _mapCodeTag* tagSet;
extern stTagData* not_use;            // #not_use 0
extern stTagData* descr;              // #descr 0
extern stTagData* node_id;            // #node_id 0
extern stTagData* controller_type;    // #controller_type 2
extern stTagData* net_address;        // #net_address 0
extern stTagData* node_reserv;        // #node_reserv 0
extern stTagData* node_reserve_rs485; // #node_reserve_rs485 0
extern stTagData* allocation;         // #allocation 0
extern stTagData* arc_signals;        // #arc_signals 0
extern stTagData* arc_comtrade;       // #arc_comtrade 0
extern stTagData* _61850_ip1;         // #61850_ip1 3
extern stTagData* _61850_ip2;         // #61850_ip2 3
extern stTagData* _61850_mask;        // #61850_mask 3
extern stTagData* _61850_gateway;     // #61850_gateway 3
extern stTagData* param_not_use;      // #param_not_use 0
extern stTagData* param_node_id;      // #param_node_id 0
extern stTagData* node_param;         // #node_param 0
extern stTagData* node_arg1;          // #node_arg1 0
extern stTagData* node_arg2;          // #node_arg2 0
extern stTagData* node_arg3;          // #node_arg3 0
extern stTagData* node_arg4;          // #node_arg4 0
extern stTagData* intf_not_use;       // #intf_not_use 0
extern stTagData* intf_node_id;       // #intf_node_id 0
extern stTagData* intf_name;          // #intf_name 0
extern stTagData* intf_type;          // #intf_type 0
extern stTagData* intf_num1;          // #intf_num1 0
extern stTagData* intf_2or_vlan;      // #intf_2or_vlan 0
extern stTagData* ipv4_not_use;       // #ipv4_not_use 0
extern stTagData* ipv4_node_id;       // #ipv4_node_id 0
extern stTagData* ipv4_name;          // #ipv4_name 0
extern stTagData* ipv4_ip;            // #ipv4_ip 0
extern stTagData* ipv4_mask;          // #ipv4_mask 0
extern stTagData* ipv4_gate;          // #ipv4_gate 0
extern stTagData* ipv4_ipfilter;      // #ipv4_ipfilter 0
extern stTagData* mtu_not_use;        // #mtu_not_use 0
extern stTagData* mtu_node_id;        // #mtu_node_id 0
extern stTagData* mtu_name;           // #mtu_name 0
extern stTagData* mtu_value;          // #mtu_value 0
extern stTagData* error;              // #error 0
} // namespace pellimor::codes::unit

// Tag set 4: sheet "Interface", communication lines.
namespace pellimor::codes::interface {
extern _mapCodeTag* tagSet;
extern stTagData* not_use;                 // #not_use 0
extern stTagData* node_id;                 // #node_id 0
extern stTagData* controller_port;         // #controller_port 2
extern stTagData* module_type;             // #module_type 2
extern stTagData* module_short_name;       // #module_short_name 2
extern stTagData* m_reserv;                // #m_reserv 0
extern stTagData* retranslate_id;          // #retranslate_id 0
extern stTagData* sync_by_iec;             // #sync_by_iec 0
extern stTagData* allocation;              // #allocation 0
extern stTagData* protocol;                // #protocol 0
extern stTagData* role;                    // #role 0
extern stTagData* module_addr;             // #module_addr 0
extern stTagData* module_num;              // #module_num 3
extern stTagData* interface_type;          // #interface_type 2
extern stTagData* interface_channel;       // #interface_channel 0
extern stTagData* line_speed;              // #line_speed 2
extern stTagData* line_bytesize;           // #line_bytesize 2
extern stTagData* line_parity;             // #line_parity 0
extern stTagData* line_sync_period;        // #line_sync_period 0
extern stTagData* protocol_transport;      // #protocol_transport 0
extern stTagData* transport_intf_eth;      // #transport_intf_eth 0
extern stTagData* transport_vlan;          // #transport_vlan 0
extern stTagData* ip_transport;            // #ip_transport 2
extern stTagData* mask_transport;          // #mask_transport 0
extern stTagData* gateway_transport;       // #gateway_transport 0
extern stTagData* port_transport;          // #port_transport 2
extern stTagData* port_tu_transport;       // #port_tu_transport 0
extern stTagData* ip_filter;               // #ip_filter 0
extern stTagData* rsrv_asdu;               // #rsrv_asdu 4
extern stTagData* rsrv_protocol_transport; // #rsrv_protocol_transport 4
extern stTagData* rsrv_transport_intf_eth; // #rsrv_transport_intf_eth 4
extern stTagData* rsrv_transport_vlan;     // #rsrv_transport_vlan 4
extern stTagData* rsrv_ip_transport;       // #rsrv_ip_transport 4
extern stTagData* rsrv_mask_transport;     // #rsrv_mask_transport 4
extern stTagData* rsrv_gateway_transport;  // #rsrv_gateway_transport 4
extern stTagData* rsrv_port_transport;     // #rsrv_port_transport 4
extern stTagData* preprocessing;           // #preprocessing 0
extern stTagData* error;                   // #error 0
} // namespace pellimor::codes::interface

// Tag set 5: sheet "Equipments", equipment.
namespace pellimor::codes::equipments {
extern _mapCodeTag* tagSet;
extern stTagData* not_use;             // #not_use 0
extern stTagData* equipment_id;        // #equipment_id 0
extern stTagData* equipment_subst;     // #equipment_subst 0
extern stTagData* equipment_disp_name; // #equipment_disp_name 0
extern stTagData* level_u;             // #level_u 0
extern stTagData* ldevice_suf;         // #ldevice_suf 0
extern stTagData* error;               // #error 0
} // namespace pellimor::codes::equipments

// Tag set 6: sheet "Alarms", alarm classes.
namespace pellimor::codes::alarms {
extern _mapCodeTag* tagSet;
extern stTagData* not_use;           // #not_use 0
extern stTagData* class_alarm_id;    // #class_alarm_id 0
extern stTagData* alarm_node_id;     // #alarm_node_id 0
extern stTagData* alarm_magistral;   // #alarm_magistral 0
extern stTagData* alarm_module_type; // #alarm_module_type 0
extern stTagData* alarm_module_num;  // #alarm_module_num 0
extern stTagData* alarm_channel;     // #alarm_channel 0
extern stTagData* error;             // #error 0
} // namespace pellimor::codes::alarms

// Tag set 7: sheet "Dicts", dictionaries.
namespace pellimor::codes::dicts {
extern _mapCodeTag* tagSet;
extern stTagData* not_use;  // #not_use 0
extern stTagData* dic_id;   // #dic_id 0
extern stTagData* dic_name; // #dic_name 0
extern stTagData* value0;   // #value0 0
extern stTagData* value1;   // #value1 0
extern stTagData* dp_00;    // #dp_00 0
extern stTagData* dp_11;    // #dp_11 0
extern stTagData* cmd_val;  // #cmd_val 0
extern stTagData* cmd_text; // #cmd_text 0
extern stTagData* error;    // #error 0
} // namespace pellimor::codes::dicts

// Tag set 8: sheet "Signals", signals.
namespace pellimor::codes::signals {
extern _mapCodeTag* tagSet;
extern stTagData* not_use;                  // #not_use 0
extern stTagData* equipment_id;             // #equipment_id 0
extern stTagData* signal_type;              // #signal_type 2
extern stTagData* signal_name;              // #signal_name 2
extern stTagData* short_signal_name;        // #short_signal_name 0
extern stTagData* module_short_name;        // #module_short_name 0
extern stTagData* equipment_id2;            // #equipment_id 0
extern stTagData* subst;                    // #subst 0
extern stTagData* signal_disp_name;         // #signal_disp_name 0
extern stTagData* signal_globalnum;         // #signal_globalnum 2
extern stTagData* signalglobalnum_base;     // #signalglobalnum_base 3
extern stTagData* signalglobalnum_base_a;   // #signalglobalnum_base_a 3
extern stTagData* node_id;                  // #node_id 2
extern stTagData* module_type;              // #module_type 0
extern stTagData* module_num;               // #module_num 0
extern stTagData* magistral;                // #magistral 0
extern stTagData* module_channel;           // #module_channel 2
extern stTagData* is_channel_duplicate;     // #is_channel_duplicate 4
extern stTagData* in_voltra;                // #in_voltra 3
extern stTagData* signal_unit;              // #signal_unit 0
extern stTagData* email_on_alarm;           // #email_on_alarm 0
extern stTagData* dorvik;                   // #dorvik 0
extern stTagData* dorvik_param;             // #dorvik_param 0
extern stTagData* led_module_type;          // #led_module_type 0
extern stTagData* led_module_num;           // #led_module_num 0
extern stTagData* led_magistral;            // #led_magistral 0
extern stTagData* led_channel;              // #led_channel 0
extern stTagData* led_inversion;            // #led_inversion 0
extern stTagData* add_signal_type;          // #add_signal_type 0
extern stTagData* dp_module_type;           // #dp_module_type 0
extern stTagData* dp_module_num;            // #dp_module_num 0
extern stTagData* dp_magistral;             // #dp_magistral 0
extern stTagData* dp_module_channel;        // #dp_module_channel 2
extern stTagData* dp_00_time;               // #dp_00_time 0
extern stTagData* dp_11_time;               // #dp_11_time 0
extern stTagData* dp_inversion;             // #dp_inversion 0
extern stTagData* generalized_signal_list;  // #generalized_signal_list 2
extern stTagData* generalized_signal_group; // #generalized_signal_group 0
extern stTagData* _61850_lnode_pref;        // #61850_lnode_pref 0
extern stTagData* _61850_lnode_type;        // #61850_lnode_type 0
extern stTagData* _61850_lnode_inst;        // #61850_lnode_inst 0
extern stTagData* _61850_obj_name;          // #61850_obj_name 0
extern stTagData* _61850_obj_inst;          // #61850_obj_inst 0
extern stTagData* _61850_obj_attr;          // #61850_obj_attr 0
extern stTagData* _61850_xswi_class;        // #61850_xswi_class 0
extern stTagData* _61850_ctrl_block;        // #61850_ctrl_block 0
extern stTagData* kp_ka_on_magistral;       // #kp_ka_on_magistral 0
extern stTagData* kp_ka_on_module_type;     // #kp_ka_on_module_type 0
extern stTagData* kp_ka_on_module_num;      // #kp_ka_on_module_num 0
extern stTagData* kp_ka_on_channel;         // #kp_ka_on_channel 0
extern stTagData* kp_ka_off_magistral;      // #kp_ka_off_magistral 0
extern stTagData* kp_ka_off_module_type;    // #kp_ka_off_module_type 0
extern stTagData* kp_ka_off_module_num;     // #kp_ka_off_module_num 0
extern stTagData* kp_ka_off_channel;        // #kp_ka_off_channel 0
extern stTagData* kp_ka_led_magistral;      // #kp_ka_led_magistral 0
extern stTagData* kp_ka_led_module_type;    // #kp_ka_led_module_type 0
extern stTagData* kp_ka_led_module_num;     // #kp_ka_led_module_num 0
extern stTagData* kp_ka_led_channel;        // #kp_ka_led_channel 0
extern stTagData* kp_ind_on_magistral;      // #kp_ind_on_magistral 0
extern stTagData* kp_ind_on_module_type;    // #kp_ind_on_module_type 0
extern stTagData* kp_ind_on_module_num;     // #kp_ind_on_module_num 0
extern stTagData* kp_ind_on_channel;        // #kp_ind_on_channel 0
extern stTagData* kp_ind_off_magistral;     // #kp_ind_off_magistral 0
extern stTagData* kp_ind_off_module_type;   // #kp_ind_off_module_type 0
extern stTagData* kp_ind_off_module_num;    // #kp_ind_off_module_num 0
extern stTagData* kp_ind_off_channel;       // #kp_ind_off_channel 0
extern stTagData* kp_ind_blk_magistral;     // #kp_ind_blk_magistral 0
extern stTagData* kp_ind_blk_module_type;   // #kp_ind_blk_module_type 0
extern stTagData* kp_ind_blk_module_num;    // #kp_ind_blk_module_num 0
extern stTagData* kp_ind_blk_channel;       // #kp_ind_blk_channel 0
extern stTagData* bounce;                   // #bounce 0
extern stTagData* inversion;                // #inversion 0
extern stTagData* command_type;             // #command_type 2
extern stTagData* alarmclass;               // #alarmclass 2
extern stTagData* sound;                    // #sound 0
extern stTagData* apts;                     // #apts 3
extern stTagData* to_archive;               // #to_archive 3
extern stTagData* archive_period;           // #archive_period 0
extern stTagData* archive_period_type;      // #archive_period_type 0
extern stTagData* icd_61850;                // #ICD_61850 3
extern stTagData* _61850_setnum;            // #61850_setnum 3
extern stTagData* tr_primary;               // #tr_primary 0
extern stTagData* tr_secondary;             // #tr_secondary 0
extern stTagData* sensor_type;              // #sensor_type 0
extern stTagData* scale_x0;                 // #scale_x0 0
extern stTagData* scale_y0;                 // #scale_y0 0
extern stTagData* scale_x1;                 // #scale_x1 0
extern stTagData* scale_y1;                 // #scale_y1 0
extern stTagData* analog_alarmclass;        // #analog_alarmclass 0
extern stTagData* lower_aver;               // #lower_aver 0
extern stTagData* lower_warn;               // #lower_warn 0
extern stTagData* upper_warn;               // #upper_warn 0
extern stTagData* upper_aver;               // #upper_aver 0
extern stTagData* precision;                // #precision 0
extern stTagData* aperture;                 // #aperture 0
extern stTagData* dic_id;                   // #dic_id 0
extern stTagData* signal_dic_name;          // #signal_dic_name 0
extern stTagData* impulse_duration;         // #impulse_duration 0
extern stTagData* cmd_duration;             // #cmd_duration 0
extern stTagData* tu_type;                  // #tu_type 0
extern stTagData* on_module_num;            // #on_module_num 0
extern stTagData* off_module_num;           // #off_module_num 0
extern stTagData* test_module_num;          // #test_module_num 0
extern stTagData* choice_on_module_num;     // #choice_on_module_num 0
extern stTagData* choice_off_module_num;    // #choice_off_module_num 0
extern stTagData* on_magistral;             // #on_magistral 0
extern stTagData* off_magistral;            // #off_magistral 0
extern stTagData* test_magistral;           // #test_magistral 0
extern stTagData* choice_on_magistral;      // #choice_on_magistral 0
extern stTagData* choice_off_magistral;     // #choice_off_magistral 0
extern stTagData* on_channel;               // #on_channel 0
extern stTagData* off_channel;              // #off_channel 0
extern stTagData* test_channel;             // #test_channel 0
extern stTagData* choice_on_channel;        // #choice_on_channel 0
extern stTagData* choice_off_channel;       // #choice_off_channel 0
extern stTagData* on_module_type;           // #on_module_type 0
extern stTagData* off_module_type;          // #off_module_type 0
extern stTagData* test_module_type;         // #test_module_type 0
extern stTagData* choice_on_module_type;    // #choice_on_module_type 0
extern stTagData* choice_off_module_type;   // #choice_off_module_type 0
extern stTagData* prohibition_on;           // #prohibition_on 2
extern stTagData* prohibition_off;          // #prohibition_off 2
extern stTagData* error;                    // #error 0
} // namespace pellimor::codes::signals

// Tag set 9: sheet "Oscillograms", oscillogram signals.
namespace pellimor::codes::oscillograms {
extern _mapCodeTag* tagSet;
extern stTagData* not_use;                // #not_use 0
extern stTagData* signal_type;            // #signal_type 0
extern stTagData* oscillo_node_id;        // #oscillo_node_id 0
extern stTagData* oscillo_magistral;      // #oscillo_magistral 0
extern stTagData* oscillo_module_type;    // #oscillo_module_type 0
extern stTagData* oscillo_module_num;     // #oscillo_module_num 0
extern stTagData* oscillo_signal_name;    // #oscillo_signal_name 0
extern stTagData* oscillo_discret_func;   // #oscillo_discret_func 0
extern stTagData* oscillo_discret_inf;    // #oscillo_discret_inf 0
extern stTagData* oscillo_analog_channel; // #oscillo_analog_channel 0
extern stTagData* oscillo_analog_units;   // #oscillo_analog_units 0
extern stTagData* error;                  // #error 0
} // namespace pellimor::codes::oscillograms

// Tag set 10: sheet "ConfigRoutes", routes.
namespace pellimor::codes::routes {
extern _mapCodeTag* tagSet;
extern stTagData* not_use;          // #not_use 0
extern stTagData* node_id;          // #node_id 0
extern stTagData* subnet_intf_name; // #subnet_intf_name 0
extern stTagData* subnet_vlan;      // #subnet_vlan 0
extern stTagData* subnet_ip;        // #subnet_ip 0
extern stTagData* subnet_mask;      // #subnet_mask 0
extern stTagData* subnet_gateway;   // #subnet_gateway 0
extern stTagData* error;            // #error 0
} // namespace pellimor::codes::routes

// Tag set 11: sheet "Devices", device types.
namespace pellimor::codes::devices {
extern _mapCodeTag* tagSet;
extern stTagData* not_use;               // #not_use 0
extern stTagData* device_name;           // #device_name 0
extern stTagData* device_protocol;       // #device_protocol 0
extern stTagData* settings_field;        // #settings_field 0
extern stTagData* settings_value;        // #settings_value 0
extern stTagData* extra_params_id;       // #extra_params_id 0
extern stTagData* extra_params_value;    // #extra_params_value 0
extern stTagData* dev_signal_type;       // #dev_signal_type 0
extern stTagData* dev_signal_name;       // #dev_signal_name 0
extern stTagData* dev_signal_no;         // #dev_signal_No 0
extern stTagData* dev_signal_klema;      // #dev_signal_klema 0
extern stTagData* ds_value_of_01;        // #ds_value_of_01 0
extern stTagData* ds_kvit_value;         // #ds_kvit_value 0
extern stTagData* ds_mbus_fun;           // #ds_mbus_fun 0
extern stTagData* ds_mbus_dtype;         // #ds_mbus_dtype 0
extern stTagData* ds_mbus_cfgnum;        // #ds_mbus_cfgnum 0
extern stTagData* ds_mbus_bit;           // #ds_mbus_bit 0
extern stTagData* ds_mbus_count;         // #ds_mbus_count 0
extern stTagData* ds_mbus_no_from_count; // #ds_mbus_no_from_count 0
extern stTagData* ds_mbus_table_type;    // #ds_mbus_table_type 0
extern stTagData* ds_mbus_fun_kvit;      // #ds_mbus_fun_kvit 0
extern stTagData* ds_mbus_signal_kvit;   // #ds_mbus_signal_kvit 0
extern stTagData* ds_mbus_kvit_value;    // #ds_mbus_kvit_value 0
extern stTagData* ds_103_fun;            // #ds_103_fun 0
extern stTagData* ds_103_inf;            // #ds_103_inf 0
extern stTagData* ds_103_dtype;          // #ds_103_dtype 0
extern stTagData* ds_103_apos;           // #ds_103_apos 0
extern stTagData* ds_103_akoef;          // #ds_103_akoef 0
extern stTagData* ds_103_anominal;       // #ds_103_anominal 0
extern stTagData* ds_spa_fr;             // #ds_spa_fr 0
extern stTagData* ds_spa_channel;        // #ds_spa_channel 0
extern stTagData* ds_spa_dtype;          // #ds_spa_dtype 0
extern stTagData* ds_spa_param_no;       // #ds_spa_param_no 0
extern stTagData* ds_spa_event_val;      // #ds_spa_event_val 0
extern stTagData* ds_spa_fr_bit;         // #ds_spa_fr_bit 0
extern stTagData* error;                 // #error 0
} // namespace pellimor::codes::devices

// Tag set 12: sheet "Sensors", sensors.
namespace pellimor::codes::sensors {
extern _mapCodeTag* tagSet;
extern stTagData* not_use;     // #not_use 0
extern stTagData* sensor_name; // #sensor_name 0
extern stTagData* sensor_ev;   // #sensor_ev 0
extern stTagData* sensor_fv;   // #sensor_fv 0
extern stTagData* error;       // #error 0
} // namespace pellimor::codes::sensors

// Tag set 13: sheet "Server61850", IEC 61850 server control blocks.
namespace pellimor::codes::server61850 {
extern _mapCodeTag* tagSet;
extern stTagData* not_use;         // #not_use 0
extern stTagData* ctrl_block_name; // #ctrl_block_name 0
extern stTagData* dataset_name;    // #dataset_name 0
extern stTagData* rpt_id;          // #rpt_id 0
extern stTagData* rpt_buftime;     // #rpt_buftime 0
extern stTagData* rpt_isbuf;       // #rpt_isbuf 0
extern stTagData* rpt_inst_max;    // #rpt_inst_max 0
extern stTagData* rpt_unique;      // #rpt_unique 0
extern stTagData* rpt_confrev;     // #rpt_confrev 0
extern stTagData* rpt_desc;        // #rpt_desc 0
extern stTagData* gse_id;          // #gse_id 0
extern stTagData* gse_appid;       // #gse_appid 0
extern stTagData* gse_aggr_type;   // #gse_aggr_type 0
extern stTagData* gse_min;         // #gse_min 0
extern stTagData* gse_max;         // #gse_max 0
extern stTagData* gse_confrev;     // #gse_confrev 0
extern stTagData* gse_desc;        // #gse_desc 0
extern stTagData* gse_mac;         // #gse_mac 0
extern stTagData* gse_vlan;        // #gse_vlan 0
extern stTagData* gse_vlanpr;      // #gse_vlanpr 0
extern stTagData* error;           // #error 0
} // namespace pellimor::codes::server61850

// Tag set 14: sheet "Client61850", IEC 61850 client devices.
namespace pellimor::codes::client61850 {
extern _mapCodeTag* tagSet;
extern stTagData* not_use;            // #not_use 0
extern stTagData* device_name;        // #device_name 0
extern stTagData* device_type;        // #device_type 0
extern stTagData* settings_field;     // #settings_field 0
extern stTagData* settings_value;     // #settings_value 0
extern stTagData* extra_params_id;    // #extra_params_id 0
extern stTagData* extra_params_value; // #extra_params_value 0
extern stTagData* dev_signal_type;    // #dev_signal_type 0
extern stTagData* dev_signal_name;    // #dev_signal_name 0
extern stTagData* dev_signal_no;      // #dev_signal_No 0
extern stTagData* ds_value_of_01;     // #ds_value_of_01 0
extern stTagData* ds_kvit_value;      // #ds_kvit_value 0
extern stTagData* error;              // #error 0
} // namespace pellimor::codes::client61850

// Tag set 15: sheet "EmailNotify", e-mail notification.
namespace pellimor::codes::emailnotify {
extern _mapCodeTag* tagSet;
extern stTagData* param_code;         // #param_code 0
extern stTagData* param_value;        // #param_value 0
extern stTagData* receiver_mail;      // #receiver_mail 0
extern stTagData* dont_send;          // #dont_send 0
extern stTagData* smtp_dns;           // #smtp_dns 3
extern stTagData* smtp_address;       // #smtp_address 3
extern stTagData* smtp_port;          // #smtp_port 3
extern stTagData* smtp_lgn;           // #smtp_lgn 3
extern stTagData* smtp_pwd;           // #smtp_pwd 3
extern stTagData* smtp_ssl;           // #smtp_ssl 3
extern stTagData* smtp_dns_2;         // #smtp_dns_2 3
extern stTagData* smtp_address_2;     // #smtp_address_2 3
extern stTagData* smtp_port_2;        // #smtp_port_2 3
extern stTagData* smtp_lgn_2;         // #smtp_lgn_2 3
extern stTagData* smtp_pwd_2;         // #smtp_pwd_2 3
extern stTagData* smtp_ssl_2;         // #smtp_ssl_2 3
extern stTagData* smtp_dns_3;         // #smtp_dns_3 3
extern stTagData* smtp_address_3;     // #smtp_address_3 3
extern stTagData* smtp_port_3;        // #smtp_port_3 3
extern stTagData* smtp_lgn_3;         // #smtp_lgn_3 3
extern stTagData* smtp_pwd_3;         // #smtp_pwd_3 3
extern stTagData* smtp_ssl_3;         // #smtp_ssl_3 3
extern stTagData* object_id;          // #object_id 3
extern stTagData* object_full_name;   // #object_full_name 3
extern stTagData* time_before;        // #time_before 3
extern stTagData* time_after;         // #time_after 3
extern stTagData* smtp_sender;        // #smtp_sender 3
extern stTagData* add_report_fmt;     // #add_report_fmt 3
extern stTagData* add_max_rows_count; // #add_max_rows_count 3
extern stTagData* add_global_prefix;  // #add_global_prefix 3
extern stTagData* add_csv_delim;      // #add_csv_delim 3
extern stTagData* comp_node;          // #comp_node 3
extern stTagData* error;              // #error 0
} // namespace pellimor::codes::emailnotify
