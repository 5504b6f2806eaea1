// The configuration image a client receives after its greeting: every archive with its parameters and the numbers
// and texts of its signals. Built once at start.
#pragma once

#include "modules/historian/Tessaly.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

// `systemDir` with its trailing separator, or null: then every text is empty.
std::vector<uint8_t> buildConfigImage(const char* systemDir, uint16_t setting18, const std::vector<Archive>& events,
                                      const std::vector<Archive>& periods);

} // namespace tessaly
