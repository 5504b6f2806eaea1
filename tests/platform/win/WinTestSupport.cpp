/*
 * Gives a test a scratch session folder and runs helper programs over a pair of pipes.
 * IsolatedSession points XDG_RUNTIME_DIR at a new folder, so it must exist before any helper
 * starts and copies the environment. PipedChild starts the program in its constructor; lines then
 * go through writeLine and readLine, which keeps surplus output in a buffer. Both wait and the
 * destructor collect the child, and a flag keeps that from happening twice.
 */
#include "WinTestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace wintest {

namespace {
std::string makeSessionFolder()
{
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, which then holds
    // the real path.
    std::string pattern = "/tmp/qor-session-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}
} // namespace

// The folder has to be declared before the environment member, whose initializer reads it.
IsolatedSession::IsolatedSession() : m_folder(makeSessionFolder()), m_env("XDG_RUNTIME_DIR", m_folder) {}

IsolatedSession::~IsolatedSession()
{
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

PipedChild::PipedChild(const std::vector<std::string>& argv)
{
    int in[2];
    int out[2];
    // With O_CLOEXEC the child does not inherit the test's ends. Otherwise it would hold a writer
    // to its own input and never see that input end. The dup2 copies lose the flag and survive the
    // exec.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which outlive the call. The first must be a path,
    // since posix_spawn does not search PATH.
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int rc = ::posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The child's ends are closed by now, so reading the output meets end of file once its last
    // writer has gone.
    m_in = in[1];
    m_out = out[0];
    if (rc != 0)
        throw std::runtime_error("cannot start " + argv[0]);
}

PipedChild::~PipedChild()
{
    if (m_in >= 0)
        ::close(m_in);
    if (m_out >= 0)
        ::close(m_out);
    // Once wait has collected the child, its number may belong to another process and must not be
    // signalled.
    if (!m_reaped && m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

void PipedChild::writeLine(const std::string& line)
{
    const std::string data = line + "\n";
    std::size_t done = 0;
    // A write may take only part of the data or be interrupted by a signal, so it continues from
    // where it stopped.
    while (done < data.size()) {
        const ssize_t n = ::write(m_in, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("write to the helper failed");
        done += static_cast<std::size_t>(n);
    }
}

std::optional<std::string> PipedChild::readLine(std::chrono::milliseconds timeout, int pollFd,
                                                const std::function<void()>& onReady)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Buffered output is served before the clock is checked. If one read brings "a" and "b" as
        // two lines, the first call returns "a" and the next returns "b" even with a zero timeout.
        if (const auto nl = m_buffer.find('\n'); nl != std::string::npos) {
            std::string line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd fds[2] = {{m_out, POLLIN, 0}, {pollFd, POLLIN, 0}};
        const int n = ::poll(fds, pollFd >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (pollFd >= 0 && (fds[1].revents & POLLIN) && onReady)
            onReady();
        // A hang-up can arrive with output still unread, so it leads to a read as well. Text
        // without a final line break is not returned.
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char chunk[4096];
            const ssize_t got = ::read(m_out, chunk, sizeof chunk);
            if (got <= 0)
                return std::nullopt; // the child closed its output
            m_buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }
}

void PipedChild::closeInput()
{
    if (m_in >= 0)
        ::close(m_in);
    // The reset keeps the destructor from closing the descriptor a second time.
    m_in = -1;
}

std::optional<int> PipedChild::wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_reaped = true;
            // A child killed by a signal also gives nullopt, but it has been collected, so the
            // flag is set first.
            return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
        }
        // The time is checked after waitpid, so even a zero timeout collects a child that has
        // already ended. A negative result covers one collected earlier.
        if (r < 0 || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        ::usleep(2000); // waiting for a child's end has no descriptor to poll in this helper
    }
}

} // namespace wintest
