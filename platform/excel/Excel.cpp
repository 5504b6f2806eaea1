/*
 * Implements the automation objects over shared WorkbookData. Worksheet, Range, Sheets and
 * Workbook hold a shared pointer to a book plus indexes or coordinates, and they look the data up
 * again at each use, so an object whose book was closed or reloaded fails with an error and does
 * not touch stale data. Application owns the list of open books and the active one; replacing or
 * dropping a book sets its detached flag first. Changing methods go through writableSheet, edit
 * the sheet, and then record the change on the sheet or the book, which saveChangedWorkbooks
 * relies on.
 */
#include "platform/excel/Excel.h"

#include "platform/excel/Sheet.h"
#include "platform/excel/WorkbookData.h"
#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>

namespace platform::excel {

namespace {

// Being noreturn, it can end a function that has a result to return, as in Range::Hidden and
// Sheets::Item.
[[noreturn]] void raise(std::uint32_t code, const std::string& message) { throw AutomationError(code, message); }

// The gate from an object to its data. An object without a book fails with Fail, one whose book
// was replaced or closed with Disconnected. The shared pointer keeps the old data alive, so
// reading the flag is valid even after the book has left the open list.
WorkbookData& attached(const std::shared_ptr<WorkbookData>& book)
{
    if (!book)
        raise(hresult::Fail, "Объект Excel не задан.");
    if (book->detached)
        raise(hresult::Disconnected, "Книга " + book->name + " закрыта или загружена заново: объект больше не действителен.");
    return *book;
}

// Rows and columns count from 1, and both upper limits are included.
void checkAddress(int row, int column)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        raise(hresult::ExcelError, "Ячейка (" + std::to_string(row) + ", " + std::to_string(column) +
                                       ") лежит вне листа: строки 1.." + std::to_string(kMaxRows) + ", столбцы 1.." +
                                       std::to_string(kMaxColumns) + ".");
}

} // namespace

// ---- Clipboard ------------------------------------------------------------------------------------------------------

std::string Clipboard::text() const
{
    // The copy for the caller is made while the lock is held, so a setText from another thread
    // cannot change the text halfway.
    std::lock_guard lock(m_mutex);
    return m_text;
}

void Clipboard::setText(std::string text)
{
    std::lock_guard lock(m_mutex);
    m_text = std::move(text);
}

// ---- Worksheet ------------------------------------------------------------------------------------------------------

Sheet& Worksheet::sheet() const
{
    WorkbookData& book = attached(m_book);
    // m_index counts from 0, while messages and Sheets::Item count from 1, hence the + 1 in the
    // text.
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
    // Has to come before the uses of m_book below, since it is what rejects a missing or detached
    // book.
    Sheet& s = sheet();
    m_book->activeTab = m_index;
    // Leaves this sheet as the only selected tab, in step with activeTab.
    for (auto& other : m_book->sheets)
        other->tabSelected = other.get() == &s;
}

namespace {
// Lets only worksheets through; the cell, row and column members of Worksheet use it before they
// build a range.
Sheet& cellSheet(Sheet& s)
{
    if (s.info.kind != SheetInfo::Kind::Worksheet)
        raise(hresult::NotImplemented, "Лист " + s.info.name + " не содержит ячеек.");
    return s;
}
} // namespace

Range Worksheet::Cells() const
{
    application().call("Cells");
    cellSheet(sheet());
    // The range covers the whole sheet. The shape does not change the area; it decides what Count
    // counts and what Item(index) steps through.
    return Range(m_book, m_index, 1, 1, kMaxRows, kMaxColumns, Range::Shape::Cells);
}

Range Worksheet::Cells(int row, int column) const
{
    application().call("Cells");
    cellSheet(sheet());
    checkAddress(row, column);
    return Range(m_book, m_index, row, column, row, column, Range::Shape::Cells);
}

Range Worksheet::UsedRange() const
{
    application().call("UsedRange");
    // The rectangle is taken at this moment: a range obtained earlier does not grow when cells are
    // added later.
    const CellRect r = cellSheet(sheet()).usedRange();
    return Range(m_book, m_index, r.top, r.left, r.bottom, r.right, Range::Shape::Cells);
}

Range Worksheet::Rows() const
{
    application().call("Rows");
    cellSheet(sheet());
    return Range(m_book, m_index, 1, 1, kMaxRows, kMaxColumns, Range::Shape::Rows);
}

Range Worksheet::Rows(int row) const
{
    application().call("Rows");
    cellSheet(sheet());
    // Column 1 is always valid, so in effect this checks the row alone.
    checkAddress(row, 1);
    return Range(m_book, m_index, row, 1, row, kMaxColumns, Range::Shape::Rows);
}

Range Worksheet::Columns() const
{
    application().call("Columns");
    cellSheet(sheet());
    return Range(m_book, m_index, 1, 1, kMaxRows, kMaxColumns, Range::Shape::Columns);
}

Range Worksheet::Columns(int column) const
{
    application().call("Columns");
    cellSheet(sheet());
    checkAddress(1, column);
    return Range(m_book, m_index, 1, column, kMaxRows, column, Range::Shape::Columns);
}

Workbook Worksheet::Parent() const
{
    // Called for its checks only, so that a dead object does not hand out its workbook.
    sheet();
    return Workbook(m_book);
}

// ---- Range ------------------------------------------------------------------------------------------------------------

Sheet& Range::sheet() const
{
    WorkbookData& book = attached(m_book);
    // The same test as in Worksheet::sheet, but with another code: a range was made from a sheet
    // that existed, so a missing one means the object has gone stale.
    if (m_sheet < 0 || m_sheet >= static_cast<int>(book.sheets.size()))
        raise(hresult::Disconnected, "Лист диапазона больше не существует.");
    return *book.sheets[static_cast<std::size_t>(m_sheet)];
}

// Judged by the coordinates and not by the shape, so Cells() for the whole sheet counts both as
// entire rows and as entire columns. Hidden and setHidden test rows first and then treat such a
// range as rows.
bool Range::entireRows() const { return m_left == 1 && m_right == kMaxColumns; }
bool Range::entireColumns() const { return m_top == 1 && m_bottom == kMaxRows; }

void Range::requireSingleCell(const char* member) const
{
    if (m_top != m_bottom || m_left != m_right)
        raise(hresult::NotImplemented, std::string(member) + " поддерживается только для одной ячейки (" + Address() + ").");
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

std::string Range::Address() const
{
    // Gives "$B$3" for one cell and "$B$3:$D$5" for more. It does not look at the sheet, so error
    // messages can use it freely.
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

Range Range::Rows(int index) const
{
    application().call("Rows");
    sheet();
    // The index is relative to the range: Rows(2) of a range starting at row 5 is row 6. It may
    // point outside the range as long as it stays on the sheet, and 0 means the row above.
    const int row = m_top + index - 1;
    checkAddress(row, m_left);
    return Range(m_book, m_sheet, row, m_left, row, m_right, Shape::Rows);
}

Range Range::Columns(int index) const
{
    application().call("Columns");
    sheet();
    // Relative in the same way as Rows(index), counted from the left column of the range.
    const int column = m_left + index - 1;
    checkAddress(m_top, column);
    return Range(m_book, m_sheet, m_top, column, m_bottom, column, Shape::Columns);
}

int Range::Count() const
{
    application().call("Count");
    sheet();
    // Kept in 64 bits because rows times columns of a large range exceeds an int; the limit is
    // tested before the result is narrowed.
    const long long rows = m_bottom - m_top + 1;
    const long long columns = m_right - m_left + 1;
    long long n = m_shape == Shape::Rows ? rows : m_shape == Shape::Columns ? columns : rows * columns;
    if (n > 0x7FFFFFFF)
        raise(hresult::ExcelError, "Число ячеек диапазона " + Address() + " не помещается в Count.");
    return static_cast<int>(n);
}

Range Range::Item(int row, int column) const
{
    application().call("Item");
    sheet();
    // Computed in 64 bits so that a huge argument ends in the error below instead of wrapping
    // round to a valid address. Item(1, 1) is the top left cell, and cells outside the range are
    // allowed.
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
    // Refused here because the arithmetic below would turn 0 into row 1, column 0, the neighbour
    // on the left.
    if (index < 1)
        raise(hresult::ExcelError, "Item(" + std::to_string(index) + ") лежит вне листа.");
    // Counts along each row and then down. In a range three columns wide, index 5 gives 4 / 3 + 1
    // = 2 and 4 % 3 + 1 = 2, the middle cell of the second row; indexes past the end go on below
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

bool Range::Hidden() const
{
    application().call("Hidden");
    const Sheet& s = sheet();
    if (entireRows()) {
        // True only when all the rows are hidden. A row the sheet has no entry for is visible, so
        // the loop ends at the first such row.
        for (int r = m_top; r <= m_bottom; ++r) {
            const excel::Row* row = s.findRow(r);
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
            // A column counts as hidden by its attribute or by a width of 0. A width that cannot
            // be read is taken as 1, and so as visible.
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
    // Whole columns are cut at the last used row, so copying a column does not produce a line for
    // each row of the sheet. A range that lies entirely below the used rows gives an empty text.
    const int lastRow = entireColumns() ? std::min(m_bottom, used.bottom) : m_bottom;
    const int firstColumn = m_left;
    // Whole rows end at the last used column, but keep at least column 1.
    const int lastColumn = entireRows() ? std::max(used.right, 1) : m_right;
    // Rows of a sheet copy to texts of about the same length: start with room for the previous one.
    static thread_local std::size_t lastLength = 0;
    std::string out;
    // A quarter more than last time, so a slightly longer row still fits without a new allocation.
    out.reserve(lastLength + lastLength / 4);
    for (int r = m_top; r <= lastRow; ++r) {
        m_book->appendRowText(out, s.findRow(r), firstColumn, lastColumn);
        // Each row ends with a line break, the last one included.
        out += "\r\n";
    }
    // Must be read before the text is moved away in the next line.
    lastLength = out.size();
    application().Clipboard().setText(std::move(out));
}

// ---- Sheets, Workbook, Workbooks ------------------------------------------------------------------------------------

int Sheets::Count() const
{
    application().call("Count");
    return static_cast<int>(attached(m_book).sheets.size());
}

Worksheet Sheets::Item(int index) const
{
    application().call("Item");
    WorkbookData& book = attached(m_book);
    if (index < 1 || index > static_cast<int>(book.sheets.size()))
        raise(hresult::BadIndex, "Листа с номером " + std::to_string(index) + " в книге " + book.name + " нет.");
    // Turns the caller's count from 1 into the index from 0 that Worksheet keeps.
    return Worksheet(m_book, index - 1);
}

Worksheet Sheets::Item(const std::string& name) const
{
    application().call("Item");
    WorkbookData& book = attached(m_book);
    // Names match without regard to case.
    for (std::size_t i = 0; i < book.sheets.size(); ++i)
        if (platform::text::equalsIgnoreCase(book.sheets[i]->info.name, name))
            return Worksheet(m_book, static_cast<int>(i));
    raise(hresult::BadIndex, "Листа с именем " + name + " в книге " + book.name + " нет.");
}

WorkbookData& Workbook::data() const { return attached(m_book); }

std::string Workbook::FullName() const
{
    application().call("FullName");
    return data().fullName;
}

std::string Workbook::Name() const
{
    application().call("Name");
    return data().name;
}

void Workbook::Activate() const
{
    application().call("Activate");
    // Checks the book first, so a closed one cannot become the active book.
    data();
    application().setActive(m_book);
}

Worksheet Workbook::ActiveSheet() const
{
    application().call("ActiveSheet");
    return Worksheet(m_book, data().activeTab);
}

excel::Sheets Workbook::Sheets() const
{
    application().call("Sheets");
    data();
    return excel::Sheets(m_book);
}

int Workbooks::Count() const
{
    application().call("Count");
    // Counts the list as it stands; comparing the books with their files is done by
    // Application::Workbooks.
    return static_cast<int>(application().openBooks().size());
}

Workbook Workbooks::Item(int index) const
{
    application().call("Item");
    auto& books = application().openBooks();
    if (index < 1 || index > static_cast<int>(books.size()))
        raise(hresult::BadIndex, "Книги с номером " + std::to_string(index) + " нет: открыто " +
                                     std::to_string(books.size()) + ".");
    return Workbook(books[static_cast<std::size_t>(index - 1)]);
}

Workbook Workbooks::Open(const std::string& fileName, int updateLinks)
{
    (void)updateLinks;
    Application& app = application();
    app.call("Open");
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(fileName, ec);
    if (ec || fileName.empty())
        raise(hresult::ExcelError, "Файл <" + fileName + "> не найден.");
    // Removes "." and ".." steps, so that different spellings of one path compare equal to the
    // stored full name. This works on the text alone and does not resolve links.
    path = path.lexically_normal();
    const std::string full = path.string();
    auto& books = app.openBooks();
    for (auto& book : books) {
        if (book->fullName == full) {
            // The book is already open. It is used again as it is while its file keeps the
            // identity it had at loading.
            const auto now = identityOf(path);
            if (!now || *now != book->identity) {
                // Loaded before the old book is detached: if loading throws, the open book and the
                // objects that refer to it stay as they were.
                auto fresh = WorkbookData::load(path);
                book->detached = true;
                book = fresh;
            }
            app.setActive(book);
            return Workbook(book);
        }
        // Two open books may not share a file name even when their folders differ. The comparison
        // ignores case.
        if (platform::text::equalsIgnoreCase(book->name, path.filename().string()))
            raise(hresult::ExcelError, "Невозможно открыть две книги с одинаковым именем <" + book->name +
                                           ">: книга с этим именем уже открыта из другой папки (" + book->fullName +
                                           ").");
    }
    // A failed load leaves through the exception, with the open list and the active book
    // unchanged.
    auto book = WorkbookData::load(path);
    books.push_back(book);
    app.setActive(book);
    return Workbook(book);
}

// ---- Application ------------------------------------------------------------------------------------------------------

Workbooks Application::Workbooks()
{
    call("Workbooks");
    for (std::size_t i = 0; i < m_books.size();) {
        auto& book = m_books[i];
        // Brings the open books in line with the disk. An unchanged file keeps its book, a changed
        // one is loaded again into the same slot, and one that is missing or unreadable has its
        // book closed.
        const auto now = identityOf(book->fullName);
        if (now && *now == book->identity) {
            ++i;
            continue;
        }
        std::shared_ptr<WorkbookData> fresh;
        if (now) {
            try {
                fresh = WorkbookData::load(book->fullName);
            } catch (const AutomationError&) {
                // The file no longer reads as a workbook: close ours; Open will report why.
            }
        }
        // Set in both cases, reloaded or closed, so that attached rejects the objects made from
        // the old data.
        book->detached = true;
        // Asked before the slot changes, because book is a reference into m_books and would no
        // longer name the old data.
        const bool wasActive = m_active == book;
        if (fresh) {
            book = fresh;
            if (wasActive)
                m_active = fresh;
            ++i;
        } else {
            if (wasActive)
                m_active.reset();
            // Ends the life of the reference book. The index stays put, since the following book
            // moves into this position.
            m_books.erase(m_books.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Needs the namespace, because inside this class the plain name means the method.
    return excel::Workbooks();
}

Workbook Application::ActiveWorkbook() const
{
    call("ActiveWorkbook");
    // The caller gets an object without a book, not an error; using it for data then fails in
    // attached.
    if (!m_active || m_active->detached)
        return Workbook();
    return Workbook(m_active);
}

Worksheet Application::ActiveSheet() const
{
    call("ActiveSheet");
    if (!m_active || m_active->detached)
        return Worksheet();
    return Worksheet(m_active, m_active->activeTab);
}

Sheets Application::Sheets() const
{
    call("Sheets");
    if (!m_active || m_active->detached)
        raise(hresult::ExcelError, "Нет активной книги.");
    return excel::Sheets(m_active);
}

void Application::setVisible(bool visible)
{
    call("Visible");
    m_visible = visible;
}

void Application::setEnableEvents(bool enable)
{
    call("EnableEvents");
    m_enableEvents = enable;
}

void Application::setCallHook(std::function<void(std::string_view member)> hook) { m_hook = std::move(hook); }

void Application::reset()
{
    // Objects may still share these books after the list is cleared, and the flag is all that
    // tells them so.
    for (auto& book : m_books)
        book->detached = true;
    m_books.clear();
    m_active.reset();
    m_visible = false;
    m_enableEvents = true;
    m_clipboard.setText({});
    m_hook = nullptr;
}

Application& application()
{
    static Application instance;
    return instance;
}

} // namespace platform::excel

// ---- changes ----------------------------------------------------------------------------------------------------------

namespace platform::excel {

namespace {

// Limits restyle, which creates an entry for each cell it covers, including cells the sheet did
// not hold.
constexpr long long kMaxCellsPerCall = 1'000'000;

std::string widthText(double width)
{
    char buffer[32];
    // Writes the shortest text that reads back as the same number, with a point whatever the
    // locale: 8.43 stays "8.43". Such a text takes at most 24 characters, so the buffer suffices.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, width);
    return std::string(buffer, r.ptr);
}

// Attributes may spell a true value either way; a missing attribute counts as off.
bool isOn(const std::string* value) { return value && (*value == "1" || *value == "true"); }

// The file format's name for one of Excel's constants, or nullptr.
struct Named {
    int constant;
    const char* name;
};
// The result points to a string literal from the table, so it stays valid after the table itself
// is gone.
const char* nameOf(std::initializer_list<Named> table, int constant)
{
    for (const auto& entry : table)
        if (entry.constant == constant)
            return entry.name;
    return nullptr;
}

// Calls `visit(row, cell)` for the cells the sheet holds inside the rectangle, row by row.
template <typename Visit>
void forCellsIn(Sheet& sheet, int top, int left, int bottom, int right, Visit visit)
{
    // The binary searches rely on rows sorted by number and cells sorted by column. The visitor
    // may change a cell but must not add or remove any, as that would invalidate the iterators;
    // clearCells collects its removals for this reason.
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

// The entry to the sheet for changing methods; a sheet that requireWritable refuses is left before
// anything has changed.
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
    // The new content is prepared aside and copied in at the end, so a refused value leaves the
    // cell as it was.
    Cell fresh;
    switch (value.type()) {
    case Type::Empty:
        break;
    case Type::Text:
        // 32767 is Excel's limit for a cell: a text of exactly that length is accepted, one more
        // is refused.
        if (platform::text::length(value.asText()) > 32767)
            raise(hresult::ExcelError, "Текст длиннее 32767 знаков не помещается в ячейку " + Address() + ".");
        fresh.kind = CellKind::String;
        // The index is taken before the text is appended: with 10 strings in the table the new one
        // gets index 10. Equal texts are not looked up, so each write adds an entry.
        fresh.value.text = static_cast<std::uint32_t>(m_book->strings.size());
        m_book->strings.push_back(value.asText());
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
        // A book in the 1904 date system counts from a day 1462 later, so serial 45000 is stored
        // there as 43538.
        fresh.value.number = value.asDate().serial - (m_book->date1904 ? 1462 : 0);
        break;
    case Type::Null:
    case Type::Error:
        raise(hresult::ExcelError, "Такое значение нельзя записать в ячейку " + Address() + ".");
    }
    const Cell* existing = s.findCell(m_top, m_left);
    // An empty value in a cell without formatting needs no entry at all. A cell with a style stays
    // as a blank one, so that its look survives.
    if (fresh.kind == CellKind::Blank && (!existing || existing->style == 0)) {
        s.removeCell(m_top, m_left);
    } else {
        Cell& cell = s.ensureCell(m_top, m_left);
        // The style is left out on purpose: writing a value keeps the formatting of the cell.
        cell.kind = fresh.kind;
        cell.value = fresh.value;
        cell.flags = 0;
    }
    // Marked also when the cell was removed, since its disappearance is a change too.
    s.markCell(m_top, m_left, CellChange::Replaced);
    m_book->modified = true;
}

void Range::setHidden(bool hidden) const
{
    application().call("Hidden");
    Sheet& s = writableSheet();
    if (entireRows()) {
        for (int r = m_top; r <= m_bottom; ++r) {
            excel::Row* row = s.findRow(r);
            // A row without an entry is visible already, so showing it must not create one; hiding
            // does need an entry.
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
        const bool zeroWidth = width && platform::text::parseDouble(*width).value_or(1) == 0;
        // Worked out as plain values before isolateColumn, which may rearrange the spans that the
        // pointers refer to. Columns already in the wanted state are skipped.
        const bool was = span && (isOn(span->get("hidden")) || zeroWidth);
        if (was == hidden)
            continue;
        // A span can cover several columns, so this one gets its own and its neighbours keep their
        // attributes.
        ColumnSpan& own = s.isolateColumn(c);
        if (hidden) {
            own.set("hidden", "1");
        } else {
            own.erase("hidden");
            // Removing "hidden" alone would not show the column, because a width of 0 counts as
            // hidden too. Without the width it falls back to the default.
            if (zeroWidth) {
                own.erase("width");
                own.erase("customWidth");
            }
        }
        changed = true;
    }
    if (changed) {
        // Runs after the loop, as the loop may have split spans, and only when at least one column
        // really changed.
        s.normaliseColumns();
        s.columnsChanged = true;
    }
}

void Range::restyle(const char* member, const std::function<std::uint32_t(std::uint32_t)>& derive) const
{
    application().call(member);
    Sheet& s = writableSheet();
    // Widened before multiplying, so that a whole sheet reaches the limit check with its true cell
    // count.
    const long long cells = static_cast<long long>(m_bottom - m_top + 1) * (m_right - m_left + 1);
    if (cells > kMaxCellsPerCall)
        raise(hresult::NotImplemented, std::string(member) + " для диапазона " + Address() + " из " +
                                           std::to_string(cells) + " ячеек не поддерживается.");
    // Remembers the new style for each old one. A thousand cells with two different styles call
    // derive only twice and share the two results.
    std::map<std::uint32_t, std::uint32_t> derived;
    for (int r = m_top; r <= m_bottom; ++r)
        for (int c = m_left; c <= m_right; ++c) {
            const Cell* existing = s.findCell(r, c);
            // A cell the sheet does not hold has style 0, so it is derived from the default
            // formatting.
            const std::uint32_t old = existing ? existing->style : 0;
            auto it = derived.find(old);
            if (it == derived.end())
                it = derived.emplace(old, derive(old)).first;
            Cell& cell = s.ensureCell(r, c);
            cell.style = it->second;
            // A cell created just now has no earlier state to restyle and is marked as replaced.
            // The pointer existing is only tested for null here, as ensureCell may have moved the
            // cells.
            s.markCell(r, c, existing ? CellChange::Restyled : CellChange::Replaced);
        }
    m_book->modified = true;
}

void Interior::setColorIndex(int colorIndex)
{
    // May be null for a range without a book. That does no harm, because restyle checks the book
    // before it calls the function that uses the pointer.
    WorkbookData* book = m_range.m_book.get();
    m_range.restyle("ColorIndex", [&](std::uint32_t xf) { return book->styles.withFill(xf, colorIndex); });
}

excel::Interior Range::Interior() const
{
    application().call("Interior");
    sheet();
    return excel::Interior(*this);
}

excel::Border Range::Borders(int index) const
{
    application().call("Borders");
    sheet();
    // The constants for an edge and for a plain side lead to the same border.
    const char* edge = nameOf({{xl::EdgeLeft, "left"}, {xl::Left, "left"}, {xl::EdgeTop, "top"}, {xl::Top, "top"},
                               {xl::EdgeBottom, "bottom"}, {xl::Bottom, "bottom"}, {xl::EdgeRight, "right"},
                               {xl::Right, "right"}},
                              index);
    if (!edge)
        raise(hresult::BadIndex, "Borders(" + std::to_string(index) + "): такой границы нет.");
    return excel::Border(*this, edge);
}

void Border::setWeight(int weight)
{
    const char* style =
        nameOf({{xl::Hairline, "hair"}, {xl::Thin, "thin"}, {xl::Medium, "medium"}, {xl::Thick, "thick"}}, weight);
    // Checked before restyle, so an unknown weight changes no cell.
    if (!style)
        raise(hresult::ExcelError, "Weight " + std::to_string(weight) + ": такой толщины линии нет.");
    WorkbookData* book = m_range.m_book.get();
    m_range.restyle("Weight", [&](std::uint32_t xf) { return book->styles.withBorder(xf, m_edge, style); });
}

void Range::setHorizontalAlignment(int alignment) const
{
    // Translates the constant into the word that the style's "horizontal" attribute takes; an
    // unknown constant is refused before any cell is touched.
    const char* value = nameOf({{xl::Center, "center"}, {xl::Left, "left"}, {xl::Right, "right"}, {1, "general"},
                                {-4130, "justify"}, {-4117, "distributed"}, {5, "fill"}, {7, "centerContinuous"}},
                               alignment);
    if (!value)
        raise(hresult::ExcelError, "HorizontalAlignment " + std::to_string(alignment) + ": такого выравнивания нет.");
    restyle("HorizontalAlignment",
            [&](std::uint32_t xf) { return m_book->styles.withAlignment(xf, "horizontal", value); });
}

void Range::setVerticalAlignment(int alignment) const
{
    // A separate table, since the two directions accept different constants: Top and Bottom are
    // valid here, Left and Right are not.
    const char* value = nameOf({{xl::Center, "center"}, {xl::Top, "top"}, {xl::Bottom, "bottom"}, {-4130, "justify"},
                                {-4117, "distributed"}},
                               alignment);
    if (!value)
        raise(hresult::ExcelError, "VerticalAlignment " + std::to_string(alignment) + ": такого выравнивания нет.");
    restyle("VerticalAlignment", [&](std::uint32_t xf) { return m_book->styles.withAlignment(xf, "vertical", value); });
}

namespace {

// Shared by Clear and ClearContents. It sets touched when it meets a cell and never resets it, so
// the caller must start it as false.
void clearCells(Sheet& sheet, int top, int left, int bottom, int right, bool keepFormats, bool& touched)
{
    // Removing a cell during the walk would break the iterators of forCellsIn, so the addresses
    // are gathered first.
    std::vector<std::pair<int, int>> removed;
    forCellsIn(sheet, top, left, bottom, right, [&](excel::Row& row, Cell& cell) {
        sheet.markCell(static_cast<int>(row.number), cell.column, CellChange::Replaced);
        touched = true;
        // Only a cell with a style of its own is worth keeping as a blank; one with style 0 goes
        // even when formats are kept.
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
    // Inserts as many columns as the range is wide: for C:D this is 2 columns at column 3.
    m_book->insertColumns(s, m_left, m_right - m_left + 1);
}

void Range::Clear() const
{
    application().call("Clear");
    Sheet& s = writableSheet();
    bool touched = false;
    clearCells(s, m_top, m_left, m_bottom, m_right, false, touched);
    // Formatting can also sit on the column itself, where clearing the cells does not reach it.
    if (entireColumns()) {
        for (int c = m_left; c <= m_right; ++c) {
            const ColumnSpan* span = s.findColumn(c);
            // Skipped so that a column without a style does not get its span split for nothing.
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

void Range::ClearContents() const
{
    application().call("ClearContents");
    Sheet& s = writableSheet();
    bool touched = false;
    clearCells(s, m_top, m_left, m_bottom, m_right, true, touched);
    if (touched)
        m_book->modified = true;
}

double Range::ColumnWidth() const
{
    application().call("ColumnWidth");
    const Sheet& s = sheet();
    // For a range of several columns the leftmost one answers.
    const ColumnSpan* span = s.findColumn(m_left);
    if (span && isOn(span->get("hidden")))
        return 0;
    const std::string* width = span ? span->get("width") : nullptr;
    // 8.43 is Excel's standard width, used when the column has no width or an unreadable one.
    return width ? platform::text::parseDouble(*width).value_or(8.43) : 8.43;
}

void Range::setColumnWidth(double width) const
{
    application().call("ColumnWidth");
    Sheet& s = writableSheet();
    // Written as a negation so that NaN, for which both comparisons are false, is refused as well.
    if (!(width >= 0 && width <= 255))
        raise(hresult::ExcelError, "Ширина столбца " + widthText(width) + " вне пределов 0..255.");
    for (int c = m_left; c <= m_right; ++c) {
        ColumnSpan& span = s.isolateColumn(c);
        span.set("width", widthText(width));
        span.set("customWidth", "1");
        span.erase("bestFit");
        // Keeps the attribute in step with the width: 0 hides the column and any other width shows
        // it again.
        if (width == 0)
            span.set("hidden", "1");
        else
            span.erase("hidden");
    }
    s.normaliseColumns();
    s.columnsChanged = true;
    m_book->modified = true;
}

void Range::AutoFit() const
{
    application().call("AutoFit");
    Sheet& s = writableSheet();
    if (!entireColumns())
        raise(hresult::ExcelError, "AutoFit поддерживается только для целых столбцов (" + Address() + ").");
    // One maximum for each column of the range, at index column - m_left.
    std::vector<std::size_t> longest(static_cast<std::size_t>(m_right - m_left + 1), 0);
    forCellsIn(s, 1, m_left, kMaxRows, m_right, [&](excel::Row&, Cell& cell) {
        const std::string text = m_book->displayText(&cell);
        std::size_t start = 0;
        // Measures line by line, so "ab\ncde" counts as 3 and not 6. The start passes the end of
        // the text after the last line, which finishes the loop; an empty text makes one pass with
        // length 0.
        while (start <= text.size()) {
            auto end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            auto& max = longest[static_cast<std::size_t>(cell.column - m_left)];
            max = std::max(max, platform::text::length(std::string_view(text).substr(start, end - start)));
            start = end + 1;
        }
    });
    for (int c = m_left; c <= m_right; ++c) {
        const std::size_t chars = longest[static_cast<std::size_t>(c - m_left)];
        ColumnSpan& span = s.isolateColumn(c);
        span.erase("hidden");
        // A column without visible text loses its width settings and returns to the default width.
        if (chars == 0) {
            span.erase("width");
            span.erase("customWidth");
            span.erase("bestFit");
        } else {
            // One character of room is added, up to the limit that setColumnWidth also keeps: 12
            // characters give 13, and 300 give 255.
            span.set("width", widthText(std::min<double>(255, static_cast<double>(chars) + 1)));
            span.set("customWidth", "1");
            span.set("bestFit", "1");
        }
    }
    // Erasing attributes can leave a span that says nothing; it is dropped before the rest are
    // normalised.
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
    // The sheet has to be activated first, since activating a cell does not switch sheets.
    if (m_book->activeTab != m_sheet)
        raise(hresult::ExcelError, "Ячейку " + Address() + " нельзя сделать активной: её лист \"" + s.info.name +
                                       "\" не активен.");
    s.activeCell = cellReference(m_top, m_left);
}

bool Workbook::Saved() const
{
    application().call("Saved");
    // Asks the data each time, so the answer follows changes made through other objects of the
    // same book.
    return !data().hasChanges();
}

void Workbook::Save() const
{
    application().call("Save");
    data().save();
}

std::vector<Application::SaveReport> Application::saveChangedWorkbooks()
{
    std::vector<SaveReport> reports;
    // Tries each changed book and returns one report for each attempt. Unchanged books produce
    // none, so an empty list means that there was nothing to save.
    for (const auto& book : m_books) {
        if (book->detached || !book->hasChanges())
            continue;
        SaveReport report;
        report.fullName = book->fullName;
        try {
            book->save();
            report.saved = true;
        } catch (const AutomationError& e) {
            // The error stays in this book's report, and the books after it still get their turn.
            report.message = e.what();
        }
        reports.push_back(std::move(report));
    }
    return reports;
}

} // namespace platform::excel
