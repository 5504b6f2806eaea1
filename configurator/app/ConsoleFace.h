// Pellimor without a window: the same command line and the same run, every log line, balloon and message-box text
// on standard output, and an exit status (0 no problems, 1 errors in the workbook or the description files, 2 the run
// could not complete, 3 errors found but not saved into the workbook). It keeps the paths of "Dirs.txt" as the window
// does: read at start, written at the end.
#pragma once

#include "app/RunDecoder.h"
#include "app/WorkerThread.h"
#include "kernel/LogSink.h"

#include "platform/win/Notifier.h"

#include <cstdio>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pellimor {

// Log lines and notices as lines of one stream, in the order they are issued. Each line reaches the stream (written
// and flushed) as soon as it is issued, except the lines of a line group, which go out together when the group
// ends, together with anything issued meanwhile; a notice, or more lines than kHeldBytes hold, sends them at once.
class ConsoleOutput : public LogSink, public platform::win::ConsoleNotifier {
public:
    static constexpr std::size_t kHeldBytes = 64 * 1024;

    explicit ConsoleOutput(std::FILE* stream) : m_stream(stream) {}
    void appendLine(const std::string& line) override;
    void appendLinePieces(std::span<const std::string_view> pieces) override;
    void clear() override {}
    void beginLineGroup() override;
    void endLineGroup() override;

protected:
    void writeLine(const std::string& line) override;

private:
    void add(std::span<const std::string_view> pieces);
    void send();

    std::mutex m_mutex;
    std::FILE* m_stream;
    std::string m_pending; // whole lines, each with its line feed
    int m_groups = 0;
};

struct ConsoleSetup {
    std::string dirsFile; // "Dirs.txt"; empty: the design paths, nothing written
    RunServices run;
    std::FILE* output = stdout;
};

// Runs the console face for the program's arguments; returns the exit status.
int runConsoleFace(const std::vector<std::string>& arguments, const ConsoleSetup& setup);

} // namespace pellimor
