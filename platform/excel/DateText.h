// Number formats, inside the layer: the text of a serial date (1900 date system) in a date and time section.
#pragma once

#include "platform/excel/NumberFormat.h"

#include <string>

namespace platform::excel {

void appendDate(std::string& out, const NumberFormat::Section& section, double serial);

} // namespace platform::excel
