// Number formats, inside the layer: the plain decimal text of a whole number, which dates and numbers share.
#pragma once

#include <string>

namespace platform::excel {

void appendInteger(std::string& out, long long value);

} // namespace platform::excel
