/*
 * Carries one run from the command line to an exit status without a window. The arguments become
 * an action, the action and the stored paths fill a thread record, and a worker runs on that
 * record while this thread processes messages in 50 ms slices. Log lines and notices meet in one
 * ConsoleOutput, whose mutex guards the pending text and the group count. The interrupt handler
 * reaches the run through an atomic pointer to the record's break byte.
 */
#include "app/ConsoleFace.h"

#include "app/CommandPath.h"
#include "app/DirsFile.h"
#include "app/ShellMessages.h"
#include "app/SingleInstance.h"
#include "kernel/Cfgbuginspector.h"

#include "platform/win/ConsoleInterrupt.h"
#include "platform/win/Folders.h"

#include <atomic>

namespace pellimor {

namespace {

// Ctrl+C breaks the run as the break button does.
std::atomic<BreakFlag*> g_breakByte{nullptr};

extern "C" void onInterrupt(int)
{
    // The pointer is null outside a run, and an interrupt then changes nothing here.
    if (BreakFlag* flag = g_breakByte.load())
        flag->store(1);
}

} // namespace

void ConsoleOutput::appendLine(const std::string& line)
{
    const std::string_view whole = line;
    appendLinePieces(std::span<const std::string_view>(&whole, 1));
}

void ConsoleOutput::appendLinePieces(std::span<const std::string_view> pieces)
{
    std::lock_guard lock(m_mutex);
    add(pieces);
    if (m_groups == 0 || m_pending.size() >= kHeldBytes)
        send();
}

void ConsoleOutput::writeLine(const std::string& line)
{
    const std::string_view whole = line;
    std::lock_guard lock(m_mutex);
    add(std::span<const std::string_view>(&whole, 1));
    // A notice does not wait for the group's end; sending all pending text keeps it behind the
    // lines issued before it.
    send();
}

void ConsoleOutput::beginLineGroup()
{
    std::lock_guard lock(m_mutex);
    ++m_groups;
}

void ConsoleOutput::endLineGroup()
{
    std::lock_guard lock(m_mutex);
    // Groups nest: with two open, the first end takes the count from 2 to 1 and sends nothing, the
    // second sends. Every end needs its begin, since a count below zero would hold later lines
    // back.
    if (--m_groups == 0)
        send();
}

// The caller holds m_mutex, here and in send.
void ConsoleOutput::add(std::span<const std::string_view> pieces)
{
    // A line ends at a NUL, as a C string does.
    for (std::string_view piece : pieces) {
        // The NUL also drops the pieces after it: "ab\0c" followed by "d" gives the line "ab".
        const std::size_t end = piece.find('\0');
        m_pending.append(piece.substr(0, end));
        if (end != std::string_view::npos)
            break;
    }
    m_pending += '\n';
}

void ConsoleOutput::send()
{
    if (m_pending.empty())
        return;
    std::fwrite(m_pending.data(), 1, m_pending.size(), m_stream);
    std::fflush(m_stream);
    m_pending.clear();
}

int runConsoleFace(const std::vector<std::string>& arguments, const ConsoleSetup& setup)
{
    ConsoleOutput output(setup.output);
    ScopedLogSink sink(output);
    platform::win::ScopedNotifier notices(output);

    s_commandPath.assign(withAbsolutePath(commandLineFromArguments(arguments), platform::win::currentFolder()));
    std::array<std::string, 4> paths = setup.dirsFile.empty() ? designPaths() : startPaths(setup.dirsFile);
    auto keepPaths = [&] {
        if (!setup.dirsFile.empty())
            writeDirsFile(setup.dirsFile, paths);
    };

    const CommandAction action = interpretCommandPath(s_commandPath.text());
    // Returns before keepPaths, so the stored paths stay untouched.
    if (action.kind == CommandAction::ShowWindow)
        return 0;
    paths[0] = action.path;
    if (action.kind == CommandAction::OpenOnly) {
        keepPaths();
        return 0;
    }

    // The endpoint that the configurator reports the import result to; it answers no hand-off.
    MainWindowMessages messages({}, false, *setup.run.importStatus);
    messages.registerImportFinished();

    stThreadData record;
    record.trayIcon = nullptr;
    record.workbook = paths[0];
    record.projectFolder = paths[1];
    record.modelFolder = paths[2];
    record.workstationFolder = paths[3];
    record.checkOnly = action.mode == ModeCheck;
    record.generate = action.mode == ModeGenerate61850;

    struct NoTray final : RunTrayIcon {
        void startAnimation() override {}
        void stopAnimation() override {}
    } tray;
    record.trayIcon = &tray;

    // Set before the handler is installed and cleared after the inner block has removed it, while
    // the record still exists.
    g_breakByte.store(&record.breakByte);
    int status = 2;
    {
        // A Ctrl+C that comes once the run is over changes nothing: the run's outcome stands, and the process ends
        // with it instead of being ended by the interrupt.
        const platform::win::ConsoleInterrupt interrupt(onInterrupt,
                                                        platform::win::ConsoleInterrupt::Afterwards::Ignore);
        WorkerThread worker;
        if (worker.start(record, setup.run)) {
            // The import result comes in as a message, so a bare join would leave it unprocessed
            // while the run waits for it.
            while (worker.stillActive())
                messages.waitAndProcess(std::chrono::milliseconds(50));
            worker.join();
            status = exitStatusOf(worker.lastOutcome());
        }
    }
    g_breakByte.store(nullptr);
    keepPaths();
    return status;
}

} // namespace pellimor
