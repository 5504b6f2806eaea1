#include "reader/ErrorWriteBack.h"

#include "catalogue/cfgEncoder.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/SheetKeys.h"
#include "reader/AutoHelpers.h"
#include "reader/BalloonProgress.h"
#include "reader/ICellsRange.h"
#include "reader/IExcel.h"
#include "reader/Messages.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

namespace pellimor {

namespace {

using platform::excel::Range;
namespace xl = platform::excel::xl;

constexpr int kErrorsColumnWidth = 100;
// The most characters a cell holds.
constexpr std::size_t kMaxCellCharacters = 32767;

bool broken(const std::atomic<std::uint8_t>* breakByte)
{
    return breakByte && breakByte->load() != 0;
}

std::string localSheetName(std::string_view code)
{
    return cfgEncoder::getDefine(code);
}

// The sheet whose first error gets the cursor: the first of the main sheets, by their names in the workbook, that
// has errors; empty when none has.
std::string chooseCursorSheet()
{
    for (std::string_view code : {sheetkey::Description, sheetkey::Unit, sheetkey::Interface, sheetkey::Equipments,
                                  sheetkey::Alarms, sheetkey::Signals}) {
        // A code without a Define names no sheet (errors filed under no sheet must not stop the search).
        const std::string name = localSheetName(code);
        if (!name.empty() && hasSheetErrors(name))
            return name;
    }
    return std::string();
}

// Column / cell of the current sheet, by sheet column and row.
Range sheetColumn(std::int32_t column)
{
    return std::get<Range>(getAutoProperty(IExcel::s_sheet, "Columns", column));
}

Range sheetCell(std::int32_t row, std::int32_t column)
{
    return std::get<Range>(getAutoProperty(IExcel::s_sheet, "Cells", row, column));
}

// Empties the errors column and writes its marker (the "#error" code, by which the header matching of the next run
// finds the column) and its title over the sheet's header rows.
void prepareErrorsColumn(ICellsRange& cells, std::int32_t column, std::int32_t firstRow)
{
    sheetColumn(column).Clear();
    setCellText(cells, 1, column, toAnsiText(special::error->name));
    cells.markColumn(column, firstRow, std::string(msg::kErrorsColumnTitle));
}

// Writes one error cell: its text (as the ANSI code page holds it), its fill and its top and bottom borders. A text
// longer than a cell holds (a message quoting a huge value) is cut to the cell, ending in an ellipsis, rather than
// keeping every other row's errors out of the workbook.
void writeErrorCell(const Range& cell, AnsiFitText text)
{
    if (text.utf8.size() <= kMaxCellCharacters) {
        // No more characters than bytes: the text fits the cell as it is.
        setAutoProperty(cell, "Value", text);
    } else {
        AnsiText value = toAnsiText(text.utf8); // one byte a character
        if (value.bytes.size() > kMaxCellCharacters) {
            value.bytes.resize(kMaxCellCharacters - 1);
            value.bytes += platform::text::toCp1251Char(U'\u2026');
        }
        setAutoProperty(cell, "Value", value);
    }
    setAutoProperty(cell.Interior(), "ColorIndex", ICellsRange::kErrorFillColorIndex);
    setAutoProperty(getAutoProperty(cell, "Borders", xl::Top), "Weight", xl::Thin);
    setAutoProperty(getAutoProperty(cell, "Borders", xl::Bottom), "Weight", xl::Thin);
}

} // namespace

void writeErrorsToWorkbook(const _mapSheetCodes& sheetCodes, const std::atomic<std::uint8_t>* breakByte)
{
    BalloonProgress progress(msg::kWriteBackBalloonTitle, platform::win::BalloonKind::Warning, rowsWithErrors());
    const std::string cursorSheet = chooseCursorSheet();
    std::int32_t cursorRow = 0;
    std::int32_t cursorColumn = 0;
    // The errors are written where the collector keeps them; a write-back that ends early gives them back.
    struct TakenErrors {
        RowErrors errors = takeSheetErrors();
        bool written = false;
        ~TakenErrors()
        {
            if (!written)
                restoreSheetErrors(std::move(errors));
        }
    } taken;
    const RowErrors& errors = taken.errors;

    for (const auto& [sheetName, tagSet] : sheetCodes) {
        std::int32_t column = 2;
        bool columnExists = false;
        if (const auto tag = tagSet.find(special::error->name); tag != tagSet.end() && tag->second.column != -1) {
            column = tag->second.column;
            columnExists = true;
        }

        if (!IExcel::selectSheet(sheetName, false)) {
            logMessage(std::string(msg::kWriteBackSheetFailedPrefix) + sheetName + ">.");
            return;
        }
        ICellsRange cells = IExcel::allCells();
        const std::int32_t firstRow = firstDataRow(sheetName, localSheetName);
        if (columnExists) {
            prepareErrorsColumn(cells, column, firstRow);
            setAutoProperty(sheetColumn(column), "ColumnWidth", kErrorsColumnWidth);
        }

        if (errors.hasSheet(sheetName)) {
            if (cursorColumn == 0)
                cursorColumn = column;
            if (!columnExists) {
                // The sheet's columns from B on move one place to the right.
                callAutoMethod(sheetColumn(column), "Insert", column);
                setAutoProperty(sheetColumn(column), "ColumnWidth", kErrorsColumnWidth);
                prepareErrorsColumn(cells, column, firstRow);
            }
            bool firstCell = true;
            RowErrors::SheetRows rows = errors.rowsOf(sheetName);
            std::int32_t row = 0;
            std::string_view text;
            // Each distinct message passes the code page once, however many rows carry it.
            while (rows.next(row, text, platform::text::throughCp1251)) {
                // A row number no sheet has (a row before the first, or one filed for no row) cannot be shown
                // beside its row; its messages stay in the log, and the other rows are still written.
                if (row < 1) {
                    logMessage(msg::WARNING_ERRORS_ROW_NOT_WRITTEN_P2, {sheetName, row});
                    continue;
                }
                if (cursorRow == 0 && sheetName == cursorSheet)
                    cursorRow = row;
                const Range cell = sheetCell(row, column);
                if (firstCell) {
                    if (IExcel::s_sheet)
                        IExcel::s_sheet.Activate();
                    cell.Activate();
                    firstCell = false;
                }
                writeErrorCell(cell, AnsiFitText{text});
                progress.stepDone();
                if (broken(breakByte))
                    return;
            }
            sheetColumn(column).AutoFit();
        } else if (columnExists) {
            sheetColumn(column).AutoFit();
            setAutoProperty(sheetColumn(column), "ColumnWidth", 0);
        }
        if (broken(breakByte))
            return;
    }

    if (!cursorSheet.empty() && cursorRow != 0 && cursorColumn != 0 && IExcel::selectSheet(cursorSheet, false)) {
        if (IExcel::s_sheet)
            IExcel::s_sheet.Activate();
        sheetCell(cursorRow, cursorColumn).Activate();
    }
    resetErrors(false);
    taken.written = true;
}

} // namespace pellimor
