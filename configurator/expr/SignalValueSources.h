// Where the signal leaves of an expression read their values. The configurator has no live signal values: a
// discrete signal always reads as defined with value 0 and an analog reading leaves the node's record as it was,
// so evaluating a tree here only proves that it can be evaluated.
#pragma once

#include <cstdint>

namespace pellimor {

struct stAnalogValue;

// The 16-bit status and value word of a discrete signal (bit 15: undefined).
std::uint16_t readDiscretValue(std::int32_t signalNumber);
// Fills `value` in place with the status and value of an analog signal.
void readAnalogValue(std::int32_t signalNumber, stAnalogValue& value);

} // namespace pellimor
