// Reading workbooks written by openpyxl through the automation objects: sheets, used range, values, displayed
// texts, the row copy, hidden rows and columns, addressing errors, and the refusal of what is not a workbook.
#include "ExcelFixtures.h"

#include "platform/excel/Excel.h"
#include "platform/excel/Package.h"

#include <gtest/gtest.h>

#include <fstream>

#include <zip.h>

using namespace platform::excel;
using exceltest::ExcelTest;
using exceltest::messageOf;
using platform::text::Variant;

namespace {

Workbook openFixture(const std::string& kind)
{
    return application().Workbooks().Open(exceltest::fixture(kind).string());
}

std::string copyRow(const Worksheet& sheet, int row)
{
    sheet.Rows(row).Copy();
    return application().Clipboard().text();
}

std::uint32_t hresultOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const AutomationError& e) {
        return e.hresult();
    }
    return 0;
}

} // namespace

TEST_F(ExcelTest, OpensWorkbookWithSheetsInTabOrderAndActiveSheet)
{
    Workbook book = openFixture("reading");
    EXPECT_EQ(book.FullName(), exceltest::fixture("reading").string());
    EXPECT_EQ(book.Name(), "reading.xlsx");
    EXPECT_EQ(application().ActiveWorkbook(), book);
    Sheets sheets = application().Sheets();
    ASSERT_EQ(sheets.Count(), 3);
    EXPECT_EQ(sheets.Item(1).Name(), "Signals");
    EXPECT_EQ(sheets.Item(2).Name(), "Смещение");
    EXPECT_EQ(sheets.Item(3).Name(), "Empty");
    EXPECT_EQ(book.ActiveSheet().Name(), "Смещение");
    EXPECT_EQ(hresultOf([&] { sheets.Item(4); }), hresult::BadIndex);
}

TEST_F(ExcelTest, UsedRangeIsTheBoundingRectangleOfUsedCells)
{
    Sheets sheets = openFixture("reading").Sheets();
    struct Case {
        int sheet, row, column, rows, columns;
    } cases[] = {
        {1, 1, 1, 5, 6}, // A1:F5
        {2, 3, 3, 4, 3}, // C3:E6, D4 counts by its fill alone
        {3, 1, 1, 1, 1}, // an empty sheet: A1
    };
    for (const auto& c : cases) {
        Range used = sheets.Item(c.sheet).UsedRange();
        EXPECT_EQ(used.Row(), c.row) << c.sheet;
        EXPECT_EQ(used.Column(), c.column) << c.sheet;
        EXPECT_EQ(used.Rows().Count(), c.rows) << c.sheet;
        EXPECT_EQ(used.Columns().Count(), c.columns) << c.sheet;
    }
}

TEST_F(ExcelTest, ItemIsRelativeToTheRangeAndCellsToTheSheet)
{
    Worksheet offset = openFixture("reading").Sheets().Item("Смещение");
    Range used = offset.UsedRange();
    EXPECT_EQ(used.Item(1, 1).Value(), Variant("top-left"));
    EXPECT_EQ(used.Item(4, 3).Value(), Variant(5.0));
    EXPECT_EQ(offset.Cells(6, 5).Value(), Variant(5.0));
    // Row 0 of a range that starts in row 3 is sheet row 2: a real cell.
    EXPECT_EQ(used.Item(0, 1).Address(), "$C$2");
    // Row 0 of the sheet does not exist.
    Range cells = offset.Cells();
    for (auto call : std::vector<std::function<void()>>{[&] { cells.Item(0, 1); }, [&] { offset.Cells(0, 3); },
                                                        [&] { offset.Cells(1, 0); }, [&] { offset.Cells(1048577, 1); },
                                                        [&] { offset.Cells(1, 16385); }, [&] { offset.Rows(0); }})
        EXPECT_EQ(hresultOf(call), hresult::ExcelError);
}

TEST_F(ExcelTest, ValuesHaveExcelsTypes)
{
    Worksheet s = openFixture("reading").Sheets().Item(1);
    EXPECT_EQ(s.Cells(2, 1).Value(), Variant("Выключатель Q1"));
    EXPECT_EQ(s.Cells(2, 2).Value(), Variant(42.0));
    EXPECT_EQ(s.Cells(2, 4).Value(), Variant(true));
    EXPECT_EQ(s.Cells(3, 4).Value(), Variant(false));
    EXPECT_EQ(s.Cells(2, 5).Value().type(), Variant::Type::Date);
    EXPECT_EQ(s.Cells(2, 5).Value().text(), "05.03.2024");
    EXPECT_EQ(s.Cells(3, 5).Value().text(), "05.03.2024 14:30:00");
    EXPECT_EQ(s.Cells(5, 5).Value(), Variant(Variant::Error{"#N/A"}));
    EXPECT_FALSE(s.Cells(5, 5).Value().convertsToText());
    EXPECT_EQ(s.Cells(5, 4).Value(), Variant("007")); // stored as text, stays text
    EXPECT_TRUE(s.Cells(4, 4).Value().isEmpty());
    EXPECT_TRUE(s.Cells(100, 100).Value().isEmpty());
    EXPECT_EQ(s.Cells(2, 6).Value(), Variant("tab\there"));
    EXPECT_EQ(s.Cells(3, 6).Value(), Variant("two\nlines"));
    EXPECT_EQ(s.Cells(4, 6).Value(), Variant("say \"hi\""));
    EXPECT_EQ(s.Cells(5, 6).Value(), Variant("  padded  "));
}

TEST_F(ExcelTest, DisplayedTextFollowsTheNumberFormatWithRussianSettings)
{
    Worksheet s = openFixture("reading").Sheets().Item(1);
    struct Case {
        int row, column;
        const char* text;
    } cases[] = {
        {2, 2, "42"},
        {2, 3, "3,14"},
        {3, 3, "50%"},
        {4, 3,
         "1\xC2\xA0"
         "234\xC2\xA0"
         "567"},
        {5, 2, "12,50%"},
        {5, 3, "1E+12"},
        {2, 4, "ИСТИНА"},
        {3, 4, "ЛОЖЬ"},
        {2, 5, "05.03.2024"},
        {3, 5, "05.03.2024 14:30"},
        {5, 4, "007"},
        {5, 5, "#Н/Д"},
        {4, 2, "-12"},
        {4, 4, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.Cells(c.row, c.column).Text(), c.text) << c.row << "," << c.column;
}

TEST_F(ExcelTest, RowCopyGivesExcelsClipboardText)
{
    Workbook book = openFixture("reading");
    Worksheet s = book.Sheets().Item(1);
    EXPECT_EQ(copyRow(s, 1), "#signal_name\t#number\t#value\t#flag\t#date\t#note\r\n");
    EXPECT_EQ(copyRow(s, 2), "Выключатель Q1\t42\t3,14\tИСТИНА\t05.03.2024\t\"tab\there\"\r\n");
    EXPECT_EQ(copyRow(s, 3), "line\t7\t50%\tЛОЖЬ\t05.03.2024 14:30\t\"two\nlines\"\r\n");
    EXPECT_EQ(copyRow(s, 4), "quote\t-12\t1\xC2\xA0"
                             "234\xC2\xA0"
                             "567\t\t\t\"say \"\"hi\"\"\"\r\n");
    // An empty row inside the used range still has one cell per column.
    EXPECT_EQ(copyRow(s, 50), "\t\t\t\t\t\r\n");
    // A sheet whose used range starts at column C: the row copy starts at column A all the same.
    Worksheet offset = book.Sheets().Item(2);
    EXPECT_EQ(copyRow(offset, 3), "\t\ttop-left\t\t\r\n");
    // Copy replaces what the clipboard held.
    application().Clipboard().setText("something else");
    EXPECT_EQ(copyRow(offset, 6), "\t\t\t\t5\r\n");
}

TEST_F(ExcelTest, RowCopyQuotesExactlyTheTextsThatNeedIt)
{
    // Texts of every length up to three times sixteen bytes with a TAB, a line break, a CR or a quote at the start,
    // in the middle or at the end, or with none, each after the TAB that separates it from the text before: the
    // copy must quote those that hold one and no other.
    testsupport::TempDir dir;
    Worksheet s =
        application().Workbooks().Open(exceltest::copyFixture("reading", dir, "book.xlsx").string()).Sheets().Item(1);
    const int row = 60;
    std::vector<std::string> texts;
    for (std::size_t length = 1; length <= 48; ++length)
        for (const char special : {'\t', '\n', '\r', '"', 'x'})
            for (const std::size_t at : {std::size_t(0), length / 2, length - 1})
                if (special != 'x' || at == 0) {
                    std::string text(length, 'a');
                    text[at] = special;
                    texts.push_back(text);
                }
    std::string expected;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        s.Cells(row, static_cast<int>(i) + 1).setValue(Variant(texts[i]));
        if (i > 0)
            expected += '\t';
        if (texts[i].find_first_of("\t\n\r\"") == std::string::npos) {
            expected += texts[i];
            continue;
        }
        expected += '"';
        for (const char c : texts[i])
            expected += c == '"' ? std::string("\"\"") : std::string(1, c);
        expected += '"';
    }
    EXPECT_EQ(copyRow(s, row), expected + "\r\n");
}

TEST_F(ExcelTest, HiddenRowsAndColumnsAreRead)
{
    Worksheet s = openFixture("reading").Sheets().Item(1);
    EXPECT_TRUE(s.Rows(3).Hidden());
    EXPECT_FALSE(s.Rows(2).Hidden());
    EXPECT_FALSE(s.Rows(1000).Hidden());
    EXPECT_TRUE(s.Columns(4).Hidden());
    EXPECT_FALSE(s.Columns(3).Hidden());
    EXPECT_EQ(hresultOf([&] { s.Cells(1, 1).Hidden(); }), hresult::ExcelError);
}

TEST_F(ExcelTest, RefusesWhatIsNotAWorkbookWithAClearMessage)
{
    testsupport::TempDir dir;
    const auto xls = dir / "old.xls";
    testsupport::writeFile(xls, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(4096, '\0'));
    const auto text = dir / "notes.xlsx";
    testsupport::writeFile(text, "just some text, not a package");
    const auto truncated = dir / "truncated.xlsx";
    const std::string whole = testsupport::readFile(exceltest::fixture("reading"));
    testsupport::writeFile(truncated, whole.substr(0, whole.size() / 2));
    const auto missing = dir / "missing.xlsx";
    // A workbook with a password to open: a compound file whose directory names the encrypted package.
    const auto encrypted = dir / "secret.xlsx";
    std::string directory;
    for (const char c : std::string("EncryptedPackage")) {
        directory += c;
        directory += '\0';
    }
    testsupport::writeFile(encrypted, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0') +
                                          directory + std::string(4096, '\0'));

    struct Case {
        std::filesystem::path path;
        const char* expected;
    } cases[] = {
        {xls, "сохранён в двоичном формате Excel 97-2003 (.xls)"},
        {encrypted, "зашифрован: книга защищена паролем на открытие"},
        {text, "не является книгой Excel"},
        {truncated, "повреждён или обрезан"},
        {missing, "не найден"},
        {exceltest::fixture("bomb"), "отклонён: часть xl/worksheets/sheet1.xml сжата в"},
    };
    for (const auto& c : cases) {
        const std::string message = messageOf([&] { application().Workbooks().Open(c.path.string()); });
        EXPECT_NE(message.find(c.path.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        EXPECT_EQ(hresultOf([&] { application().Workbooks().Open(c.path.string()); }), hresult::ExcelError);
    }
    EXPECT_NE(messageOf([&] { application().Workbooks().Open(xls.string()); }).find(".xlsx и .xlsm"),
              std::string::npos);
    EXPECT_EQ(application().Workbooks().Count(), 0);
}

TEST_F(ExcelTest, PackageLimitsBoundWhatIsInflated)
{
    const std::string bytes = testsupport::readFile(exceltest::fixture("reading"));
    PackageLimits tight;
    tight.partSize = 1000; // every sheet part of the fixture is larger
    EXPECT_THROW(Package::fromBytes(bytes, "x.xlsx", tight), AutomationError);
    PackageLimits fewEntries;
    fewEntries.entries = 3;
    EXPECT_THROW(Package::fromBytes(bytes, "x.xlsx", fewEntries), AutomationError);
    EXPECT_NO_THROW(Package::fromBytes(bytes, "x.xlsx"));
}

TEST_F(ExcelTest, KeepsWorkbooksOpenByFullPathAndRefusesASecondOfTheSameName)
{
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / "a");
    std::filesystem::create_directory(dir / "b");
    const auto first = exceltest::copyFixture("reading", dir, "a/book.xlsx");
    const auto second = exceltest::copyFixture("reading", dir, "b/book.xlsx");
    Workbook book = application().Workbooks().Open(first.string());
    EXPECT_EQ(application().Workbooks().Open(first.string()), book);
    EXPECT_EQ(application().Workbooks().Count(), 1);
    EXPECT_EQ(application().Workbooks().Item(1), book);
    const std::string message = messageOf([&] { application().Workbooks().Open(second.string()); });
    EXPECT_NE(message.find("book.xlsx"), std::string::npos) << message;
    EXPECT_EQ(application().Workbooks().Count(), 1);
}

TEST_F(ExcelTest, AWorkbookChangedOnDiskIsLoadedAgain)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    Workbook book = application().Workbooks().Open(path.string());
    Worksheet old = book.Sheets().Item(1);
    EXPECT_EQ(old.Cells(2, 2).Value(), Variant(42.0));

    // Someone saves another workbook under the same name.
    std::filesystem::copy_file(exceltest::fixture("formulas"), path, std::filesystem::copy_options::overwrite_existing);
    Workbooks books = application().Workbooks();
    ASSERT_EQ(books.Count(), 1);
    Workbook fresh = books.Item(1);
    EXPECT_EQ(fresh.Sheets().Item(1).Name(), "Data");
    EXPECT_EQ(hresultOf([&] { old.Cells(2, 2).Value(); }), hresult::Disconnected);

    // A file that is gone closes the workbook.
    std::filesystem::remove(path);
    EXPECT_EQ(application().Workbooks().Count(), 0);
    EXPECT_FALSE(application().ActiveWorkbook());
}

TEST_F(ExcelTest, CallHookCanFailAnyCall)
{
    Worksheet s = openFixture("reading").Sheets().Item(1);
    int failures = 2;
    application().setCallHook([&](std::string_view member) {
        if (member == "Copy" && failures-- > 0)
            throw AutomationError(hresult::Fail, "busy");
    });
    EXPECT_EQ(hresultOf([&] { s.Rows(1).Copy(); }), hresult::Fail);
    EXPECT_EQ(hresultOf([&] { s.Rows(1).Copy(); }), hresult::Fail);
    EXPECT_EQ(hresultOf([&] { s.Rows(1).Copy(); }), 0u);
}

// A sheet whose compressed data is damaged: the error reaches the caller (the part is inflated on a thread of
// its own) as a clear refusal, and nothing hangs or crashes.
TEST_F(ExcelTest, DamagedSheetDataIsRefused)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "damaged.xlsx");
    std::string sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int r = 1; r <= 20000; ++r)
        sheet += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
                 std::to_string(r * 7919 % 100003) + "</v></c></row>";
    sheet += "</sheetData></worksheet>";
    exceltest::replacePart(path, "xl/worksheets/sheet1.xml", sheet);
    std::string bytes = testsupport::readFile(path);
    const auto at = bytes.find("xl/worksheets/sheet1.xml"); // the local header; the data follows it
    ASSERT_NE(at, std::string::npos);
    for (std::size_t i = at + 2000; i < at + 2100; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    testsupport::writeFile(path, bytes);
    const std::string message = messageOf([&] { application().Workbooks().Open(path.string()); });
    EXPECT_NE(message.find("повреждён: не удалось распаковать часть xl/worksheets/sheet1.xml"), std::string::npos)
        << message;
    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    EXPECT_EQ(application().Workbooks().Count(), 0);
}

// What a sheet part inflates to is held against what the package declares for it, its packing aside: a part
// stored without compression reads as the deflated one does, and a wrong CRC or size in the package's headers
// (both the local and the central one, which libzip checks against each other) is refused as damage.
TEST_F(ExcelTest, SheetPartsAreCheckedAgainstTheirDeclaredSizeAndCrc)
{
    testsupport::TempDir dir;
    std::string sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int r = 1; r <= 20000; ++r)
        sheet += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
                 std::to_string(r * 7919 % 100003) + "</v></c></row>";
    sheet += "</sheetData></worksheet>";
    const std::string part = "xl/worksheets/sheet1.xml";
    auto write = [&](const std::string& name, zip_int32_t method) {
        const auto path = exceltest::copyFixture("reading", dir, name);
        int error = 0;
        zip_t* z = zip_open(path.c_str(), 0, &error);
        EXPECT_NE(z, nullptr);
        const zip_int64_t index =
            zip_file_add(z, part.c_str(), zip_source_buffer(z, sheet.data(), sheet.size(), 0), ZIP_FL_OVERWRITE);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), method, 0);
        EXPECT_EQ(zip_close(z), 0);
        return path;
    };
    // Adds `delta` to a 32-bit field of the part's local header and of its central directory entry, given by its
    // offset in the local header (14 the CRC, 22 the inflated size); the central entry has it 2 bytes further on.
    auto patch = [&](const std::filesystem::path& path, std::size_t localOffset, std::uint32_t delta) {
        std::string bytes = testsupport::readFile(path);
        int patched = 0;
        for (auto at = bytes.find(part); at != std::string::npos; at = bytes.find(part, at + 1)) {
            std::size_t field = 0;
            if (at >= 30 && bytes.compare(at - 30, 4, "PK\x03\x04") == 0)
                field = at - 30 + localOffset;
            else if (at >= 46 && bytes.compare(at - 46, 4, "PK\x01\x02") == 0)
                field = at - 46 + localOffset + 2;
            else
                continue;
            std::uint32_t v = 0;
            for (int k = 3; k >= 0; --k)
                v = v << 8 | static_cast<unsigned char>(bytes[field + static_cast<std::size_t>(k)]);
            v += delta;
            for (int k = 0; k < 4; ++k)
                bytes[field + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k) & 0xFF);
            ++patched;
        }
        EXPECT_EQ(patched, 2);
        testsupport::writeFile(path, bytes);
        return path;
    };

    const auto deflated = write("deflated.xlsx", ZIP_CM_DEFLATE);
    const auto stored = write("stored.xlsx", ZIP_CM_STORE);
    for (const auto& path : {deflated, stored}) {
        Worksheet s = application().Workbooks().Open(path.string()).Sheets().Item(1);
        EXPECT_EQ(s.UsedRange().Rows().Count(), 20000) << path;
        EXPECT_EQ(copyRow(s, 20000), std::to_string(20000 * 7919 % 100003) + "\r\n") << path;
        application().reset();
    }

    const struct {
        std::filesystem::path path;
        const char* expected;
    } damaged[] = {
        {patch(write("crc.xlsx", ZIP_CM_DEFLATE), 14, 1),
         "часть xl/worksheets/sheet1.xml (не сходится контрольная сумма"},
        {patch(write("longer.xlsx", ZIP_CM_DEFLATE), 22, 1), "повреждён"},
        {patch(write("shorter.xlsx", ZIP_CM_DEFLATE), 22, static_cast<std::uint32_t>(-1)),
         "часть xl/worksheets/sheet1.xml распаковывается больше заявленного"},
        {patch(write("stored-crc.xlsx", ZIP_CM_STORE), 14, 1),
         "часть xl/worksheets/sheet1.xml (не сходится контрольная сумма"},
    };
    for (const auto& d : damaged) {
        const std::string message = messageOf([&] { application().Workbooks().Open(d.path.string()); });
        EXPECT_NE(message.find("повреждён"), std::string::npos) << message;
        EXPECT_NE(message.find(d.expected), std::string::npos) << message;
        EXPECT_NE(message.find(d.path.string()), std::string::npos) << message;
        EXPECT_EQ(application().Workbooks().Count(), 0);
    }
}
