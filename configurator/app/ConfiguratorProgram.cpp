/*
 * Takes an external program through one build step: closes a running copy, starts a new one and
 * waits for its import result. The order is checkClosed, start, waitForImport, since start fills
 * m_process and arms the shared ImportStatus that waitForImport then polls. The long waits go
 * through sleep, which looks at the break byte in slices, so a break ends them early.
 */
#include "app/ConfiguratorProgram.h"

#include "app/RunTray.h"
#include "app/ShellMessages.h"
#include "kernel/Cfgbuginspector.h"

#include "platform/win/Paths.h"
#include "platform/win/WindowMessages.h"

#include <algorithm>
#include <thread>

namespace pellimor {

using platform::win::BalloonKind;

// The status is held by reference and must outlive this object; the timing is copied.
ConfiguratorProgram::ConfiguratorProgram(const std::string& binFolder, ImportStatus& status, Timing timing)
    : m_executable(platform::win::joinPath(binFolder, kProgramName)), m_status(status), m_timing(timing)
{
}

ConfiguratorProgram::ConfiguratorProgram(const std::string& binFolder, ImportStatus& status)
    : ConfiguratorProgram(binFolder, status, Timing{})
{
}

ConfiguratorProgram::~ConfiguratorProgram()
{
    // A program that has ended is reaped; one that still runs stays with the user.
    if (m_process)
        m_process->wait(std::chrono::milliseconds(0));
}

bool ConfiguratorProgram::isRunning() const
{
    // Looks the processes up anew on each call, so copies the user started count too, not just
    // m_process.
    return !platform::win::findProcessesByExecutable(m_executable).empty();
}

void ConfiguratorProgram::closeWindow() const
{
    const std::vector<pid_t> processes = platform::win::findProcessesByExecutable(m_executable);
    if (processes.empty())
        return;
    for (const platform::win::WindowInfo& window : platform::win::listWindows()) {
        if (window.title.find(kWindowTitlePart) == std::string::npos)
            continue;
        // Title and process must both match: another program may show the same words in its title,
        // and this program may own other windows.
        if (std::find(processes.begin(), processes.end(), window.pid) == processes.end())
            continue;
        platform::win::Message close;
        close.id = platform::win::WM_CLOSE;
        platform::win::postMessage(window.handle, close);
        return;
    }
}

bool ConfiguratorProgram::checkClosed(const BreakFlag& breakByte)
{
    if (breakByte.load() != 0)
        return false;
    closeWindow();
    // With the default timing this looks 31 times, one second apart; after that the window is
    // asked once more and a last look decides.
    for (int attempt = 0; attempt < m_timing.closeAttempts; ++attempt) {
        if (breakByte.load() != 0)
            return false;
        if (!isRunning())
            return true;
        // Told once, and only after the first look found the program still running, so nothing is
        // shown when there was nothing to close.
        if (attempt == 0) {
            showTrayBalloon(msg::INFO_WAIT_CLOSE_TITLE.text, msg::INFO_WAIT_CLOSE_TEXT.text, BalloonKind::Info);
            logMessage(msg::INFO_WAIT_CLOSE);
        }
        sleep(m_timing.closeStep, breakByte);
    }
    closeWindow();
    if (!isRunning())
        return true;
    showTrayBalloon(msg::ERROR_CANNOT_CLOSE_TITLE.text, msg::ERROR_CANNOT_CLOSE_TEXT.text, BalloonKind::Error);
    logMessage(msg::ERROR_CANNOT_CLOSE);
    return false;
}

bool ConfiguratorProgram::start(const std::string& workFolder, std::string& error)
{
    // Cleared before the program exists, so that a quick result is never wiped afterwards.
    m_status.prepare();
    platform::win::Status status;
    m_process = platform::win::Process::start({m_executable.string(), "-importout.xml"},
                                              platform::win::toPath(workFolder), &status);
    if (!m_process) {
        m_status.stop();
        error = status.text;
        return false;
    }
    // The process id exists only after the start, so the status is cleared before it and tied to
    // the process here.
    m_status.expect(m_process->pid());
    return true;
}

std::optional<std::int32_t> ConfiguratorProgram::waitForImport(const BreakFlag& breakByte)
{
    // Stops the status on every way out, breaks included. The returned value is read before this
    // destructor runs.
    struct StopTaking {
        ImportStatus& status;
        ~StopTaking() { status.stop(); }
    } stopTaking{m_status};

    if (!m_process) {
        m_status.markEnded();
        return m_status.value();
    }
    if (!sleep(m_timing.firstImportWait, breakByte))
        return std::nullopt;
    std::chrono::milliseconds waited{0};
    // `waited` adds up nominal poll steps, not clock time: by default 600 polls of one second,
    // after the first three seconds.
    while (m_status.value() == ImportStatus::None && waited < m_timing.importLimit) {
        if (!sleep(m_timing.importPoll, breakByte))
            return std::nullopt;
        waited += m_timing.importPoll;
        // The value is read again because a result may have come in during the poll that just
        // ended.
        if (!m_process->running() && m_status.value() == ImportStatus::None) {
            // A result sent just before the end may still be on its way to the window.
            sleep(m_timing.lateResult, breakByte, [this] { return m_status.value() != ImportStatus::None; });
            m_status.markEnded();
        }
        // Also catches a break during the late-result wait, whose return value is not used, so the
        // caller gets nullopt and not the ended status.
        if (breakByte.load() != 0)
            return std::nullopt;
    }
    return m_status.value();
}

bool ConfiguratorProgram::sleep(std::chrono::milliseconds total, const BreakFlag& breakByte,
                                const std::function<bool()>& done) const
{
    const auto end = std::chrono::steady_clock::now() + total;
    for (;;) {
        // Tested before `done` and the deadline, so a break is reported even when `total` is zero.
        if (breakByte.load() != 0)
            return false;
        // True means either `done` or time run out; a caller that needs to know which must look at
        // the status itself.
        if (done && done())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return true;
        // The last slice is cut to the time left: 120 ms in slices of 50 sleeps 50, 50 and about
        // 20.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(m_timing.breakSlice, end - now));
    }
}

} // namespace pellimor
