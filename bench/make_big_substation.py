#!/usr/bin/python3
"""Writes the sample substation workbook grown to many Signals rows, for the benchmarks.

Usage: make_big_substation.py [--mistakes | --wrong] ROWS OUTPUT.xlsx

The workbook is the sample one (samples/workbooks/make_substation.py, written by openpyxl: inline strings) with
twenty more controllers, each with its own bus of input, output and analog modules; its Signals sheet is replaced by
ROWS data rows, written in the same form openpyxl writes them (openpyxl itself would need gigabytes for millions of
cells). The rows are what an engineer writes for a substation: breaker positions, currents with their archive,
voltages with scale and limits, thermometers and breaker commands, each complete for its kind, with its own number
and name, spread over the controllers in turn. Each takes the next free channel of a module of its kind on its
controller's bus; once those are taken it becomes a manually entered signal (no module). A substation numbers at most
50 000 signals, so the rows past the 50 000th are marked not used: they are read, not built. A correct workbook:
the build ends without row errors.

With --mistakes every row carries cells its kind may not have, each a row error of its own, the signal still built:
an analog the purpose, alarm sound and alarm class of a discrete, a discrete or a command an archive period and its
type.

With --wrong the rows are what a workbook gives against an installation it was not written for: every row, on only
two of the controllers, has five or six row errors of different kinds (a few of them, those that kept a channel of
their module, four or eight), and none is marked not used. Every other row is a signal of the kinds above under a
feeder named otherwise than on the Equipments sheet, with cells its kind may not have or values the installation has
no word for; one that got a channel names a module address its bus lacks. The rows before each of them are currents
named as the signal before them, with half their limits and no alarm class, that name their module's type but not
the module: their controller refuses them, and each gives back the global number it took, the number of the signal
after it (so 100 000 rows fit the 50 000 numbers of a substation).
"""
import os
import re
import sys
import zipfile
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples", "workbooks"))
import make_substation  # noqa: E402

# The highest global number a substation's signal may have.
MAX_GLOBAL_NUMBER = 50000
# Cells every row has: the sample's first bay.
COMMON_CELLS = {"#equipment_id": 1, "#subst": "ПС Северная", "#signal_disp_name": "Ввод 110 кВ Т1"}
# The archive node has room for about a thousand periodically archived analogs (each also keeps its one-second
# records for a month): only the analogs of each controller's first turns are archived periodically.
ARCHIVED_TURNS = 50
# The kinds of rows, in turn: a breaker position, a current with its archive, a voltage with its scale and limits,
# an oil temperature from a resistance thermometer, and a breaker command with its feedback input.
KINDS = [
    {"#signal_type": "ТС", "#signal_name": "Выключатель", "#bounce": 20, "#dic_id": 1,
     "#signal_dic_name": "Положение выключателя"},
    {"#signal_type": "ТИ", "#signal_name": "Ток фазы А", "#signal_unit": "А", "#tr_primary": 600,
     "#tr_secondary": 5, "#precision": 1, "#aperture": "0,5", "#archive_period": 1,
     "#archive_period_type": "Минуты"},
    {"#signal_type": "ТИ", "#signal_name": "Напряжение Uab", "#signal_unit": "кВ", "#tr_primary": 126,
     "#tr_secondary": 20, "#scale_x0": 4, "#scale_y0": 0, "#scale_x1": 20, "#scale_y1": 126,
     "#analog_alarmclass": 1, "#lower_aver": 95, "#lower_warn": 99, "#upper_warn": 121, "#upper_aver": 124,
     "#precision": 2, "#aperture": "0,5"},
    {"#signal_type": "ТИ", "#signal_name": "Температура масла", "#signal_unit": "°C", "#tr_primary": 1,
     "#sensor_type": "100П", "#analog_alarmclass": 1, "#lower_aver": -40, "#lower_warn": -30, "#upper_warn": 85,
     "#upper_aver": 95, "#precision": 1},
    {"#signal_type": "ТУ", "#signal_name": "Управление выключателем"},
]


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
MODULE_OF_TYPE = {"ТС": "VEK16-24", "ТИ": "RV7-AIN6-I20"}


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


def module_cells(address, module_type, channel):
    return {"#magistral": "C", "#module_type": module_type, "#module_num": address, "#module_channel": channel,
            "#module_short_name": "M%d" % address}


def place(values, node_id, channels):
    """Puts a row onto a controller: the next free channel of its module kind, or, once those are taken, no module
    (a manually entered signal). A command takes a feedback input and the on and off outputs of one output module;
    without them it is not placed (False)."""
    values["#node_id"] = node_id
    if values["#signal_type"] == "ТУ":
        outputs = channels.take(node_id, "SAB16-T05", 2)
        feedback = channels.take(node_id, "VEK16-24", 1) if outputs else None
        if feedback is None:
            return False
        values.update(module_cells(feedback[0][0], "VEK16-24", feedback[0][1]))
        for what, (address, channel) in zip(("on", "off"), outputs):
            values.update({"#%s_magistral" % what: "C", "#%s_module_type" % what: "SAB16-T05",
                           "#%s_module_num" % what: address, "#%s_channel" % what: channel})
        return True
    module_type = MODULE_OF_TYPE[values["#signal_type"]]
    taken = channels.take(node_id, module_type, 1)
    if taken is not None:
        values.update(module_cells(taken[0][0], module_type, taken[0][1]))
    return True


# Cells a row of each kind may not have: each is a row error, and the row is still built.
MISTAKES = {
    "ТИ": {"#command_type": "Выключатель", "#sound": "да", "#alarmclass": 1},
    "ТС": {"#archive_period": 1, "#archive_period_type": "Минуты"},
    "ТУ": {"#archive_period": 1, "#archive_period_type": "Минуты"},
}


# What --wrong makes of the rows: the feeder's name every row gives, the cells of each kind of signal that are row
# errors, and the refused rows between the signals (the first one's name; the others take the signal's before them).
WRONG = {"#signal_disp_name": "Ввод 110 кВ Т2"}
WRONG_BY_KIND = {
    "ТИ": {"#command_type": "Выключатель", "#precision": "два", "#analog_alarmclass": None, "#upper_aver": None,
           "#lower_warn": 0},
    "ТС": {"#sound": "громко", "#add_signal_type": "(09) Трёхэлементная ТС", "#bounce": "20 мс", "#dic_id": 9},
    "ТУ": {"#sound": "громко", "#add_signal_type": "(09) Трёхэлементная ТС"},
}
WRONG_CONTROLLERS = 2
REFUSED = {"#signal_type": "ТИ", "#signal_name": "Ток", "#signal_unit": "А", "#tr_primary": 600, "#tr_secondary": 5,
           "#lower_warn": 10, "#upper_warn": 500, "#module_type": "RV7-AIN6-I20"}


def grown_rows(count, mistakes=False, wrong=False):
    codes = make_substation.SIGNALS
    channels = Channels()
    controllers = CONTROLLERS[:WRONG_CONTROLLERS] if wrong else CONTROLLERS
    previous_name = REFUSED["#signal_name"]
    for i in range(count):
        number = i // 2 + 1 if wrong else i + 1
        node_id = controllers[(number - 1) % len(controllers)][0]
        if wrong and i % 2 == 0:
            # Takes the name of the signal before it and the number of the one after it, before that one does, and
            # gives the number back.
            values = dict(COMMON_CELLS, **WRONG, **REFUSED)
            values.update({"#node_id": node_id, "#signal_globalnum": number, "#signal_name": previous_name,
                           "#short_signal_name": "С%d" % (i + 1)})
            yield [values.get(code) for code in codes]
            continue
        # Every controller gets every kind of row in turn; a command its modules cannot take any more gives way to
        # the next kind.
        turn = (number - 1) // len(controllers)
        for step in range(len(KINDS)):
            values = dict(COMMON_CELLS, **KINDS[(turn + step) % len(KINDS)])
            if place(values, node_id, channels):
                break
        values["#signal_globalnum"] = number
        if i >= MAX_GLOBAL_NUMBER and not wrong:
            values["#not_use"] = "да"
        values["#signal_name"] = "%s %d" % (values["#signal_name"], number)
        values["#short_signal_name"] = "С%d" % (i + 1)
        if turn >= ARCHIVED_TURNS and values["#signal_type"] == "ТИ":
            # Archived on change: no periodic records.
            values.pop("#archive_period_type", None)
            values["#archive_period"] = 0
        if mistakes:
            values.update(MISTAKES[values["#signal_type"]])
        if wrong:
            values.update(WRONG, **WRONG_BY_KIND[values["#signal_type"]])
            if "#module_num" in values:
                values["#module_num"] += 100
        previous_name = values["#signal_name"]
        yield [values.get(code) for code in codes]


def main(rows, path, mistakes=False, wrong=False):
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
                    for r, values in enumerate(grown_rows(rows, mistakes, wrong), start=first):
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
    arguments = sys.argv[1:]
    flags = {flag: flag in arguments for flag in ("--mistakes", "--wrong")}
    arguments = [a for a in arguments if a not in flags]
    main(int(arguments[0]), arguments[1], flags["--mistakes"], flags["--wrong"])
