// File descriptors: one that is closed when it goes out of scope, an exclusive lock that waits a bounded time,
// waiting for a descriptor until a deadline, and the name of what a descriptor refers to.
#pragma once

#include "platform/win/Status.h"

#include <chrono>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace platform::win {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// Takes an exclusive flock(2) lock on `fd`, waiting at most `timeout` for its holder (held for moments only by
// this program's writers). The lock ends when the descriptor is closed.
Status lockExclusive(int fd, std::chrono::milliseconds timeout, const std::string& what);

using Deadline = std::chrono::steady_clock::time_point;
// Milliseconds from now to `deadline`, 0 once it has passed (a poll(2) time-out).
int millisecondsLeft(Deadline deadline);
// Waits until poll(2) reports one of `events` (or an error or hang-up) on `fd`, or the deadline passes.
bool waitForEvents(int fd, short events, Deadline deadline);

// What a file of the mode `mode` (st_mode) is when it is no regular file, as messages name it: "folder", "fifo",
// "socket", "character device", "block device", else "unknown".
const char* fileKindOf(mode_t mode);

} // namespace platform::win
