// Changing workbooks through the automation objects and saving them: what openpyxl reads back from the saved
// file, parts copied byte for byte, macros untouched, and no write over a file that changed on disk.
#include "ExcelFixtures.h"

#include "platform/excel/Excel.h"
#include "platform/excel/Package.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace platform::excel;
using exceltest::ExcelTest;
using exceltest::inspect;
using exceltest::messageOf;
using exceltest::storedParts;
using platform::text::Variant;

namespace {

std::string at(const std::map<std::string, std::string>& seen, const std::string& key)
{
    const auto it = seen.find(key);
    return it == seen.end() ? "(absent)" : it->second;
}

std::vector<std::string> folderEntries(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(ExcelTest, WrittenTextsAndFormatsAreWhatOpenpyxlReadsBack)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    Workbook book = application().Workbooks().Open(path.string());
    Worksheet s = book.Sheets().Item("Signals");
    EXPECT_TRUE(book.Saved());

    const std::string message = "Ошибка: \"кавычки\"\tтаб\nвторая строка";
    Range cell = s.Cells(2, 7);
    cell.setValue(message);
    cell.Interior().setColorIndex(22);
    cell.Borders(xl::Top).setWeight(xl::Thin);
    cell.Borders(xl::Bottom).setWeight(xl::Thin);
    s.Cells(3, 7).setValue("0123");    // stays text
    s.Cells(4, 7).setValue("=1+1");    // stays text, not a formula
    s.Cells(5, 7).setValue("_x0041_"); // stays these seven characters
    Range header = s.Cells(1, 7);
    header.setValue("Ошибки");
    header.setHorizontalAlignment(xl::Center);
    header.setVerticalAlignment(xl::Center);
    s.Columns(7).setColumnWidth(100);
    s.Activate();
    s.Cells(2, 7).Activate();
    EXPECT_FALSE(book.Saved());
    book.Save();
    EXPECT_TRUE(book.Saved());

    const auto seen = inspect(path);
    EXPECT_EQ(at(seen, "Signals!G2"), "\"Ошибка: \\\"кавычки\\\"\\tтаб\\nвторая строка\"");
    EXPECT_EQ(at(seen, "Signals!G2.fill"), "\"00FF8080\"");
    EXPECT_EQ(at(seen, "Signals!G2.border"), "[\"thin\", \"thin\"]");
    EXPECT_EQ(at(seen, "Signals!G3"), "\"0123\"");
    EXPECT_EQ(at(seen, "Signals!G4"), "\"=1+1\"");
    // Excel reads "_x005F_x0041_" back as "_x0041_"; openpyxl does not undo that escape, the layer does (below).
    EXPECT_EQ(at(seen, "Signals!G5"), "\"_x005F_x0041_\"");
    EXPECT_EQ(at(seen, "Signals!G1.align"), "[\"center\", \"center\"]");
    // The alignment is the header cell's own: no other cell of the default style moved.
    EXPECT_EQ(at(seen, "Signals!A1.align"), "(absent)");
    EXPECT_EQ(at(seen, "Signals!G3.align"), "(absent)");
    EXPECT_EQ(at(seen, "Signals!G.width"), "100.0");
    EXPECT_EQ(at(seen, "active"), "\"Signals\"");
    EXPECT_EQ(at(seen, "Signals!activeCell"), "\"G2\"");
    // What was there before is still there.
    EXPECT_EQ(at(seen, "Signals!A2"), "\"Выключатель Q1\"");
    EXPECT_EQ(at(seen, "Signals!F2"), "\"tab\\there\"");
    EXPECT_EQ(at(seen, "Signals!hiddenRows"), "[3]");
    EXPECT_EQ(at(seen, "Signals!D.hidden"), "true");
    EXPECT_EQ(at(seen, "Смещение!D4.fill"), "\"00FFFF00\"");

    // The layer reads its own file back the same way.
    application().reset();
    Worksheet again = application().Workbooks().Open(path.string()).Sheets().Item(1);
    EXPECT_EQ(again.Cells(2, 7).Value(), Variant(message));
    EXPECT_EQ(again.Cells(3, 7).Value(), Variant("0123"));
    EXPECT_EQ(again.Cells(5, 7).Value(), Variant("_x0041_"));
    EXPECT_EQ(again.UsedRange().Columns().Count(), 7);
}

// A style sheet whose border names none of its edges (a workbook of another program may write it so): the edges given
// to a cell, in any order, are put where the schema's sequence wants them (left, right, top, bottom), which Excel
// insists on.
TEST_F(ExcelTest, EdgesAddedToABorderStandInTheSchemasOrder)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    std::string styles = storedParts(path).at("xl/styles.xml").content;
    const std::string full = "<border><left/><right/><top/><bottom/><diagonal/></border>";
    ASSERT_NE(styles.find(full), std::string::npos);
    styles.replace(styles.find(full), full.size(), "<border/>");
    exceltest::replacePart(path, "xl/styles.xml", styles);
    {
        Workbook book = application().Workbooks().Open(path.string());
        Range cell = book.Sheets().Item("Signals").Cells(2, 7);
        cell.setValue("x");
        cell.Borders(xl::Bottom).setWeight(xl::Thin);
        cell.Borders(xl::Right).setWeight(xl::Thin);
        cell.Borders(xl::Top).setWeight(xl::Thin);
        cell.Borders(xl::Left).setWeight(xl::Thin);
        book.Save();
    }
    const std::string part = storedParts(path).at("xl/styles.xml").content;
    xmlDoc* parsed = xmlReadMemory(part.data(), static_cast<int>(part.size()), nullptr, nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ASSERT_NE(parsed, nullptr);
    std::vector<std::vector<std::string>> borders;
    for (xmlNode* top = xmlDocGetRootElement(parsed)->children; top; top = top->next) {
        if (top->type != XML_ELEMENT_NODE || std::string_view(reinterpret_cast<const char*>(top->name)) != "borders")
            continue;
        for (xmlNode* border = top->children; border; border = border->next) {
            if (border->type != XML_ELEMENT_NODE)
                continue;
            borders.emplace_back();
            for (xmlNode* edge = border->children; edge; edge = edge->next)
                if (edge->type == XML_ELEMENT_NODE)
                    borders.back().emplace_back(reinterpret_cast<const char*>(edge->name));
        }
    }
    xmlFreeDoc(parsed);
    const std::vector<std::string> ordered{"left", "right", "top", "bottom"};
    EXPECT_EQ(borders.back(), ordered);
    // The borders derived on the way (one edge, then two, then three) keep the order too.
    for (const std::vector<std::string>& edges : borders) {
        auto next = ordered.begin();
        for (const std::string& edge : edges)
            next = std::find(next, ordered.end(), edge);
        EXPECT_NE(next, ordered.end()) << ::testing::PrintToString(edges);
    }
}

// Texts with every byte that needs escaping, at their starts, their ends and side by side, amid runs that need
// none: the part stays well-formed XML, as an independent parser reads it, and the layer reads back each text
// exactly as it was written.
TEST_F(ExcelTest, TextsNeedingEscapesAnywhereReadBackAsWritten)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    const std::vector<std::string> texts = {
        "<начало",          "конец>",
        "a&b&&c",           "\"в кавычках\"",
        "\rвозврат\r\n",    std::string("\x01\x1f\x7f", 3) + "управляющие",
        "_x0041_ и _x41_",  "хвост _x004",
        "_x0041_",          "текст без особых знаков, но длинный: " + std::string(300, 'w'),
        "\t\n<>&\"_x0000_",
    };
    {
        Workbook book = application().Workbooks().Open(path.string());
        Worksheet s = book.Sheets().Item("Signals");
        for (std::size_t i = 0; i < texts.size(); ++i)
            s.Cells(static_cast<int>(i) + 20, 8).setValue(texts[i]);
        book.Save();
    }
    const std::string part = storedParts(path).at("xl/worksheets/sheet1.xml").content;
    xmlDoc* parsed = xmlReadMemory(part.data(), static_cast<int>(part.size()), nullptr, nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    EXPECT_NE(parsed, nullptr) << "the sheet is no longer well-formed XML";
    xmlFreeDoc(parsed);
    application().reset();
    Worksheet again = application().Workbooks().Open(path.string()).Sheets().Item("Signals");
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(again.Cells(static_cast<int>(i) + 20, 8).Value(), Variant(texts[i])) << i;
}

// The same few texts written into many cells, in turn with texts of their own, one of them a text the sheet already
// holds and one cell written twice: every cell reads back its own text, from the layer before and after the save and
// from openpyxl.
TEST_F(ExcelTest, TextsWrittenIntoManyCellsReadBackCellByCell)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    const std::vector<std::string> repeated = {"Аналог:  Не задан 'Класс тревоги'.", "Выключатель Q1"};
    std::map<int, std::string> written;
    {
        Workbook book = application().Workbooks().Open(path.string());
        Worksheet s = book.Sheets().Item("Signals");
        for (int r = 20; r < 80; ++r) {
            written[r] = r % 3 == 0 ? "своя строка " + std::to_string(r) : repeated[r % 2];
            s.Cells(r, 8).setValue(written[r]);
        }
        s.Cells(41, 8).setValue(repeated[0]); // written again, now with a text other cells have
        written[41] = repeated[0];
        for (const auto& [r, text] : written)
            ASSERT_EQ(s.Cells(r, 8).Value(), Variant(text)) << r;
        book.Save();
    }
    const auto seen = inspect(path);
    for (const int r : {20, 21, 41, 42, 79})
        EXPECT_EQ(at(seen, "Signals!H" + std::to_string(r)), "\"" + written[r] + "\"") << r;
    EXPECT_EQ(at(seen, "Signals!A2"), "\"Выключатель Q1\"");
    application().reset();
    Worksheet again = application().Workbooks().Open(path.string()).Sheets().Item("Signals");
    for (const auto& [r, text] : written)
        EXPECT_EQ(again.Cells(r, 8).Value(), Variant(text)) << r;
}

// Cells given fills and edges one after the other, in changing combinations, the same ones again and again among
// them: each cell gets its own fill and its own top and bottom lines, as openpyxl reads them.
TEST_F(ExcelTest, FormatsGivenCellAfterCellAreEachCellsOwn)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    struct Format {
        int fill; // 0: none given
        int top, bottom;
        std::string fillSeen, borderSeen;
    };
    const std::vector<Format> formats = {
        {22, xl::Thin, xl::Thin, "\"00FF8080\"", "[\"thin\", \"thin\"]"},
        {6, 0, xl::Medium, "\"00FFFF00\"", "[null, \"medium\"]"},
        {0, xl::Medium, xl::Thin, "(absent)", "[\"medium\", \"thin\"]"},
        {22, xl::Thin, 0, "\"00FF8080\"", "[\"thin\", null]"},
        {22, 0, xl::Thin, "\"00FF8080\"", "[null, \"thin\"]"},
    };
    {
        Workbook book = application().Workbooks().Open(path.string());
        Worksheet s = book.Sheets().Item("Signals");
        for (int r = 30; r < 70; ++r) {
            const Format& f = formats[static_cast<std::size_t>(r * 7 % 11) % formats.size()];
            Range cell = s.Cells(r, 9);
            cell.setValue("x");
            if (f.fill != 0)
                cell.Interior().setColorIndex(f.fill);
            if (f.top != 0)
                cell.Borders(xl::Top).setWeight(f.top);
            if (f.bottom != 0)
                cell.Borders(xl::Bottom).setWeight(f.bottom);
        }
        book.Save();
    }
    const auto seen = inspect(path);
    for (int r = 30; r < 70; ++r) {
        const Format& f = formats[static_cast<std::size_t>(r * 7 % 11) % formats.size()];
        const std::string cell = "Signals!I" + std::to_string(r);
        EXPECT_EQ(at(seen, cell + ".fill"), f.fillSeen) << cell;
        EXPECT_EQ(at(seen, cell + ".border"), f.borderSeen) << cell;
    }
}

// A rewritten sheet of several megabytes is deflated in many pieces: both readers get every cell back, and the
// archive's checksums hold (libzip and openpyxl check them as they read).
TEST_F(ExcelTest, ALargeRewrittenSheetReadsBackWhole)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    Workbook book = application().Workbooks().Open(path.string());
    Worksheet s = book.Sheets().Item("Signals");
    constexpr int kRows = 12000;
    const auto text = [](int r) { return "Строка " + std::to_string(r) + ": ток фазы А, напряжение Uab"; };
    for (int r = 10; r < 10 + kRows; ++r) {
        s.Cells(r, 7).setValue(text(r));
        s.Cells(r, 8).setValue(static_cast<double>(r) / 8);
    }
    book.Save();
    ASSERT_GT(Package::load(path)->read("xl/worksheets/sheet1.xml").size(), 1u << 20); // more than one piece

    const auto seen = inspect(path);
    for (const int r : {10, 11, 10 + kRows / 2, 10 + kRows - 1}) {
        const std::string row = std::to_string(r);
        EXPECT_EQ(at(seen, "Signals!G" + row), "\"" + text(r) + "\"") << r;
        EXPECT_EQ(std::stod(at(seen, "Signals!H" + row)), static_cast<double>(r) / 8) << r;
    }
    application().reset();
    Worksheet again = application().Workbooks().Open(path.string()).Sheets().Item("Signals");
    for (int r = 10; r < 10 + kRows; r += 997)
        ASSERT_EQ(again.Cells(r, 7).Value(), Variant(text(r))) << r;
    EXPECT_EQ(again.Cells(9 + kRows, 8).Value(), Variant(static_cast<double>(9 + kRows) / 8));
    EXPECT_EQ(at(seen, "Signals!A2"), "\"Выключатель Q1\"");
}

TEST_F(ExcelTest, HiddenRowsAndColumnsChangeAndSurviveASave)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    Workbook book = application().Workbooks().Open(path.string());
    Worksheet s = book.Sheets().Item(1);
    // Read with everything shown, then put back: nothing to save.
    s.Rows(3).setHidden(false);
    s.Columns(4).setHidden(false);
    EXPECT_FALSE(s.Rows(3).Hidden());
    EXPECT_FALSE(s.Columns(4).Hidden());
    s.Rows(3).setHidden(true);
    s.Columns(4).setHidden(true);
    EXPECT_TRUE(book.Saved()); // shown and hidden again: as the file has it
    EXPECT_TRUE(application().saveChangedWorkbooks().empty());
    // A new hidden row and column, and one shown.
    s.Rows(8).setHidden(true);
    s.Columns(2).setHidden(true);
    s.Columns(4).setHidden(false);
    EXPECT_FALSE(book.Saved());
    book.Save();
    const auto seen = inspect(path);
    EXPECT_EQ(at(seen, "Signals!hiddenRows"), "[3, 8]");
    EXPECT_EQ(at(seen, "Signals!B.hidden"), "true");
    EXPECT_EQ(at(seen, "Signals!D.hidden"), "false");
    EXPECT_EQ(at(seen, "Signals!C2"), "3.14159");
}

TEST_F(ExcelTest, ClearingAndColumnWidths)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    Workbook book = application().Workbooks().Open(path.string());
    Worksheet s = book.Sheets().Item(1);
    s.Cells(2, 3).Interior().setColorIndex(22);
    s.Cells(4, 3).Interior().setColorIndex(22);
    s.Columns(3).Clear();                     // values and formats of column C
    s.UsedRange().Columns(6).ClearContents(); // values of F inside the used range, formats kept
    s.Cells(5, 6).Interior().setColorIndex(22);
    s.Cells(1, 1).setValue("a much longer header\nshort");
    s.Columns(1).AutoFit();

    s.Columns(5).setColumnWidth(0);
    EXPECT_TRUE(s.Columns(5).Hidden());
    EXPECT_EQ(s.Columns(1).ColumnWidth(), 21);
    book.Save();

    const auto seen = inspect(path);
    EXPECT_EQ(at(seen, "Signals!C2"), "(absent)");
    EXPECT_EQ(at(seen, "Signals!C4"), "(absent)");
    EXPECT_EQ(at(seen, "Signals!F2"), "(absent)");
    EXPECT_EQ(at(seen, "Signals!F5"), "null");
    EXPECT_EQ(at(seen, "Signals!F5.fill"), "\"00FF8080\"");
    EXPECT_EQ(at(seen, "Signals!B2"), "42");
    EXPECT_EQ(at(seen, "Signals!A.width"), "21.0");
    EXPECT_EQ(at(seen, "Signals!E.hidden"), "true");
    EXPECT_EQ(at(seen, "Signals!dimensions"), "\"A1:F5\"");
}

// The width fitted to a column counts the characters of its longest line, whatever bytes they take.
TEST_F(ExcelTest, AutoFitCountsTheCharactersOfTheLongestLine)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    Workbook book = application().Workbooks().Open(path.string());
    Worksheet s = book.Sheets().Item(1);
    s.Cells(1, 12).setValue("жжжжжжжжжж\nabcdefghijklmno\nжжжжжжжж");
    s.Cells(2, 12).setValue("ёёёёёёёёёёёёёё");
    s.Columns(12).AutoFit();
    EXPECT_EQ(s.Columns(12).ColumnWidth(), 16);
    s.Cells(3, 12).setValue("ёёёёёёёёёёёёёёёёё");
    s.Columns(12).AutoFit();
    EXPECT_EQ(s.Columns(12).ColumnWidth(), 18);
}

TEST_F(ExcelTest, SavingCopiesUnchangedPartsByteForByteAndKeepsMacros)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("macro", dir, "book.xlsm");
    const auto before = storedParts(path);
    Workbook book = application().Workbooks().Open(path.string());

    // Saved without a change: every part as it was.
    book.Save();
    EXPECT_EQ(storedParts(path), before);

    // One cell changed: only its sheet part differs.
    book.Sheets().Item(1).Cells(2, 1).setValue("changed");
    book.Save();
    const auto after = storedParts(path);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, part] : before) {
        if (name == "xl/worksheets/sheet1.xml")
            EXPECT_NE(after.at(name).content, part.content);
        else
            EXPECT_EQ(after.at(name), part) << name;
    }
    EXPECT_EQ(after.at("xl/vbaProject.bin").content.size(), 256u * 40u);
    EXPECT_EQ(at(inspect(path), "Sheet!A1"), "\"macro book\"");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"book.xlsm"}); // no temporary file left
}

TEST_F(ExcelTest, AFileChangedOnDiskIsNeverOverwritten)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    Workbook book = application().Workbooks().Open(path.string());
    book.Sheets().Item(1).Cells(2, 7).setValue("from the run");

    // The user saves newer work meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::filesystem::copy_file(exceltest::fixture("formulas"), path, std::filesystem::copy_options::overwrite_existing);
    const std::string users = testsupport::readFile(path);

    const std::string message = messageOf([&] { book.Save(); });
    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    EXPECT_NE(message.find("изменён на диске"), std::string::npos) << message;
    EXPECT_EQ(testsupport::readFile(path), users);

    const auto reports = application().saveChangedWorkbooks();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].saved);
    EXPECT_EQ(reports[0].message, message);
    EXPECT_EQ(testsupport::readFile(path), users);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"book.xlsx"});

    // The next run sees the user's workbook.
    EXPECT_EQ(application().Workbooks().Item(1).Sheets().Item(1).Name(), "Data");
}

// An edit that keeps the size, the inode and (put back) the time of the file is still an edit: the save refuses,
// and a workbook opened again is read again.
TEST_F(ExcelTest, ASameSizeEditWithItsOldTimeIsNoticed)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    Workbook book = application().Workbooks().Open(path.string());
    book.Sheets().Item(1).Cells(2, 7).setValue("from the run");

    const auto time = std::filesystem::last_write_time(path);
    std::string users = testsupport::readFile(path);
    users[users.size() / 2] = static_cast<char>(users[users.size() / 2] ^ 0x20);
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fwrite(users.data(), 1, users.size(), file);
    std::fclose(file);
    std::filesystem::last_write_time(path, time);

    const std::string message = messageOf([&] { book.Save(); });
    EXPECT_NE(message.find("изменён на диске"), std::string::npos) << message;
    EXPECT_TRUE(testsupport::readFile(path) == users) << "the user's edit was overwritten";
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"book.xlsx"});
    bool readAgain = true; // or refused, when the edit damaged the package
    try {
        readAgain = !(application().Workbooks().Open(path.string()) == book);
    } catch (const AutomationError&) {
    }
    EXPECT_TRUE(readAgain);
}

// Saving through a symbolic link replaces the link's target, beside it, and keeps the link; the temporary files
// that killed saves left in that folder go with the next save, those of running saves stay.
TEST_F(ExcelTest, SavesThroughALinkIntoItsTargetAndRemovesStaleSaveFiles)
{
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_directory(dir / "links");
    const auto target = exceltest::copyFixture("reading", dir, "real/book.xlsx");
    const auto link = dir / "links/book.xlsx";
    std::filesystem::create_symlink(target, link);
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = ".~pellimor-save-" + std::to_string(gone) + "-abcdef";
    const std::string running = ".~pellimor-save-" + std::to_string(::getppid()) + "-abcdef";
    for (const auto& name : {stale, stale + ".ghijkl", running, std::string(".book.xlsx.abcdef")})
        testsupport::writeFile(dir / ("real/" + name), "left");

    Workbook book = application().Workbooks().Open(link.string());
    book.Sheets().Item("Signals").Cells(2, 7).setValue("through the link");
    book.Save();
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), target);
    EXPECT_EQ(at(inspect(target), "Signals!G2"), "\"through the link\"");
    EXPECT_EQ(folderEntries(dir / "links"), std::vector<std::string>{"book.xlsx"});
    EXPECT_EQ(folderEntries(dir / "real"), (std::vector<std::string>{".book.xlsx.abcdef", running, "book.xlsx"}));
}

// What a run changed but must not save is closed unsaved: the file keeps its bytes, the objects of the closed
// workbook no longer work, and opening the file again reads it; an unchanged workbook stays open.
TEST_F(ExcelTest, ChangedWorkbooksAreClosedUnsaved)
{
    testsupport::TempDir dir;
    const auto changed = exceltest::copyFixture("reading", dir, "changed.xlsx");
    const auto untouched = exceltest::copyFixture("formulas", dir, "untouched.xlsx");
    const std::string before = testsupport::readFile(changed);
    Worksheet sheet = application().Workbooks().Open(changed.string()).Sheets().Item("Signals");
    const Variant original = sheet.Cells(2, 2).Value();
    sheet.Cells(2, 2).setValue("half a write-back");
    Workbook other = application().Workbooks().Open(untouched.string());

    EXPECT_EQ(application().closeChangedWorkbooks(), std::vector<std::string>{changed.string()});
    EXPECT_TRUE(testsupport::readFile(changed) == before);
    EXPECT_EQ(application().Workbooks().Count(), 1);
    EXPECT_EQ(application().Workbooks().Item(1), other);
    EXPECT_NE(messageOf([&] { sheet.Cells(2, 2).Value(); }).find("закрыта"), std::string::npos);
    EXPECT_TRUE(application().saveChangedWorkbooks().empty());
    EXPECT_EQ(application().Workbooks().Open(changed.string()).Sheets().Item("Signals").Cells(2, 2).Value(), original);
}

TEST_F(ExcelTest, SaveChangedWorkbooksSavesOnlyWhatChanged)
{
    testsupport::TempDir dir;
    const auto changed = exceltest::copyFixture("reading", dir, "changed.xlsx");
    const auto untouched = exceltest::copyFixture("formulas", dir, "untouched.xlsx");
    const auto untouchedBytes = testsupport::readFile(untouched);
    application().Workbooks().Open(changed.string()).Sheets().Item(1).Cells(9, 1).setValue(7);
    Workbook other = application().Workbooks().Open(untouched.string());
    other.Sheets().Item(2).Activate(); // moving the cursor alone is no change to save
    const auto reports = application().saveChangedWorkbooks();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].saved);
    EXPECT_EQ(reports[0].fullName, changed.string());
    EXPECT_EQ(testsupport::readFile(untouched), untouchedBytes);
    EXPECT_EQ(at(inspect(changed), "Signals!A9"), "7");
    EXPECT_TRUE(application().saveChangedWorkbooks().empty());
}

TEST_F(ExcelTest, WritesThatExcelRefusesRaise)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    Workbook book = application().Workbooks().Open(path.string());
    Worksheet first = book.Sheets().Item(1);
    Worksheet second = book.Sheets().Item(2);
    second.Activate();
    EXPECT_NE(messageOf([&] { first.Cells(2, 2).Activate(); }), "(no error)"); // its sheet is not active
    EXPECT_NE(messageOf([&] { first.Cells(1, 1).setValue(std::string(32768, 'x')); }), "(no error)");
    // The limit counts characters, not bytes.
    std::string cyrillic;
    for (int i = 0; i < 32767; ++i)
        cyrillic += "ж";
    EXPECT_EQ(messageOf([&] { first.Cells(1, 2).setValue(cyrillic); }), "(no error)");
    EXPECT_NE(messageOf([&] { first.Cells(1, 3).setValue(cyrillic + "ж"); }), "(no error)");
    EXPECT_NE(messageOf([&] { first.Cells(1, 1).setValue(Variant::null()); }), "(no error)");
    EXPECT_NE(messageOf([&] { first.Columns(2).setColumnWidth(256); }), "(no error)");
    EXPECT_NE(messageOf([&] { first.Cells(1, 1).Borders(xl::Top).setWeight(3); }), "(no error)");
    EXPECT_NE(messageOf([&] { first.Cells(1, 1).setHidden(true); }), "(no error)");
    EXPECT_FALSE(book.Saved()); // the text that fitted changed the book
}
