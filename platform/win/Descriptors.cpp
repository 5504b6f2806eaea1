/*
 * Bounds blocking descriptor operations by the steady clock, so that setting the wall clock
 * neither shortens nor prolongs a wait. The lock retries a non-blocking flock until its deadline,
 * while waitForEvents asks millisecondsLeft for the remainder on every pass, so an interrupted
 * poll does not start its wait anew. fileKindOf merely words a mode for messages.
 */
#include "platform/win/Descriptors.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace platform::win {

const char* fileKindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "folder";
    if (S_ISFIFO(mode))
        return "fifo";
    if (S_ISSOCK(mode))
        return "socket";
    if (S_ISCHR(mode))
        return "character device";
    if (S_ISBLK(mode))
        return "block device";
    return "unknown";
}

Status lockExclusive(int fd, std::chrono::milliseconds timeout, const std::string& what)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Status::systemFailure(errno, "lock " + what);
        // Tested after a failed try, so a zero timeout still makes one attempt.
        if (std::chrono::steady_clock::now() >= deadline)
            return Status::failure(what + " is locked by another process");
        // flock has no timed wait; the holders keep the lock for moments only.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}

int millisecondsLeft(Deadline deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // A negative number would make poll wait without limit, hence 0; the cap of 2^30 ms, about 12
    // days, fits an int.
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

bool waitForEvents(int fd, short events, Deadline deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, millisecondsLeft(deadline));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

} // namespace platform::win
