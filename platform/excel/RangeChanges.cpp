// Range changes: values, hidden rows and columns, inserted and cleared columns, widths, the active cell.
#include "platform/excel/Excel.h"

#include "platform/excel/ObjectAccess.h"
#include "platform/excel/Sheet.h"
#include "platform/excel/WorkbookData.h"
#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <charconv>

namespace platform::excel {

namespace {

std::string widthText(double width)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, width);
    return std::string(buffer, r.ptr);
}

// Takes the pointer an attribute lookup returns, so a missing attribute (null) counts as off. Both
// spellings of an XML boolean are accepted.
bool isOn(const std::string* value)
{
    return value && (*value == "1" || *value == "true");
}

// Calls `visit(row, cell)` for the cells the sheet holds inside the rectangle, row by row.
template <typename Visit> void forCellsIn(Sheet& sheet, int top, int left, int bottom, int right, Visit visit)
{
    // Both binary searches rely on rows sorted by number and cells sorted by column. Rows and
    // cells the sheet does not hold are skipped at no cost, so a whole-column rectangle is cheap
    // on a small sheet. The iterators stay live across `visit`, so the visitor may change a cell
    // but must not add or remove rows or cells.
    auto row = std::lower_bound(sheet.rows.begin(), sheet.rows.end(), top,
                                [](const excel::Row& r, int n) { return static_cast<int>(r.number) < n; });
    for (; row != sheet.rows.end() && static_cast<int>(row->number) <= bottom; ++row) {
        auto cell = std::lower_bound(row->cells.begin(), row->cells.end(), left,
                                     [](const Cell& c, int col) { return c.column < col; });
        for (; cell != row->cells.end() && cell->column <= right; ++cell)
            visit(*row, *cell);
    }
}

} // namespace

// The members that change cells, rows or columns fetch their sheet here, so the write check comes
// before their first change. Activate uses plain sheet() instead.
Sheet& Range::writableSheet() const
{
    Sheet& s = sheet();
    m_book->requireWritable(s);
    return s;
}

void Range::setValue(const platform::text::Variant& value) const
{
    application().call("Value");
    Sheet& s = writableSheet();
    requireSingleCell("Value");
    using Type = platform::text::Variant::Type;
    // The new content is built completely before the sheet is touched, so a refused value raises
    // with the old cell still intact.
    Cell fresh;
    switch (value.type()) {
    case Type::Empty:
        break;
    case Type::Text:
        // A text of that many bytes or fewer has no more characters than that: only a longer one is counted.
        if (value.asText().size() > 32767 && platform::text::length(value.asText()) > 32767)
            raise(hresult::ExcelError, "Текст длиннее 32767 знаков не помещается в ячейку " + Address() + ".");
        fresh.kind = CellKind::String;
        fresh.value.text = m_book->writtenText(value.asText());
        break;
    case Type::Integer:
    case Type::Floating:
        fresh.kind = CellKind::Number;
        fresh.value.number = *value.toNumber();
        break;
    case Type::Boolean:
        fresh.kind = CellKind::Boolean;
        fresh.value.number = value.asBoolean() ? 1 : 0;
        break;
    case Type::Date:
        fresh.kind = CellKind::Number;
        // The serial counts days in the 1900 system, and the 1904 system starts 1462 days later.
        // Serial 45000 is therefore stored as 43538 in a 1904 workbook. The cell's style is not
        // changed here, so how the number is shown depends on the format already there.
        fresh.value.number = value.asDate().serial - (m_book->date1904 ? 1462 : 0);
        break;
    case Type::Null:
    case Type::Error:
        raise(hresult::ExcelError, "Такое значение нельзя записать в ячейку " + Address() + ".");
    }
    const Cell* existing = s.findCell(m_top, m_left);
    // An empty value drops the cell altogether unless it carries a format. A styled cell has to
    // stay as a blank one, or its fill and borders would vanish with it.
    if (fresh.kind == CellKind::Blank && (!existing || existing->style == 0)) {
        s.removeCell(m_top, m_left);
    } else {
        // Only kind, value and flags are replaced. The style is left alone, so writing a value
        // keeps the cell's format. `existing` is not read after this call, which may add a cell.
        Cell& cell = s.ensureCell(m_top, m_left);
        cell.kind = fresh.kind;
        cell.value = fresh.value;
        cell.flags = 0;
    }
    s.markCell(m_top, m_left, CellChange::Replaced);
    m_book->modified = true;
}

void Range::setHidden(bool hidden) const
{
    application().call("Hidden");
    Sheet& s = writableSheet();
    // Rows are tested first, so a range that is both whole rows and whole columns is handled
    // through its rows.
    if (entireRows()) {
        for (int r = m_top; r <= m_bottom; ++r) {
            excel::Row* row = s.findRow(r);
            // A row the sheet does not hold is already visible. Skipping it avoids creating empty
            // rows just to show them.
            if (!row && !hidden)
                continue;
            excel::Row& target = row ? *row : s.ensureRow(r);
            if (target.hidden != hidden) {
                target.hidden = hidden;
                s.rowsChanged = true;
            }
        }
        return;
    }
    if (!entireColumns())
        raise(hresult::ExcelError, "Свойство Hidden есть только у целых строк и столбцов (" + Address() + ").");
    bool changed = false;
    for (int c = m_left; c <= m_right; ++c) {
        const ColumnSpan* span = s.findColumn(c);
        const std::string* width = span ? span->get("width") : nullptr;
        // A stored width of 0 hides a column as surely as the hidden attribute. A width that
        // cannot be parsed falls back to 1 here, so it does not count as hidden.
        const bool zeroWidth = width && platform::text::parseDouble(*width).value_or(1) == 0;
        const bool was = span && (isOn(span->get("hidden")) || zeroWidth);
        if (was == hidden)
            continue;
        // One span can cover several columns, so column `c` needs its own before an attribute
        // changes. `span` and `width` were read before this point and must not be used after it,
        // as the list of spans may have changed.
        ColumnSpan& own = s.isolateColumn(c);
        if (hidden) {
            own.set("hidden", "1");
        } else {
            own.erase("hidden");
            // With the zero width left in place the column would still count as hidden by the test
            // above, so showing it returns it to the default width.
            if (zeroWidth) {
                own.erase("width");
                own.erase("customWidth");
            }
        }
        changed = true;
    }
    if (changed) {
        s.normaliseColumns();
        s.columnsChanged = true;
    }
}

namespace {

// Clears the held cells of a rectangle for Clear and ClearContents. `touched` is only ever set to
// true, so the caller must start it at false.
void clearCells(Sheet& sheet, int top, int left, int bottom, int right, bool keepFormats, bool& touched)
{
    // Removal waits until the walk is over, because taking cells out during it would invalidate
    // the iterators in forCellsIn.
    std::vector<std::pair<int, int>> removed;
    forCellsIn(sheet, top, left, bottom, right, [&](excel::Row& row, Cell& cell) {
        sheet.markCell(static_cast<int>(row.number), cell.column, CellChange::Replaced);
        touched = true;
        // A styled cell is kept as a blank one when formats must survive. An unstyled one has
        // nothing left to keep and is removed in both modes.
        if (keepFormats && cell.style != 0) {
            cell.kind = CellKind::Blank;
            cell.flags = 0;
        } else {
            removed.emplace_back(static_cast<int>(row.number), cell.column);
        }
    });
    for (const auto& [r, c] : removed)
        sheet.removeCell(r, c);
    sheet.cellsChanged();
}

} // namespace

void Range::Insert(int shift) const
{
    (void)shift;
    application().call("Insert");
    Sheet& s = writableSheet();
    if (!entireColumns())
        raise(hresult::NotImplemented, "Insert поддерживается только для целых столбцов (" + Address() + ").");
    // Both column bounds are inclusive: for B:D the count is 4 - 2 + 1 = 3 new columns, the first
    // at column 2.
    m_book->insertColumns(s, m_left, m_right - m_left + 1);
}

void Range::Clear() const
{
    application().call("Clear");
    Sheet& s = writableSheet();
    bool touched = false;
    clearCells(s, m_top, m_left, m_bottom, m_right, false, touched);
    // A whole column may also hold a default style on its span, apart from its cells, and that has
    // to go too. Smaller ranges leave the column's style alone.
    if (entireColumns()) {
        for (int c = m_left; c <= m_right; ++c) {
            const ColumnSpan* span = s.findColumn(c);
            // Columns without a style are passed over before isolateColumn, so clearing them does
            // not split their spans.
            if (!span || !span->get("style"))
                continue;
            s.isolateColumn(c).erase("style");
            s.columnsChanged = true;
            touched = true;
        }
        s.normaliseColumns();
    }
    if (touched)
        m_book->modified = true;
}

// Differs from Clear in passing true for `keepFormats` and in leaving the column styles as they
// are.
void Range::ClearContents() const
{
    application().call("ClearContents");
    Sheet& s = writableSheet();
    bool touched = false;
    clearCells(s, m_top, m_left, m_bottom, m_right, true, touched);
    if (touched)
        m_book->modified = true;
}

// Answers for the leftmost column only, even when the range has columns of other widths. Hidden
// gives 0 whatever width is stored; a missing or unreadable width gives the default 8.43.
double Range::ColumnWidth() const
{
    application().call("ColumnWidth");
    const Sheet& s = sheet();
    const ColumnSpan* span = s.findColumn(m_left);
    if (span && isOn(span->get("hidden")))
        return 0;
    const std::string* width = span ? span->get("width") : nullptr;
    return width ? platform::text::parseDouble(*width).value_or(8.43) : 8.43;
}

void Range::setColumnWidth(double width) const
{
    application().call("ColumnWidth");
    Sheet& s = writableSheet();
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(width >= 0 && width <= 255))
        raise(hresult::ExcelError, "Ширина столбца " + widthText(width) + " вне пределов 0..255.");
    for (int c = m_left; c <= m_right; ++c) {
        ColumnSpan& span = s.isolateColumn(c);
        span.set("width", widthText(width));
        span.set("customWidth", "1");
        // An explicit width is no longer a fitted one, so the mark that AutoFit leaves is dropped.
        span.erase("bestFit");
        // Width 0 and the hidden attribute are kept in step: 0 hides the column, and any other
        // width shows it again.
        if (width == 0)
            span.set("hidden", "1");
        else
            span.erase("hidden");
    }
    s.normaliseColumns();
    s.columnsChanged = true;
    m_book->modified = true;
}

// Estimates the width from the number of characters in the longest displayed line; no font is
// measured. Columns hidden before the call become visible.
void Range::AutoFit() const
{
    application().call("AutoFit");
    Sheet& s = writableSheet();
    if (!entireColumns())
        raise(hresult::ExcelError, "AutoFit поддерживается только для целых столбцов (" + Address() + ").");
    std::vector<std::size_t> longest(static_cast<std::size_t>(m_right - m_left + 1), 0);
    forCellsIn(s, 1, m_left, kMaxRows, m_right, [&](excel::Row&, Cell& cell) {
        const std::string text = m_book->displayText(&cell);
        std::size_t start = 0;
        // The `<=` lets an empty text or an empty last line pass through once, after which `start`
        // exceeds the size and the loop ends. "ab\ncde" gives lines of 2 and 3 characters, so the
        // longest is 3.
        while (start <= text.size()) {
            auto end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            // A line of no more bytes than the longest so far has no more characters either: it is not counted.
            auto& max = longest[static_cast<std::size_t>(cell.column - m_left)];
            if (end - start > max)
                max = std::max(max, platform::text::length(std::string_view(text).substr(start, end - start)));
            start = end + 1;
        }
    });
    for (int c = m_left; c <= m_right; ++c) {
        const std::size_t chars = longest[static_cast<std::size_t>(c - m_left)];
        ColumnSpan& span = s.isolateColumn(c);
        span.erase("hidden");
        // A column with nothing to show goes back to the default width instead of shrinking to
        // almost nothing.
        if (chars == 0) {
            span.erase("width");
            span.erase("customWidth");
            span.erase("bestFit");
        } else {
            // One character of room is added, then the width is capped at the limit setColumnWidth
            // enforces: 3 characters give 4, and 300 give 255.
            span.set("width", widthText(std::min<double>(255, static_cast<double>(chars) + 1)));
            span.set("customWidth", "1");
            span.set("bestFit", "1");
        }
    }
    // Erasing attributes above can leave a span that says nothing about its columns. Such spans
    // are dropped before the list is normalised.
    std::erase_if(s.columns, [](const ColumnSpan& span) { return span.attributes.empty(); });
    s.normaliseColumns();
    s.columnsChanged = true;
    m_book->modified = true;
}

void Range::Activate() const
{
    application().call("Activate");
    Sheet& s = sheet();
    requireSingleCell("Activate");
    // The active cell is stored per sheet, but only the sheet of the active tab may have it
    // changed here.
    if (m_book->activeTab != m_sheet)
        raise(hresult::ExcelError,
              "Ячейку " + Address() + " нельзя сделать активной: её лист \"" + s.info.name + "\" не активен.");
    s.activeCell = cellReference(m_top, m_left);
}

} // namespace platform::excel
