// Moving cell references after columns were inserted into a sheet, as Excel moves them: every reference to a
// column at or right of the insertion, on the sheet that got the columns, moves right (absolute or not); a range
// that spans the insertion grows, and one that reaches the last column keeps it as its end (the columns pushed off
// the sheet leave the range); a reference that would itself leave the sheet is refused. Formulas of any sheet and
// defined names are rewritten; references to other sheets, other workbooks, whole rows and texts stay as they are. A
// form the shifter cannot move faithfully is refused with UnmovableReference, so that nothing is written wrongly.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::excel {

struct ColumnInsert {
    std::string sheet; // name of the sheet that got the columns
    int at = 1;        // first inserted column
    int count = 1;
};

class UnmovableReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A column of `sheet` after the inserts (applied in order); throws UnmovableReference when it leaves the sheet.
int shiftedColumn(int column, const std::string& sheet, const std::vector<ColumnInsert>& inserts);
bool affects(const std::vector<ColumnInsert>& inserts, const std::string& sheet);

// A formula (without the leading '='), written on `hostSheet` (empty for a defined name: its references must name
// their sheet).
std::string shiftFormula(std::string_view formula, const std::string& hostSheet,
                         const std::vector<ColumnInsert>& inserts);
// A list of cell references and ranges separated by blanks ("A1 B2:C5"), all on `sheet`.
std::string shiftReferenceList(std::string_view list, const std::string& sheet,
                               const std::vector<ColumnInsert>& inserts);

} // namespace platform::excel
