#include "kernel/ExitRelease.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace pellimor {

namespace {

std::atomic<bool> s_processEndsWithRun{false};

} // namespace

void setProcessEndsWithRun(bool ends)
{
    s_processEndsWithRun.store(ends);
}

bool processEndsWithRun()
{
    return s_processEndsWithRun.load();
}

void keepUntilExit(const void* object)
{
    // Never destroyed either, so that nothing of it runs at exit; a leak checker still finds every object reachable.
    static std::mutex* const guard = new std::mutex;
    static std::vector<const void*>* const kept = new std::vector<const void*>;
    const std::lock_guard lock(*guard);
    kept->push_back(object);
}

} // namespace pellimor
