#!/usr/bin/python3
"""Writes the sample substation workbook: a small 110/10 kV substation that uses every sheet Pellimor reads.

Usage: make_substation.py [--units-only] OUTPUT.xlsx

With --units-only the workbook holds only the Description and Unit sheets: the substation's settings and nodes.

Each sheet has the column codes in its first row (the program finds its columns by them, in any order) and the
engineer's own captions in the rows between the codes and the first data row. The sheet names are those the sample
installation's system.xml gives (samples/Pellimor/Настройки/system.xml, DefinesList).
"""
import sys

import openpyxl
from openpyxl.styles import Font, PatternFill

CAPTION = PatternFill("solid", fgColor="DDEBF7")


def sheet(wb, name, codes, captions, rows, first_data_row):
    """A sheet with its code row, caption rows up to the first data row, then the data rows."""
    ws = wb.create_sheet(name)
    ws.append(codes)
    for r, caption in enumerate(captions, start=2):
        for c, value in enumerate(caption, start=1):
            ws.cell(row=r, column=c, value=value)
    for r, row in enumerate(rows, start=first_data_row):
        for c, value in enumerate(row, start=1):
            ws.cell(row=r, column=c, value=value)
    for cell in ws[1]:
        cell.font = Font(color="808080", size=8)
    for r in range(2, first_data_row):
        for cell in ws[r]:
            cell.fill = CAPTION
    ws.freeze_panes = ws.cell(row=first_data_row, column=1)
    return ws


def row_of(codes, values):
    """A row for the given codes from a dict code -> value."""
    return [values.get(code) for code in codes]


DESCRIPTION = [None, "#descr_text", "#descr_column", "#general_vlan", "#general_ip", "#general_mask",
               "#general_gateway", "#reserve_vlan", "#reserve_ip", "#reserve_mask", "#reserve_gateway",
               "#general_use_subnet", "#general_max_ip_count"]
# The network settings sit alone in the first data row (row 4): the sheet's two tables both read that row and the
# reader keeps its first record, the network table's, so a key there would never be seen. Below it the substation's
# keyed rows, each with its caption and its value in the value column, and the general settings (a row without a key
# below the settings marker is a general setting of the project).
DESCRIPTION_ROWS = [
    [None, None, None, "10", "192.168.10.0", "255.255.255.0", "192.168.10.1", "20",
     "192.168.20.0", "255.255.255.0", "192.168.20.1", "да", "64"],
    ["#subst_number", "Диспетчерский номер", 17],
    ["#address_ps", "Адрес", "г. Северск, ул. Заводская, 1"],
    ["#telephone", "Телефон", "+7 (3823) 55-01-17"],
    ["#owner", "Владелец", "Северные электрические сети"],
    ["#highestulevel", "Высший класс напряжения, кВ", "110"],
    ["#ethernet_prp", "Резервирование Ethernet", "да"],
    [None, "Тип резервирования Ethernet:  PRP"]]


def description(wb, rows=DESCRIPTION_ROWS):
    # Column A holds the keys of the substation description, column C their values; row 4 holds the network settings.
    ws = sheet(wb, "Description", DESCRIPTION,
               [["#settings_header", "Общие сведения"],
                ["#subst_name", "Наименование", "ПС 110/10 кВ Северная"]],
               rows, 4)
    ws.column_dimensions["B"].width = 32
    ws.column_dimensions["C"].width = 32


UNIT = ["#not_use", "#descr", "#node_id", "#controller_type", "#net_address", "#node_reserv",
        "#node_reserve_rs485", "#allocation", "#arc_signals", "#arc_comtrade", "#param_not_use", "#param_node_id",
        "#node_param", "#node_arg1", "#node_arg2", "#node_arg3", "#node_arg4", "#intf_not_use", "#intf_node_id",
        "#intf_name", "#intf_type", "#intf_num1", "#intf_2or_vlan", "#ipv4_not_use", "#ipv4_node_id", "#ipv4_name",
        "#ipv4_ip", "#ipv4_mask", "#ipv4_gate", "#ipv4_ipfilter", "#mtu_not_use", "#mtu_node_id", "#mtu_name",
        "#mtu_value"]


def unit(wb):
    rows = [
        {"#descr": "Контроллер ОРУ-110", "#node_id": "КП1", "#controller_type": "RV7", "#net_address": 1,
         "#allocation": "ОПУ, шкаф 1", "#arc_signals": "АРХ",
         "#intf_node_id": "КП1", "#intf_name": "prp1", "#intf_type": "PRP", "#intf_num1": "eth0",
         "#intf_2or_vlan": "eth1",
         "#ipv4_node_id": "КП1", "#ipv4_name": "prp1", "#ipv4_ip": "192.168.10.11", "#ipv4_mask": "255.255.255.0",
         "#ipv4_gate": "192.168.10.1"},
        {"#descr": "Сервер архива", "#node_id": "АРХ", "#controller_type": "ЗНЕВ_10", "#net_address": 20,
         "#allocation": "ОПУ, серверная",
         "#ipv4_node_id": "АРХ", "#ipv4_name": "eth0", "#ipv4_ip": "192.168.10.20", "#ipv4_mask": "255.255.255.0",
         "#ipv4_gate": "192.168.10.1"},
        # Its relay's oscillograms go to the archive server, one of the substation's two archive nodes.
        {"#descr": "Контроллер ЗРУ-10", "#node_id": "КП2", "#controller_type": "RV7", "#net_address": 2,
         "#allocation": "ЗРУ-10 кВ", "#arc_comtrade": "АРХ",
         "#param_node_id": "КП2", "#node_param": 31, "#node_arg1": "1.100",
         "#mtu_node_id": "КП2", "#mtu_name": "eth0", "#mtu_value": 1500},
        {"#descr": "Контроллер ввода 110 кВ", "#node_id": "КП9", "#controller_type": "RV9", "#net_address": 9,
         "#node_reserv": "да"},
        {"#descr": "Сервер телемеханики", "#node_id": "СРВ", "#controller_type": "KVR_СЕРВЕР", "#net_address": 30},
        {"#descr": "Шлюз верхнего уровня", "#node_id": "ШЛЮЗ", "#controller_type": "KVR", "#net_address": 40},
        {"#descr": "АРМ диспетчера", "#node_id": "АРМ", "#controller_type": "КЛН_ВС_10", "#net_address": 80},
        # A network switch: it makes no controller and needs no node id.
        {"#descr": "Коммутатор ОПУ", "#controller_type": "CISCO", "#net_address": 200},
    ]
    sheet(wb, "Unit", UNIT, [["Не исп.", "Описание", "Узел", "Тип", "Адрес"], []],
          [row_of(UNIT, r) for r in rows], 4)


DEVICES = ["#not_use", "#device_name", "#device_protocol", "#settings_field", "#settings_value", "#extra_params_id",
           "#extra_params_value", "#dev_signal_type", "#dev_signal_name", "#dev_signal_No", "#dev_signal_klema",
           "#ds_value_of_01", "#ds_kvit_value", "#ds_mbus_fun", "#ds_mbus_dtype", "#ds_mbus_cfgnum", "#ds_mbus_bit",
           "#ds_mbus_count", "#ds_mbus_no_from_count", "#ds_mbus_table_type", "#ds_mbus_fun_kvit",
           "#ds_mbus_signal_kvit", "#ds_mbus_kvit_value", "#ds_103_fun", "#ds_103_inf", "#ds_103_dtype",
           "#ds_103_apos", "#ds_103_akoef", "#ds_103_anominal", "#ds_spa_fr", "#ds_spa_channel", "#ds_spa_dtype",
           "#ds_spa_param_no", "#ds_spa_event_val", "#ds_spa_fr_bit"]


def devices(wb):
    rows = [
        {"#device_name": "Счётчик ПСЧ", "#device_protocol": "MODBUS"},
        {"#device_name": "Счётчик ПСЧ", "#device_protocol": "MODBUS", "#dev_signal_type": "AI",
         "#dev_signal_name": "Ua", "#dev_signal_No": 1,
         "#ds_mbus_fun": 3, "#ds_mbus_dtype": "FLOAT", "#ds_mbus_cfgnum": 1},
        {"#device_name": "Счётчик ПСЧ", "#device_protocol": "MODBUS", "#dev_signal_type": "AI",
         "#dev_signal_name": "Ub", "#dev_signal_No": 2,
         "#ds_mbus_fun": 3, "#ds_mbus_dtype": "FLOAT", "#ds_mbus_cfgnum": 2},
    ]
    sheet(wb, "Devices", DEVICES, [["Не исп.", "Устройство", "Протокол"]], [row_of(DEVICES, r) for r in rows], 6)


CLIENT = ["#not_use", "#device_name", "#device_type", "#settings_field", "#settings_value", "#extra_params_id",
          "#extra_params_value", "#dev_signal_type", "#dev_signal_name", "#dev_signal_No", "#ds_value_of_01",
          "#ds_kvit_value"]


def client61850(wb):
    rows = [
        # The protocol of a client device is always "61850" (the reader sets it); a filled "#device_type" would make
        # this a signal row.
        {"#device_name": "Терминал РЗА Т1"},
        {"#device_name": "Терминал РЗА Т1", "#dev_signal_type": "BI", "#dev_signal_name": "Пуск МТЗ",
         "#dev_signal_No": "LD0/PTOC1.Str.general"},
    ]
    sheet(wb, "Client61850", CLIENT, [["Не исп.", "Устройство", "Тип"]], [row_of(CLIENT, r) for r in rows], 6)


INTERFACE = ["#not_use", "#node_id", "#controller_port", "#module_type", "#module_short_name", "#m_reserv",
             "#retranslate_id", "#sync_by_iec", "#allocation", "#protocol", "#role", "#module_addr",
             "#interface_type", "#interface_channel", "#line_speed", "#line_bytesize", "#line_parity",
             "#line_sync_period", "#protocol_transport", "#transport_intf_eth", "#transport_vlan", "#ip_transport",
             "#mask_transport", "#gateway_transport", "#port_transport", "#port_tu_transport", "#ip_filter",
             "#preprocessing"]


def interface(wb):
    bus = {"#node_id": "КП1", "#controller_port": "C"}
    rows = [
        # A device row above the line it stands on: it is handled once every line is known.
        dict(bus, **{"#module_type": "AI16", "#module_short_name": "AI1", "#module_addr": 1}),
        # The controller's own bus: its modules, a console and a mini operator panel.
        dict(bus, **{"#protocol": "QOR", "#role": "Мастер", "#interface_type": "RS485", "#line_speed": 115200}),
        dict(bus, **{"#module_type": "BQS-33", "#module_short_name": "BQ1", "#module_addr": 2}),
        dict(bus, **{"#module_type": "VEK16-24", "#module_short_name": "DI1", "#module_addr": 3}),
        dict(bus, **{"#module_type": "SAB16-T05", "#module_short_name": "DO1", "#module_addr": 4}),
        dict(bus, **{"#module_type": "RV7-AIN6-I20", "#module_short_name": "AIN1", "#module_addr": 5}),
        dict(bus, **{"#module_type": "K-PX4N8", "#module_short_name": "PX1", "#module_addr": 6}),
        dict(bus, **{"#module_type": "CONSOLE", "#module_short_name": "ПУ1", "#module_addr": 7}),
        dict(bus, **{"#module_type": "DORVIK", "#module_short_name": "ПО1", "#module_addr": 8}),
        # A Modbus line with a meter of the workbook's own device types.
        {"#node_id": "КП2", "#controller_port": "D", "#protocol": "MODBUS", "#role": "Мастер",
         "#interface_type": "RS485", "#line_speed": 9600},
        {"#node_id": "КП2", "#controller_port": "D", "#module_type": "Счётчик ПСЧ", "#module_short_name": "PSCH1",
         "#module_addr": 5},
    ]
    add_iec_rows(rows)
    add_polled_line_rows(rows)
    rows += spabus_aist_61850_rows()
    add_station_output_rows(rows)
    add_retranslation_lines(rows)
    # A second input module for the purpose and control rows, so that the inputs of the first stay free.
    rows.append(dict(bus, **{"#module_type": "VEK16-24", "#module_short_name": "DI2", "#module_addr": 10}))
    # The input controller КП9 as a device of КП1's bus: КП1 reads some of its signals and sends it a command.
    rows.append(dict(bus, **{"#module_type": "TolVANE", "#module_short_name": "КП9", "#module_addr": 9}))
    sheet(wb, "Interface", INTERFACE, [["Не исп.", "Узел", "Порт"], [], []], [row_of(INTERFACE, r) for r in rows], 5)


def add_iec_rows(rows):
    """IEC 60870-5-101/104 and NTP lines: КП1 answers the control centre "ЦУС" as a 104 slave and takes its time
    from an NTP server; КП2 polls a protection relay as a 101 master on its serial port B."""
    rows += [
        {"#node_id": "КП1", "#controller_port": "V1", "#protocol": "МЭК", "#role": "Слейв",
         "#retranslate_id": "ЦУС", "#ip_transport": "192.168.10.200", "#port_transport": 2404},
        # The control centre's master, the one peer the slave answers.
        {"#node_id": "КП1", "#controller_port": "V1", "#module_type": "IEC", "#module_short_name": "ЦУС",
         "#ip_transport": "192.168.10.100"},
        {"#node_id": "КП1", "#controller_port": "V5", "#protocol": "NTP", "#role": "Мастер",
         "#module_addr": "192.168.10.1"},
        {"#node_id": "КП2", "#controller_port": "B", "#protocol": "МЭК", "#role": "Мастер",
         "#interface_type": "RS485", "#line_speed": 9600},
        {"#node_id": "КП2", "#controller_port": "B", "#module_type": "IEC", "#module_short_name": "РЗА1",
         "#module_addr": 3},
    ]


def spabus_aist_61850_rows():
    """Node КП1 polls a relay over SPA-BUS, serves an upper-level AIST system and reads an IED as IEC 61850 client."""
    node = {"#node_id": "КП1"}
    return [
        dict(node, **{"#controller_port": "D", "#protocol": "SPA-BUS", "#role": "Мастер", "#interface_type": "RS485",
                      "#line_speed": 9600}),
        dict(node, **{"#controller_port": "D", "#module_type": "SPA-RELAY", "#module_short_name": "РЗА1",
                      "#module_addr": 5}),
        dict(node, **{"#controller_port": "B", "#protocol": "АИСТ", "#role": "Слейв", "#interface_type": "RS232"}),
        dict(node, **{"#controller_port": "B", "#module_type": "АИСТ", "#module_addr": 1}),
        dict(node, **{"#controller_port": "V2", "#protocol": "61850", "#role": "Мастер"}),
        dict(node, **{"#controller_port": "V2", "#module_type": "Терминал РЗА Т1", "#module_addr": 1,
                      "#ip_transport": "192.168.10.50"}),
    ]


FILES_TAGS = ["#name", "#type", "#time", "#size", "#data"]
# The configuration files of the IEC 61850 client devices, by device type: the IED's data points as its maker's
# tool exports them (the program copies the file as it stands).
EMBEDDED_FILES = {
    "Терминал РЗА Т1.dpc": "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dpc ied=\"T1\">\n"
                           "  <point ref=\"LD0/PTOC1.Str.general\" type=\"BI\"/>\n</dpc>\n",
}


def files(wb, embedded=EMBEDDED_FILES):
    """The embedded files: one column per file, zlib level 9, Base64 in cells of 1024 characters below "#data"."""
    import base64
    import zlib
    ws = wb.create_sheet("FILES")
    for row, tag in enumerate(FILES_TAGS, start=1):
        ws.cell(row, 1, tag)
    for column, (name, text) in enumerate(embedded.items(), start=2):
        data = text.encode("utf-8")
        stored = base64.b64encode(zlib.compress(data, 9)).decode("ascii")
        ws.cell(1, column, name)
        ws.cell(2, column, name[name.rfind("."):])
        ws.cell(3, column, "05.03.2019  14:07:09")
        ws.cell(4, column, str(len(data)))
        for i in range(0, len(stored), 1024):
            ws.cell(5 + i // 1024, column, stored[i:i + 1024])


# The rows of the substation-wide registers: routes of КП1 to further subnets (one through a VLAN), the connections
# (feeders) the signals name by id, two alarm classes the operator station sounds on its own output module, and the
# oscillogram signals of the protection relay on КП2's IEC 60870-5-103 line.
REGISTER_ROWS = {
    "ConfigRoutes": [
        {"#node_id": "КП1", "#subnet_intf_name": "prp1", "#subnet_ip": "10.0.0.0", "#subnet_mask": "255.0.0.0",
         "#subnet_gateway": "192.168.10.254"},
        {"#node_id": "КП1", "#subnet_vlan": 5, "#subnet_ip": "172.16.32.0", "#subnet_mask": "255.255.224.0",
         "#subnet_gateway": "192.168.10.254"},
    ],
    "Equipments": [
        {"#equipment_id": 1, "#equipment_subst": "ПС Северная", "#equipment_disp_name": "Ввод 110 кВ Т1",
         "#level_u": "110"},
        {"#equipment_id": 2, "#equipment_subst": "ПС Северная", "#equipment_disp_name": "Ввод 10 кВ Т1",
         "#level_u": "10"},
        {"#equipment_id": 12, "#equipment_subst": "ПС Северная", "#equipment_disp_name": "Отходящая линия 12",
         "#level_u": "10"},
    ],
    "Alarms": [
        {"#class_alarm_id": 1, "#alarm_node_id": "АРМ", "#alarm_magistral": "C", "#alarm_module_type": "SAB16-T05",
         "#alarm_module_num": 4, "#alarm_channel": 1},
        {"#class_alarm_id": "Пожар", "#alarm_node_id": "АРМ", "#alarm_magistral": "C",
         "#alarm_module_type": "SAB16-T05", "#alarm_module_num": 4, "#alarm_channel": 2},
    ],
    "Oscillograms": [
        {"#signal_type": "BI", "#oscillo_node_id": "КП2", "#oscillo_magistral": "C",
         "#oscillo_module_type": "IEC103-RELAY", "#oscillo_module_num": 3, "#oscillo_signal_name": "Отключение",
         "#oscillo_discret_func": 160, "#oscillo_discret_inf": 90},
        {"#signal_type": "AI", "#oscillo_node_id": "КП2", "#oscillo_magistral": "C",
         "#oscillo_module_type": "IEC103-RELAY", "#oscillo_module_num": 3, "#oscillo_signal_name": "Ia",
         "#oscillo_analog_channel": 1, "#oscillo_analog_units": "А"},
    ],
}


def add_station_output_rows(rows):
    """The operator station's own bus with the output module that sounds the alarms."""
    station = {"#node_id": "АРМ", "#controller_port": "C"}
    rows += [
        dict(station, **{"#protocol": "QOR", "#role": "Мастер", "#interface_type": "RS485", "#line_speed": 115200}),
        dict(station, **{"#module_type": "SAB16-T05", "#module_short_name": "DO1", "#module_addr": 4}),
    ]


def add_connection_names(rows):
    """A signal that names its connection carries the connection's dispatcher name."""
    names = {r["#equipment_id"]: r["#equipment_disp_name"] for r in REGISTER_ROWS["Equipments"]}
    for row in rows:
        if "#equipment_id" in row:
            row["#signal_disp_name"] = names[row["#equipment_id"]]


def simple_sheets(wb):
    routes = ["#not_use", "#node_id", "#subnet_intf_name", "#subnet_vlan", "#subnet_ip", "#subnet_mask",
              "#subnet_gateway"]
    sheet(wb, "ConfigRoutes", routes, [["Не исп.", "Узел", "Интерфейс"]],
          [row_of(routes, r) for r in REGISTER_ROWS["ConfigRoutes"]], 3)

    equipments = ["#not_use", "#equipment_id", "#equipment_subst", "#equipment_disp_name", "#level_u",
                  "#ldevice_suf"]
    sheet(wb, "Equipments", equipments, [["Не исп.", "ID", "ПС", "Имя", "U"]],
          [row_of(equipments, r) for r in REGISTER_ROWS["Equipments"]], 3)

    alarms = ["#not_use", "#class_alarm_id", "#alarm_node_id", "#alarm_magistral", "#alarm_module_type",
              "#alarm_module_num", "#alarm_channel"]
    sheet(wb, "Alarms", alarms, [["Не исп.", "Класс", "Узел"]],
          [row_of(alarms, r) for r in REGISTER_ROWS["Alarms"]], 3)

    oscillo = ["#not_use", "#signal_type", "#oscillo_node_id", "#oscillo_magistral", "#oscillo_module_type",
               "#oscillo_module_num", "#oscillo_signal_name", "#oscillo_discret_func", "#oscillo_discret_inf",
               "#oscillo_analog_channel", "#oscillo_analog_units"]
    sheet(wb, "Oscillograms", oscillo, [["Не исп.", "Тип"], [], []],
          [row_of(oscillo, r) for r in REGISTER_ROWS["Oscillograms"]], 5)

    dicts = ["#not_use", "#dic_id", "#dic_name", "#value0", "#value1", "#dp_00", "#dp_11", "#cmd_val", "#cmd_text"]
    sheet(wb, "Dicts", dicts, [["Не исп.", "ID", "Имя"]],
          [row_of(dicts, {"#dic_id": 1, "#dic_name": "Положение выключателя", "#value0": "Отключен",
                          "#value1": "Включен", "#dp_00": "Неисправность", "#dp_11": "Неопределено"})], 3)

    sensors = ["#not_use", "#sensor_name", "#sensor_ev", "#sensor_fv"]
    sheet(wb, "Sensors", sensors, [["Не исп.", "Датчик", "E", "V"]],
          [row_of(sensors, {"#sensor_name": "ДТ-1", "#sensor_ev": e, "#sensor_fv": v})
           for e, v in ((0, -50), (10, 50), (20, 150))], 3)


def email_notify(wb):
    codes = ["#param_code", "#param_value", "#receiver_mail", "#dont_send"]
    rows = [["#smtp_address", "mail.severnaya.example"], ["#smtp_port", "25"],
            ["#smtp_sender", "ps17@severnaya.example"], ["#object_id", "17"],
            ["#object_full_name", "ПС 110/10 кВ Северная"], ["#time_before", "10"], ["#time_after", "30"],
            ["#comp_node", "КП1"], [None, None, "dispatcher@severnaya.example"]]
    add_email_rows(rows)
    sheet(wb, "EmailNotify", codes, [["Параметр", "Значение", "Получатель"], []], rows, 4)


def add_email_rows(rows):
    """The first server's DNS and account, a second server by its address, the report options and a recipient (a
    recipient is listed only on a row that also names a parameter). No global prefix: the dictionaries take the
    substation's number for it."""
    rows += [["#smtp_dns", "192.168.10.1"], ["#smtp_lgn", "ps17"], ["#smtp_pwd", "Sev-17-mail"],
             ["#smtp_ssl", "STARTTLS"],
             ["#smtp_address_2", "192.168.20.25"], ["#smtp_port_2", "465"], ["#smtp_ssl_2", "SSL"],
             ["#add_report_fmt", "Бреслер"], ["#add_max_rows_count", "1000"],
             ["#add_csv_delim", ";", "relay@severnaya.example"]]


def server61850(wb):
    codes = ["#not_use", "#ctrl_block_name", "#dataset_name", "#rpt_id", "#rpt_buftime", "#rpt_isbuf",
             "#rpt_inst_max", "#rpt_unique", "#rpt_confrev", "#rpt_desc", "#gse_id", "#gse_appid", "#gse_aggr_type",
             "#gse_min", "#gse_max", "#gse_confrev", "#gse_desc", "#gse_mac", "#gse_vlan", "#gse_vlanpr"]
    sheet(wb, "Server61850", codes, [["Не исп.", "Блок", "Набор"], [], []],
          [row_of(codes, {"#ctrl_block_name": "brcbMeas", "#dataset_name": "dsMeas", "#rpt_id": "Meas",
                          "#rpt_buftime": 100, "#rpt_isbuf": "да", "#rpt_inst_max": 4, "#rpt_confrev": 1,
                          "#rpt_desc": "Измерения"})], 5)


SIGNAL_KEYS = ["#not_use", "#equipment_id", "#signal_type", "#signal_name", "#short_signal_name",
               "#module_short_name", "#subst", "#signal_disp_name", "#signal_globalnum", "#node_id", "#module_type",
               "#module_num", "#magistral", "#module_channel", "#signal_unit", "#email_on_alarm", "#dorvik",
               "#dorvik_param", "#led_module_type", "#led_module_num", "#led_magistral", "#led_channel",
               "#led_inversion", "#add_signal_type", "#dp_module_type", "#dp_module_num", "#dp_magistral",
               "#dp_module_channel", "#dp_00_time", "#dp_11_time", "#dp_inversion", "#generalized_signal_list",
               "#generalized_signal_group", "#61850_lnode_pref", "#61850_lnode_type", "#61850_lnode_inst",
               "#61850_obj_name", "#61850_obj_inst", "#61850_obj_attr", "#61850_xswi_class", "#61850_ctrl_block"]
KEYS_AND_INDICATORS = ["#kp_%s_%s_%s" % (group, what, part)
                       for group, whats in (("ka", ("on", "off", "led")), ("ind", ("on", "off", "blk")))
                       for what in whats for part in ("magistral", "module_type", "module_num", "channel")]
SIGNAL_REST = ["#bounce", "#inversion", "#command_type", "#alarmclass", "#sound", "#archive_period",
               "#archive_period_type", "#tr_primary", "#tr_secondary", "#sensor_type", "#scale_x0", "#scale_y0",
               "#scale_x1", "#scale_y1", "#analog_alarmclass", "#lower_aver", "#lower_warn", "#upper_warn",
               "#upper_aver", "#precision", "#aperture", "#dic_id", "#signal_dic_name", "#impulse_duration",
               "#cmd_duration", "#tu_type"]
COMMANDS = ["#%s_%s" % (what, part) for part in ("module_num", "magistral", "channel", "module_type")
            for what in ("on", "off", "test", "choice_on", "choice_off")] + ["#prohibition_on", "#prohibition_off"]
def add_polled_line_rows(rows):
    """Lines on which a controller polls: a meter of the installation's types on the Modbus line, an IEC 60870-5-103
    line with a relay-protection device, and the GPS receiver board, whose receiver the line makes itself."""
    rows.extend([
        {"#node_id": "КП2", "#controller_port": "D", "#module_type": "MB-METER", "#module_short_name": "MB1",
         "#module_addr": 6},
        {"#node_id": "КП2", "#controller_port": "C", "#protocol": "МЭК-103", "#role": "Мастер",
         "#interface_type": "RS485", "#line_speed": 19200},
        {"#node_id": "КП2", "#controller_port": "C", "#module_type": "IEC103-RELAY", "#module_short_name": "РЗА1",
         "#module_addr": 3},
        {"#node_id": "КП9", "#controller_port": "B", "#protocol": "GPS NMEA PPS", "#role": "Мастер",
         "#interface_type": "GPS_GLONASS"},
    ])


# One retranslation direction, to the control centre "ЦУС": its six columns.
RETRANSLATION = ["#retr_sign_ca_ЦУС", "#retr_sign_ioa_ЦУС", "#retr_tu_ioa_ЦУС", "#retr_opov_tu_ЦУС",
                 "#retr_type_ЦУС", "#retr_aperture_ЦУС"]
# A second direction, to the dispatch point "ДП" that the AIST slave line of КП1 serves.
RETRANSLATION_DP = [code.replace("ЦУС", "ДП") for code in RETRANSLATION]
# A third, to the regional dispatch office "ОДУ" that КП2 serves over the maker's own bus.
RETRANSLATION_ODU = [code.replace("ЦУС", "ОДУ") for code in RETRANSLATION]
SIGNALS = (SIGNAL_KEYS + KEYS_AND_INDICATORS + SIGNAL_REST + COMMANDS + RETRANSLATION + RETRANSLATION_DP +
           RETRANSLATION_ODU)


def add_dictionary_names(rows):
    """A signal that names a user dictionary by id also names it by name, as the Dicts sheet does."""
    names = {1: "Положение выключателя"}
    for row in rows:
        if row.get("#dic_id") in names:
            row["#signal_dic_name"] = names[row["#dic_id"]]


def add_discret_rows(rows, common):
    """Bay Q3: a double-point disconnector read on two inputs, a cabinet door with its lamp, and the breaker with its
    switch-on and switch-off commands (either may be given alone), its control key's position input and an
    indication lamp of the key."""
    inputs = dict(common, **{"#equipment_id": 2, "#signal_type": "ТС", "#module_type": "VEK16-24", "#module_num": 3})
    outputs = {"magistral": "C", "module_num": 4, "module_type": "SAB16-T05"}
    rows += [
        dict(inputs, **{"#signal_name": "Разъединитель QS3", "#signal_globalnum": 11, "#module_channel": 3,
                        "#add_signal_type": "(03) Двухэлементная ТС", "#dp_magistral": "C", "#dp_module_num": 3,
                        "#dp_module_type": "VEK16-24", "#dp_module_channel": 4}),
        dict(inputs, **{"#signal_name": "Дверь шкафа", "#signal_globalnum": 12, "#module_channel": 5,
                        **{"#led_" + part: value for part, value in outputs.items()}, "#led_channel": 5}),
        dict(inputs, **{"#signal_name": "Выключатель Q3", "#signal_globalnum": 13, "#module_channel": 6,
                        "#tu_type": 3,
                        **{"#on_" + part: value for part, value in outputs.items()}, "#on_channel": 6,
                        **{"#off_" + part: value for part, value in outputs.items()}, "#off_channel": 7,
                        "#kp_ka_on_magistral": "C", "#kp_ka_on_module_num": 3, "#kp_ka_on_module_type": "VEK16-24",
                        "#kp_ka_on_channel": 7,
                        **{"#kp_ind_on_" + part: value for part, value in outputs.items()}, "#kp_ind_on_channel": 8}),
    ]


def add_61850_server_rows(rows, common):
    """Signals of bay Q1 that КП1 serves over IEC 61850, so that the build files the controller's server model
    "61850.scfg": a protection trip in the report block of the Server61850 sheet, a protection release the operator
    keeps by hand and a grounding switch with its switch-on and switch-off commands (both controllable objects)."""
    bay = {"#subst": common["#subst"], "#node_id": common["#node_id"], "#equipment_id": 1, "#signal_type": "ТС",
           "#61850_lnode_type": "GGIO"}
    inputs = dict(bay, **{"#magistral": "C", "#module_type": "VEK16-24", "#module_num": 3})
    outputs = {"magistral": "C", "module_num": 4, "module_type": "SAB16-T05"}
    rows += [
        dict(inputs, **{"#signal_name": "Срабатывание защиты", "#signal_globalnum": 14, "#module_channel": 14,
                        "#61850_obj_inst": 1, "#61850_ctrl_block": "brcbMeas"}),
        dict(bay, **{"#signal_name": "Вывод защиты вручную", "#signal_globalnum": 15, "#61850_obj_inst": 2}),
        dict(inputs, **{"#signal_name": "Заземлитель QSG1", "#signal_globalnum": 16, "#module_channel": 15,
                        "#61850_obj_inst": 3, "#tu_type": 3,
                        **{"#on_" + part: value for part, value in outputs.items()}, "#on_channel": 3,
                        **{"#off_" + part: value for part, value in outputs.items()}, "#off_channel": 4}),
    ]


def add_purpose_rows(rows, common):
    """Signals of the node itself: a lamp-test input and a key reader on the input module, a manually kept discrete
    and measurement, generalised signals over signals of the sheet, and a discrete that groups others."""
    inputs = dict(common, **{"#equipment_id": 2, "#signal_type": "ТС", "#module_type": "VEK16-24", "#module_num": 10})
    own = {"#subst": common["#subst"], "#node_id": common["#node_id"], "#equipment_id": 2}
    rows += [
        dict(inputs, **{"#signal_name": "Тест ламп", "#signal_globalnum": 20, "#module_channel": 1,
                        "#command_type": "Тест лампочек"}),
        dict(inputs, **{"#signal_name": "Замок шкафа", "#signal_globalnum": 21, "#module_channel": 2,
                        "#command_type": "Доступ по ключу"}),
        dict(own, **{"#signal_type": "ТС", "#signal_name": "Заземление вручную", "#signal_globalnum": 22}),
        dict(own, **{"#signal_type": "ТИ", "#signal_name": "Уставка вручную", "#signal_globalnum": 23}),
        dict(own, **{"#signal_type": "ТС", "#signal_name": "Любой выключатель включен", "#signal_globalnum": 24,
                     "#generalized_signal_list": "d1 or d5"}),
        dict(own, **{"#signal_type": "ТИ", "#signal_name": "Сумма напряжений", "#signal_globalnum": 25,
                     "#generalized_signal_list": "a6 + a7"}),
        dict(own, **{"#signal_type": "ТС", "#signal_name": "Группа положений", "#signal_globalnum": 26,
                     "#generalized_signal_group": "1, 5"}),
    ]


def add_control_rows(rows, common):
    """Bays Q4 to Q6: a breaker whose switch-on is prohibited while the cabinet door is open, a breaker under BRP
    control with its circuit-test input, and a breaker switched through a K-PX4N8 module (a complex command)."""
    inputs = dict(common, **{"#equipment_id": 2, "#signal_type": "ТС", "#module_type": "VEK16-24", "#module_num": 10})
    outputs = {"magistral": "C", "module_num": 4, "module_type": "SAB16-T05"}
    rows += [
        dict(inputs, **{"#signal_name": "Выключатель Q4", "#signal_globalnum": 30, "#module_channel": 3,
                        "#tu_type": 3, **{"#on_" + part: value for part, value in outputs.items()}, "#on_channel": 13,
                        **{"#off_" + part: value for part, value in outputs.items()}, "#off_channel": 14,
                        "#prohibition_on": "d12", "#prohibition_off": "d12 and d11"}),
        dict(inputs, **{"#signal_name": "Выключатель Q5", "#signal_globalnum": 31, "#module_channel": 4,
                        "#tu_type": 1, **{"#on_" + part: value for part, value in outputs.items()}, "#on_channel": 15,
                        **{"#off_" + part: value for part, value in outputs.items()}, "#off_channel": 16,
                        "#test_magistral": "C", "#test_module_num": 10, "#test_module_type": "VEK16-24",
                        "#test_channel": 5}),
        dict(inputs, **{"#signal_name": "Выключатель Q6", "#signal_globalnum": 32, "#module_channel": 6,
                        "#on_magistral": "C", "#on_module_num": 6, "#on_module_type": "K-PX4N8", "#on_channel": 1}),
    ]


def add_bus_controller_rows(rows, common):
    """Signals КП1 reads from the input controller КП9 over its bus, each under the number КП9 serves it by (the
    channel): the position of the input breaker, and its control, whose switch-on and switch-off commands КП1 sends
    to КП9."""
    controller = dict(common, **{"#equipment_id": 1, "#signal_type": "ТС", "#module_type": "TolVANE",
                                 "#module_num": 9})
    rows += [
        dict(controller, **{"#signal_name": "Выключатель ввода 110 кВ", "#signal_globalnum": 40,
                            "#module_channel": 11}),
        dict(controller, **{"#signal_type": "ТУ", "#signal_name": "Управление выключателем ввода",
                            "#signal_globalnum": 41, "#module_channel": 12, "#on_magistral": "C",
                            "#on_module_num": 9, "#on_module_type": "TolVANE", "#on_channel": 21,
                            "#off_magistral": "C", "#off_module_num": 9, "#off_module_type": "TolVANE",
                            "#off_channel": 22}),
    ]


def signals(wb):
    common = {"#subst": "ПС Северная", "#node_id": "КП1", "#magistral": "C"}
    rows = [
        dict(common, **{"#equipment_id": 1, "#signal_type": "ТС", "#signal_name": "Выключатель Q1",
                        "#signal_disp_name": "Положение Q1", "#signal_globalnum": 1, "#module_type": "VEK16-24",
                        "#module_num": 3, "#module_channel": 1, "#dic_id": 1, "#bounce": 20,
                        "#retr_sign_ca_ЦУС": 1, "#retr_sign_ioa_ЦУС": 1001, "#retr_type_ЦУС": "SP"}),
        dict(common, **{"#equipment_id": 1, "#signal_type": "ТИ", "#signal_name": "Ток фазы А",
                        "#signal_disp_name": "Ia Т1", "#signal_globalnum": 2, "#module_type": "RV7-AIN6-I20",
                        "#module_num": 5, "#module_channel": 1, "#signal_unit": "А", "#tr_primary": 600,
                        "#tr_secondary": 5, "#precision": 1, "#aperture": "0,5", "#archive_period": 1,
                        "#archive_period_type": "Минуты",
                        "#retr_sign_ca_ЦУС": 1, "#retr_sign_ioa_ЦУС": 2001, "#retr_aperture_ЦУС": "1,0"}),
        dict(common, **{"#equipment_id": 1, "#signal_type": "ТУ", "#signal_name": "Управление Q1",
                        "#signal_globalnum": 3, "#module_type": "VEK16-24", "#module_num": 3, "#module_channel": 9,
                        "#on_module_num": 4, "#on_magistral": "C", "#on_channel": 1, "#on_module_type": "SAB16-T05",
                        "#off_module_num": 4, "#off_magistral": "C", "#off_channel": 2,
                        "#off_module_type": "SAB16-T05",
                        "#retr_sign_ca_ЦУС": 1, "#retr_tu_ioa_ЦУС": 3001, "#retr_opov_tu_ЦУС": 3101}),
        {"#not_use": "да", "#signal_name": "Резерв", "#signal_globalnum": 4},
        dict(common, **{"#equipment_id": 2, "#signal_type": "ТС", "#signal_name": "Выключатель Q2",
                        "#signal_globalnum": 5, "#module_type": "VEK16-24", "#module_num": 3, "#module_channel": 2,
                        "#dorvik": "C-8",
                        "#dic_id": 1}),
    ]
    rows += analog_rows(common)
    add_discret_rows(rows, common)
    add_61850_server_rows(rows, common)
    add_purpose_rows(rows, common)
    add_control_rows(rows, common)
    add_bus_controller_rows(rows, common)
    add_dictionary_names(rows)
    add_connection_names(rows)
    add_retranslation_cells(rows)
    sheet(wb, "Signals", SIGNALS,
          [["Не исп.", "Присоед.", "Тип", "Наименование"], [], [], [], []],
          [row_of(SIGNALS, r) for r in rows], 7)


def add_retranslation_lines(rows):
    """The AIST slave line of КП1 serves the dispatch point "ДП"; КП2 serves the regional dispatch office "ОДУ" over
    the maker's own bus, a balanced line on a virtual port whose upper-level controller the line stands for itself
    (a slave line would take its time from the office and give up archiving)."""
    for row in rows:
        if row.get("#node_id") == "КП1" and row.get("#protocol") == "АИСТ":
            row["#retranslate_id"] = "ДП"
    rows.append({"#node_id": "КП2", "#controller_port": "V3", "#protocol": "QOR", "#role": "Балансный",
                 "#retranslate_id": "ОДУ"})


def add_retranslation_cells(rows):
    """Signals sent to the dispatch point over AIST, within AIST's limits (common address up to 8, numbers per kind up
    to 32 discretes and 16 analogs): the breaker Q1 and the scaled voltage Uab under common address 2, the breaker Q2
    under the line's default address; the control centre also gets Q2, numbered 1002. The regional dispatch office
    gets the breaker Q1, the current of phase A and the control of Q1."""
    cells = {
        1: {"#retr_sign_ca_ДП": 2, "#retr_sign_ioa_ДП": 1, "#retr_sign_ioa_ОДУ": 101},
        2: {"#retr_sign_ioa_ОДУ": 201},
        3: {"#retr_tu_ioa_ОДУ": 301},
        5: {"#retr_sign_ioa_ДП": 2, "#retr_sign_ca_ЦУС": 1, "#retr_sign_ioa_ЦУС": 1002},
        6: {"#retr_sign_ca_ДП": 2, "#retr_sign_ioa_ДП": 1, "#retr_aperture_ДП": "0,5"},
    }
    for row in rows:
        row.update(cells.get(row.get("#signal_globalnum"), {}))


def analog_rows(common):
    """Measurements of the analog input module: a scaled voltage with limits, a second input on the same scale and
    a platinum resistance thermometer."""
    module = dict(common, **{"#equipment_id": 1, "#signal_type": "ТИ", "#module_type": "RV7-AIN6-I20",
                             "#module_num": 5})
    scale = {"#scale_x0": 4, "#scale_y0": 0, "#scale_x1": 20, "#scale_y1": 126}
    return [
        dict(module, **scale, **{"#signal_name": "Напряжение Uab", "#signal_disp_name": "Uab Т1",
                                 "#signal_globalnum": 6, "#module_channel": 2, "#signal_unit": "кВ",
                                 "#tr_primary": 126, "#tr_secondary": 20, "#analog_alarmclass": 1, "#lower_aver": 95,
                                 "#lower_warn": 99, "#upper_warn": 121, "#upper_aver": 124}),
        dict(module, **scale, **{"#signal_name": "Напряжение Ubc", "#signal_disp_name": "Ubc Т1",
                                 "#signal_globalnum": 7, "#module_channel": 3, "#signal_unit": "кВ",
                                 "#tr_primary": 126, "#tr_secondary": 20}),
        dict(module, **{"#signal_name": "Температура масла", "#signal_disp_name": "Масло Т1",
                        "#signal_globalnum": 8, "#module_channel": 4, "#signal_unit": "°C", "#sensor_type": "100П",
                        "#tr_primary": 1, "#analog_alarmclass": 1, "#lower_aver": -40, "#lower_warn": -30,
                        "#upper_warn": 85, "#upper_aver": 95}),
    ]


def main(path, units_only=False):
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    description(wb)
    unit(wb)
    if units_only:
        wb.active = 0
        wb.save(path)
        return
    devices(wb)
    client61850(wb)
    interface(wb)
    simple_sheets(wb)
    email_notify(wb)
    server61850(wb)
    signals(wb)
    files(wb)
    wb.active = 0
    wb.save(path)


if __name__ == "__main__":
    if sys.argv[1] == "--units-only":
        main(sys.argv[2], units_only=True)
    else:
        main(sys.argv[1])
