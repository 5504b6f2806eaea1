#!/usr/bin/python3
"""Writes the sample substation workbook grown to many Signals rows, for the benchmarks.

Usage: make_big_substation.py ROWS OUTPUT.xlsx

The workbook is the sample one (samples/workbooks/make_substation.py, written by openpyxl: inline strings) with
twenty more controllers, each with its own bus of input, output and analog modules; its Signals sheet then gets
ROWS data rows of 40 filled cells each, written in the same form openpyxl writes them (openpyxl itself would need
gigabytes for millions of cells). The rows repeat the sample's own discrete, analog and command rows, each with its
own number and name, spread over the controllers in turn; each takes the next free channel of a module of its kind
on its controller's bus, and once those are taken it becomes a manually entered signal (no module). A substation
numbers at most 50 000 signals, so the rows past the 50 000th are marked not used: they are read, not built.
"""
import os
import re
import sys
import zipfile
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples", "workbooks"))
import make_substation  # noqa: E402

# Text columns filled beside the sample's own values, so that a row holds 40 cells.
EXTRA_TEXT = ["#short_signal_name", "#module_short_name", "#signal_unit", "#61850_lnode_pref", "#61850_lnode_type",
              "#61850_obj_name", "#61850_obj_attr", "#signal_dic_name", "#alarmclass", "#archive_period_type",
              "#sensor_type", "#analog_alarmclass", "#generalized_signal_group", "#command_type"]
EXTRA_NUMBER = ["#61850_lnode_inst", "#61850_obj_inst", "#scale_x0", "#scale_y0", "#scale_x1", "#scale_y1",
                "#lower_aver", "#lower_warn", "#upper_warn", "#upper_aver", "#impulse_duration", "#cmd_duration",
                "#archive_period", "#sound", "#inversion", "#dp_00_time", "#dp_11_time", "#tu_type"]
FILLED = 40
# The highest global number a substation's signal may have.
MAX_GLOBAL_NUMBER = 50000


def column_name(index):
    letters = ""
    while index > 0:
        index, rest = divmod(index - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return letters


def text_xml(text):
    # openpyxl writes characters beyond ASCII as character references.
    return "".join(ch if ord(ch) < 128 else "&#%d;" % ord(ch) for ch in escape(text))


def cell_xml(ref, value):
    if isinstance(value, (int, float)):
        return '<c r="%s" t="n"><v>%s</v></c>' % (ref, value)
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text_xml(str(value)))


# The added controllers: node ids, network addresses (local nodes) and their own bus on port C. Module addresses
# follow the order of the rows, so that each module's number is its address.
CONTROLLERS = [("Б%d" % a, a) for a in range(51, 71)]
BUS_MODULES = [("VEK16-24", 16, 40), ("SAB16-T05", 16, 20), ("RV7-AIN6-I20", 6, 20)]
MODULE_OF_TYPE = {"ТС": "VEK16-24", "ТУ": "SAB16-T05", "ТИ": "RV7-AIN6-I20"}
# Cells of the sample's rows that only its first controller can satisfy (its retranslation line, its panel).
FIRST_CONTROLLER_ONLY = ["#dorvik", "#retr_sign_ca_ЦУС", "#retr_sign_ioa_ЦУС", "#retr_tu_ioa_ЦУС",
                         "#retr_opov_tu_ЦУС", "#retr_type_ЦУС", "#retr_aperture_ЦУС"]
MODULE_CELLS = ["#magistral", "#module_type", "#module_num", "#module_channel"] + \
    ["#%s_%s" % (what, part) for what in ("on", "off") for part in ("module_num", "magistral", "channel",
                                                                     "module_type")]


def unit_rows():
    return [{"#descr": "Контроллер %s" % node_id, "#node_id": node_id, "#controller_type": "RV7",
             "#net_address": address} for node_id, address in CONTROLLERS]


def interface_rows():
    rows = []
    for node_id, _ in CONTROLLERS:
        bus = {"#node_id": node_id, "#controller_port": "C"}
        rows.append(dict(bus, **{"#protocol": "QOR", "#role": "Мастер", "#interface_type": "RS485",
                                 "#line_speed": 115200}))
        address = 0
        for module_type, _, count in BUS_MODULES:
            for _ in range(count):
                address += 1
                rows.append(dict(bus, **{"#module_type": module_type, "#module_short_name": "M%d" % address,
                                         "#module_addr": address}))
    return rows


class Channels:
    """The free channels of each controller's modules, by module type: (module address, channel) in order."""

    def __init__(self):
        self.free = {}
        for node_id, _ in CONTROLLERS:
            address = 0
            for module_type, channels, count in BUS_MODULES:
                slots = []
                for _ in range(count):
                    address += 1
                    slots.extend((address, c) for c in range(1, channels + 1))
                self.free[(node_id, module_type)] = slots[::-1]

    def take(self, node_id, module_type, width):
        """`width` consecutive channels of one module, or None when the controller has none left."""
        slots = self.free[(node_id, module_type)]
        while len(slots) >= width:
            first = slots.pop()
            taken = [first] + [slots.pop() for _ in range(width - 1)]
            if all(t[0] == first[0] for t in taken):
                return taken
        return None


def place(values, node_id, channels):
    """Moves a sample row onto a controller: a free channel of its module kind, or no module at all."""
    for code in FIRST_CONTROLLER_ONLY:
        values.pop(code, None)
    values["#node_id"] = node_id
    module_type = MODULE_OF_TYPE.get(values.get("#signal_type"))
    command = values.get("#signal_type") == "ТУ"
    taken = channels.take(node_id, module_type, 2 if command else 1) if module_type else None
    if taken is None:
        for code in MODULE_CELLS:
            values.pop(code, None)
        return
    address = taken[0][0]
    values.update({"#magistral": "C", "#module_type": module_type, "#module_num": address,
                   "#module_channel": taken[0][1]})
    if command:
        for what, (_, channel) in zip(("on", "off"), taken):
            values.update({"#%s_module_num" % what: address, "#%s_magistral" % what: "C",
                           "#%s_channel" % what: channel, "#%s_module_type" % what: module_type})


def grown_rows(templates, count):
    codes = make_substation.SIGNALS
    templates = [t for t in templates if t.get("#signal_type")]
    channels = Channels()
    for i in range(count):
        # Every controller gets every kind of row in turn.
        values = dict(templates[(i // len(CONTROLLERS)) % len(templates)])
        values["#signal_globalnum"] = i + 1
        if i >= MAX_GLOBAL_NUMBER:
            # A substation numbers at most 50 000 signals: the rows past that are read but marked not used.
            values["#not_use"] = "да"
        values["#signal_name"] = "%s %d" % (values.get("#signal_name", "Сигнал"), i + 1)
        place(values, CONTROLLERS[i % len(CONTROLLERS)][0], channels)
        filled = sum(1 for v in values.values() if v is not None)
        for code in EXTRA_TEXT:
            if filled >= FILLED:
                break
            if values.get(code) is None:
                values[code] = "%s %d" % (code[1:], i % 50)
                filled += 1
        for code in EXTRA_NUMBER:
            if filled >= FILLED:
                break
            if values.get(code) is None:
                values[code] = i % 100
                filled += 1
        yield [values.get(code) for code in codes]


def main(rows, path):
    captured = {}
    original_sheet = make_substation.sheet

    def capturing_sheet(wb, name, codes, captions, data, first_data_row):
        if name == "Signals":
            captured["templates"] = [dict(zip(codes, row)) for row in data]
            captured["first"] = first_data_row
        elif name == "Unit":
            data = data + [make_substation.row_of(codes, r) for r in unit_rows()]
        elif name == "Interface":
            data = data + [make_substation.row_of(codes, r) for r in interface_rows()]
        return original_sheet(wb, name, codes, captions, data, first_data_row)

    make_substation.sheet = capturing_sheet
    small = path + ".small.xlsx"
    make_substation.main(small)
    make_substation.sheet = original_sheet

    with zipfile.ZipFile(small) as source:
        workbook = source.read("xl/workbook.xml").decode()
        rels = source.read("xl/_rels/workbook.xml.rels").decode()
        rid = re.search(r'name="Signals"[^>]*r:id="([^"]+)"', workbook).group(1)
        target = re.search(r'Id="%s"[^>]*Target="([^"]+)"' % rid, rels) or \
            re.search(r'Target="([^"]+)"[^>]*Id="%s"' % rid, rels)
        part = "xl/" + target.group(1).lstrip("/").replace("xl/", "", 1)
        sheet = source.read(part).decode()
        first = captured["first"]
        start = sheet.index('<row r="%d"' % first)
        end = sheet.index("</sheetData>")
        last = first + rows - 1
        head = re.sub(r'<dimension ref="A1:([A-Z]+)\d+"/>', r'<dimension ref="A1:\g<1>%d"/>' % last, sheet[:start])
        with zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_DEFLATED) as out:
            for info in source.infolist():
                if info.filename != part:
                    out.writestr(info, source.read(info.filename))
                    continue
                grown = zipfile.ZipInfo(part, info.date_time)
                grown.compress_type = zipfile.ZIP_DEFLATED
                with out.open(grown, "w", force_zip64=True) as stream:
                    stream.write(head.encode())
                    chunk = []
                    for r, values in enumerate(grown_rows(captured["templates"], rows), start=first):
                        cells = "".join(cell_xml("%s%d" % (column_name(c), r), v)
                                        for c, v in enumerate(values, start=1) if v is not None)
                        chunk.append('<row r="%d">%s</row>' % (r, cells))
                        if len(chunk) == 1000:
                            stream.write("".join(chunk).encode())
                            chunk = []
                    stream.write("".join(chunk).encode())
                    stream.write(sheet[end:].encode())
    os.remove(small)
    os.replace(path + ".part", path)


if __name__ == "__main__":
    main(int(sys.argv[1]), sys.argv[2])
