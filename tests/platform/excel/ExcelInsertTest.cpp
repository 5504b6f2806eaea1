// Inserting a column (the errors column at B) and saving: everything that refers to the columns moves with them,
// checked with openpyxl on the saved file; what the layer cannot move is refused before anything changes.
#include "ExcelFixtures.h"

#include "platform/excel/Excel.h"
#include "platform/excel/Package.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform::excel;
using exceltest::ExcelTest;
using exceltest::inspect;
using exceltest::messageOf;
using exceltest::storedParts;
using platform::text::Variant;

TEST_F(ExcelTest, ColumnInsertMovesCellsFormulasNamesAndRanges)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("formulas", dir, "book.xlsx");
    Workbook book = application().Workbooks().Open(path.string());
    Worksheet data = book.Sheets().Item("Data");
    data.Cells().Columns(2).Insert(2);
    // The objects see the new layout at once.
    EXPECT_EQ(data.Cells(2, 3).Value(), Variant(2.0));
    EXPECT_TRUE(data.Cells(2, 2).Value().isEmpty());
    EXPECT_TRUE(data.Columns(5).Hidden());
    EXPECT_EQ(data.UsedRange().Columns().Count(), 5);
    data.Cells(1, 2).setValue("#error");
    book.Save();

    const auto seen = inspect(path);
    const std::pair<const char*, const char*> expected[] = {
        {"Data!A2", "\"r2\""},
        {"Data!B1", "\"#error\""},
        {"Data!C2", "2"},
        {"Data!D2", "20"},
        {"Data!E2", "\"=C2+D2\""},
        {"Data!C7", "\"=SUM(C2:C5)\""},
        {"Data!D7", "\"=SUM($D$2:D5)\""},
        {"Other!A1", "\"=Data!D2*2\""},
        {"Other!B1", "\"=SUM(Data!C2:D5)\""},
        {"Other!C1", "\"=Total+1\""},
        {"name!Total", "\"Data!$D$7\""},
        {"Data!merged", "[\"A9:D9\"]"},
        {"Data!D.width", "30.0"},
        {"Data!E.hidden", "true"},
        {"Data!autoFilter", "\"A1:E5\""},
        {"Data!conditional", "[\"D2:D5 $C$2*10\"]"},
        {"Data!validations", "[\"E2:E5\"]"},
        {"Data!A11.link", "\"Data!D2\""},
        {"Data!dimensions", "\"A1:E11\""},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(seen.count(key) ? seen.at(key) : "(absent)", value) << key;

    // Cached results stay with their cells; the calculation chain, which lists cells by position, is gone.
    application().reset();
    Workbook again = application().Workbooks().Open(path.string());
    EXPECT_EQ(again.Sheets().Item("Data").Cells(2, 5).Value(), Variant(22.0));
    EXPECT_FALSE(Package::load(path)->has("xl/calcChain.xml"));
    EXPECT_EQ(Package::load(path)->read("[Content_Types].xml").find("calcChain"), std::string::npos);
}

// The save after a column insert writes only the parts whose content moves (the sheet that got the column, a sheet
// whose formulas refer to it, the workbook part for its defined names); every other part keeps its stored bytes. The
// workbook then holds what the file holds, and the next change and save start from there.
TEST_F(ExcelTest, AColumnInsertRewritesOnlyThePartsItChanges)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("formulas", dir, "book.xlsx");
    const auto before = storedParts(path);
    Workbook book = application().Workbooks().Open(path.string());
    Worksheet data = book.Sheets().Item("Data");
    data.Cells().Columns(2).Insert();
    data.Cells(1, 2).setValue("#error");
    book.Save();

    const std::set<std::string> rewritten = {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet3.xml", "xl/workbook.xml",
                                             "xl/_rels/workbook.xml.rels", "[Content_Types].xml"};
    const auto after = storedParts(path);
    EXPECT_EQ(after.count("xl/calcChain.xml"), 0u);
    for (const auto& [name, part] : before) {
        if (name == "xl/calcChain.xml")
            continue;
        ASSERT_EQ(after.count(name), 1u) << name;
        if (rewritten.count(name))
            EXPECT_NE(after.at(name).content, part.content) << name;
        else
            EXPECT_EQ(after.at(name), part) << name; // compressed bytes and method included
    }

    // Without reading the file again: a second insert on another sheet, a value, a hidden row.
    data.Cells(3, 2).setValue("second");
    data.Rows(4).setHidden(true);
    book.Sheets().Item("Other").Cells().Columns(1).Insert();
    book.Save();
    const auto seen = inspect(path);
    const std::pair<const char*, const char*> expected[] = {
        {"Data!B1", "\"#error\""},    {"Data!B3", "\"second\""},       {"Data!E2", "\"=C2+D2\""},
        {"Data!hiddenRows", "[4]"},   {"Other!B1", "\"=Data!D2*2\""},  {"Other!C1", "\"=SUM(Data!C2:D5)\""},
        {"Other!D1", "\"=Total+1\""}, {"name!Total", "\"Data!$D$7\""},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(seen.count(key) ? seen.at(key) : "(absent)", value) << key;
    const auto second = storedParts(path);
    for (const char* name : {"xl/worksheets/sheet2.xml", "xl/comments/comment1.xml", "xl/styles.xml"}) {
        ASSERT_EQ(second.count(name), 1u) << name;
        EXPECT_EQ(second.at(name), before.at(name)) << name;
    }
    EXPECT_TRUE(book.Saved());
}

// A tag whose references move is written anew, its other attributes as they were, in double quotes whatever the
// part had; a tag with nothing to move is copied as it stands.
TEST_F(ExcelTest, AMovedTagKeepsItsOtherAttributes)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    const std::string sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r='1'><c r='A1' t='inlineStr'><is><t>a</t></is></c>"
        "<c r='C1' t='inlineStr' s='0'><is><t>c</t></is></c></row></sheetData>"
        "<hyperlinks><hyperlink ref='C1' display='say \"hi\" &amp; go' location='Signals!C1'/></hyperlinks>"
        "</worksheet>";
    exceltest::replacePart(path, "xl/worksheets/sheet1.xml", sheet);

    Workbook book = application().Workbooks().Open(path.string());
    book.Sheets().Item("Signals").Cells().Columns(2).Insert();
    book.Save();
    const std::string saved = storedParts(path).at("xl/worksheets/sheet1.xml").content;
    for (const char* tag : {"<c r='A1' t='inlineStr'>", "<c t=\"inlineStr\" s=\"0\" r=\"D1\">",
                            "<hyperlink display=\"say &quot;hi&quot; &amp; go\" location=\"Signals!D1\" ref=\"D1\"/>"})
        EXPECT_NE(saved.find(tag), std::string::npos) << tag << "\n" << saved;
    const auto seen = inspect(path);
    EXPECT_EQ(seen.count("Signals!D1.link") ? seen.at("Signals!D1.link") : "(absent)", "\"Signals!D1\"");
}

// Every form a cell may take, in a row that did not change and in one that got a new cell in the inserted
// column: the plain forms that nearly every cell has and each near miss of them come out as the general rules
// write them (a moved tag written anew with the reference last, in double quotes; whatever does not move as it
// stands; formulas moved).
TEST_F(ExcelTest, EveryFormOfACellMovesAsTheGeneralRulesMoveIt)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    const std::string longText(5000, 'w'); // more than is looked at ahead
    const std::pair<std::string, std::string> cells[] = {
        {R"(<c r="A1" t="inlineStr"><is><t>a</t></is></c>)", R"(<c r="A1" t="inlineStr"><is><t>a</t></is></c>)"},
        {R"(<c r="B1" s="0" t="inlineStr"><is><t xml:space="preserve"> b </t></is></c>)",
         R"(<c s="0" t="inlineStr" r="C1"><is><t xml:space="preserve"> b </t></is></c>)"},
        {R"(<c r="C1"><v>3</v></c>)", R"(<c r="D1"><v>3</v></c>)"},
        {R"(<c s="0" r="D1"/>)", R"(<c s="0" r="E1"/>)"},
        {R"(<c r='E1' t='inlineStr'><is><t>e</t></is></c>)", R"(<c t="inlineStr" r="F1"><is><t>e</t></is></c>)"},
        {R"(<c r="f1"><v>6</v></c>)", R"(<c r="G1"><v>6</v></c>)"},
        {R"(<c r="G1"><f>A1+B1</f><v>7</v></c>)", R"(<c r="H1"><f>A1+C1</f><v>7</v></c>)"},
        {R"(<c r="H1" t="inlineStr"><is><r><t>rich</t></r></is></c>)",
         R"(<c t="inlineStr" r="I1"><is><r><t>rich</t></r></is></c>)"},
        {R"(<c r="I1" t="inlineStr"><is><t>a&amp;b &lt; c</t></is></c>)",
         R"(<c t="inlineStr" r="J1"><is><t>a&amp;b &lt; c</t></is></c>)"},
        {R"(<c  r="J1"><v>1</v></c>)", R"(<c r="K1"><v>1</v></c>)"},
        {R"(<c r="K1"><v>2</v><!-- note --></c>)", R"(<c r="L1"><v>2</v><!-- note --></c>)"},
        {R"(<c r="L1" t="inlineStr"><is><t>)" + longText + "</t></is></c>",
         R"(<c t="inlineStr" r="M1"><is><t>)" + longText + "</t></is></c>"},
        {R"(<c r="M1" cm="1"><v>1</v></c>)", R"(<c cm="1" r="N1"><v>1</v></c>)"},
        {R"(<c r="N1" t="n"><v></v></c>)", R"(<c t="n" r="O1"><v></v></c>)"},
        {R"(<c r="O1"><v>8</v><f>B1*2</f></c>)", R"(<c r="P1"><v>8</v><f>C1*2</f></c>)"},
    };
    std::string row1, moved1;
    for (const auto& [cell, moved] : cells) {
        row1 += cell;
        moved1 += moved;
    }
    const std::string row2 =
        R"(<c r="A2"><v>1</v></c> <c r="B2" t="inlineStr"><is><t>b</t></is></c><c r="C2"><v>3</v></c>)";
    const std::string moved2 =
        R"(<c r="A2"><v>1</v></c> <c r="B2" t="inlineStr"><is><t xml:space="preserve">новое</t></is></c>)"
        R"(<c t="inlineStr" r="C2"><is><t>b</t></is></c><c r="D2"><v>3</v></c>)";
    const std::string sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\" spans=\"1:15\">" +
        row1 + "</row><row r=\"2\" spans=\"1:3\">" + row2 + "</row></sheetData></worksheet>";
    exceltest::replacePart(path, "xl/worksheets/sheet1.xml", sheet);

    Workbook book = application().Workbooks().Open(path.string());
    Worksheet signals = book.Sheets().Item("Signals");
    signals.Cells().Columns(2).Insert();
    signals.Cells(2, 2).setValue("новое");
    book.Save();
    const std::string saved = storedParts(path).at("xl/worksheets/sheet1.xml").content;
    const std::string expected =
        "<sheetData><row r=\"1\">" + moved1 + "</row><row r=\"2\">" + moved2 + "</row></sheetData>";
    const auto data = saved.find("<sheetData>");
    ASSERT_NE(data, std::string::npos) << saved;
    EXPECT_EQ(saved.substr(data, expected.size()), expected);
}

// What the insert cannot move refuses it, named, before anything changes: the workbook stays unsaved-free and its
// file as it was. Each case puts one such thing into the sheet "Commented" (or a formula of "Other" into it).
TEST_F(ExcelTest, ColumnInsertIsRefusedByNameWhereTheSheetCannotBeMovedFaithfully)
{
    const std::string sheetStart =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>has a comment</t></is></c>";
    const struct {
        const char* what;
        std::string part;
        std::string content;
        const char* named;
    } cases[] = {
        {"an extension the program does not know", "xl/worksheets/sheet2.xml",
         sheetStart + "</row></sheetData><extLst><ext uri=\"{A8765BA9-456A-4dab-B4F3-ACF838C121DE}\" "
                      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:slicerList>"
                      "<x14:slicer/></x14:slicerList></ext></extLst></worksheet>",
         "расширение листа x14:slicerList {A8765BA9-456A-4dab-B4F3-ACF838C121DE} xl/worksheets/sheet2.xml"},
        {"OLE objects", "xl/worksheets/sheet2.xml", sheetStart + "</row></sheetData><oleObjects/></worksheet>",
         "oleObjects xl/worksheets/sheet2.xml"},
        {"a control among the notes", "xl/drawings/commentsDrawing1.vml",
         "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><v:shape>"
         "<x:ClientData ObjectType=\"Checkbox\"><x:Anchor>1, 0, 1, 0, 3, 0, 2, 0</x:Anchor></x:ClientData>"
         "</v:shape></xml>",
         "элемент управления Checkbox xl/drawings/commentsDrawing1.vml"},
        {"a cell in the last column", "xl/worksheets/sheet2.xml",
         sheetStart + "<c r=\"XFD1\"><v>1</v></c></row></sheetData></worksheet>", "ячейка XFD1 сдвинулась бы"},
        {"a reference to the last column", "xl/worksheets/sheet3.xml",
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">"
         "<c r=\"A1\"><f>Commented!XFD1*2</f><v>0</v></c></row></sheetData></worksheet>",
         "ссылка Commented!XFD1 сдвинулась бы"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        application().reset();
        testsupport::TempDir dir;
        const auto path = exceltest::copyFixture("formulas", dir, "book.xlsx");
        exceltest::replacePart(path, c.part, c.content);
        const std::string before = testsupport::readFile(path);
        Workbook book = application().Workbooks().Open(path.string());
        Worksheet commented = book.Sheets().Item("Commented");
        const std::string message = messageOf([&] { commented.Cells().Columns(2).Insert(); });
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_TRUE(book.Saved());
        EXPECT_EQ(commented.Cells(1, 1).Value(), Variant("has a comment"));
        EXPECT_TRUE(application().saveChangedWorkbooks().empty());
        EXPECT_EQ(testsupport::readFile(path), before);
    }
    // A partial column is not something the program inserts.
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("formulas", dir, "book.xlsx");
    Workbook book = application().Workbooks().Open(path.string());
    EXPECT_NE(messageOf([&] { book.Sheets().Item("Commented").UsedRange().Columns(1).Insert(); }), "(no error)");
}

// A note moves with its cell; a table that the insert falls inside grows a column named by its header cell, unique
// in the table ("Столбец2" when the cell is empty and "Столбец1" is taken; "b2" for a second "b"), which the cell
// then shows; its filter keeps its column; a table right of the insert moves.
TEST_F(ExcelTest, NotesMoveAndTablesGrowAsExcelsInsertGivesThem)
{
    testsupport::TempDir dir;
    const auto notes = exceltest::copyFixture("formulas", dir, "notes.xlsx");
    {
        Workbook book = application().Workbooks().Open(notes.string());
        book.Sheets().Item("Commented").Cells().Columns(1).Insert();
        book.Save();
    }
    EXPECT_EQ(inspect(notes)["Commented!B1.note"], "\"a note\"");

    const auto path = exceltest::copyFixture("tables", dir, "book.xlsx");
    Workbook book = application().Workbooks().Open(path.string());
    Worksheet tables = book.Sheets().Item("Tables");
    tables.Cells().Columns(2).Insert();
    book.Save();
    auto seen = inspect(path);
    EXPECT_EQ(seen["Tables!table.Первая"], "[\"A1:D3\", [\"Столбец1\", \"Столбец2\", \"b\", \"c\"], [3]]");
    EXPECT_EQ(seen["Tables!table.Вторая"], "[\"F1:G3\", [\"x\", \"y\"], []]");
    EXPECT_EQ(seen["Tables!B1"], "\"Столбец2\"");
    EXPECT_EQ(seen["Tables!D2"], "3");

    tables.Cells(1, 2).setValue("b");
    book.Save();
    seen = inspect(path);
    EXPECT_EQ(seen["Tables!table.Первая"], "[\"A1:D3\", [\"Столбец1\", \"b2\", \"b\", \"c\"], [3]]");
    EXPECT_EQ(seen["Tables!B1"], "\"b2\"");

    tables.Cells().Columns(2).Clear();
    book.Save();
    seen = inspect(path);
    EXPECT_EQ(seen["Tables!table.Первая"], "[\"A1:D3\", [\"Столбец1\", \"Столбец2\", \"b\", \"c\"], [3]]");
    EXPECT_EQ(seen["Tables!B1"], "\"Столбец2\"");
}

// The calls the error write-back makes on a sheet without an errors column, then a second run that finds the
// column by its marker and hides it, the workbook saved after each run.
TEST_F(ExcelTest, ErrorColumnWriteBackAcrossTwoRuns)
{
    testsupport::TempDir dir;
    const auto path = exceltest::copyFixture("reading", dir, "book.xlsx");
    {
        Workbook book = application().Workbooks().Open(path.string());
        Worksheet s = book.Sheets().Item("Signals");
        Range all = s.Cells();
        all.Columns(2).Insert(2);
        all.Columns(2).setColumnWidth(100);
        all.Columns(2).Clear();
        all.Item(1, 2).setValue("#error");
        for (int row = 2; row < 4; ++row) // rows 2 .. first data row - 1
            all.Item(row, 2).Interior().setColorIndex(22);
        Range title = s.Cells(2, 2);
        title.setValue("Ошибки");
        title.setHorizontalAlignment(xl::Center);
        title.setVerticalAlignment(xl::Center);
        Range cell = s.Cells(5, 2);
        s.Activate();
        cell.Activate();
        cell.setValue("Не задан код\nвторая ошибка");
        cell.Interior().setColorIndex(22);
        cell.Borders(xl::Top).setWeight(xl::Thin);
        cell.Borders(xl::Bottom).setWeight(xl::Thin);
        all.Columns(2).AutoFit();
        const auto reports = application().saveChangedWorkbooks();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].saved) << reports[0].message;
    }
    auto seen = inspect(path);
    EXPECT_EQ(seen["Signals!B1"], "\"#error\"");
    EXPECT_EQ(seen["Signals!B2"], "\"Ошибки\"");
    EXPECT_EQ(seen["Signals!B2.align"], "[\"center\", \"center\"]");
    EXPECT_EQ(seen["Signals!B3.fill"], "\"00FF8080\"");
    EXPECT_EQ(seen["Signals!B5"], "\"Не задан код\\nвторая ошибка\"");
    EXPECT_EQ(seen["Signals!B5.border"], "[\"thin\", \"thin\"]");
    EXPECT_EQ(seen["Signals!B.width"], "14.0"); // "Не задан код" and one more
    EXPECT_EQ(seen["Signals!C2"], "42");
    EXPECT_EQ(seen["Signals!E.hidden"], "true"); // the hidden column D moved to E
    EXPECT_EQ(seen["Signals!hiddenRows"], "[3]");
    EXPECT_EQ(seen["Signals!activeCell"], "\"B5\"");

    // The next run: the column is found again, cleared and hidden.
    Workbook book = application().Workbooks().Open(path.string());
    Worksheet s = book.Sheets().Item("Signals");
    EXPECT_EQ(s.UsedRange().Item(1, 2).Value(), Variant("#error"));
    Range all = s.Cells();
    all.Columns(2).Clear();
    all.Item(1, 2).setValue("#error");
    all.Columns(2).AutoFit();
    all.Columns(2).setColumnWidth(0);
    application().saveChangedWorkbooks();
    seen = inspect(path);
    EXPECT_EQ(seen["Signals!B.hidden"], "true");
    EXPECT_EQ(seen.count("Signals!B5"), 0u);
    EXPECT_EQ(seen["Signals!C2"], "42");
}
