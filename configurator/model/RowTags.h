// Rows built or trimmed by a list of tags: the parts of a Unit-sheet row, the columns a derived row starts with.
#pragma once

#include "kernel/mapColumnPCell.h"
#include "kernel/stTagData.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pellimor {

// True when the row holds a cell under the name of any tag of the list (tried in order); false for an empty list.
bool rowHasAnyTag(const _mapColumnPCell& row, const std::vector<stTagData>& tags);

// A new row with the row number and sheet of `row` and, for every tag of the list the row holds with a filled
// value (neither empty nor "NULL"), a fresh copy of that value.
_mapColumnPCell copyRowTags(const _mapColumnPCell& row, const std::vector<stTagData>& tags);
// Erases every cell of the row whose tag is in the list.
void removeRowTags(_mapColumnPCell& row, const std::vector<stTagData>& tags);

// The trimmed text of the row's cell, or `fallback` when the row lacks the cell or its trimmed text is empty.
std::string getTrimmedCellText(const _mapColumnPCell& row, std::string_view tag, std::string_view fallback);
// True when the map of rows holds the text as a key (exact, case-sensitive).
inline bool hasRowKey(const std::map<std::string, _mapColumnPCell, std::less<>>& rows, std::string_view key)
{
    return rows.find(key) != rows.end();
}

} // namespace pellimor
