// One workbook row (or a row the program builds for itself): cells named by column tag, plus the number and the
// sheet of the row it stands for. The values live in the process-wide cell-value store, which never moves an
// element; a row holds pointers into it, so copying a row is cheap and the copy shares its values. The store is
// emptied when a run ends, so no row outlives its run.
#pragma once

#include "platform/text/Variant.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pellimor {

using Variant = platform::text::Variant;
struct stTagData;

// The cell-value store: appends never move what is already there; values are only dropped all at once.
class CellValueStore {
public:
    // Appends a value and returns where it lives until the store is emptied.
    Variant* append(Variant value) { return &m_values.emplace_back(std::move(value)); }
    // Drops every value and gives the memory back.
    void clear();
    std::size_t size() const { return m_values.size(); }

private:
    std::deque<Variant> m_values;
};

// The store of the process; created at start-up with the tag vocabulary, emptied at the end of every run.
extern CellValueStore* g_lstCellValues;

// Tags compare as exact text (case-sensitive); the vocabulary's codes are lower-case. Callers use the map
// interface directly too: find a tag, walk the cells in tag order, count them, erase a tag's cell.
class _mapColumnPCell : public std::map<std::string, Variant*, std::less<>> {
public:
    // A row without cells that stands for no sheet row (row number -1, no sheet name).
    _mapColumnPCell() = default;
    // A row without cells for the given sheet row.
    _mapColumnPCell(std::int32_t row, std::string sheet) : m_nRow(row), m_strSheet(std::move(sheet)) {}

    // Overwrites the tag's value in place (every row sharing it sees the change) or, for a tag the row lacks,
    // appends the value to the store and adds the cell. An empty tag is ignored.
    void setValue(std::string tag, Variant value);

    // The cell's value as text; empty text for a tag the row lacks. A value without a text form (Null, an error
    // value) raises platform::text::VariantConversionError: test values you did not write with isTextVariant.
    std::string getText(std::string_view tag) const;
    // The same, keyed by the tag's name (its column number plays no part).
    std::string getTagText(const stTagData& tag) const;

    // Same row number and sheet, no cells.
    _mapColumnPCell emptyCopy() const;
    // Same row number and sheet, with fresh copies of every value: shares nothing with this row.
    _mapColumnPCell deepCopy() const;

    // ---- numeric reads (they never throw; a value that is not a number is a row error of this row) ----

    // A copy of the value behind a cell pointer; an empty value for nullptr.
    static Variant cellValue(const Variant* cell);
    // The cell as a number; an absent cell reads as 0 without error. A value that is not a number gives 0, sets
    // *ok to false (it is set true on entry) and records "Некорректное число = <...>." against the row.
    double getNumber(std::string_view tag, bool* ok = nullptr) const;
    // The cell as getNumber reads it, truncated toward zero and held to the range of int (a value past it reads as
    // the nearest end, one that is not finite as 0): numbers a row gives for addresses and counts, however large.
    int getInteger(std::string_view tag, bool* ok = nullptr) const;
    // The cell as a number; `fallback` for an absent cell (silently) or one that is not a number (with the error).
    double getNumberOr(std::string_view tag, double fallback) const;
    // True when the cell is present, its text is not empty and it converts to a number; a cell that does not
    // convert is recorded as a row error only when `report` is set.
    bool isNumber(std::string_view tag, bool report) const;

    std::int32_t m_nRow = -1; // 1-based sheet row; -1 for no sheet row
    std::string m_strSheet;   // the sheet's name in the workbook; empty for no sheet row

private:
    void reportBadNumber(const Variant& value) const;
};

// True when the value has a text form (Empty and texts do; Null and error values do not).
bool isTextVariant(const Variant& value);
// The text of a cell that holds a value: one with a text form that is neither empty nor exactly "NULL"; nullopt for
// any other cell (Empty, Null, an error value, "", "NULL"). The value is converted once.
std::optional<std::string> heldText(const Variant& value);

// The row that stands for a sheet row marked not used; readers recognise it by address, not by content.
extern const _mapColumnPCell g_rowNotUsed;

} // namespace pellimor
