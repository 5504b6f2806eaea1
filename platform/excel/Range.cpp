// Range: addressing cells, rows and columns, and reading what they hold and show.
#include "platform/excel/Excel.h"

#include "platform/excel/ObjectAccess.h"
#include "platform/excel/Sheet.h"
#include "platform/excel/WorkbookData.h"
#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace platform::excel {

// Looks the sheet up by its index at each call instead of keeping a pointer. Methods that need no
// cell data still call it, for the check alone.
Sheet& Range::sheet() const
{
    WorkbookData& book = attached(m_book);
    if (m_sheet < 0 || m_sheet >= static_cast<int>(book.sheets.size()))
        raise(hresult::Disconnected, "Лист диапазона больше не существует.");
    return *book.sheets[static_cast<std::size_t>(m_sheet)];
}

// Whole rows are recognized by their bounds, not by m_shape, so a range spelled out from the first
// to the last column counts too.
bool Range::entireRows() const
{
    return m_left == 1 && m_right == kMaxColumns;
}
bool Range::entireColumns() const
{
    return m_top == 1 && m_bottom == kMaxRows;
}

void Range::requireSingleCell(const char* member) const
{
    if (m_top != m_bottom || m_left != m_right)
        raise(hresult::NotImplemented,
              std::string(member) + " поддерживается только для одной ячейки (" + Address() + ").");
}

int Range::Row() const
{
    sheet();
    return m_top;
}

int Range::Column() const
{
    sheet();
    return m_left;
}

// Rows 2 to 5 of columns 1 to 3 give "$A$2:$C$5", a single cell "$A$2". It does not call sheet(),
// so error messages can use it freely.
std::string Range::Address() const
{
    std::string a = "$" + columnLetters(m_left) + "$" + std::to_string(m_top);
    if (m_top != m_bottom || m_left != m_right)
        a += ":$" + columnLetters(m_right) + "$" + std::to_string(m_bottom);
    return a;
}

Worksheet Range::Worksheet() const
{
    sheet();
    return excel::Worksheet(m_book, m_sheet);
}

// The rectangle stays the same; only the shape changes, which makes Count() count rows and
// Item(index) return a whole row of the range.
Range Range::Rows() const
{
    application().call("Rows");
    sheet();
    return Range(m_book, m_sheet, m_top, m_left, m_bottom, m_right, Shape::Rows);
}

Range Range::Columns() const
{
    application().call("Columns");
    sheet();
    return Range(m_book, m_sheet, m_top, m_left, m_bottom, m_right, Shape::Columns);
}

// The index counts from 1 at the top of the range: with m_top 5, index 2 is row 6. It is not held
// to m_bottom, so it may reach rows below the range.
Range Range::Rows(int index) const
{
    application().call("Rows");
    sheet();
    const int row = m_top + index - 1;
    checkAddress(row, m_left);
    return Range(m_book, m_sheet, row, m_left, row, m_right, Shape::Rows);
}

Range Range::Columns(int index) const
{
    application().call("Columns");
    sheet();
    const int column = m_left + index - 1;
    checkAddress(m_top, column);
    return Range(m_book, m_sheet, m_top, column, m_bottom, column, Shape::Columns);
}

int Range::Count() const
{
    application().call("Count");
    sheet();
    const long long rows = m_bottom - m_top + 1;
    const long long columns = m_right - m_left + 1;
    // The product is taken in 64 bits: 200000 rows of 16384 columns are 3276800000 cells, more
    // than an int holds, and raise an error instead of wrapping.
    long long n = m_shape == Shape::Rows ? rows : m_shape == Shape::Columns ? columns : rows * columns;
    if (n > 0x7FFFFFFF)
        raise(hresult::ExcelError, "Число ячеек диапазона " + Address() + " не помещается в Count.");
    return static_cast<int>(n);
}

// Positions are relative to the top left cell and limited by the sheet, not by the range. From C5,
// Item(2, 1) is C6 and Item(0, 1) is C4. The sums are 64-bit so that a huge argument reaches the
// check without overflowing.
Range Range::Item(int row, int column) const
{
    application().call("Item");
    sheet();
    const long long r = static_cast<long long>(m_top) + row - 1;
    const long long c = static_cast<long long>(m_left) + column - 1;
    if (r < 1 || r > kMaxRows || c < 1 || c > kMaxColumns)
        raise(hresult::ExcelError, "Item(" + std::to_string(row) + ", " + std::to_string(column) + ") диапазона " +
                                       Address() + " лежит вне листа.");
    return Range(m_book, m_sheet, static_cast<int>(r), static_cast<int>(c), static_cast<int>(r), static_cast<int>(c),
                 Shape::Cells);
}

Range Range::Item(int index) const
{
    if (m_shape == Shape::Rows)
        return Rows(index);
    if (m_shape == Shape::Columns)
        return Columns(index);
    const long long columns = m_right - m_left + 1;
    // Refused before the division, which truncates toward zero: in a range three columns wide,
    // index 0 would become row 1, column 0.
    if (index < 1)
        raise(hresult::ExcelError, "Item(" + std::to_string(index) + ") лежит вне листа.");
    // Cells are numbered along each row, then downward. With three columns, index 5 gives 4 / 3 +
    // 1 = 2 and 4 % 3 + 1 = 2, the second cell of the second row; larger indexes continue below
    // the range.
    return Item(static_cast<int>((index - 1) / columns) + 1, static_cast<int>((index - 1) % columns) + 1);
}

platform::text::Variant Range::Value() const
{
    application().call("Value");
    const Sheet& s = sheet();
    requireSingleCell("Value");
    return m_book->value(s.findCell(m_top, m_left));
}

std::string Range::Text() const
{
    application().call("Text");
    const Sheet& s = sheet();
    requireSingleCell("Text");
    return m_book->displayText(s.findCell(m_top, m_left));
}

// True only when every row or column of the range is hidden; the first visible one ends the
// search. A range covering the whole sheet is judged by its rows, which are tested first.
bool Range::Hidden() const
{
    application().call("Hidden");
    const Sheet& s = sheet();
    if (entireRows()) {
        for (int r = m_top; r <= m_bottom; ++r) {
            const excel::Row* row = s.findRow(r);
            // A row with no record carries no hidden mark, so it counts as visible.
            if (!row || !row->hidden)
                return false;
        }
        return true;
    }
    if (entireColumns()) {
        for (int c = m_left; c <= m_right; ++c) {
            const ColumnSpan* span = s.findColumn(c);
            if (!span)
                return false;
            const std::string* hidden = span->get("hidden");
            const std::string* width = span->get("width");
            // A column is hidden by its attribute or by a width of zero. A width that does not
            // parse is read as 1, which leaves the column visible.
            const bool isHidden = (hidden && (*hidden == "1" || *hidden == "true")) ||
                                  (width && platform::text::parseDouble(*width).value_or(1) == 0);
            if (!isHidden)
                return false;
        }
        return true;
    }
    raise(hresult::ExcelError, "Свойство Hidden есть только у целых строк и столбцов (" + Address() + ").");
}

void Range::Copy() const
{
    application().call("Copy");
    const Sheet& s = sheet();
    const CellRect used = s.usedRange();
    // Whole columns stop at the last used row and whole rows at the last used column, so that the
    // copy does not run to the edge of the sheet. At least one column is kept for whole rows.
    // Other ranges are copied in full, with a line break even for empty rows.
    const int lastRow = entireColumns() ? std::min(m_bottom, used.bottom) : m_bottom;
    const int firstColumn = m_left;
    const int lastColumn = entireRows() ? std::max(used.right, 1) : m_right;
    // Rows of a sheet copy to texts of about the same length: start with room for the previous one.
    static thread_local std::size_t lastLength = 0;
    std::string out;
    // A quarter is added to the previous length, so after 4000 bytes it reserves 5000 and a
    // slightly longer row needs no reallocation.
    out.reserve(lastLength + lastLength / 4);
    for (int r = m_top; r <= lastRow; ++r) {
        m_book->appendRowText(out, s.findRow(r), firstColumn, lastColumn);
        out += "\r\n";
    }
    // Must be taken before the text is moved to the clipboard, after which its length is no longer
    // reliable.
    lastLength = out.size();
    application().Clipboard().setText(std::move(out));
}

} // namespace platform::excel
