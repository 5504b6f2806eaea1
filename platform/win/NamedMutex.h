// A named mutex of this user: an exclusive lock on "<private folder>/<name>.lock". The lock is taken when the
// object is made and held while it lives, and at the latest until the process ends; programs this process starts
// do not inherit it. Like a mutex created "initially owned", it tells whether another holder had it already.
#pragma once

#include "platform/win/Descriptors.h"
#include "platform/win/Status.h"

#include <string_view>

namespace platform::win {

class NamedMutex {
public:
    // `name` must be one path component (it names the lock file).
    explicit NamedMutex(std::string_view name);
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // True when another holder, in this process or another one, had the mutex when this object was made.
    bool alreadyExists() const { return m_alreadyExists; }
    // True when this object holds the mutex.
    bool owned() const { return m_lock.valid(); }
    // Why the mutex is neither owned nor known to exist (no private folder, a bad name); success otherwise.
    const Status& status() const { return m_status; }

private:
    UniqueFd m_lock;
    bool m_alreadyExists = false;
    Status m_status;
};

} // namespace platform::win
