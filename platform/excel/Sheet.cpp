/*
 * Finds, creates and removes cells, rows and column spans by number, and compares the sheet's
 * present state with the copy kept of its part. Rows and cells are found by binary search, so they
 * must stay ascending; the methods that create them insert at the sorted place. The used rectangle
 * is cached, and ensureCell and removeCell drop it first. markCell gathers cell changes for a
 * save, and markSaved makes the present state the new baseline. The free functions at the end
 * convert between "B5" and numbers.
 */
#include "platform/excel/Sheet.h"

#include <algorithm>

namespace platform::excel {

const std::string* ColumnSpan::get(const std::string& name) const
{
    for (const auto& [n, v] : attributes)
        if (n == name)
            return &v;
    return nullptr;
}

void ColumnSpan::set(const std::string& name, const std::string& value)
{
    for (auto& [n, v] : attributes)
        if (n == name) {
            v = value;
            return;
        }
    // A new name goes to the end, so attributes keep the order in which they were first set.
    attributes.emplace_back(name, value);
}

void ColumnSpan::erase(const std::string& name)
{
    std::erase_if(attributes, [&](const auto& a) { return a.first == name; });
}

const Row* Sheet::findRow(int number) const
{
    // Most sheets list their rows without gaps: the row is then where its number says, without a search.
    if (!rows.empty() && number >= static_cast<int>(rows.front().number)) {
        // With a first row 5 and number 8 the guess is index 3. A gap before the row makes the
        // guess land too far on, and the check of the number then leaves it to the search below.
        const auto guess = static_cast<std::size_t>(number - static_cast<int>(rows.front().number));
        if (guess < rows.size() && static_cast<int>(rows[guess].number) == number)
            return &rows[guess];
    }
    const auto it = std::lower_bound(rows.begin(), rows.end(), number,
                                     [](const Row& r, int n) { return static_cast<int>(r.number) < n; });
    return it != rows.end() && static_cast<int>(it->number) == number ? &*it : nullptr;
}

// The search lives in the const overload; casting const away is allowed because this sheet itself
// is not const.
Row* Sheet::findRow(int number)
{
    return const_cast<Row*>(static_cast<const Sheet*>(this)->findRow(number));
}

// Inserts before the first larger number, which keeps the rows ascending. An insertion moves or
// reallocates rows, so references to rows taken earlier must not be used afterwards.
Row& Sheet::ensureRow(int number)
{
    const auto it = std::lower_bound(rows.begin(), rows.end(), number,
                                     [](const Row& r, int n) { return static_cast<int>(r.number) < n; });
    if (it != rows.end() && static_cast<int>(it->number) == number)
        return *it;
    // The memory for the cells has to be given here: a pmr vector keeps the resource it was
    // constructed with.
    Row row(cellMemory());
    row.number = static_cast<std::uint32_t>(number);
    return *rows.insert(it, std::move(row));
}

const Cell* Sheet::findCell(int row, int column) const
{
    const Row* r = findRow(row);
    if (!r)
        return nullptr;
    const auto it = std::lower_bound(r->cells.begin(), r->cells.end(), column,
                                     [](const Cell& c, int col) { return c.column < col; });
    return it != r->cells.end() && it->column == column ? &*it : nullptr;
}

Cell& Sheet::ensureCell(int row, int column)
{
    // The cache goes before the caller gets a reference to write through. Calling usedRange
    // between this call and that write would cache the old extent again.
    cellsChanged();
    Row& r = ensureRow(row);
    const auto it =
        std::lower_bound(r.cells.begin(), r.cells.end(), column, [](const Cell& c, int col) { return c.column < col; });
    if (it != r.cells.end() && it->column == column)
        return *it;
    // A new cell is blank with the default format, so it does not count as used until the caller
    // fills it.
    Cell cell;
    cell.column = static_cast<std::uint16_t>(column);
    return *r.cells.insert(it, cell);
}

void Sheet::removeCell(int row, int column)
{
    cellsChanged();
    Row* r = findRow(row);
    if (!r)
        return;
    // The row stays even when its last cell goes, and with it its hidden state.
    std::erase_if(r->cells, [&](const Cell& c) { return c.column == column; });
}

CellRect Sheet::usedRange() const
{
    if (m_used)
        return *m_used;
    CellRect rect{0, 0, 0, 0};
    bool any = false;
    for (const Row& row : rows) {
        // Columns are 1-based, so 0 can stand for a row without a used cell.
        int first = 0, last = 0;
        for (const Cell& c : row.cells)
            if (c.used()) {
                first = c.column;
                break;
            }
        if (!first)
            continue;
        for (auto it = row.cells.rbegin(); it != row.cells.rend(); ++it)
            if (it->used()) {
                last = it->column;
                break;
            }
        const int n = static_cast<int>(row.number);
        if (!any) {
            rect = {n, first, n, last};
            any = true;
        } else {
            // Rows ascend, so the latest used row is the lowest so far, and the top set by the
            // first one stays right.
            rect.bottom = n;
            rect.left = std::min(rect.left, first);
            rect.right = std::max(rect.right, last);
        }
    }
    // Used cells B2 and D7 give top 2, left 2, bottom 7, right 4. Without a used cell the default
    // rectangle, A1, is cached.
    m_used = any ? rect : CellRect{};
    return *m_used;
}

// Counts the cells held, blank ones in the default format included.
std::size_t Sheet::cellCount() const
{
    std::size_t n = 0;
    for (const Row& r : rows)
        n += r.cells.size();
    return n;
}

void Sheet::markCell(int row, int column, CellChange change)
{
    // A missing entry is created with value 0, below both kinds of change. A mark can only rise:
    // Restyled becomes Replaced, but a replaced cell that is restyled later stays Replaced.
    auto& mark = changedCells[row][column];
    if (static_cast<int>(mark) < static_cast<int>(change))
        mark = change;
}

void Sheet::markSaved(const std::vector<ColumnInsert>& inserts)
{
    // A row is in the part once it was written: with a used cell, or hidden.
    for (Row& row : rows) {
        // A row once in the part stays marked so, even if its cells are emptied later.
        if (!row.inPart)
            row.inPart = row.hidden ||
                         std::any_of(row.cells.begin(), row.cells.end(), [](const Cell& cell) { return cell.used(); });
        row.partHidden = row.hidden;
    }
    changedCells.clear();
    partColumns = columns;
    columnsChanged = false;
    rowsChanged = false;
    // The old reach of the view moves with the inserts first; the active cell, as it stands now,
    // can then widen it. Zero means that no column was recorded, so nothing is moved.
    if (viewLastColumn > 0 && affects(inserts, info.name))
        viewLastColumn = shiftedColumn(viewLastColumn, info.name, inserts);
    int row = 0, column = 0;
    if (parseCellReference(activeCell, row, column))
        viewLastColumn = std::max(viewLastColumn, column);
    partTabSelected = tabSelected;
    partActiveCell = activeCell;
}

bool Sheet::rowsDiffer() const
{
    for (const Row& row : rows)
        if (row.hidden != row.partHidden)
            return true;
    return false;
}

namespace {

// Neighbouring spans (in column order) with equal attributes become one.
std::vector<ColumnSpan> mergeNeighbours(std::vector<ColumnSpan> spans)
{
    std::vector<ColumnSpan> merged;
    for (auto& span : spans) {
        // Spans 1..3 and 4..6 with equal attributes become 1..6; a gap or any difference keeps
        // them apart. Attributes are compared in order, so the same pairs in another order do not
        // match.
        if (!merged.empty() && merged.back().max + 1 == span.min && merged.back().attributes == span.attributes)
            merged.back().max = span.max;
        else
            merged.push_back(std::move(span));
    }
    return merged;
}

// Spans in one form whatever order their attributes were set in and however they were split.
std::vector<ColumnSpan> canonical(std::vector<ColumnSpan> spans)
{
    // Sorting has to come before merging, which compares attribute lists in order. Spans without
    // attributes are dropped, as they say no more than a missing span.
    for (auto& span : spans)
        std::sort(span.attributes.begin(), span.attributes.end());
    std::erase_if(spans, [](const ColumnSpan& span) { return span.attributes.empty(); });
    return mergeNeighbours(std::move(spans));
}

} // namespace

bool Sheet::columnsDiffer() const
{
    // Both sides are copies, so comparing leaves the order and the split of the real spans alone.
    const auto a = canonical(columns);
    const auto b = canonical(partColumns);
    if (a.size() != b.size())
        return true;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].min != b[i].min || a[i].max != b[i].max || a[i].attributes != b[i].attributes)
            return true;
    return false;
}

const ColumnSpan* Sheet::findColumn(int column) const
{
    for (const auto& span : columns)
        if (span.min <= column && column <= span.max)
            return &span;
    return nullptr;
}

// The reference points into `columns` and holds until spans are next inserted or removed.
ColumnSpan& Sheet::isolateColumn(int column)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        ColumnSpan& span = columns[i];
        if (span.min > column || column > span.max)
            continue;
        if (span.min == column && span.max == column)
            return span;
        // Span 2..10 split at column 5 gives 2..4, 5 and 6..10, each with the same attributes. At
        // column 2 the left piece would be 2..1 and is left out.
        ColumnSpan before = span, middle = span, after = span;
        before.max = column - 1;
        middle.min = middle.max = column;
        after.min = column + 1;
        std::vector<ColumnSpan> pieces;
        if (before.min <= before.max)
            pieces.push_back(before);
        pieces.push_back(middle);
        if (after.min <= after.max)
            pieces.push_back(after);
        // Worked out before the erase, after which `span` no longer refers to the split entry.
        const std::size_t middleIndex = i + (before.min <= before.max ? 1 : 0);
        columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(i));
        columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(i), pieces.begin(), pieces.end());
        return columns[middleIndex];
    }
    ColumnSpan span;
    span.min = span.max = column;
    // The first span that ends at or after the column lies wholly to its right here, as none
    // contains it; inserting before it keeps the order.
    const auto it =
        std::lower_bound(columns.begin(), columns.end(), column, [](const ColumnSpan& s, int c) { return s.max < c; });
    return *columns.insert(it, span);
}

// Joins again what isolateColumn split when the attributes ended up equal. Sorting comes first
// because only neighbours are merged.
void Sheet::normaliseColumns()
{
    std::sort(columns.begin(), columns.end(), [](const ColumnSpan& a, const ColumnSpan& b) { return a.min < b.min; });
    columns = mergeNeighbours(std::move(columns));
}

// `row` and `column` are written only on success, so a caller's defaults survive text that is no
// reference.
bool parseCellReference(std::string_view text, int& row, int& column)
{
    std::size_t i = 0;
    int col = 0;
    // At most three letters are read, in base 26 with A as 1: "AA" is 27 and "XFD" is 24*676 +
    // 6*26 + 4 = 16384, the last column. A fourth letter fails as a digit below.
    while (i < text.size() && i < 3) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        col = col * 26 + (c - 'A' + 1);
        ++i;
    }
    // Refuses text without letters or without anything after them, so that the first digit can be
    // looked at below.
    if (i == 0 || i == text.size() || col > kMaxColumns)
        return false;
    long r = 0;
    const std::size_t digitsStart = i;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // Seven digits at most keep the number within a 32-bit long.
        if (c < '0' || c > '9' || i - digitsStart >= 7)
            return false;
        r = r * 10 + (c - '0');
    }
    // "B05" and "B0" are refused, as is a row past the last one.
    if (text[digitsStart] == '0' || r < 1 || r > kMaxRows)
        return false;
    row = static_cast<int>(r);
    column = col;
    return true;
}

std::string columnLetters(int column)
{
    std::string letters;
    while (column > 0) {
        // There is no digit for zero, hence the minus one: 28 gives B, then (28 - 1) / 26 = 1
        // gives A, so "AB"; 26 gives Z and stops. Zero or less gives an empty text.
        const int rem = (column - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + rem));
        column = (column - 1) / 26;
    }
    return letters;
}

std::string cellReference(int row, int column)
{
    return columnLetters(column) + std::to_string(row);
}

} // namespace platform::excel
