/*
 * Reads and sets members of workbook objects by their names, and turns texts into the ANSI code
 * page before they reach a cell. The fixture opens a generated workbook and selects its sheet,
 * which the helpers then reach through the static state of IExcel. Objects travel as AutoObject,
 * so the result of one call can be the target of the next. Failures surface as AutomationError
 * with a code, whereas setCellText passes over impossible positions in silence.
 */
#include "reader/AutoHelpers.h"

#include "ReaderWorkbooks.h"
#include "reader/ICellsRange.h"
#include "reader/IExcel.h"
#include "vocabulary/SpecialTags.h"

#include "platform/excel/AutomationError.h"

#include <gtest/gtest.h>

#include <string>

namespace pellimor {
namespace {

using platform::excel::AutomationError;
using platform::excel::Range;

TEST(AutoHelpersTest, TextsPassTheAnsiCodePage)
{
    // The literal is split because a hex escape takes in every hex digit that follows, so the 1
    // would become part of \xB9.
    EXPECT_EQ(toAnsiText("Ошибки №1").bytes, "\xCE\xF8\xE8\xE1\xEA\xE8 \xB9"
                                             "1");
    // Each character that the code page lacks becomes one question mark, while the K and the blank
    // stay.
    EXPECT_EQ(toAnsiText("ΩK 中").bytes, "?K ?");
}

class AutoHelpersWorkbookTest : public readertest::WorkbookTest {
protected:
    void SetUp() override
    {
        WorkbookTest::SetUp();
        // Fatal on failure, since the tests use the static sheet directly.
        ASSERT_TRUE(IExcel::openWorkbook(readertest::makeWorkbook("cells", m_dir, "cells.xlsx").string(), false));
        ASSERT_TRUE(IExcel::selectSheet("Cells", false));
    }

    testsupport::TempDir m_dir;
};

TEST_F(AutoHelpersWorkbookTest, MembersAreCalledByTheirNames)
{
    const AutoObject sheet = IExcel::s_sheet;
    const AutoObject cell = getAutoProperty(sheet, "Cells", 5, 2);
    setAutoProperty(cell, "Value", toAnsiText("Ошибка ΩK"));
    // A text the code page holds whole reaches the cell as it is.
    setAutoProperty(getAutoProperty(sheet, "Cells", 6, 2), "Value", AnsiFitText{"Ошибка ?K №1"});
    EXPECT_EQ(IExcel::s_sheet.Cells(6, 2).Value().toText(), "Ошибка ?K №1");
    // Arguments after the member name are passed on as its index, here the edge whose border is
    // wanted.
    setAutoProperty(getAutoProperty(cell, "Borders", platform::excel::xl::Top), "Weight", platform::excel::xl::Thin);
    setAutoProperty(std::get<Range>(cell).Interior(), "ColorIndex", 22);
    setAutoProperty(getAutoProperty(sheet, "Columns", 2), "ColumnWidth", 40);
    EXPECT_EQ(IExcel::s_sheet.Cells(5, 2).Value().toText(), "Ошибка ?K");
    EXPECT_EQ(IExcel::s_sheet.Columns(2).ColumnWidth(), 40);
    // A range's Item counts from its own first cell.
    const AutoObject item = getAutoProperty(AutoObject(IExcel::s_sheet.Cells(2, 2)), "Item", 2, 3);
    // Counted from B2, row 2 and column 3 give row 2+2-1=3 and column 2+3-1=4, which is D3.
    EXPECT_EQ(std::get<Range>(item).Address(), "$D$3");

    // An unknown name gives the same code for either kind of text, and also when the name exists
    // only on another kind of object. An empty object and an impossible index have codes of their
    // own.
    const struct {
        const char* what;
        std::function<void()> call;
        std::uint32_t hresult;
    } failures[] = {
        {"unknown member", [&] { setAutoProperty(cell, "Valu", toAnsiText("x")); }, 0x80020006},
        {"unknown member for a text", [&] { setAutoProperty(cell, "Valu", AnsiFitText{"x"}); }, 0x80020006},
        {"member of another kind of object", [&] { getAutoProperty(sheet, "Borders", 1); }, 0x80020006},
        {"no object", [&] { getAutoProperty(AutoObject(), "Cells", 1, 1); }, platform::excel::hresult::Fail},
        {"row 0", [&] { getAutoProperty(sheet, "Cells", 0, 1); }, platform::excel::hresult::ExcelError},
    };
    for (const auto& f : failures) {
        // Caught by hand because the code inside the error is compared, not just its type.
        try {
            f.call();
            ADD_FAILURE() << f.what << ": no error";
        } catch (const AutomationError& error) {
            EXPECT_EQ(error.hresult(), f.hresult) << f.what;
        }
    }
}

TEST_F(AutoHelpersWorkbookTest, SetCellTextWritesOnlyRealCells)
{
    ICellsRange range = IExcel::allCells();
    setCellText(range, 0, 1, toAnsiText("never"));
    setCellText(range, 1, -1, toAnsiText("never"));
    // Still counting as saved shows that neither call touched a cell.
    EXPECT_TRUE(IExcel::s_workbook.Saved());
    setCellText(range, 7, 1, toAnsiText(special::error->name));
    // Without a text the cell ends up empty.
    setCellText(range, 1, 1);
    EXPECT_EQ(IExcel::s_sheet.Cells(7, 1).Value().toText(), special::error->name);
    EXPECT_EQ(IExcel::s_sheet.Cells(1, 1).Value().toText(), "");
}

} // namespace
} // namespace pellimor
