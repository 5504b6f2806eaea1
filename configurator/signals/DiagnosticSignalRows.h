// Builders of the discrete signal rows the system generates for itself (link states, device states, operator
// commands), as the signal handlers expect a Signals-sheet row.
#pragma once

#include "kernel/mapColumnPCell.h"

#include <string>

namespace pellimor {

// A "BI" row with the number and name, standing for the template's sheet row (no cells of the template).
_mapColumnPCell makeDiscreteSignalRow(int number, const std::string& name, const _mapColumnPCell& templateRow);

// The same for no sheet row; a non-empty dictionary name first makes the number an object of that dictionary in
// the run's dictionaries document.
_mapColumnPCell makeDiagnosticSignalRow(int number, const std::string& name, const std::string& dictionary);

} // namespace pellimor
