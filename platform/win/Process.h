// Processes: starting a program with an argument vector and a working folder (never through a shell, so every
// argument arrives as it was given), waiting for its end with a time-out, telling whether a process still runs,
// finding running processes by their executable's full path, and asking a process's windows to close.
#pragma once

#include "platform/win/Status.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform::win {

// A program started by this process. The object does not end the program when it goes; a program that is never
// waited for stays a zombie until this process ends.
class Process {
public:
    // Starts argv[0] with the arguments argv[1...] in `workingFolder` (the current folder when empty). argv[0]
    // without a '/' is looked up in PATH. The program inherits the environment and standard streams, with the
    // default action for every signal and no signal blocked. nullopt (reason in `status`) when it cannot start.
    static std::optional<Process> start(const std::vector<std::string>& argv,
                                        const std::filesystem::path& workingFolder = {}, Status* status = nullptr);

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t pid() const { return m_pid; }
    bool running();
    // Waits at most `timeout` for the end. The exit code (128 + the signal number when a signal ended it), or
    // nullopt when the program still runs.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    // Waits for the end however long it takes.
    int waitForever();

private:
    explicit Process(pid_t pid);
    bool reap(bool block);

    pid_t m_pid = -1;
    int m_pidFd = -1;
    std::optional<int> m_exitCode;
};

// Starts a program that nobody waits for (the desktop's opener); it is reaped in the background.
Status startDetached(const std::vector<std::string>& argv, const std::filesystem::path& workingFolder = {});

// The identifier of the running process.
pid_t currentProcessId();

// True while the process exists and has not ended (a zombie has ended).
bool isProcessRunning(pid_t pid);
// Waits at most `timeout` for the end of any process (not only a child). True when it has ended.
bool waitForProcessEnd(pid_t pid, std::chrono::milliseconds timeout);
// The full path of the process's executable; nullopt when it cannot be read (ended, another user's process).
std::optional<std::filesystem::path> executableOf(pid_t pid);
// The running processes whose executable is `executable` (compared as full paths after resolving links; a
// program replaced on disk while it runs is found too).
std::vector<pid_t> findProcessesByExecutable(const std::filesystem::path& executable);
// Posts WM_CLOSE to every window of the process (the process behind each endpoint is known from its credentials).
// Returns how many windows were asked.
int askToClose(pid_t pid);

} // namespace platform::win
