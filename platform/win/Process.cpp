#include "platform/win/Process.h"

#include "platform/win/Descriptors.h"
#include "platform/win/WindowMessages.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace platform::win {

namespace {

// A descriptor that becomes readable when the process ends; -1 when the kernel has none. (The C library's header
// for it cannot be used from C++ with this library version, so the system call is made directly.)
int openPidFd(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Owns the spawn attributes and file actions for the time of one posix_spawn call.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

} // namespace

// ---- Process ------------------------------------------------------------------------------------------------------

std::optional<Process> Process::start(const std::vector<std::string>& argv, const fs::path& workingFolder,
                                      Status* status)
{
    auto fail = [&](Status s) -> std::optional<Process> {
        if (status)
            *status = std::move(s);
        return std::nullopt;
    };
    if (argv.empty() || argv[0].empty())
        return fail(Status::failure("no program to start"));
    // A relative program path means the current folder of this process, not the working folder of the new one.
    const bool searchPath = argv[0].find('/') == std::string::npos;
    std::error_code ec;
    const std::string program = searchPath ? argv[0] : fs::absolute(argv[0], ec).string();

    SpawnSetup setup;
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, workingFolder.c_str());
    // Signals ignored or blocked here (SIGPIPE by a socket user, for one) must not stay so in the new program.
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    args.push_back(const_cast<char*>(program.c_str()));
    for (std::size_t i = 1; i < argv.size(); ++i)
        args.push_back(const_cast<char*>(argv[i].c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    const int rc = searchPath
                       ? ::posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, args.data(), environ)
                       : ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, args.data(), environ);
    if (rc != 0)
        return fail(Status::systemFailure(rc, "start " + argv[0]));
    if (status)
        *status = {};
    return Process(pid);
}

Process::Process(pid_t pid) : m_pid(pid), m_pidFd(openPidFd(pid)) {}

Process::Process(Process&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_pidFd(std::exchange(other.m_pidFd, -1)),
      m_exitCode(std::move(other.m_exitCode))
{
}

Process& Process::operator=(Process&& other) noexcept
{
    if (this != &other) {
        if (m_pidFd >= 0)
            ::close(m_pidFd);
        m_pid = std::exchange(other.m_pid, -1);
        m_pidFd = std::exchange(other.m_pidFd, -1);
        m_exitCode = std::move(other.m_exitCode);
    }
    return *this;
}

Process::~Process()
{
    if (m_pidFd >= 0)
        ::close(m_pidFd);
}

bool Process::reap(bool block)
{
    if (m_exitCode)
        return true;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(m_pid, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == m_pid) {
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }
    if (r < 0) {
        m_exitCode = -1; // reaped elsewhere: it has ended, its code is lost
        return true;
    }
    return false;
}

bool Process::running()
{
    return m_pid > 0 && !reap(false);
}

std::optional<int> Process::wait(std::chrono::milliseconds timeout)
{
    if (m_pid <= 0)
        return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    if (m_pidFd >= 0) {
        if (!m_exitCode && !waitForEvents(m_pidFd, POLLIN, deadline))
            return std::nullopt;
        reap(true);
        return m_exitCode;
    }
    // Without a process descriptor (old kernels) there is nothing to wait on but the time.
    while (!reap(false)) {
        if (millisecondsLeft(deadline) == 0)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return m_exitCode;
}

int Process::waitForever()
{
    if (m_pid <= 0)
        return -1;
    reap(true);
    return *m_exitCode;
}

Status startDetached(const std::vector<std::string>& argv, const fs::path& workingFolder)
{
    Status status;
    auto process = Process::start(argv, workingFolder, &status);
    if (process)
        std::thread([p = std::move(*process)]() mutable { p.waitForever(); }).detach();
    return status;
}

// ---- any process --------------------------------------------------------------------------------------------------

pid_t currentProcessId()
{
    return ::getpid();
}

bool isProcessRunning(pid_t pid)
{
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM))
        return false;
    // An ended process that its parent has not reaped yet still answers kill(); its state tells.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return true;
    const char state = line[close + 2];
    return state != 'Z' && state != 'X';
}

bool waitForProcessEnd(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    const int fd = openPidFd(pid);
    if (fd >= 0) {
        const bool ended = waitForEvents(fd, POLLIN, deadline);
        ::close(fd);
        return ended;
    }
    if (errno == ESRCH)
        return true;
    while (isProcessRunning(pid)) {
        if (millisecondsLeft(deadline) == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::optional<fs::path> executableOf(pid_t pid)
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    if (ec)
        return std::nullopt;
    // A program replaced or removed on disk while it runs.
    constexpr std::string_view kDeleted = " (deleted)";
    const std::string& text = exe.native();
    if (text.size() > kDeleted.size() && text.ends_with(kDeleted))
        exe = text.substr(0, text.size() - kDeleted.size());
    return exe;
}

std::vector<pid_t> findProcessesByExecutable(const fs::path& executable)
{
    std::vector<pid_t> found;
    std::error_code ec;
    const fs::path wanted = fs::weakly_canonical(fs::absolute(executable, ec), ec);
    if (ec)
        return found;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        // Another user's process cannot be read: it is not ours to find.
        if (const auto exe = executableOf(pid); exe && *exe == wanted)
            found.push_back(pid);
    }
    return found;
}

int askToClose(pid_t pid)
{
    int asked = 0;
    for (const WindowInfo& window : listWindows())
        if (window.pid == pid && postMessage(window.handle, Message(WM_CLOSE)))
            ++asked;
    return asked;
}

} // namespace platform::win
