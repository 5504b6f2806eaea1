/*
 * Lets one thread wake another that waits in a poll: poke() sends one byte, which makes the read
 * end ready, and drain() takes the bytes back so that the next wait blocks again. Windows and the
 * other platforms each have their own set of the same functions. open() has to succeed before
 * poke() or drain() is used.
 */
#include "platform/kelmar/WakeChannel.h"

#ifdef _WIN32
#include <mutex>
#else
#include <fcntl.h>
#include <unistd.h>

#include <initializer_list>
#endif

namespace kelmar {

#ifdef _WIN32

namespace {

void startSockets()
{
    static std::once_flag once;
    // Winsock has to be started before the first socket call; call_once does this a single time
    // even when several threads open channels.
    std::call_once(once, [] {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
    });
}

} // namespace

PollEntry pollEntry(long long fd, short events)
{
    // The socket layer refuses the priority-data flag; errors and hang-ups are reported without asking.
    return PollEntry{static_cast<SOCKET>(fd), static_cast<short>(events & ~POLLPRI), 0};
}

void pollEntries(PollEntry* entries, size_t count, int timeoutMs)
{
    ::WSAPoll(entries, static_cast<ULONG>(count), timeoutMs);
}

bool WakeChannel::open(bool nonBlocking)
{
    startSockets();
    SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    u_long mode = nonBlocking ? 1 : 0;
    // Binding to port 0 lets the system choose a port, getsockname reads it back, and connect then
    // points the socket at itself, so the order matters.
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::ioctlsocket(s, FIONBIO, &mode) != 0) {
        ::closesocket(s);
        return false;
    }
    m_read = m_write = static_cast<int>(s);
    return true;
}

void WakeChannel::close()
{
    if (m_read >= 0)
        ::closesocket(static_cast<SOCKET>(m_read));
    m_read = m_write = -1;
}

void WakeChannel::poke() const
{
    char byte = 1;
    ::send(static_cast<SOCKET>(m_write), &byte, 1, 0);
}

void WakeChannel::drain() const
{
    char buffer[64];
    while (::recv(static_cast<SOCKET>(m_read), buffer, sizeof buffer, 0) > 0) {
    }
}

#else

PollEntry pollEntry(long long fd, short events)
{
    return PollEntry{static_cast<int>(fd), events, 0};
}

void pollEntries(PollEntry* entries, size_t count, int timeoutMs)
{
    ::poll(entries, count, timeoutMs);
}

bool WakeChannel::open(bool nonBlocking)
{
    int fds[2];
    // Close-on-exec is set as the pipe is made, so a program started by another thread at that
    // moment does not inherit it.
    if (::pipe2(fds, O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0)) != 0)
        return false;
    m_read = fds[0];
    m_write = fds[1];
    return true;
}

void WakeChannel::close()
{
    for (int* fd : {&m_read, &m_write}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void WakeChannel::poke() const
{
    char byte = 1;
    // A full non-blocking pipe refuses the byte, but it is readable already, so the wake is not
    // lost.
    [[maybe_unused]] ssize_t n = ::write(m_write, &byte, 1);
}

void WakeChannel::drain() const
{
    char buffer[64];
    // On a non-blocking pipe, 130 waiting bytes take three reads; the fourth finds it empty and
    // ends the loop.
    while (::read(m_read, buffer, sizeof buffer) > 0) {
    }
}

#endif

} // namespace kelmar
