#include "kernel/LogSink.h"

#include <atomic>

namespace pellimor {

namespace {
std::atomic<LogSink*> g_logSink{nullptr};
} // namespace

LogSink* logSink()
{
    return g_logSink.load();
}

LogSink* setLogSink(LogSink* sink)
{
    return g_logSink.exchange(sink);
}

} // namespace pellimor
