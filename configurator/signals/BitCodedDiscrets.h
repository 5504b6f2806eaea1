// The counter that holds the register of a bit-coded discrete: the ON point of an indication takes the even counter
// 2 × its workbook number, the generated OFF point the odd one after it.
#pragma once

#include "kernel/mapColumnPCell.h"

namespace pellimor {

int bitCodedCounterNumber(const _mapColumnPCell& row, bool generated);

} // namespace pellimor
