// Where the log lines of a run go: the main window's log pane, standard output in the console face, a recorder in
// tests (tests/support). The collector hands every finished line (date, time, two blanks, text) to the installed sink
// on the thread that logs it, in the order it is logged; a sink that feeds a window must pass the line on to that
// window's thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pellimor {

class LogSink {
public:
    virtual ~LogSink() = default;
    // Appends one finished line.
    virtual void appendLine(const std::string& line) = 0;
    // Appends one finished line given as the pieces it is made of, in order. A sink that copies the line anyway
    // takes the pieces where they lie; the default joins them for appendLine.
    virtual void appendLinePieces(std::span<const std::string_view> pieces);
    // Empties the log (the start of a run does this).
    virtual void clear() = 0;
    // The lines logged from begin to end belong to one short piece of work (a row of a sheet): a sink that pays for
    // every hand-over, as an output stream does, may pass them on together when the piece ends, so long as nothing
    // shown meanwhile overtakes them. Calls nest; the default passes every line on at once.
    virtual void beginLineGroup() {}
    virtual void endLineGroup() {}
};

// The installed sink, or nullptr when none is (the collector then shows each text in a message box).
LogSink* logSink();
// Installs `sink` (not owned; nullptr removes it). Returns the previous one.
LogSink* setLogSink(LogSink* sink);

// Installs a sink for the lifetime of the guard and restores the previous one afterwards.
class ScopedLogSink {
public:
    explicit ScopedLogSink(LogSink& sink) : m_previous(setLogSink(&sink)) {}
    ~ScopedLogSink() { setLogSink(m_previous); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    LogSink* m_previous;
};

// Groups the lines logged during its lifetime for the sink installed when it began (see beginLineGroup).
class ScopedLineGroup {
public:
    ScopedLineGroup() : m_sink(logSink())
    {
        if (m_sink)
            m_sink->beginLineGroup();
    }
    ~ScopedLineGroup()
    {
        if (m_sink)
            m_sink->endLineGroup();
    }
    ScopedLineGroup(const ScopedLineGroup&) = delete;
    ScopedLineGroup& operator=(const ScopedLineGroup&) = delete;

private:
    LogSink* m_sink;
};

} // namespace pellimor
