// Memory left to the system when the process ends. A process that ends right after its one run (the console face)
// need not take the run's model apart block by block, tens of millions of blocks of a large workbook: the system
// takes the whole heap back at once. A process that goes on to other runs (the window) frees it as usual.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace pellimor {

namespace exitrelease {
inline std::atomic<bool> processEndsWithRun{false};
} // namespace exitrelease

// Whether the process ends with its run; false until set.
inline void setProcessEndsWithRun(bool ends)
{
    exitrelease::processEndsWithRun.store(ends);
}

inline bool processEndsWithRun()
{
    return exitrelease::processEndsWithRun.load();
}

// Kept reachable, never destroyed: its memory goes back to the system when the process ends.
inline void keepUntilExit(const void* object)
{
    // Never destroyed either, so that nothing of it runs at exit; a leak checker still finds every object reachable.
    static std::mutex* const guard = new std::mutex;
    static std::vector<const void*>* const kept = new std::vector<const void*>;
    const std::lock_guard lock(*guard);
    kept->push_back(object);
}

// `object` is destroyed now, or, when the process ends with its run, kept until the process ends.
template <class T> void releaseWithProcess(std::unique_ptr<T> object)
{
    if (object && processEndsWithRun())
        keepUntilExit(object.release());
}

} // namespace pellimor
