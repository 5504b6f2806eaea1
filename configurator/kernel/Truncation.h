// Workbook numbers become 32-bit integers by truncation toward zero. A value beyond the 32-bit range is held at its
// end, and a value that is no number at all (NaN, infinite) reads 0, so that no conversion is ever undefined.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pellimor {

inline std::int32_t truncateToInt32(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<std::int32_t>(std::trunc(std::clamp(value, -2147483648.0, 2147483647.0)));
}

} // namespace pellimor
