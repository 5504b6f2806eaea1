/*
 * Keeps the one sink pointer of the process in an atomic, so that threads read and swap it whole,
 * and joins a line's pieces for sinks that take finished strings.
 */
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

void LogSink::appendLinePieces(std::span<const std::string_view> pieces)
{
    std::size_t size = 0;
    for (std::string_view piece : pieces)
        size += piece.size();
    std::string line;
    line.reserve(size);
    for (std::string_view piece : pieces)
        line += piece;
    appendLine(line);
}

} // namespace pellimor
