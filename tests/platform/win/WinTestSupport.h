// Helpers of the platform/win tests: a private session folder for one test, and helper programs started as real
// processes with pipes on their standard input and output, so that a test can hand-shake with them line by line
// instead of sleeping.
#pragma once

#include "TestSupport.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace wintest {

// A private folder of its own for one test (XDG_RUNTIME_DIR points into a scratch folder), so that mutexes and
// window endpoints of tests that run at the same time never meet. Helper programs inherit it.
class IsolatedSession {
public:
    IsolatedSession();
    ~IsolatedSession();
    IsolatedSession(const IsolatedSession&) = delete;
    IsolatedSession& operator=(const IsolatedSession&) = delete;

private:
    std::string m_folder;
    testsupport::ScopedEnv m_env;
};

// A helper program with its standard input and output connected to the test. It is killed when the object is
// destroyed and still runs.
class PipedChild {
public:
    explicit PipedChild(const std::vector<std::string>& argv);
    ~PipedChild();
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    pid_t pid() const { return m_pid; }

    void writeLine(const std::string& line);
    // The next line of the child's output, waiting at most `timeout`. While waiting, `pollFd` (when not -1) is
    // watched too and `onReady` is called whenever it becomes readable: a test's own window keeps answering.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout, int pollFd = -1,
                                        const std::function<void()>& onReady = {});
    // Closes the child's standard input (its signal to end).
    void closeInput();
    // The exit code once the child has ended within `timeout`; nullopt otherwise (or when killed by a signal).
    std::optional<int> wait(std::chrono::milliseconds timeout);

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
    bool m_reaped = false;
};

} // namespace wintest
