/*
 * Answers signal reads with constants: discrete words are zero, analog records stay untouched.
 */
#include "expr/SignalValueSources.h"

#include "expr/stVar.h"

namespace pellimor {

std::uint16_t readDiscretValue(std::int32_t)
{
    return 0;
}

void readAnalogValue(std::int32_t, stAnalogValue&) {}

} // namespace pellimor
