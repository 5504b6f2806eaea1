"""Writes the seed corpus of every fuzz target from the tree's own test fixtures and samples.
Usage: make_seeds.py SOURCE_DIR OUT_DIR
OUT_DIR is made afresh, so that no seed of a fixture since removed lingers. Each target gets OUT_DIR/<target>/ with
one file per seed; targets whose first byte picks a mode get the seed once per mode byte that the fixture fits."""
import pathlib
import shutil
import struct
import sys
import zipfile

source = pathlib.Path(sys.argv[1])
out = pathlib.Path(sys.argv[2])
fixtures = source / "tests" / "fixtures"
shutil.rmtree(out, ignore_errors=True)


def seed(target, name, data):
    folder = out / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


# Workbook packages, and their worksheet and shared-string parts with the mode byte of SheetScannerFuzz (bit 0:
# shared strings; the other bits pick the chunk size, so both a tiny and the default chunk are seeded).
for book in sorted((source / "samples" / "workbooks").glob("*.xlsx")):
    seed("XlsxPackageFuzz", book.name, book.read_bytes())
    with zipfile.ZipFile(book) as z:
        for info in z.infolist():
            part = info.filename
            if part.startswith("xl/worksheets/") and part.endswith(".xml"):
                mode = 0
            elif part == "xl/sharedStrings.xml":
                mode = 1
            else:
                continue
            data = z.read(part)
            stem = book.stem + "-" + part.replace("/", "_")
            seed("SheetScannerFuzz", stem + "-chunk", bytes([mode | 0x0E]) + data)
            seed("SheetScannerFuzz", stem, bytes([mode | 0x80]) + data)

# A small workbook of every cell kind, written by openpyxl.
try:
    import io
    import openpyxl

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Лист1"
    ws.append(["#name", "текст", 1.5, True, None, "=A1&B1"])
    ws.append([None, "x" * 40, -3, False, "2024-03-05", "=SUM(C1:C2)"])
    ws.merge_cells("A3:B3")
    ws.column_dimensions["B"].width = 30
    wb.create_sheet("FILES")["A1"] = "#files"
    buffer = io.BytesIO()
    wb.save(buffer)
    seed("XlsxPackageFuzz", "small.xlsx", buffer.getvalue())

    # Workbooks whose sheets carry what a column insert moves: notes, tables, drawings, charts, extensions.
    import tempfile
    sys.path.insert(0, str(fixtures))
    import excel_workbooks
    import sheet_objects
    with tempfile.TemporaryDirectory() as scratch:
        for name, write in (("objects.xlsx", lambda path: sheet_objects.build("objects", path)),
                            ("tables.xlsx", excel_workbooks.tables)):
            path = pathlib.Path(scratch) / name
            write(str(path))
            seed("XlsxPackageFuzz", name, path.read_bytes())
except ImportError:
    pass

# Description files, with the mode byte of DescriptionXmlFuzz.
modes = {"system.xml": 0, "devices.xml": 1, "taskmoduleQOR.xml": 2, "tasks.xml": 3}
candidates = list((fixtures / "xml").glob("*.xml")) + list((source / "samples").rglob("*.xml"))
for path in sorted(candidates):
    mode = modes.get(path.name)
    if mode is None:
        continue
    rel = path.relative_to(source).as_posix().replace("/", "_")
    seed("DescriptionXmlFuzz", rel, bytes([mode]) + path.read_bytes())

# Expressions of the shared corpus, once per variant the line names and once in the other number mode.
for number, line in enumerate((fixtures / "expr" / "corpus.txt").read_text(encoding="utf-8").splitlines()):
    if not line or line.startswith("#"):
        continue
    fields = line.split("\t")
    if len(fields) < 3:
        continue
    variant, expression = fields[0], fields[1].replace("\\t", "\t").replace("\\\\", "\\")
    analog = 1 if variant.startswith("analog") else 0
    text = expression.encode("utf-8")
    for references in (0, 2):
        seed("ConfiguratorExprFuzz", f"corpus-{number}-{references}", bytes([analog | references]) + text)
        seed("NorikExprFuzz", f"corpus-{number}-{references}", bytes([analog | references]) + expression.encode("cp1251", "replace"))

# Scenarios of every module.
for path in sorted(fixtures.rglob("*.ksc")):
    seed("ScenarioFuzz", path.parent.name + "-" + path.name, path.read_bytes())


# Oscillogram requests as a controller sends them: a request frame, then the file in frames.
def frame(body):
    return struct.pack("<I", len(body) + 4) + body


def text(value):
    return struct.pack("<I", len(value)) + value + b"\0"


def request(command, name):
    return frame(struct.pack("<BBII", command, 1, 1741167780, 250000) + text(name))


def transfer(content, pieces):
    header = struct.pack("<II", len(content), 5) + b"a.zip\0"
    out = frame(header)
    step = max(1, len(content) // pieces)
    for i in range(0, len(content), step):
        out += frame(content[i:i + step])
    return out


seed("MailFrameFuzz", "send", request(2, b"Event") + transfer(b"PK\3\4" + bytes(60), 3))
seed("MailFrameFuzz", "two-requests", (request(2, b"A") + transfer(b"xyz", 1)) * 2)
seed("MailFrameFuzz", "command3", request(3, b"B"))
seed("MailFrameFuzz", "broken", request(2, b"C") + transfer(b"0123456789", 2)[:-3])
seed("MailFrameFuzz", "oversize", request(2, b"D") + frame(struct.pack("<II", 0xFFFFFFF0, 0) + b"\0"))


# Archive answers as an archive peer sends them to the archive client: the connection answer, then the answer to its
# request, parameter names first, then each parameter's events, spread over frames.
def arc_record(seconds, previous, new, user):
    return bytes(8) + struct.pack("<HIIHI", previous, seconds, 0, new, user)


def arc_header(count, command=3, kind=3):
    return struct.pack("<BB", command, kind) + bytes(5) + struct.pack("<III", 1, 2, count)


connected = frame(b"\1\1")
names = arc_header(2) + text(b"Pe_100002") + text(b"Q1 position") + text(b"Pe_100051") + text(b"Q1 state")
events = (text(b"Pe_100002") + struct.pack("<I", 1) + arc_record(1741167780, 0, 1, 7)
          + text(b"Pe_100051") + struct.pack("<I", 2) + arc_record(1741167781, 5, 3, 0x8001)
          + arc_record(1741167782, 3, 5, 0x8000))
seed("ArcAnswerFuzz", "one-frame", connected + frame(names + events))
seed("ArcAnswerFuzz", "two-frames", connected + frame(names + events[:30]) + frame(events[30:]))
seed("ArcAnswerFuzz", "no-data", connected + frame(arc_header(1) + text(b"P") + text(b"N") + text(b"P")
                                                   + struct.pack("<I", 0)))
seed("ArcAnswerFuzz", "other-kind", connected + frame(arc_header(0, kind=1)))
seed("ArcAnswerFuzz", "old-version", frame(b"\1\2"))


# Archive requests as a client of the archive server sends them: the greeting, then fixed request frames naming an
# archive by kind and ID (the archives of TessalyRequestFuzz: events 1/3, 2/4, 9/5; periods 5/1, 200/2).
greeting = struct.pack("<IB", 5, 1)


def archive_request(type_arc, ident):
    return struct.pack("<IBBI", 10, 3, type_arc, ident)


seed("TessalyRequestFuzz", "every-archive",
     greeting + b"".join(archive_request(t, i) for i, t in ((1, 3), (2, 4), (9, 5), (5, 1), (200, 2))))
seed("TessalyRequestFuzz", "drain-limited", greeting + archive_request(4, 2) * 3)
seed("TessalyRequestFuzz", "unknown-archive", greeting + archive_request(3, 1) + archive_request(6, 1))
seed("TessalyRequestFuzz", "cut-off", greeting + archive_request(1, 5)[:7])
seed("TessalyRequestFuzz", "bad-greeting", struct.pack("<IB", 5, 2) + archive_request(3, 1))
