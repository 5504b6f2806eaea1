// Writes the row errors of a run back into the workbook, so that the engineer sees every message beside its row:
// on each sheet the run opened, into the column marked "#error" in row 1, or into a column inserted at B when the
// sheet has none. Error cells are filled, framed top and bottom and the column fitted; a column left from an
// earlier run on a sheet that is clean now is emptied and hidden. The sheet with the first error of the main
// sheets gets the cursor. Progress goes to the tray balloon.
#pragma once

#include "vocabulary/TagSets.h"

#include <atomic>
#include <cstdint>

namespace pellimor {

// Writes every collected row error into the workbook open in the application, finding each sheet's errors column
// in `sheetCodes` (the sheets the run opened, by their names in the workbook), and empties the collector (keeping
// the log). Ends early, leaving the collector as it is, when a sheet cannot be made current (logged) or when the
// break byte is set. A failed call into the workbook raises platform::excel::AutomationError.
void writeErrorsToWorkbook(const _mapSheetCodes& sheetCodes, const std::atomic<std::uint8_t>* breakByte);

} // namespace pellimor
