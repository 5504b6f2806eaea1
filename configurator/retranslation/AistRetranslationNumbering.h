// The line kinds a direction reaches and the numbering of its AIST lines: every device that carries a direction
// registers its line kind (the deferred errors of that kind are the ones shown), and an AIST device checks that the
// numbers of the rows without a common address are free under its default common address.
#pragma once

#include "kernel/stRetranslation.h"

#include <cstdint>
#include <map>

namespace pellimor {

class qorDevice;

// The line-kind code of the device: its masked kind, with the two-byte flag for an IEC line whose object
// addresses are two bytes long (the device row says so, or the line is serial or on an extension board).
std::int32_t retranslationLineKind(const qorDevice& device);

// Registers the device's line kind in the direction and, for an AIST device, checks its default address.
void registerRetranslationLine(stRetranslation& direction, const qorDevice* device);

// Reports, once per default address, every number used both by a row without a common address and by a row of the
// same kind under the default address.
void checkAistDefaultAddress(stRetranslation& direction, int defaultAddress);

// True when a row of that kind without a common address, numbered `number`, clashes under the default address: a row
// of its kind gives the default address and the same number (the clash the check above reports against the row
// without an address). Without a default address nothing clashes.
bool clashesWithDefaultAddress(const stRetranslation& direction, int kind, int number, int defaultAddress);

// A copy of `rows` keeping only the numbers `other` holds too, in ascending number order.
std::map<std::int32_t, _mapColumnPCell> intersectByNumber(const std::map<std::int32_t, _mapColumnPCell>& rows,
                                                          const std::map<std::int32_t, _mapColumnPCell>& other);

} // namespace pellimor
