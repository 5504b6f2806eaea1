// What other parts of a workbook keep of a worksheet's cells, moved when columns are inserted into the sheet as
// Excel's insert moves them: notes (their comments, their VML shapes, threaded comments), tables (which grow a column
// where the insert falls inside them), drawings (pictures, shapes, chart frames) and the formulas of every chart.
// What the program cannot move (pivot tables and their sources, query tables, controls, sheet views of their own)
// is named with its part, so that an insert is refused before anything changes. A part counts as pointing into a
// sheet only through its relationships or a reference that names the sheet, never for a text that happens to match.
#pragma once

#include "platform/excel/Package.h"
#include "platform/excel/ReferenceShift.h"
#include "platform/excel/Sheet.h"

#include <map>
#include <string>
#include <vector>

namespace platform::excel {

// A table's header row after the inserts: where it stands and the name of each column in the table's part.
struct TableHeader {
    std::string sheet;
    std::string part;
    int row = 0;                    // the header row; 0 for a table that shows none
    int left = 0;                   // the sheet column of its first column
    std::vector<std::string> names; // by column; empty for a column the inserts add
};

class SheetObjects {
public:
    // Reads the relationships of the workbook and of every sheet: which parts keep positions of which sheet's cells.
    // Throws XmlError for a relationships part that cannot be read.
    SheetObjects(const Package& package, const std::string& workbookPart, const std::vector<SheetInfo>& sheets);

    // What of the sheet the program cannot move with its cells, each with its part ("сводная таблица
    // xl/pivotTables/pivotTable1.xml"); empty when all of it can move.
    std::vector<std::string> unmovable(const std::string& sheet) const;

    // The header rows of the worksheets' tables after the inserts.
    std::vector<TableHeader> tableHeaders(const std::vector<ColumnInsert>& inserts) const;

    // Every part the inserts change (or a column renamed), with its new content: what each part does not move stays
    // byte for byte. `columnNames` gives a table's column names after the inserts (by part, as tableHeaders orders
    // them); a table missing there names its new columns "Столбец1", "Столбец2", ... Throws UnmovableReference,
    // naming the part, for a reference it cannot move, and XmlError for a part it cannot read.
    std::map<std::string, std::string>
    moved(const std::vector<ColumnInsert>& inserts,
          const std::map<std::string, std::vector<std::string>>& columnNames = {}) const;

    // A name for a table column that is not yet among `taken` (compared as Excel compares names, ignoring case):
    // `wanted` itself, else `wanted` with the first free number from 2; "Столбец1", "Столбец2", ... for an empty one.
    static std::string uniqueColumnName(const std::string& wanted, const std::vector<std::string>& taken);

private:
    enum class Kind { Comments, ThreadedComments, Vml, Drawing, Table };
    struct OwnedPart {
        std::string sheet;
        std::string part;
        Kind kind;
    };

    const Package& m_package;
    std::vector<OwnedPart> m_parts;                             // parts that keep positions of one sheet's cells
    std::vector<std::string> m_charts;                          // every chart, whatever sheet shows it
    std::vector<std::pair<std::string, std::string>> m_refused; // sheet, what cannot move
};

} // namespace platform::excel
