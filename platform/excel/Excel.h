// Excel's automation objects over workbook files: Application -> Workbooks -> Workbook -> Sheets -> Worksheet ->
// Range (cells, rows, columns), with Excel's member names and Excel's behaviour. Objects are small handles, like
// the automation variants the program keeps; a default-constructed handle is "absent" (tests with `!handle`).
// Every failing call raises AutomationError with an HRESULT. The application lives for the whole process and keeps
// its workbooks open, keyed by full path, as Excel does; the layer is driven from one thread at a time.
#pragma once

#include "platform/excel/AutomationError.h"
#include "platform/text/Variant.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::excel {

class WorkbookData;
class Sheet;
class Workbook;
class Worksheet;
class Range;
class Interior;
class Border;

// Excel's constants used by the program.
namespace xl {
inline constexpr int Center = -4108;
inline constexpr int Top = -4160;
inline constexpr int Bottom = -4107;
inline constexpr int Left = -4131;
inline constexpr int Right = -4152;
inline constexpr int EdgeLeft = 7;
inline constexpr int EdgeTop = 8;
inline constexpr int EdgeBottom = 9;
inline constexpr int EdgeRight = 10;
inline constexpr int Hairline = 1;
inline constexpr int Thin = 2;
inline constexpr int Medium = -4138;
inline constexpr int Thick = 4;
inline constexpr int ColorIndexNone = -4142;
inline constexpr int ShiftToRight = -4161;
} // namespace xl

// The clipboard a row Copy puts its text on. It belongs to the layer: the desktop's clipboard is never touched.
class Clipboard {
public:
    std::string text() const;
    void setText(std::string text);

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

class Worksheet {
public:
    Worksheet() = default;
    explicit operator bool() const { return m_book != nullptr; }

    std::string Name() const;
    // Makes this sheet the active tab of its workbook.
    void Activate() const;
    // The whole sheet, and one cell of it by sheet row and column (1-based; anything else raises).
    excel::Range Cells() const;
    excel::Range Cells(int row, int column) const;
    // The smallest rectangle holding every used cell (a value or a non-default format); A1 for an empty sheet.
    excel::Range UsedRange() const;
    // The rectangle from one cell of this sheet to another (any two corners of it).
    excel::Range Range(const excel::Range& first, const excel::Range& last) const;
    // All rows / columns of the sheet, and one of them by sheet number.
    excel::Range Rows() const;
    excel::Range Rows(int row) const;
    excel::Range Columns() const;
    excel::Range Columns(int column) const;
    excel::Workbook Parent() const;
    // Position in the workbook's tab order, 1-based.
    int Index() const { return m_index + 1; }

    friend bool operator==(const Worksheet& a, const Worksheet& b)
    {
        return a.m_book == b.m_book && a.m_index == b.m_index;
    }

private:
    friend class Workbook;
    friend class Range;
    friend class Sheets;
    friend class Application;
    Worksheet(std::shared_ptr<WorkbookData> book, int index) : m_book(std::move(book)), m_index(index) {}
    Sheet& sheet() const;

    std::shared_ptr<WorkbookData> m_book;
    int m_index = -1;
};

class Range {
public:
    Range() = default;
    explicit operator bool() const { return m_book != nullptr; }

    // What Count and Item(index) count: cells, rows or columns (Rows() and Columns() of a range give the latter).
    enum class Shape { Cells, Rows, Columns };

    // Sheet row and column of the first cell.
    int Row() const;
    int Column() const;
    // "$A$1:$C$5"
    std::string Address() const;
    excel::Worksheet Worksheet() const;

    Range Rows() const;
    Range Columns() const;
    // Row / column `index` of this range, counted from its first row / column.
    Range Rows(int index) const;
    Range Columns(int index) const;
    // Cells for a plain range; rows or columns for Rows() / Columns().
    int Count() const;
    // The cell `row`, `column` counted from this range's first cell (1 = first). The cell may lie outside the
    // range, but not outside the sheet: anything that would address row or column 0 or less raises.
    Range Item(int row, int column) const;
    // Row or column `index` of Rows() / Columns().
    Range Item(int index) const;

    // The value of a single cell (Empty, text, number, date, boolean, error).
    platform::text::Variant Value() const;
    // What a single cell shows: its value in its number format with Russian regional settings.
    std::string Text() const;

    // Of entire rows (from Rows) or entire columns (from Columns); other ranges raise, as in Excel.
    bool Hidden() const;

    // Puts the range on the layer's clipboard as Excel's text: the displayed texts of each row joined by TAB, each
    // row ended by CR LF; a text holding a TAB, a line break or a quote is enclosed in quotes, inner quotes doubled.
    // Entire rows are copied from column A to the last used column of the sheet.
    void Copy() const;

    // ---- changes: they make the workbook unsaved, and are written when the workbook is saved ----

    // Puts a value into a single cell, keeping its format: texts are stored as texts, never turned into numbers
    // (at most 32767 characters); numbers, booleans and dates as such; Empty clears the value.
    void setValue(const platform::text::Variant& value) const;
    void setHidden(bool hidden) const;
    excel::Interior Interior() const;
    // xl::EdgeTop / xl::Top, xl::EdgeBottom / xl::Bottom, xl::EdgeLeft / xl::Left, xl::EdgeRight / xl::Right.
    excel::Border Borders(int index) const;
    // Alignment of the cells' own format (xl::Center, xl::Left, xl::Right, xl::Top, xl::Bottom). Unlike the
    // named style a cell refers to, which other cells share, this changes only these cells.
    void setHorizontalAlignment(int alignment) const;
    void setVerticalAlignment(int alignment) const;
    // Inserts as many empty columns as this range has, before its first column (entire columns only); `shift`
    // is accepted as Excel takes it. Everything that refers to the columns from there on moves right with them.
    // Raises, changing nothing, when the workbook could not be written again faithfully afterwards.
    void Insert(int shift = xl::ShiftToRight) const;
    // Values and formats of the cells (entire columns: also the columns' own format); ClearContents keeps formats.
    void Clear() const;
    void ClearContents() const;
    // Width of the range's columns in characters (0..255); 0 hides them, a width above 0 shows them.
    double ColumnWidth() const;
    void setColumnWidth(double width) const;
    // Width from the longest line of the columns' displayed texts (at most 255).
    void AutoFit() const;
    // Makes this cell the active cell of its sheet, which must be the active sheet (Excel refuses otherwise).
    void Activate() const;

private:
    friend class Worksheet;
    Range(std::shared_ptr<WorkbookData> book, int sheet, int top, int left, int bottom, int right, Shape shape)
        : m_book(std::move(book)), m_sheet(sheet), m_top(top), m_left(left), m_bottom(bottom), m_right(right),
          m_shape(shape)
    {
    }
    friend class excel::Interior;
    friend class excel::Border;
    Sheet& sheet() const;
    Sheet& writableSheet() const;
    bool entireRows() const;
    bool entireColumns() const;
    void requireSingleCell(const char* member) const;
    // Gives every cell of the range a new format derived from its own.
    void restyle(const char* member, const std::function<std::uint32_t(std::uint32_t)>& derive) const;

    std::shared_ptr<WorkbookData> m_book;
    int m_sheet = -1;
    int m_top = 0, m_left = 0, m_bottom = 0, m_right = 0;
    Shape m_shape = Shape::Cells;
};

// A range's Interior and one of its Borders: only what the program sets.
class Interior {
public:
    // A colour of the default palette (1..56; 22 is RGB 255,128,128), or xl::ColorIndexNone.
    void setColorIndex(int colorIndex);

private:
    friend class Range;
    explicit Interior(Range range) : m_range(std::move(range)) {}
    Range m_range;
};

class Border {
public:
    // xl::Hairline, xl::Thin, xl::Medium or xl::Thick: a continuous line of that weight on this edge.
    void setWeight(int weight);

private:
    friend class Range;
    Border(Range range, std::string edge) : m_range(std::move(range)), m_edge(std::move(edge)) {}
    Range m_range;
    std::string m_edge;
};

class Sheets {
public:
    int Count() const;
    // By position (1-based) or by name (exact).
    excel::Worksheet Item(int index) const;
    excel::Worksheet Item(const std::string& name) const;

private:
    friend class Workbook;
    friend class Application;
    explicit Sheets(std::shared_ptr<WorkbookData> book) : m_book(std::move(book)) {}
    std::shared_ptr<WorkbookData> m_book;
};

class Workbook {
public:
    Workbook() = default;
    explicit operator bool() const { return m_book != nullptr; }

    // The absolute path of the file, and its file name.
    std::string FullName() const;
    std::string Name() const;
    // Makes it the application's active workbook.
    void Activate() const;
    excel::Worksheet ActiveSheet() const;
    excel::Sheets Sheets() const;
    // True when this process made no change since the workbook was read or saved.
    bool Saved() const;
    // Writes the workbook into its file, in place and atomically (a temporary file in the same folder, then a
    // rename); parts that did not change are copied exactly as stored, macros included. Raises, and writes
    // nothing, when the file changed on disk since it was read: the user's newer work always wins.
    void Save() const;

    friend bool operator==(const Workbook& a, const Workbook& b) { return a.m_book == b.m_book; }

private:
    friend class Workbooks;
    friend class Application;
    friend class Worksheet;
    explicit Workbook(std::shared_ptr<WorkbookData> book) : m_book(std::move(book)) {}
    WorkbookData& data() const;
    std::shared_ptr<WorkbookData> m_book;
};

class Workbooks {
public:
    int Count() const;
    excel::Workbook Item(int index) const;
    // Opens a workbook file (.xlsx, .xlsm) read-write; `updateLinks` is accepted as Excel takes it, links are
    // never updated. A workbook already open under the same full path is activated and returned, loaded again
    // first when its file changed on disk. Raises with a message naming the file for a missing or unreadable
    // file, the binary .xls format, anything that is not a workbook, a damaged or oversized package, and a
    // workbook of the same name already open from another folder.
    excel::Workbook Open(const std::string& fileName, int updateLinks = 0);

private:
    friend class Application;
    Workbooks() = default;
};

class Application {
public:
    // The open workbooks. Workbooks whose files changed on disk since they were loaded are loaded again first
    // (the file on disk always wins over what this process holds); those whose files are gone or no longer read
    // are closed.
    excel::Workbooks Workbooks();
    excel::Workbook ActiveWorkbook() const;
    excel::Worksheet ActiveSheet() const;
    // The sheets of the active workbook.
    excel::Sheets Sheets() const;

    // Plain flags: there is no window, and macros never run.
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    bool EnableEvents() const { return m_enableEvents; }
    void setEnableEvents(bool enable);

    excel::Clipboard& Clipboard() { return m_clipboard; }

    // Saves every open workbook with unsaved changes (the shell calls it when the run that made them ends).
    struct SaveReport {
        std::string fullName;
        bool saved = false;
        std::string message; // why it was not saved
        std::string reason;  // the same without the workbook's name in front
    };
    std::vector<SaveReport> saveChangedWorkbooks();
    // Closes without saving every open workbook with unsaved changes, so that what a run left unfinished is never
    // saved later nor seen by the next run; their files keep their bytes. Returns their full names.
    std::vector<std::string> closeChangedWorkbooks();

    // Called with the member's name before every automation call; a hook that throws makes the call fail (tests
    // use it to inject transient failures).
    void setCallHook(std::function<void(std::string_view member)> hook);
    // Closes every workbook without saving and clears all state (tests).
    void reset();

    // Internal: the workbook list and the hook, used by the objects.
    void call(std::string_view member) const
    {
        if (m_hook)
            m_hook(member);
    }
    std::vector<std::shared_ptr<WorkbookData>>& openBooks() { return m_books; }
    void setActive(const std::shared_ptr<WorkbookData>& book) { m_active = book; }

private:
    std::vector<std::shared_ptr<WorkbookData>> m_books;
    std::shared_ptr<WorkbookData> m_active;
    bool m_visible = false;
    bool m_enableEvents = true;
    excel::Clipboard m_clipboard;
    std::function<void(std::string_view)> m_hook;
};

// The process-wide application (Excel's running instance).
Application& application();

} // namespace platform::excel
