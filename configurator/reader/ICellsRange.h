// A rectangle of one worksheet as the reader sees it: the sheet, the range on it (its used range, or all of its
// cells), their size counted on first need, and a cache of one row's cell texts. Data rows are fetched a whole
// sheet row at a time (the row is copied as text and split into cells); header cells are read one by one. Hidden
// columns and rows are shown for the time of reading and hidden again afterwards.
//
// Addressing: readCell and markColumn count rows and columns from the range's first cell; cell, loadRow and the
// column operations address the sheet (sheet rows, columns counted from A). The two agree because the reader's
// ranges start at A1 (IExcel::usedRange), whatever cells the sheet leaves empty at its top and left.
#pragma once

#include "vocabulary/TagSets.h"

#include "platform/excel/Excel.h"
#include "platform/text/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellimor {

class ICellsRange {
public:
    // The empty range: no sheet, no range (what usedRange gives when no sheet is current).
    ICellsRange() = default;
    ICellsRange(platform::excel::Worksheet sheet, platform::excel::Range range);

    // True when the range holds a range object.
    bool hasRange() const { return static_cast<bool>(m_vRange); }

    // The number of rows / columns of the range, counted on first need and kept.
    std::int32_t rowCount();
    std::int32_t columnCount();

    // One cell, read directly (relative to the range); empty text for a value without a text form (after ten
    // reads) and for a row or column below 1.
    platform::text::Variant readCell(std::int32_t row, std::int32_t column);
    // One cell of a sheet row, through the row cache; empty text for a row or column below 1 or beyond the row.
    platform::text::Variant cell(std::int32_t row, std::int32_t column);
    // Fetches a sheet row into the cache; false (after a log line) when no usable text could be had.
    bool loadRow(std::int32_t row);

    // Records which columns of the range are hidden and shows them; restoreHiddenColumns hides them again (a
    // second call does nothing).
    void showHiddenColumns();
    void restoreHiddenColumns();

    // The fill of the errors column's cells (indexed colour 22, a light red).
    static constexpr int kErrorFillColorIndex = 22;

    // Colours rows 2 .. rowEnd - 1 of a column and puts its title, centred, into row 2 (the errors column).
    void markColumn(std::int32_t column, std::int32_t rowEnd, const std::string& text);

    platform::excel::Worksheet m_vSheet;
    platform::excel::Range m_vRange;
    std::int32_t m_rowCount = -1;
    std::int32_t m_columnCount = -1;
    std::vector<std::string> m_rowCells;
    std::int32_t m_cachedRow = -1;
    std::vector<bool> m_hiddenColumns;
    _mapCodeTag* m_tagSet = nullptr; // not owned; set while the sheet's cells are read through the user translations
};

// The column of a code in the tag set (exact key; -1 when absent or without a tag set).
std::int32_t columnOfTag(const _mapCodeTag* tagSet, std::string_view tag);

// The cells of a row as Excel copies it: texts separated by TAB, the row ended by CR LF; a text holding a TAB, a
// line break or a quote is enclosed in quotes, its own quotes doubled. Each cell's text loses its surrounding
// blanks and control characters; text after the last separator is dropped.
std::vector<std::string> splitCopiedRow(std::string_view text);
// The same into `cells`, whose strings are reused.
void splitCopiedRow(std::string_view text, std::vector<std::string>& cells);

} // namespace pellimor
