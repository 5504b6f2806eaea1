// A descriptor that another thread makes readable: the wake of a readiness watcher and the stop signal that modules
// wait on beside their sockets. A pipe here; a loopback datagram socket sent to itself on Windows, where only
// sockets can be waited on together with sockets. Also the readiness wait over descriptors itself.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

#include <cstddef>

namespace kelmar {

#ifdef _WIN32
using PollEntry = WSAPOLLFD;
#else
using PollEntry = pollfd;
#endif

// A readiness wait entry for descriptor `fd`.
PollEntry pollEntry(long long fd, short events);
// Waits until an entry is ready or `timeoutMs` passes (negative: no limit).
void pollEntries(PollEntry* entries, size_t count, int timeoutMs);

class WakeChannel {
public:
    WakeChannel() = default;
    WakeChannel(const WakeChannel&) = delete;
    WakeChannel& operator=(const WakeChannel&) = delete;
    ~WakeChannel() { close(); }

    // A blocking channel suits a reader that waits on it alone; drain() needs a non-blocking one.
    bool open(bool nonBlocking);
    void close();
    bool isOpen() const { return m_read >= 0; }
    // The descriptor that becomes readable.
    int readable() const { return m_read; }
    // Makes it readable (from any thread).
    void poke() const;
    // Takes back what poke made readable.
    void drain() const;

private:
    int m_read = -1;
    int m_write = -1;
};

} // namespace kelmar
