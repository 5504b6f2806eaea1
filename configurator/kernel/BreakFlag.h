// The run's break byte: set by the user's break (window thread or Ctrl+C), polled by the run's readers and waits.
#pragma once

#include <atomic>
#include <cstdint>

namespace pellimor {

using BreakFlag = std::atomic<std::uint8_t>;

} // namespace pellimor
