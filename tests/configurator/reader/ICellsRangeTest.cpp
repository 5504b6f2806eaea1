#include "reader/ICellsRange.h"

#include "ReaderWorkbooks.h"
#include "RecordingLogSink.h"
#include "reader/IExcel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellimor {
namespace {

using platform::text::Variant;
using Cells = std::vector<std::string>;

TEST(SplitCopiedRowTest, CellsAsExcelCopiesThem)
{
    struct Case {
        const char* text;
        Cells cells;
    };
    const Case cases[] = {
        {"a\t\tb\r\n", {"a", "", "b"}},
        {"a\t\r\n", {"a", ""}},
        {"\ta\r\n", {"", "a"}},
        {"  a \t \x01"
         "b\x02 \r\n",
         {"a", "b"}},                                       // blanks and control characters around a text go
        {"   \t\r\n", {"", ""}},                            // a cell of blanks is empty
        {"a\tb", {"a"}},                                    // text after the last separator belongs to no cell
        {"\"tab\there\"\tnext\r\n", {"tab\there", "next"}}, // a quoted tab stays in its cell
        {"\"say \"\"hi\"\"\"\t\r\n", {"say \"hi\"", ""}},   // doubled quotes are one quote
        {"\"two\nlines\"\tc\r\n", {"two\nlines", "c"}},     // a line break stays in its cell
        {"\"a\r\nb\"\tc\r\n", {"a\r\nb", "c"}},             // CR LF inside quotes does not end the row
        {"\"open\tx\r\n", {"\"open", "x"}},                 // an unclosed quote is plain text
        {"\"a\"b\tc\r\n", {"\"a\"b", "c"}},                 // so is text after a closing quote
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitCopiedRow(c.text), c.cells) << c.text;
}

class ICellsRangeTest : public readertest::WorkbookTest {
protected:
    void SetUp() override
    {
        WorkbookTest::SetUp();
        m_path = readertest::makeWorkbook("cells", m_dir, "cells.xlsx");
        ASSERT_TRUE(IExcel::openWorkbook(m_path.string(), false));
        ASSERT_TRUE(IExcel::selectSheet("Cells", false));
        m_range = IExcel::usedRange();
    }

    bool rowHidden(int row) { return IExcel::s_sheet.Rows(row).Hidden(); }
    bool columnHidden(int column) { return IExcel::s_sheet.Columns(column).Hidden(); }

    testsupport::TempDir m_dir;
    std::filesystem::path m_path;
    ICellsRange m_range;
    RecordingLogSink m_log;
    ScopedLogSink m_logScope{m_log};
};

TEST_F(ICellsRangeTest, RowsAreReadWholeAndQuotedCellsKeepTheirColumns)
{
    EXPECT_EQ(m_range.rowCount(), 4);
    EXPECT_EQ(m_range.columnCount(), 4);
    EXPECT_EQ(m_range.cell(2, 2), Variant("tab\there"));
    EXPECT_EQ(m_range.cell(2, 3), Variant("after tab")); // not shifted by the tab of column B
    EXPECT_EQ(m_range.cell(2, 4), Variant("say \"hi\""));
    EXPECT_EQ(m_range.m_cachedRow, 2);

    // A hidden row is read and hidden again; the line break of its cell stays, without quotes.
    EXPECT_EQ(m_range.cell(3, 1), Variant("hidden row"));
    EXPECT_EQ(m_range.cell(3, 2), Variant("two\nlines"));
    EXPECT_EQ(m_range.cell(3, 3), Variant(""));
    EXPECT_EQ(m_range.cell(3, 4), Variant("12,5"));
    EXPECT_TRUE(rowHidden(3));

    // Outside the sheet or beyond the row: empty text.
    EXPECT_EQ(m_range.cell(0, 1), Variant(""));
    EXPECT_EQ(m_range.cell(2, 0), Variant(""));
    EXPECT_EQ(m_range.cell(2, 9), Variant(""));
    EXPECT_TRUE(m_log.texts().empty());
}

TEST_F(ICellsRangeTest, HeaderCellsAreReadOneByOneAndErrorValuesReadAsEmpty)
{
    EXPECT_EQ(m_range.readCell(1, 1), Variant("#a"));
    EXPECT_EQ(m_range.readCell(3, 4), Variant(12.5));
    EXPECT_EQ(m_range.readCell(4, 2), Variant("")); // "#N/A" has no text form
    EXPECT_EQ(m_range.readCell(0, 1), Variant(""));
}

TEST_F(ICellsRangeTest, HiddenColumnsAreShownForReadingAndHiddenAgainOnce)
{
    m_range.restoreHiddenColumns(); // nothing recorded: nothing happens
    EXPECT_TRUE(columnHidden(3));
    m_range.showHiddenColumns();
    EXPECT_FALSE(columnHidden(3));
    EXPECT_EQ(m_range.m_hiddenColumns, (std::vector<bool>{false, false, true, false}));
    m_range.restoreHiddenColumns();
    EXPECT_TRUE(columnHidden(3));
    EXPECT_FALSE(columnHidden(2));
    IExcel::s_sheet.Columns(3).setHidden(false);
    m_range.restoreHiddenColumns(); // the record is gone: the second call hides nothing
    EXPECT_FALSE(columnHidden(3));
}

TEST_F(ICellsRangeTest, TransientFailuresAreRetriedAndAHiddenRowIsHiddenAgainOnFailure)
{
    int copies = 0;
    platform::excel::application().setCallHook([&](std::string_view member) {
        if (member == "Copy" && ++copies <= 9)
            throw platform::excel::AutomationError(platform::excel::hresult::Fail, "busy");
    });
    EXPECT_EQ(m_range.cell(3, 1), Variant("hidden row")); // the tenth try of the copy succeeds
    EXPECT_TRUE(rowHidden(3));

    platform::excel::application().setCallHook([](std::string_view member) {
        if (member == "Copy")
            throw platform::excel::AutomationError(platform::excel::hresult::Fail, "busy");
    });
    EXPECT_THROW(m_range.loadRow(3), platform::excel::AutomationError);
    platform::excel::application().setCallHook(nullptr);
    EXPECT_TRUE(rowHidden(3));
    EXPECT_EQ(m_range.m_cachedRow, -1);
}

TEST_F(ICellsRangeTest, ARowWithoutUsableTextIsLoggedAndReadsEmpty)
{
    // A copy with fewer tabs than half the range's columns is not taken for the row: nineteen attempts, then the
    // no-data line.
    ICellsRange range = m_range;
    range.m_columnCount = 20;
    EXPECT_FALSE(range.loadRow(2));
    const auto texts = m_log.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "\"Буффера обмена\": не удалось получить данные для строки = 2");
    EXPECT_EQ(texts.size(), 20u);
    EXPECT_EQ(texts.front(), "\"Буффера обмена\": некорректные данные = 2");
    EXPECT_EQ(range.m_cachedRow, -1);
    range.m_columnCount = 4; // nothing was cached: the next read fetches the row again
    EXPECT_EQ(range.cell(2, 1), Variant("one"));
}

TEST_F(ICellsRangeTest, MarkColumnColoursTheHeaderRowsAndCentresTheTitle)
{
    ICellsRange all = IExcel::allCells();
    all.markColumn(2, 4, "Ошибки");
    EXPECT_EQ(IExcel::s_sheet.Cells(2, 2).Value(), Variant("Ошибки"));
    IExcel::s_workbook.Save();
    // Read back by an independent reader: rows 2 and 3 coloured (palette index 22), row 4 not; the title centred
    // in its own cell, its neighbours untouched.
    const std::string seen = testsupport::runFixtureScript("excel_workbooks.py", {"inspect", m_path.string()}).output;
    EXPECT_NE(seen.find("Cells!B2.fill\t\"00FF8080\""), std::string::npos) << seen;
    EXPECT_NE(seen.find("Cells!B3.fill\t\"00FF8080\""), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Cells!B4.fill"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Cells!B2.align\t[\"center\", \"center\"]"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Cells!A2.align"), std::string::npos) << seen;
    EXPECT_THROW(all.markColumn(0, 4, "Ошибки"), platform::excel::AutomationError);
}

} // namespace
} // namespace pellimor
