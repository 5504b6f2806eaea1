// Calls into the workbook layer that may fail for a moment (the application busy) are tried again: at most ten
// times, 10 ms apart. The last failure goes on to the caller.
#pragma once

#include "platform/excel/AutomationError.h"

#include <chrono>
#include <thread>

namespace pellimor {

inline constexpr int kGuardedAttempts = 10;
inline constexpr std::chrono::milliseconds kGuardedWait{10};

template <class Call> auto guardedCall(Call&& call) -> decltype(call())
{
    for (int attempt = 1;; ++attempt) {
        try {
            return call();
        } catch (const platform::excel::AutomationError&) {
            if (attempt >= kGuardedAttempts)
                throw;
            std::this_thread::sleep_for(kGuardedWait);
        }
    }
}

} // namespace pellimor
