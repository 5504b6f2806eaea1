// The characteristic tables of resistance thermometers and of the workbook's own recalculation tables: the points
// by which the runtime's analog processing turns an input's measured value into its physical value.
#pragma once

#include "kernel/mapColumnPCell.h"

namespace pellimor {

class qorController;

// Appends the characteristic of the AI row's "#sensor_type" (a user table of that name first, else one of the
// built-in thermometers 50M, 100M, 100P, 1000P, each also spelled with Cyrillic letters) to the controller's
// AnalogProc/ConvertTable numbered by the row's "$datchik_index", which the row also keeps as
// "$sensor_tableindex". The row's absent scale cells get 0/1 defaults; a user table sets them to its end points.
// An unknown type is a row error of the row and appends nothing.
void buildSensorTable(qorController& controller, _mapColumnPCell& row);

} // namespace pellimor
