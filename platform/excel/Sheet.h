// One sheet of a workbook as the layer holds it: its cells row by row (a compact record per cell, texts kept once
// in the workbook's string table), row and column properties, the view (selected tab, active cell) and what a
// rewrite of its part has to know. Memory grows with the cells held, not with the size of the sheet's XML.
#pragma once

#include "platform/excel/LargeBlocks.h"
#include "platform/excel/ReferenceShift.h"

#include <cstdint>
#include <map>
#include <memory_resource>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::excel {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

enum class CellKind : std::uint8_t { Blank, Number, String, Boolean, Error };

struct Cell {
    static constexpr std::uint8_t kFormula = 1; // the value is a formula's cached result

    union Value {
        double number;      // Number; Boolean as 0 or 1
        std::uint32_t text; // String and Error: index into the workbook's string table
    } value{0.0};
    std::uint32_t style = 0;  // cell format index
    std::uint16_t column = 0; // 1-based
    CellKind kind = CellKind::Blank;
    std::uint8_t flags = 0;

    // Excel counts a cell as used when it holds a value or a format other than the default.
    bool used() const { return kind != CellKind::Blank || style != 0; }
};

struct Row {
    Row() = default;
    explicit Row(std::pmr::memory_resource* memory) : cells(memory) {}

    std::uint32_t number = 0; // 1-based
    bool hidden = false;
    bool inPart = false;          // the sheet's part has this row
    bool partHidden = false;      // as the part has it
    std::pmr::vector<Cell> cells; // ascending columns
};

// What happened to a cell since the sheet was read: its format alone changed (the part's cell is kept with a new
// format index), or its value too (the cell is written anew from what the layer holds, or dropped).
enum class CellChange : std::uint8_t { Restyled = 1, Replaced = 2 };

// One <col> entry: columns min..max share these attributes (names and values as written, values unescaped).
struct ColumnSpan {
    int min = 1;
    int max = 1;
    std::vector<std::pair<std::string, std::string>> attributes;

    const std::string* get(const std::string& name) const;
    void set(const std::string& name, const std::string& value);
    void erase(const std::string& name);
};

struct SheetInfo {
    enum class Kind { Worksheet, Chartsheet, Other };
    std::string name;
    std::string part;  // package part name
    std::string relId; // r:id in the workbook part
    Kind kind = Kind::Worksheet;
};

struct CellRect {
    int top = 1, left = 1, bottom = 1, right = 1;
    int rows() const { return bottom - top + 1; }
    int columns() const { return right - left + 1; }
};

class Sheet {
public:
    SheetInfo info;
    std::pmr::vector<Row> rows{largeBlocks()}; // ascending numbers; a hundred thousand of them take megabytes
    std::vector<ColumnSpan> columns;           // ascending, not overlapping
    bool tabSelected = false;
    std::string activeCell; // "B5", empty when the view has none
    // Elements of the sheet part that hold cell positions a column insert could not move.
    std::vector<std::string> unmovable;
    // What of the part refers to cells, found while reading, so that a column insert knows without a trial rewrite
    // which parts it changes and which it must check: formulas anywhere in the part (cells, conditional formats,
    // data validations, links to places) can refer to any sheet; the ranges of merged cells, the filter and the
    // like refer to this sheet only; the view's references reach at most `viewLastColumn`.
    bool formulas = false;
    bool ownRanges = false;
    int viewLastColumn = 0;

    // As the part has them, to tell what changed.
    bool partTabSelected = false;
    std::string partActiveCell;
    // Changes to write: cells by row and column, the column properties, hidden rows.
    std::map<int, std::map<int, CellChange>> changedCells;
    bool columnsChanged = false;
    // The part lists rows out of order or twice: the layer reads it but does not write it again.
    bool rowsOutOfOrder = false;
    bool rowsChanged = false;

    void markCell(int row, int column, CellChange change);
    std::vector<ColumnSpan> partColumns; // the columns as the part has them
    bool viewChanged() const { return tabSelected != partTabSelected || activeCell != partActiveCell; }
    // Rows or columns differ from the part (hiding and showing them again is no change).
    bool rowsDiffer() const;
    bool columnsDiffer() const;
    bool changed() const
    {
        return !changedCells.empty() || (columnsChanged && columnsDiffer()) || (rowsChanged && rowsDiffer()) ||
               viewChanged();
    }

    // The sheet was saved (its part written again when it changed, references moved for `inserts`): what it
    // holds is what the part now holds.
    void markSaved(const std::vector<ColumnInsert>& inserts);

    const Row* findRow(int number) const;
    Row* findRow(int number);
    Row& ensureRow(int number);
    const Cell* findCell(int row, int column) const;
    Cell& ensureCell(int row, int column);
    void removeCell(int row, int column);

    // The smallest rectangle holding every used cell; A1 alone for a sheet without any. Kept until a cell changes.
    CellRect usedRange() const;
    void cellsChanged() { m_used.reset(); }
    std::size_t cellCount() const;

    const ColumnSpan* findColumn(int column) const;
    // The span of exactly this one column, splitting a wider span; created when missing.
    ColumnSpan& isolateColumn(int column);
    void normaliseColumns();

    // Where rows keep their cells: large blocks owned by the sheet, so that a sheet of a hundred thousand rows
    // costs a few allocations, not one per row.
    std::pmr::memory_resource* cellMemory() { return &m_cellMemory; }

private:
    std::pmr::monotonic_buffer_resource m_cellMemory{largeBlocks()};
    mutable std::optional<CellRect> m_used;
};

// "B5" -> row 5, column 2. False for anything else.
bool parseCellReference(std::string_view text, int& row, int& column);
std::string columnLetters(int column);
std::string cellReference(int row, int column);

} // namespace platform::excel
