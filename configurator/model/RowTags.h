// Rows built or trimmed by a list of tags: the parts of a Unit-sheet row, the columns a derived row starts with.
#pragma once

#include "kernel/mapColumnPCell.h"
#include "kernel/stTagData.h"

#include <vector>

namespace pellimor {

// A new row with the row number and sheet of `row` and, for every tag of the list the row holds with a filled
// value (neither empty nor "NULL"), a fresh copy of that value.
_mapColumnPCell copyRowTags(const _mapColumnPCell& row, const std::vector<stTagData>& tags);
// Erases every cell of the row whose tag is in the list.
void removeRowTags(_mapColumnPCell& row, const std::vector<stTagData>& tags);

} // namespace pellimor
