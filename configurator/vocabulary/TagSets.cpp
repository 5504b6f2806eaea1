#include "vocabulary/TagSets.h"

#include "kernel/SheetKeys.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <iterator>

namespace pellimor::codes::network {
_mapCodeTag* tagSet = nullptr;
stTagData* general_vlan = nullptr;
stTagData* general_ip = nullptr;
stTagData* general_mask = nullptr;
stTagData* general_gateway = nullptr;
stTagData* reserve_vlan = nullptr;
stTagData* reserve_ip = nullptr;
stTagData* reserve_mask = nullptr;
stTagData* reserve_gateway = nullptr;
stTagData* general_use_subnet = nullptr;
stTagData* general_max_ip_count = nullptr;
stTagData* error = nullptr;
} // namespace pellimor::codes::network

namespace pellimor::codes::description {
_mapCodeTag* tagSet = nullptr;
stTagData* descr_text = nullptr;
stTagData* descr_column = nullptr;
stTagData* tags_column = nullptr;
stTagData* subst_name = nullptr;
stTagData* subst_number = nullptr;
stTagData* address_ps = nullptr;
stTagData* telephone = nullptr;
stTagData* coordinates = nullptr;
stTagData* owner = nullptr;
stTagData* highestulevel = nullptr;
stTagData* oves_name = nullptr;
stTagData* ps_group = nullptr;
stTagData* ovb_number = nullptr;
stTagData* ovb_telephone = nullptr;
stTagData* wire_net = nullptr;
stTagData* mes_type = nullptr;
stTagData* ethernet_prp = nullptr;
stTagData* settings_header = nullptr;
} // namespace pellimor::codes::description

namespace pellimor::codes::unit {
_mapCodeTag* tagSet = nullptr;
stTagData* not_use = nullptr;
stTagData* descr = nullptr;
stTagData* node_id = nullptr;
stTagData* controller_type = nullptr;
stTagData* net_address = nullptr;
stTagData* node_reserv = nullptr;
stTagData* node_reserve_rs485 = nullptr;
stTagData* allocation = nullptr;
stTagData* arc_signals = nullptr;
stTagData* arc_comtrade = nullptr;
stTagData* _61850_ip1 = nullptr;
stTagData* _61850_ip2 = nullptr;
stTagData* _61850_mask = nullptr;
stTagData* _61850_gateway = nullptr;
stTagData* param_not_use = nullptr;
stTagData* param_node_id = nullptr;
stTagData* node_param = nullptr;
stTagData* node_arg1 = nullptr;
stTagData* node_arg2 = nullptr;
stTagData* node_arg3 = nullptr;
stTagData* node_arg4 = nullptr;
stTagData* intf_not_use = nullptr;
stTagData* intf_node_id = nullptr;
stTagData* intf_name = nullptr;
stTagData* intf_type = nullptr;
stTagData* intf_num1 = nullptr;
stTagData* intf_2or_vlan = nullptr;
stTagData* ipv4_not_use = nullptr;
stTagData* ipv4_node_id = nullptr;
stTagData* ipv4_name = nullptr;
stTagData* ipv4_ip = nullptr;
stTagData* ipv4_mask = nullptr;
stTagData* ipv4_gate = nullptr;
stTagData* ipv4_ipfilter = nullptr;
stTagData* mtu_not_use = nullptr;
stTagData* mtu_node_id = nullptr;
stTagData* mtu_name = nullptr;
stTagData* mtu_value = nullptr;
stTagData* error = nullptr;
} // namespace pellimor::codes::unit

namespace pellimor::codes::interface {
_mapCodeTag* tagSet = nullptr;
stTagData* not_use = nullptr;
stTagData* node_id = nullptr;
stTagData* controller_port = nullptr;
stTagData* module_type = nullptr;
stTagData* module_short_name = nullptr;
stTagData* m_reserv = nullptr;
stTagData* retranslate_id = nullptr;
stTagData* sync_by_iec = nullptr;
stTagData* allocation = nullptr;
stTagData* protocol = nullptr;
stTagData* role = nullptr;
stTagData* module_addr = nullptr;
stTagData* module_num = nullptr;
stTagData* interface_type = nullptr;
stTagData* interface_channel = nullptr;
stTagData* line_speed = nullptr;
stTagData* line_bytesize = nullptr;
stTagData* line_parity = nullptr;
stTagData* line_sync_period = nullptr;
stTagData* protocol_transport = nullptr;
stTagData* transport_intf_eth = nullptr;
stTagData* transport_vlan = nullptr;
stTagData* ip_transport = nullptr;
stTagData* mask_transport = nullptr;
stTagData* gateway_transport = nullptr;
stTagData* port_transport = nullptr;
stTagData* port_tu_transport = nullptr;
stTagData* ip_filter = nullptr;
stTagData* rsrv_asdu = nullptr;
stTagData* rsrv_protocol_transport = nullptr;
stTagData* rsrv_transport_intf_eth = nullptr;
stTagData* rsrv_transport_vlan = nullptr;
stTagData* rsrv_ip_transport = nullptr;
stTagData* rsrv_mask_transport = nullptr;
stTagData* rsrv_gateway_transport = nullptr;
stTagData* rsrv_port_transport = nullptr;
stTagData* preprocessing = nullptr;
stTagData* error = nullptr;
} // namespace pellimor::codes::interface

namespace pellimor::codes::equipments {
_mapCodeTag* tagSet = nullptr;
stTagData* not_use = nullptr;
stTagData* equipment_id = nullptr;
stTagData* equipment_subst = nullptr;
stTagData* equipment_disp_name = nullptr;
stTagData* level_u = nullptr;
stTagData* ldevice_suf = nullptr;
stTagData* error = nullptr;
} // namespace pellimor::codes::equipments

namespace pellimor::codes::alarms {
_mapCodeTag* tagSet = nullptr;
stTagData* not_use = nullptr;
stTagData* class_alarm_id = nullptr;
stTagData* alarm_node_id = nullptr;
stTagData* alarm_magistral = nullptr;
stTagData* alarm_module_type = nullptr;
stTagData* alarm_module_num = nullptr;
stTagData* alarm_channel = nullptr;
stTagData* error = nullptr;
} // namespace pellimor::codes::alarms

namespace pellimor::codes::dicts {
_mapCodeTag* tagSet = nullptr;
stTagData* not_use = nullptr;
stTagData* dic_id = nullptr;
stTagData* dic_name = nullptr;
stTagData* value0 = nullptr;
stTagData* value1 = nullptr;
stTagData* dp_00 = nullptr;
stTagData* dp_11 = nullptr;
stTagData* cmd_val = nullptr;
stTagData* cmd_text = nullptr;
stTagData* error = nullptr;
} // namespace pellimor::codes::dicts

namespace pellimor::codes::signals {
_mapCodeTag* tagSet = nullptr;
stTagData* not_use = nullptr;
stTagData* equipment_id = nullptr;
stTagData* signal_type = nullptr;
stTagData* signal_name = nullptr;
stTagData* short_signal_name = nullptr;
stTagData* module_short_name = nullptr;
stTagData* equipment_id2 = nullptr;
stTagData* subst = nullptr;
stTagData* signal_disp_name = nullptr;
stTagData* signal_globalnum = nullptr;
stTagData* signalglobalnum_base = nullptr;
stTagData* signalglobalnum_base_a = nullptr;
stTagData* node_id = nullptr;
stTagData* module_type = nullptr;
stTagData* module_num = nullptr;
stTagData* magistral = nullptr;
stTagData* module_channel = nullptr;
stTagData* is_channel_duplicate = nullptr;
stTagData* in_voltra = nullptr;
stTagData* signal_unit = nullptr;
stTagData* email_on_alarm = nullptr;
stTagData* dorvik = nullptr;
stTagData* dorvik_param = nullptr;
stTagData* led_module_type = nullptr;
stTagData* led_module_num = nullptr;
stTagData* led_magistral = nullptr;
stTagData* led_channel = nullptr;
stTagData* led_inversion = nullptr;
stTagData* add_signal_type = nullptr;
stTagData* dp_module_type = nullptr;
stTagData* dp_module_num = nullptr;
stTagData* dp_magistral = nullptr;
stTagData* dp_module_channel = nullptr;
stTagData* dp_00_time = nullptr;
stTagData* dp_11_time = nullptr;
stTagData* dp_inversion = nullptr;
stTagData* generalized_signal_list = nullptr;
stTagData* generalized_signal_group = nullptr;
stTagData* _61850_lnode_pref = nullptr;
stTagData* _61850_lnode_type = nullptr;
stTagData* _61850_lnode_inst = nullptr;
stTagData* _61850_obj_name = nullptr;
stTagData* _61850_obj_inst = nullptr;
stTagData* _61850_obj_attr = nullptr;
stTagData* _61850_xswi_class = nullptr;
stTagData* _61850_ctrl_block = nullptr;
stTagData* kp_ka_on_magistral = nullptr;
stTagData* kp_ka_on_module_type = nullptr;
stTagData* kp_ka_on_module_num = nullptr;
stTagData* kp_ka_on_channel = nullptr;
stTagData* kp_ka_off_magistral = nullptr;
stTagData* kp_ka_off_module_type = nullptr;
stTagData* kp_ka_off_module_num = nullptr;
stTagData* kp_ka_off_channel = nullptr;
stTagData* kp_ka_led_magistral = nullptr;
stTagData* kp_ka_led_module_type = nullptr;
stTagData* kp_ka_led_module_num = nullptr;
stTagData* kp_ka_led_channel = nullptr;
stTagData* kp_ind_on_magistral = nullptr;
stTagData* kp_ind_on_module_type = nullptr;
stTagData* kp_ind_on_module_num = nullptr;
stTagData* kp_ind_on_channel = nullptr;
stTagData* kp_ind_off_magistral = nullptr;
stTagData* kp_ind_off_module_type = nullptr;
stTagData* kp_ind_off_module_num = nullptr;
stTagData* kp_ind_off_channel = nullptr;
stTagData* kp_ind_blk_magistral = nullptr;
stTagData* kp_ind_blk_module_type = nullptr;
stTagData* kp_ind_blk_module_num = nullptr;
stTagData* kp_ind_blk_channel = nullptr;
stTagData* bounce = nullptr;
stTagData* inversion = nullptr;
stTagData* command_type = nullptr;
stTagData* alarmclass = nullptr;
stTagData* sound = nullptr;
stTagData* apts = nullptr;
stTagData* to_archive = nullptr;
stTagData* archive_period = nullptr;
stTagData* archive_period_type = nullptr;
stTagData* icd_61850 = nullptr;
stTagData* _61850_setnum = nullptr;
stTagData* tr_primary = nullptr;
stTagData* tr_secondary = nullptr;
stTagData* sensor_type = nullptr;
stTagData* scale_x0 = nullptr;
stTagData* scale_y0 = nullptr;
stTagData* scale_x1 = nullptr;
stTagData* scale_y1 = nullptr;
stTagData* analog_alarmclass = nullptr;
stTagData* lower_aver = nullptr;
stTagData* lower_warn = nullptr;
stTagData* upper_warn = nullptr;
stTagData* upper_aver = nullptr;
stTagData* precision = nullptr;
stTagData* aperture = nullptr;
stTagData* dic_id = nullptr;
stTagData* signal_dic_name = nullptr;
stTagData* impulse_duration = nullptr;
stTagData* cmd_duration = nullptr;
stTagData* tu_type = nullptr;
stTagData* on_module_num = nullptr;
stTagData* off_module_num = nullptr;
stTagData* test_module_num = nullptr;
stTagData* choice_on_module_num = nullptr;
stTagData* choice_off_module_num = nullptr;
stTagData* on_magistral = nullptr;
stTagData* off_magistral = nullptr;
stTagData* test_magistral = nullptr;
stTagData* choice_on_magistral = nullptr;
stTagData* choice_off_magistral = nullptr;
stTagData* on_channel = nullptr;
stTagData* off_channel = nullptr;
stTagData* test_channel = nullptr;
stTagData* choice_on_channel = nullptr;
stTagData* choice_off_channel = nullptr;
stTagData* on_module_type = nullptr;
stTagData* off_module_type = nullptr;
stTagData* test_module_type = nullptr;
stTagData* choice_on_module_type = nullptr;
stTagData* choice_off_module_type = nullptr;
stTagData* prohibition_on = nullptr;
stTagData* prohibition_off = nullptr;
stTagData* error = nullptr;
} // namespace pellimor::codes::signals

namespace pellimor::codes::oscillograms {
_mapCodeTag* tagSet = nullptr;
stTagData* not_use = nullptr;
stTagData* signal_type = nullptr;
stTagData* oscillo_node_id = nullptr;
stTagData* oscillo_magistral = nullptr;
stTagData* oscillo_module_type = nullptr;
stTagData* oscillo_module_num = nullptr;
stTagData* oscillo_signal_name = nullptr;
stTagData* oscillo_discret_func = nullptr;
stTagData* oscillo_discret_inf = nullptr;
stTagData* oscillo_analog_channel = nullptr;
stTagData* oscillo_analog_units = nullptr;
stTagData* error = nullptr;
} // namespace pellimor::codes::oscillograms

namespace pellimor::codes::routes {
_mapCodeTag* tagSet = nullptr;
stTagData* not_use = nullptr;
stTagData* node_id = nullptr;
stTagData* subnet_intf_name = nullptr;
stTagData* subnet_vlan = nullptr;
stTagData* subnet_ip = nullptr;
stTagData* subnet_mask = nullptr;
stTagData* subnet_gateway = nullptr;
stTagData* error = nullptr;
} // namespace pellimor::codes::routes

namespace pellimor::codes::devices {
_mapCodeTag* tagSet = nullptr;
stTagData* not_use = nullptr;
stTagData* device_name = nullptr;
stTagData* device_protocol = nullptr;
stTagData* settings_field = nullptr;
stTagData* settings_value = nullptr;
stTagData* extra_params_id = nullptr;
stTagData* extra_params_value = nullptr;
stTagData* dev_signal_type = nullptr;
stTagData* dev_signal_name = nullptr;
stTagData* dev_signal_no = nullptr;
stTagData* dev_signal_klema = nullptr;
stTagData* ds_value_of_01 = nullptr;
stTagData* ds_kvit_value = nullptr;
stTagData* ds_mbus_fun = nullptr;
stTagData* ds_mbus_dtype = nullptr;
stTagData* ds_mbus_cfgnum = nullptr;
stTagData* ds_mbus_bit = nullptr;
stTagData* ds_mbus_count = nullptr;
stTagData* ds_mbus_no_from_count = nullptr;
stTagData* ds_mbus_table_type = nullptr;
stTagData* ds_mbus_fun_kvit = nullptr;
stTagData* ds_mbus_signal_kvit = nullptr;
stTagData* ds_mbus_kvit_value = nullptr;
stTagData* ds_103_fun = nullptr;
stTagData* ds_103_inf = nullptr;
stTagData* ds_103_dtype = nullptr;
stTagData* ds_103_apos = nullptr;
stTagData* ds_103_akoef = nullptr;
stTagData* ds_103_anominal = nullptr;
stTagData* ds_spa_fr = nullptr;
stTagData* ds_spa_channel = nullptr;
stTagData* ds_spa_dtype = nullptr;
stTagData* ds_spa_param_no = nullptr;
stTagData* ds_spa_event_val = nullptr;
stTagData* ds_spa_fr_bit = nullptr;
stTagData* error = nullptr;
} // namespace pellimor::codes::devices

namespace pellimor::codes::sensors {
_mapCodeTag* tagSet = nullptr;
stTagData* not_use = nullptr;
stTagData* sensor_name = nullptr;
stTagData* sensor_ev = nullptr;
stTagData* sensor_fv = nullptr;
stTagData* error = nullptr;
} // namespace pellimor::codes::sensors

namespace pellimor::codes::server61850 {
_mapCodeTag* tagSet = nullptr;
stTagData* not_use = nullptr;
stTagData* ctrl_block_name = nullptr;
stTagData* dataset_name = nullptr;
stTagData* rpt_id = nullptr;
stTagData* rpt_buftime = nullptr;
stTagData* rpt_isbuf = nullptr;
stTagData* rpt_inst_max = nullptr;
stTagData* rpt_unique = nullptr;
stTagData* rpt_confrev = nullptr;
stTagData* rpt_desc = nullptr;
stTagData* gse_id = nullptr;
stTagData* gse_appid = nullptr;
stTagData* gse_aggr_type = nullptr;
stTagData* gse_min = nullptr;
stTagData* gse_max = nullptr;
stTagData* gse_confrev = nullptr;
stTagData* gse_desc = nullptr;
stTagData* gse_mac = nullptr;
stTagData* gse_vlan = nullptr;
stTagData* gse_vlanpr = nullptr;
stTagData* error = nullptr;
} // namespace pellimor::codes::server61850

namespace pellimor::codes::client61850 {
_mapCodeTag* tagSet = nullptr;
stTagData* not_use = nullptr;
stTagData* device_name = nullptr;
stTagData* device_type = nullptr;
stTagData* settings_field = nullptr;
stTagData* settings_value = nullptr;
stTagData* extra_params_id = nullptr;
stTagData* extra_params_value = nullptr;
stTagData* dev_signal_type = nullptr;
stTagData* dev_signal_name = nullptr;
stTagData* dev_signal_no = nullptr;
stTagData* ds_value_of_01 = nullptr;
stTagData* ds_kvit_value = nullptr;
stTagData* error = nullptr;
} // namespace pellimor::codes::client61850

namespace pellimor::codes::emailnotify {
_mapCodeTag* tagSet = nullptr;
stTagData* param_code = nullptr;
stTagData* param_value = nullptr;
stTagData* receiver_mail = nullptr;
stTagData* dont_send = nullptr;
stTagData* smtp_dns = nullptr;
stTagData* smtp_address = nullptr;
stTagData* smtp_port = nullptr;
stTagData* smtp_lgn = nullptr;
stTagData* smtp_pwd = nullptr;
stTagData* smtp_ssl = nullptr;
stTagData* smtp_dns_2 = nullptr;
stTagData* smtp_address_2 = nullptr;
stTagData* smtp_port_2 = nullptr;
stTagData* smtp_lgn_2 = nullptr;
stTagData* smtp_pwd_2 = nullptr;
stTagData* smtp_ssl_2 = nullptr;
stTagData* smtp_dns_3 = nullptr;
stTagData* smtp_address_3 = nullptr;
stTagData* smtp_port_3 = nullptr;
stTagData* smtp_lgn_3 = nullptr;
stTagData* smtp_pwd_3 = nullptr;
stTagData* smtp_ssl_3 = nullptr;
stTagData* object_id = nullptr;
stTagData* object_full_name = nullptr;
stTagData* time_before = nullptr;
stTagData* time_after = nullptr;
stTagData* smtp_sender = nullptr;
stTagData* add_report_fmt = nullptr;
stTagData* add_max_rows_count = nullptr;
stTagData* add_global_prefix = nullptr;
stTagData* add_csv_delim = nullptr;
stTagData* comp_node = nullptr;
stTagData* error = nullptr;
} // namespace pellimor::codes::emailnotify

namespace pellimor {

namespace {

using tagkind::optional;
using tagkind::ordinary;
using tagkind::ownHandler;
using tagkind::withSource;

// The text of the error column's code: the name of the special tag "#error".
constexpr std::string_view kErrorCode = "#error";

constexpr TagSetCode k_network[] = {
    {"#general_vlan", ordinary, &codes::network::general_vlan},
    {"#general_ip", ordinary, &codes::network::general_ip},
    {"#general_mask", ordinary, &codes::network::general_mask},
    {"#general_gateway", ordinary, &codes::network::general_gateway},
    {"#reserve_vlan", ordinary, &codes::network::reserve_vlan},
    {"#reserve_ip", ordinary, &codes::network::reserve_ip},
    {"#reserve_mask", ordinary, &codes::network::reserve_mask},
    {"#reserve_gateway", ordinary, &codes::network::reserve_gateway},
    {"#general_use_subnet", ordinary, &codes::network::general_use_subnet},
    {"#general_max_ip_count", ordinary, &codes::network::general_max_ip_count},
    {kErrorCode, ordinary, &codes::network::error},
};

constexpr TagSetCode k_description[] = {
    {"#descr_text", ordinary, &codes::description::descr_text},
    {"#descr_column", ordinary, &codes::description::descr_column},
    {"#tags_column", ordinary, &codes::description::tags_column},
    {"#subst_name", ownHandler, &codes::description::subst_name},
    {"#subst_number", ownHandler, &codes::description::subst_number},
    {"#address_ps", ownHandler, &codes::description::address_ps},
    {"#telephone", ownHandler, &codes::description::telephone},
    {"#coordinates", ownHandler, &codes::description::coordinates},
    {"#owner", ownHandler, &codes::description::owner},
    {"#highestulevel", ownHandler, &codes::description::highestulevel},
    {"#oves_name", ownHandler, &codes::description::oves_name},
    {"#ps_group", ownHandler, &codes::description::ps_group},
    {"#ovb_number", ownHandler, &codes::description::ovb_number},
    {"#ovb_telephone", ownHandler, &codes::description::ovb_telephone},
    {"#wire_net", ownHandler, &codes::description::wire_net},
    {"#mes_type", ownHandler, &codes::description::mes_type},
    {"#ethernet_prp", ownHandler, &codes::description::ethernet_prp},
    {"#settings_header", ownHandler, &codes::description::settings_header},
};

constexpr TagSetCode k_unit[] = {
    {"#not_use", ordinary, &codes::unit::not_use},
    {"#descr", ordinary, &codes::unit::descr},
    {"#node_id", ordinary, &codes::unit::node_id},
    {"#controller_type", withSource, &codes::unit::controller_type},
    {"#net_address", ordinary, &codes::unit::net_address},
    {"#node_reserv", ordinary, &codes::unit::node_reserv},
    {"#node_reserve_rs485", ordinary, &codes::unit::node_reserve_rs485},
    {"#allocation", ordinary, &codes::unit::allocation},
    {"#arc_signals", ordinary, &codes::unit::arc_signals},
    {"#arc_comtrade", ordinary, &codes::unit::arc_comtrade},
    {"#61850_ip1", ownHandler, &codes::unit::_61850_ip1},
    {"#61850_ip2", ownHandler, &codes::unit::_61850_ip2},
    {"#61850_mask", ownHandler, &codes::unit::_61850_mask},
    {"#61850_gateway", ownHandler, &codes::unit::_61850_gateway},
    {"#param_not_use", ordinary, &codes::unit::param_not_use},
    {"#param_node_id", ordinary, &codes::unit::param_node_id},
    {"#node_param", ordinary, &codes::unit::node_param},
    {"#node_arg1", ordinary, &codes::unit::node_arg1},
    {"#node_arg2", ordinary, &codes::unit::node_arg2},
    {"#node_arg3", ordinary, &codes::unit::node_arg3},
    {"#node_arg4", ordinary, &codes::unit::node_arg4},
    {"#intf_not_use", ordinary, &codes::unit::intf_not_use},
    {"#intf_node_id", ordinary, &codes::unit::intf_node_id},
    {"#intf_name", ordinary, &codes::unit::intf_name},
    {"#intf_type", ordinary, &codes::unit::intf_type},
    {"#intf_num1", ordinary, &codes::unit::intf_num1},
    {"#intf_2or_vlan", ordinary, &codes::unit::intf_2or_vlan},
    {"#ipv4_not_use", ordinary, &codes::unit::ipv4_not_use},
    {"#ipv4_node_id", ordinary, &codes::unit::ipv4_node_id},
    {"#ipv4_name", ordinary, &codes::unit::ipv4_name},
    {"#ipv4_ip", ordinary, &codes::unit::ipv4_ip},
    {"#ipv4_mask", ordinary, &codes::unit::ipv4_mask},
    {"#ipv4_gate", ordinary, &codes::unit::ipv4_gate},
    {"#ipv4_ipfilter", ordinary, &codes::unit::ipv4_ipfilter},
    {"#mtu_not_use", ordinary, &codes::unit::mtu_not_use},
    {"#mtu_node_id", ordinary, &codes::unit::mtu_node_id},
    {"#mtu_name", ordinary, &codes::unit::mtu_name},
    {"#mtu_value", ordinary, &codes::unit::mtu_value},
    {kErrorCode, ordinary, &codes::unit::error},
};

constexpr TagSetCode k_interface[] = {
    {"#not_use", ordinary, &codes::interface::not_use},
    {"#node_id", ordinary, &codes::interface::node_id},
    {"#controller_port", withSource, &codes::interface::controller_port},
    {"#module_type", withSource, &codes::interface::module_type},
    {"#module_short_name", withSource, &codes::interface::module_short_name},
    {"#m_reserv", ordinary, &codes::interface::m_reserv},
    {"#retranslate_id", ordinary, &codes::interface::retranslate_id},
    {"#sync_by_iec", ordinary, &codes::interface::sync_by_iec},
    {"#allocation", ordinary, &codes::interface::allocation},
    {"#protocol", ordinary, &codes::interface::protocol},
    {"#role", ordinary, &codes::interface::role},
    {"#module_addr", ordinary, &codes::interface::module_addr},
    {"#module_num", ownHandler, &codes::interface::module_num},
    {"#interface_type", withSource, &codes::interface::interface_type},
    {"#interface_channel", ordinary, &codes::interface::interface_channel},
    {"#line_speed", withSource, &codes::interface::line_speed},
    {"#line_bytesize", withSource, &codes::interface::line_bytesize},
    {"#line_parity", ordinary, &codes::interface::line_parity},
    {"#line_sync_period", ordinary, &codes::interface::line_sync_period},
    {"#protocol_transport", ordinary, &codes::interface::protocol_transport},
    {"#transport_intf_eth", ordinary, &codes::interface::transport_intf_eth},
    {"#transport_vlan", ordinary, &codes::interface::transport_vlan},
    {"#ip_transport", withSource, &codes::interface::ip_transport},
    {"#mask_transport", ordinary, &codes::interface::mask_transport},
    {"#gateway_transport", ordinary, &codes::interface::gateway_transport},
    {"#port_transport", withSource, &codes::interface::port_transport},
    {"#port_tu_transport", ordinary, &codes::interface::port_tu_transport},
    {"#ip_filter", ordinary, &codes::interface::ip_filter},
    {"#rsrv_asdu", optional, &codes::interface::rsrv_asdu},
    {"#rsrv_protocol_transport", optional, &codes::interface::rsrv_protocol_transport},
    {"#rsrv_transport_intf_eth", optional, &codes::interface::rsrv_transport_intf_eth},
    {"#rsrv_transport_vlan", optional, &codes::interface::rsrv_transport_vlan},
    {"#rsrv_ip_transport", optional, &codes::interface::rsrv_ip_transport},
    {"#rsrv_mask_transport", optional, &codes::interface::rsrv_mask_transport},
    {"#rsrv_gateway_transport", optional, &codes::interface::rsrv_gateway_transport},
    {"#rsrv_port_transport", optional, &codes::interface::rsrv_port_transport},
    {"#preprocessing", ordinary, &codes::interface::preprocessing},
    {kErrorCode, ordinary, &codes::interface::error},
};

constexpr TagSetCode k_equipments[] = {
    {"#not_use", ordinary, &codes::equipments::not_use},
    {"#equipment_id", ordinary, &codes::equipments::equipment_id},
    {"#equipment_subst", ordinary, &codes::equipments::equipment_subst},
    {"#equipment_disp_name", ordinary, &codes::equipments::equipment_disp_name},
    {"#level_u", ordinary, &codes::equipments::level_u},
    {"#ldevice_suf", ordinary, &codes::equipments::ldevice_suf},
    {kErrorCode, ordinary, &codes::equipments::error},
};

constexpr TagSetCode k_alarms[] = {
    {"#not_use", ordinary, &codes::alarms::not_use},
    {"#class_alarm_id", ordinary, &codes::alarms::class_alarm_id},
    {"#alarm_node_id", ordinary, &codes::alarms::alarm_node_id},
    {"#alarm_magistral", ordinary, &codes::alarms::alarm_magistral},
    {"#alarm_module_type", ordinary, &codes::alarms::alarm_module_type},
    {"#alarm_module_num", ordinary, &codes::alarms::alarm_module_num},
    {"#alarm_channel", ordinary, &codes::alarms::alarm_channel},
    {kErrorCode, ordinary, &codes::alarms::error},
};

constexpr TagSetCode k_dicts[] = {
    {"#not_use", ordinary, &codes::dicts::not_use},   {"#dic_id", ordinary, &codes::dicts::dic_id},
    {"#dic_name", ordinary, &codes::dicts::dic_name}, {"#value0", ordinary, &codes::dicts::value0},
    {"#value1", ordinary, &codes::dicts::value1},     {"#dp_00", ordinary, &codes::dicts::dp_00},
    {"#dp_11", ordinary, &codes::dicts::dp_11},       {"#cmd_val", ordinary, &codes::dicts::cmd_val},
    {"#cmd_text", ordinary, &codes::dicts::cmd_text}, {kErrorCode, ordinary, &codes::dicts::error},
};

constexpr TagSetCode k_signals[] = {
    {"#not_use", ordinary, &codes::signals::not_use},
    {"#equipment_id", ordinary, &codes::signals::equipment_id},
    {"#signal_type", withSource, &codes::signals::signal_type},
    {"#signal_name", withSource, &codes::signals::signal_name},
    {"#short_signal_name", ordinary, &codes::signals::short_signal_name},
    {"#module_short_name", ordinary, &codes::signals::module_short_name},
    {"#equipment_id", ordinary, &codes::signals::equipment_id2},
    {"#subst", ordinary, &codes::signals::subst},
    {"#signal_disp_name", ordinary, &codes::signals::signal_disp_name},
    {"#signal_globalnum", withSource, &codes::signals::signal_globalnum},
    {"#signalglobalnum_base", ownHandler, &codes::signals::signalglobalnum_base},
    {"#signalglobalnum_base_a", ownHandler, &codes::signals::signalglobalnum_base_a},
    {"#node_id", withSource, &codes::signals::node_id},
    {"#module_type", ordinary, &codes::signals::module_type},
    {"#module_num", ordinary, &codes::signals::module_num},
    {"#magistral", ordinary, &codes::signals::magistral},
    {"#module_channel", withSource, &codes::signals::module_channel},
    {"#is_channel_duplicate", optional, &codes::signals::is_channel_duplicate},
    {"#in_voltra", ownHandler, &codes::signals::in_voltra},
    {"#signal_unit", ordinary, &codes::signals::signal_unit},
    {"#email_on_alarm", ordinary, &codes::signals::email_on_alarm},
    {"#dorvik", ordinary, &codes::signals::dorvik},
    {"#dorvik_param", ordinary, &codes::signals::dorvik_param},
    {"#led_module_type", ordinary, &codes::signals::led_module_type},
    {"#led_module_num", ordinary, &codes::signals::led_module_num},
    {"#led_magistral", ordinary, &codes::signals::led_magistral},
    {"#led_channel", ordinary, &codes::signals::led_channel},
    {"#led_inversion", ordinary, &codes::signals::led_inversion},
    {"#add_signal_type", ordinary, &codes::signals::add_signal_type},
    {"#dp_module_type", ordinary, &codes::signals::dp_module_type},
    {"#dp_module_num", ordinary, &codes::signals::dp_module_num},
    {"#dp_magistral", ordinary, &codes::signals::dp_magistral},
    {"#dp_module_channel", withSource, &codes::signals::dp_module_channel},
    {"#dp_00_time", ordinary, &codes::signals::dp_00_time},
    {"#dp_11_time", ordinary, &codes::signals::dp_11_time},
    {"#dp_inversion", ordinary, &codes::signals::dp_inversion},
    {"#generalized_signal_list", withSource, &codes::signals::generalized_signal_list},
    {"#generalized_signal_group", ordinary, &codes::signals::generalized_signal_group},
    {"#61850_lnode_pref", ordinary, &codes::signals::_61850_lnode_pref},
    {"#61850_lnode_type", ordinary, &codes::signals::_61850_lnode_type},
    {"#61850_lnode_inst", ordinary, &codes::signals::_61850_lnode_inst},
    {"#61850_obj_name", ordinary, &codes::signals::_61850_obj_name},
    {"#61850_obj_inst", ordinary, &codes::signals::_61850_obj_inst},
    {"#61850_obj_attr", ordinary, &codes::signals::_61850_obj_attr},
    {"#61850_xswi_class", ordinary, &codes::signals::_61850_xswi_class},
    {"#61850_ctrl_block", ordinary, &codes::signals::_61850_ctrl_block},
    {"#kp_ka_on_magistral", ordinary, &codes::signals::kp_ka_on_magistral},
    {"#kp_ka_on_module_type", ordinary, &codes::signals::kp_ka_on_module_type},
    {"#kp_ka_on_module_num", ordinary, &codes::signals::kp_ka_on_module_num},
    {"#kp_ka_on_channel", ordinary, &codes::signals::kp_ka_on_channel},
    {"#kp_ka_off_magistral", ordinary, &codes::signals::kp_ka_off_magistral},
    {"#kp_ka_off_module_type", ordinary, &codes::signals::kp_ka_off_module_type},
    {"#kp_ka_off_module_num", ordinary, &codes::signals::kp_ka_off_module_num},
    {"#kp_ka_off_channel", ordinary, &codes::signals::kp_ka_off_channel},
    {"#kp_ka_led_magistral", ordinary, &codes::signals::kp_ka_led_magistral},
    {"#kp_ka_led_module_type", ordinary, &codes::signals::kp_ka_led_module_type},
    {"#kp_ka_led_module_num", ordinary, &codes::signals::kp_ka_led_module_num},
    {"#kp_ka_led_channel", ordinary, &codes::signals::kp_ka_led_channel},
    {"#kp_ind_on_magistral", ordinary, &codes::signals::kp_ind_on_magistral},
    {"#kp_ind_on_module_type", ordinary, &codes::signals::kp_ind_on_module_type},
    {"#kp_ind_on_module_num", ordinary, &codes::signals::kp_ind_on_module_num},
    {"#kp_ind_on_channel", ordinary, &codes::signals::kp_ind_on_channel},
    {"#kp_ind_off_magistral", ordinary, &codes::signals::kp_ind_off_magistral},
    {"#kp_ind_off_module_type", ordinary, &codes::signals::kp_ind_off_module_type},
    {"#kp_ind_off_module_num", ordinary, &codes::signals::kp_ind_off_module_num},
    {"#kp_ind_off_channel", ordinary, &codes::signals::kp_ind_off_channel},
    {"#kp_ind_blk_magistral", ordinary, &codes::signals::kp_ind_blk_magistral},
    {"#kp_ind_blk_module_type", ordinary, &codes::signals::kp_ind_blk_module_type},
    {"#kp_ind_blk_module_num", ordinary, &codes::signals::kp_ind_blk_module_num},
    {"#kp_ind_blk_channel", ordinary, &codes::signals::kp_ind_blk_channel},
    {"#bounce", ordinary, &codes::signals::bounce},
    {"#inversion", ordinary, &codes::signals::inversion},
    {"#command_type", withSource, &codes::signals::command_type},
    {"#alarmclass", withSource, &codes::signals::alarmclass},
    {"#sound", ordinary, &codes::signals::sound},
    {"#apts", ownHandler, &codes::signals::apts},
    {"#to_archive", ownHandler, &codes::signals::to_archive},
    {"#archive_period", ordinary, &codes::signals::archive_period},
    {"#archive_period_type", ordinary, &codes::signals::archive_period_type},
    {"#ICD_61850", ownHandler, &codes::signals::icd_61850},
    {"#61850_setnum", ownHandler, &codes::signals::_61850_setnum},
    {"#tr_primary", ordinary, &codes::signals::tr_primary},
    {"#tr_secondary", ordinary, &codes::signals::tr_secondary},
    {"#sensor_type", ordinary, &codes::signals::sensor_type},
    {"#scale_x0", ordinary, &codes::signals::scale_x0},
    {"#scale_y0", ordinary, &codes::signals::scale_y0},
    {"#scale_x1", ordinary, &codes::signals::scale_x1},
    {"#scale_y1", ordinary, &codes::signals::scale_y1},
    {"#analog_alarmclass", ordinary, &codes::signals::analog_alarmclass},
    {"#lower_aver", ordinary, &codes::signals::lower_aver},
    {"#lower_warn", ordinary, &codes::signals::lower_warn},
    {"#upper_warn", ordinary, &codes::signals::upper_warn},
    {"#upper_aver", ordinary, &codes::signals::upper_aver},
    {"#precision", ordinary, &codes::signals::precision},
    {"#aperture", ordinary, &codes::signals::aperture},
    {"#dic_id", ordinary, &codes::signals::dic_id},
    {"#signal_dic_name", ordinary, &codes::signals::signal_dic_name},
    {"#impulse_duration", ordinary, &codes::signals::impulse_duration},
    {"#cmd_duration", ordinary, &codes::signals::cmd_duration},
    {"#tu_type", ordinary, &codes::signals::tu_type},
    {"#on_module_num", ordinary, &codes::signals::on_module_num},
    {"#off_module_num", ordinary, &codes::signals::off_module_num},
    {"#test_module_num", ordinary, &codes::signals::test_module_num},
    {"#choice_on_module_num", ordinary, &codes::signals::choice_on_module_num},
    {"#choice_off_module_num", ordinary, &codes::signals::choice_off_module_num},
    {"#on_magistral", ordinary, &codes::signals::on_magistral},
    {"#off_magistral", ordinary, &codes::signals::off_magistral},
    {"#test_magistral", ordinary, &codes::signals::test_magistral},
    {"#choice_on_magistral", ordinary, &codes::signals::choice_on_magistral},
    {"#choice_off_magistral", ordinary, &codes::signals::choice_off_magistral},
    {"#on_channel", ordinary, &codes::signals::on_channel},
    {"#off_channel", ordinary, &codes::signals::off_channel},
    {"#test_channel", ordinary, &codes::signals::test_channel},
    {"#choice_on_channel", ordinary, &codes::signals::choice_on_channel},
    {"#choice_off_channel", ordinary, &codes::signals::choice_off_channel},
    {"#on_module_type", ordinary, &codes::signals::on_module_type},
    {"#off_module_type", ordinary, &codes::signals::off_module_type},
    {"#test_module_type", ordinary, &codes::signals::test_module_type},
    {"#choice_on_module_type", ordinary, &codes::signals::choice_on_module_type},
    {"#choice_off_module_type", ordinary, &codes::signals::choice_off_module_type},
    {"#prohibition_on", withSource, &codes::signals::prohibition_on},
    {"#prohibition_off", withSource, &codes::signals::prohibition_off},
    {kErrorCode, ordinary, &codes::signals::error},
};

constexpr TagSetCode k_oscillograms[] = {
    {"#not_use", ordinary, &codes::oscillograms::not_use},
    {"#signal_type", ordinary, &codes::oscillograms::signal_type},
    {"#oscillo_node_id", ordinary, &codes::oscillograms::oscillo_node_id},
    {"#oscillo_magistral", ordinary, &codes::oscillograms::oscillo_magistral},
    {"#oscillo_module_type", ordinary, &codes::oscillograms::oscillo_module_type},
    {"#oscillo_module_num", ordinary, &codes::oscillograms::oscillo_module_num},
    {"#oscillo_signal_name", ordinary, &codes::oscillograms::oscillo_signal_name},
    {"#oscillo_discret_func", ordinary, &codes::oscillograms::oscillo_discret_func},
    {"#oscillo_discret_inf", ordinary, &codes::oscillograms::oscillo_discret_inf},
    {"#oscillo_analog_channel", ordinary, &codes::oscillograms::oscillo_analog_channel},
    {"#oscillo_analog_units", ordinary, &codes::oscillograms::oscillo_analog_units},
    {kErrorCode, ordinary, &codes::oscillograms::error},
};

constexpr TagSetCode k_routes[] = {
    {"#not_use", ordinary, &codes::routes::not_use},
    {"#node_id", ordinary, &codes::routes::node_id},
    {"#subnet_intf_name", ordinary, &codes::routes::subnet_intf_name},
    {"#subnet_vlan", ordinary, &codes::routes::subnet_vlan},
    {"#subnet_ip", ordinary, &codes::routes::subnet_ip},
    {"#subnet_mask", ordinary, &codes::routes::subnet_mask},
    {"#subnet_gateway", ordinary, &codes::routes::subnet_gateway},
    {kErrorCode, ordinary, &codes::routes::error},
};

constexpr TagSetCode k_devices[] = {
    {"#not_use", ordinary, &codes::devices::not_use},
    {"#device_name", ordinary, &codes::devices::device_name},
    {"#device_protocol", ordinary, &codes::devices::device_protocol},
    {"#settings_field", ordinary, &codes::devices::settings_field},
    {"#settings_value", ordinary, &codes::devices::settings_value},
    {"#extra_params_id", ordinary, &codes::devices::extra_params_id},
    {"#extra_params_value", ordinary, &codes::devices::extra_params_value},
    {"#dev_signal_type", ordinary, &codes::devices::dev_signal_type},
    {"#dev_signal_name", ordinary, &codes::devices::dev_signal_name},
    {"#dev_signal_No", ordinary, &codes::devices::dev_signal_no},
    {"#dev_signal_klema", ordinary, &codes::devices::dev_signal_klema},
    {"#ds_value_of_01", ordinary, &codes::devices::ds_value_of_01},
    {"#ds_kvit_value", ordinary, &codes::devices::ds_kvit_value},
    {"#ds_mbus_fun", ordinary, &codes::devices::ds_mbus_fun},
    {"#ds_mbus_dtype", ordinary, &codes::devices::ds_mbus_dtype},
    {"#ds_mbus_cfgnum", ordinary, &codes::devices::ds_mbus_cfgnum},
    {"#ds_mbus_bit", ordinary, &codes::devices::ds_mbus_bit},
    {"#ds_mbus_count", ordinary, &codes::devices::ds_mbus_count},
    {"#ds_mbus_no_from_count", ordinary, &codes::devices::ds_mbus_no_from_count},
    {"#ds_mbus_table_type", ordinary, &codes::devices::ds_mbus_table_type},
    {"#ds_mbus_fun_kvit", ordinary, &codes::devices::ds_mbus_fun_kvit},
    {"#ds_mbus_signal_kvit", ordinary, &codes::devices::ds_mbus_signal_kvit},
    {"#ds_mbus_kvit_value", ordinary, &codes::devices::ds_mbus_kvit_value},
    {"#ds_103_fun", ordinary, &codes::devices::ds_103_fun},
    {"#ds_103_inf", ordinary, &codes::devices::ds_103_inf},
    {"#ds_103_dtype", ordinary, &codes::devices::ds_103_dtype},
    {"#ds_103_apos", ordinary, &codes::devices::ds_103_apos},
    {"#ds_103_akoef", ordinary, &codes::devices::ds_103_akoef},
    {"#ds_103_anominal", ordinary, &codes::devices::ds_103_anominal},
    {"#ds_spa_fr", ordinary, &codes::devices::ds_spa_fr},
    {"#ds_spa_channel", ordinary, &codes::devices::ds_spa_channel},
    {"#ds_spa_dtype", ordinary, &codes::devices::ds_spa_dtype},
    {"#ds_spa_param_no", ordinary, &codes::devices::ds_spa_param_no},
    {"#ds_spa_event_val", ordinary, &codes::devices::ds_spa_event_val},
    {"#ds_spa_fr_bit", ordinary, &codes::devices::ds_spa_fr_bit},
    {kErrorCode, ordinary, &codes::devices::error},
};

constexpr TagSetCode k_sensors[] = {
    {"#not_use", ordinary, &codes::sensors::not_use},     {"#sensor_name", ordinary, &codes::sensors::sensor_name},
    {"#sensor_ev", ordinary, &codes::sensors::sensor_ev}, {"#sensor_fv", ordinary, &codes::sensors::sensor_fv},
    {kErrorCode, ordinary, &codes::sensors::error},
};

constexpr TagSetCode k_server61850[] = {
    {"#not_use", ordinary, &codes::server61850::not_use},
    {"#ctrl_block_name", ordinary, &codes::server61850::ctrl_block_name},
    {"#dataset_name", ordinary, &codes::server61850::dataset_name},
    {"#rpt_id", ordinary, &codes::server61850::rpt_id},
    {"#rpt_buftime", ordinary, &codes::server61850::rpt_buftime},
    {"#rpt_isbuf", ordinary, &codes::server61850::rpt_isbuf},
    {"#rpt_inst_max", ordinary, &codes::server61850::rpt_inst_max},
    {"#rpt_unique", ordinary, &codes::server61850::rpt_unique},
    {"#rpt_confrev", ordinary, &codes::server61850::rpt_confrev},
    {"#rpt_desc", ordinary, &codes::server61850::rpt_desc},
    {"#gse_id", ordinary, &codes::server61850::gse_id},
    {"#gse_appid", ordinary, &codes::server61850::gse_appid},
    {"#gse_aggr_type", ordinary, &codes::server61850::gse_aggr_type},
    {"#gse_min", ordinary, &codes::server61850::gse_min},
    {"#gse_max", ordinary, &codes::server61850::gse_max},
    {"#gse_confrev", ordinary, &codes::server61850::gse_confrev},
    {"#gse_desc", ordinary, &codes::server61850::gse_desc},
    {"#gse_mac", ordinary, &codes::server61850::gse_mac},
    {"#gse_vlan", ordinary, &codes::server61850::gse_vlan},
    {"#gse_vlanpr", ordinary, &codes::server61850::gse_vlanpr},
    {kErrorCode, ordinary, &codes::server61850::error},
};

constexpr TagSetCode k_client61850[] = {
    {"#not_use", ordinary, &codes::client61850::not_use},
    {"#device_name", ordinary, &codes::client61850::device_name},
    {"#device_type", ordinary, &codes::client61850::device_type},
    {"#settings_field", ordinary, &codes::client61850::settings_field},
    {"#settings_value", ordinary, &codes::client61850::settings_value},
    {"#extra_params_id", ordinary, &codes::client61850::extra_params_id},
    {"#extra_params_value", ordinary, &codes::client61850::extra_params_value},
    {"#dev_signal_type", ordinary, &codes::client61850::dev_signal_type},
    {"#dev_signal_name", ordinary, &codes::client61850::dev_signal_name},
    {"#dev_signal_No", ordinary, &codes::client61850::dev_signal_no},
    {"#ds_value_of_01", ordinary, &codes::client61850::ds_value_of_01},
    {"#ds_kvit_value", ordinary, &codes::client61850::ds_kvit_value},
    {kErrorCode, ordinary, &codes::client61850::error},
};

constexpr TagSetCode k_emailnotify[] = {
    {"#param_code", ordinary, &codes::emailnotify::param_code},
    {"#param_value", ordinary, &codes::emailnotify::param_value},
    {"#receiver_mail", ordinary, &codes::emailnotify::receiver_mail},
    {"#dont_send", ordinary, &codes::emailnotify::dont_send},
    {"#smtp_dns", ownHandler, &codes::emailnotify::smtp_dns},
    {"#smtp_address", ownHandler, &codes::emailnotify::smtp_address},
    {"#smtp_port", ownHandler, &codes::emailnotify::smtp_port},
    {"#smtp_lgn", ownHandler, &codes::emailnotify::smtp_lgn},
    {"#smtp_pwd", ownHandler, &codes::emailnotify::smtp_pwd},
    {"#smtp_ssl", ownHandler, &codes::emailnotify::smtp_ssl},
    {"#smtp_dns_2", ownHandler, &codes::emailnotify::smtp_dns_2},
    {"#smtp_address_2", ownHandler, &codes::emailnotify::smtp_address_2},
    {"#smtp_port_2", ownHandler, &codes::emailnotify::smtp_port_2},
    {"#smtp_lgn_2", ownHandler, &codes::emailnotify::smtp_lgn_2},
    {"#smtp_pwd_2", ownHandler, &codes::emailnotify::smtp_pwd_2},
    {"#smtp_ssl_2", ownHandler, &codes::emailnotify::smtp_ssl_2},
    {"#smtp_dns_3", ownHandler, &codes::emailnotify::smtp_dns_3},
    {"#smtp_address_3", ownHandler, &codes::emailnotify::smtp_address_3},
    {"#smtp_port_3", ownHandler, &codes::emailnotify::smtp_port_3},
    {"#smtp_lgn_3", ownHandler, &codes::emailnotify::smtp_lgn_3},
    {"#smtp_pwd_3", ownHandler, &codes::emailnotify::smtp_pwd_3},
    {"#smtp_ssl_3", ownHandler, &codes::emailnotify::smtp_ssl_3},
    {"#object_id", ownHandler, &codes::emailnotify::object_id},
    {"#object_full_name", ownHandler, &codes::emailnotify::object_full_name},
    {"#time_before", ownHandler, &codes::emailnotify::time_before},
    {"#time_after", ownHandler, &codes::emailnotify::time_after},
    {"#smtp_sender", ownHandler, &codes::emailnotify::smtp_sender},
    {"#add_report_fmt", ownHandler, &codes::emailnotify::add_report_fmt},
    {"#add_max_rows_count", ownHandler, &codes::emailnotify::add_max_rows_count},
    {"#add_global_prefix", ownHandler, &codes::emailnotify::add_global_prefix},
    {"#add_csv_delim", ownHandler, &codes::emailnotify::add_csv_delim},
    {"#comp_node", ownHandler, &codes::emailnotify::comp_node},
    {kErrorCode, ordinary, &codes::emailnotify::error},
};

constexpr TagSetDescription kTagSets[] = {
    {sheetkey::Description, "network settings", &codes::network::tagSet, k_network},
    {sheetkey::Description, "substation description", &codes::description::tagSet, k_description},
    {sheetkey::Unit, "nodes", &codes::unit::tagSet, k_unit},
    {sheetkey::Interface, "communication lines", &codes::interface::tagSet, k_interface},
    {sheetkey::Equipments, "equipment", &codes::equipments::tagSet, k_equipments},
    {sheetkey::Alarms, "alarm classes", &codes::alarms::tagSet, k_alarms},
    {sheetkey::Dicts, "dictionaries", &codes::dicts::tagSet, k_dicts},
    {sheetkey::Signals, "signals", &codes::signals::tagSet, k_signals},
    {sheetkey::Oscillograms, "oscillogram signals", &codes::oscillograms::tagSet, k_oscillograms},
    {sheetkey::ConfigRoutes, "routes", &codes::routes::tagSet, k_routes},
    {sheetkey::Devices, "device types", &codes::devices::tagSet, k_devices},
    {sheetkey::Sensors, "sensors", &codes::sensors::tagSet, k_sensors},
    {sheetkey::Server61850, "IEC 61850 server control blocks", &codes::server61850::tagSet, k_server61850},
    {sheetkey::Client61850, "IEC 61850 client devices", &codes::client61850::tagSet, k_client61850},
    {sheetkey::EmailNotify, "e-mail notification", &codes::emailnotify::tagSet, k_emailnotify},
};

// The sets themselves; the named references and the sets' pointers point into them. Made and freed only by the
// start-up and exit steps; a plain pointer, so that nothing here is torn down by the end of the program behind the
// exit step's back.
std::array<_mapCodeTag, std::size(kTagSets)>* s_tagSets = nullptr;

} // namespace

std::span<const TagSetDescription> tagSetDescriptions()
{
    return kTagSets;
}

void buildTagSets()
{
    if (s_tagSets)
        return;
    assert(special::error && special::error->name == kErrorCode && "the special tags are built first");
    s_tagSets = new std::array<_mapCodeTag, std::size(kTagSets)>();
    for (std::size_t i = 0; i < std::size(kTagSets); ++i) {
        const TagSetDescription& set = kTagSets[i];
        _mapCodeTag* tags = &(*s_tagSets)[i];
        *set.tagSet = tags;
        for (const TagSetCode& code : set.codes) {
            std::string key = platform::text::toLower(code.code);
            // A code inserted twice keeps its first entry; both references then name that entry.
            const auto entry = tags->try_emplace(key, stTagData::withKind(key, code.kind)).first;
            *code.ref = &entry->second;
        }
    }
}

void destroyTagSets()
{
    if (!s_tagSets)
        return;
    for (const TagSetDescription& set : kTagSets) {
        for (const TagSetCode& code : set.codes)
            *code.ref = nullptr;
        *set.tagSet = nullptr;
    }
    delete s_tagSets;
    s_tagSets = nullptr;
}

} // namespace pellimor
