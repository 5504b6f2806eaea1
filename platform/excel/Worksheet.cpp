// Worksheet: one sheet of a workbook, and the ranges that address it.
#include "platform/excel/Excel.h"

#include "platform/excel/ObjectAccess.h"
#include "platform/excel/Sheet.h"
#include "platform/excel/WorkbookData.h"

#include <algorithm>

namespace platform::excel {

// Looks the sheet up anew on each call, because the book may have been detached since this object
// was made. m_index counts from 0, the message from 1.
Sheet& Worksheet::sheet() const
{
    WorkbookData& book = attached(m_book);
    if (m_index < 0 || m_index >= static_cast<int>(book.sheets.size()))
        raise(hresult::BadIndex, "Листа с номером " + std::to_string(m_index + 1) + " нет.");
    return *book.sheets[static_cast<std::size_t>(m_index)];
}

std::string Worksheet::Name() const
{
    application().call("Name");
    return sheet().info.name;
}

void Worksheet::Activate() const
{
    application().call("Activate");
    Sheet& s = sheet();
    m_book->activeTab = m_index;
    // Clears the flag on every other sheet too, so sheets that were selected together end with
    // just this one selected.
    for (auto& other : m_book->sheets)
        other->tabSelected = other.get() == &s;
}

namespace {
// Hands a worksheet back unchanged and raises for any other kind of sheet. Most callers drop the
// result and need only the check, which must come before a range is built.
Sheet& cellSheet(Sheet& s)
{
    if (s.info.kind != SheetInfo::Kind::Worksheet)
        raise(hresult::NotImplemented, "Лист " + s.info.name + " не содержит ячеек.");
    return s;
}
} // namespace

// The range runs from 1,1 to the sheet limits, both ends included. Rows() and Columns() without an
// argument cover the same cells; only the shape tells the three apart.
Range Worksheet::Cells() const
{
    application().call("Cells");
    cellSheet(sheet());
    return excel::Range(m_book, m_index, 1, 1, kMaxRows, kMaxColumns, Range::Shape::Cells);
}

Range Worksheet::Cells(int row, int column) const
{
    application().call("Cells");
    cellSheet(sheet());
    checkAddress(row, column);
    return excel::Range(m_book, m_index, row, column, row, column, Range::Shape::Cells);
}

Range Worksheet::UsedRange() const
{
    application().call("UsedRange");
    const CellRect r = cellSheet(sheet()).usedRange();
    return excel::Range(m_book, m_index, r.top, r.left, r.bottom, r.right, Range::Shape::Cells);
}

// The corners may come in any order and may be larger than one cell: the result is the smallest
// rectangle around both. B5 and D2 give B2:D5. The type is written excel::Range because plain
// Range names this method inside the class.
Range Worksheet::Range(const excel::Range& first, const excel::Range& last) const
{
    application().call("Range");
    cellSheet(sheet());
    // Coordinates carry no sheet of their own, so corners from another sheet or book would
    // silently address cells here.
    for (const excel::Range* corner : {&first, &last})
        if (corner->m_book != m_book || corner->m_sheet != m_index)
            raise(hresult::ExcelError, "Углы диапазона должны быть ячейками листа " + sheet().info.name + ".");
    return excel::Range(m_book, m_index, std::min(first.m_top, last.m_top), std::min(first.m_left, last.m_left),
                        std::max(first.m_bottom, last.m_bottom), std::max(first.m_right, last.m_right),
                        excel::Range::Shape::Cells);
}

Range Worksheet::Rows() const
{
    application().call("Rows");
    cellSheet(sheet());
    return excel::Range(m_book, m_index, 1, 1, kMaxRows, kMaxColumns, Range::Shape::Rows);
}

Range Worksheet::Rows(int row) const
{
    application().call("Rows");
    cellSheet(sheet());
    // Only the row is in question; column 1 is passed because the check takes a full address.
    checkAddress(row, 1);
    return excel::Range(m_book, m_index, row, 1, row, kMaxColumns, Range::Shape::Rows);
}

Range Worksheet::Columns() const
{
    application().call("Columns");
    cellSheet(sheet());
    return excel::Range(m_book, m_index, 1, 1, kMaxRows, kMaxColumns, Range::Shape::Columns);
}

Range Worksheet::Columns(int column) const
{
    application().call("Columns");
    cellSheet(sheet());
    checkAddress(1, column);
    return excel::Range(m_book, m_index, 1, column, kMaxRows, column, Range::Shape::Columns);
}

Workbook Worksheet::Parent() const
{
    // Called for its checks alone: a detached book or a bad index raises here instead of giving
    // out a workbook.
    sheet();
    return Workbook(m_book);
}

} // namespace platform::excel
