/*
 * Takes a non-blocking exclusive flock on a lock file in the private folder, and keeps the
 * descriptor, and with it the lock, only when that succeeds.
 */
#include "platform/win/NamedMutex.h"

#include "platform/win/Folders.h"
#include "platform/win/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>

namespace platform::win {

NamedMutex::NamedMutex(std::string_view name)
{
    // Checked before the name is joined to the folder, so that no separator in it can lead
    // outside.
    if (!isSingleComponent(name)) {
        m_status = Status::failure("bad mutex name \"" + std::string(name) + "\"");
        return;
    }
    const auto folder = privateTempFolder(&m_status);
    if (!folder)
        return;
    const auto path = *folder / (std::string(name) + ".lock");
    // O_CLOEXEC: a started program must not keep the lock alive after this process ends.
    UniqueFd file(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) {
        m_status = Status::systemFailure(errno, "open " + path.string());
        return;
    }
    int rc;
    while ((rc = ::flock(file.get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    // A lock held elsewhere is an answer and no failure, so the status stays a success.
    if (rc == 0)
        m_lock = std::move(file);
    else if (errno == EWOULDBLOCK)
        m_alreadyExists = true;
    else
        m_status = Status::systemFailure(errno, "lock " + path.string());
}

} // namespace platform::win
