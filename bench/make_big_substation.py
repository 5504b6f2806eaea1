#!/usr/bin/python3
"""Writes the sample substation workbook grown to many Signals rows, for the benchmarks.

Usage: make_big_substation.py ROWS OUTPUT.xlsx

The workbook is the sample one (samples/workbooks/make_substation.py, written by openpyxl: inline strings); its
Signals sheet then gets ROWS data rows of 40 filled cells each, written in the same form openpyxl writes them
(openpyxl itself would need gigabytes for millions of cells). The rows repeat the sample's own signal rows, each
with its own number, name and channel.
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


def grown_rows(templates, count):
    codes = make_substation.SIGNALS
    for i in range(count):
        values = dict(templates[i % len(templates)])
        values["#signal_globalnum"] = i + 1
        values["#signal_name"] = "%s %d" % (values.get("#signal_name", "Сигнал"), i + 1)
        if "#module_channel" in values:
            values["#module_channel"] = i % 16 + 1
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
