/*
 * Wraps the platform's TCP calls so that callers see int descriptors, with -1 for failure, on both
 * Windows and POSIX. A server gets its listener from listenOn, passes it to acceptFrom for each
 * client, then moves bytes with receiveOnce and sendOnce until closeSocket. socketSet prepares a
 * descriptor set for select. Nothing is kept between calls except the one-time Winsock start.
 */
#include "modules/historian/TcpSocket.h"

#include "platform/kelmar/Kelmar.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>

namespace tessaly {

namespace {

#ifdef _WIN32
int newSocket(int family, int type, int protocol)
{
    // Winsock must be started before the first socket call; call_once does it once even when
    // threads race here.
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
    });
    const SOCKET s = ::socket(family, type, protocol);
    return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}
int acceptOne(int listener, sockaddr_in* peer, socklen_t* length)
{
    const SOCKET s = ::accept(static_cast<SOCKET>(listener), reinterpret_cast<sockaddr*>(peer), length);
    return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}
int lastSocketError()
{
    return ::WSAGetLastError();
}
// Sends never raise a signal here.
constexpr int kSendFlags = 0;
#else
int newSocket(int family, int type, int protocol)
{
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}
int acceptOne(int listener, sockaddr_in* peer, socklen_t* length)
{
    return ::accept4(listener, reinterpret_cast<sockaddr*>(peer), length, SOCK_CLOEXEC);
}
int lastSocketError()
{
    return errno;
}
// Without this flag, sending to a peer that has closed raises SIGPIPE, which by default ends the
// process; with it, send returns an error.
constexpr int kSendFlags = MSG_NOSIGNAL;
#endif

// Socket options take their values by address as bytes.
template <typename T> int setOption(int s, int level, int name, const T& value)
{
    return ::setsockopt(s, level, name, reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

// The result is in network byte order, the form acceptFrom compares with the peer's address. Text
// that is no address gives INADDR_NONE.
uint32_t parseAddress(const char* text)
{
    return ::inet_addr(text);
}

int listenOn(uint16_t port)
{
    const char* where = "TCP_ServerListenCreateIn";
    int s = newSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s < 0) {
        TracePrintf("TCP - %s Error create SOCKET\n", where);
        return -1;
    }
    int on = 1;
    setOption(s, SOL_SOCKET, SO_REUSEADDR, on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // Tests keep the server on the loopback interface.
    if (const char* bind = std::getenv("TESSALY_BIND_ADDRESS"); bind && *bind)
        address.sin_addr.s_addr = ::inet_addr(bind);
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closeSocket(s);
        TracePrintf("TCP - %s Error BIND\n", where);
        return -1;
    }
    if (::listen(s, 3) != 0) {
        closeSocket(s);
        TracePrintf("TCP - %s Error LISTEN\n", where);
        return -1;
    }
    TracePrintf("TCP - %s OK\n", where);
    return s;
}

// -1 means that accept failed or that the peer was turned away, so it says nothing certain about
// the listener. A permitted address of 0 admits any peer.
int acceptFrom(int listener, uint32_t permitted)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int s = acceptOne(listener, &peer, &length);
    if (s < 0)
        return -1;
    if (permitted != 0 && (peer.sin_family != AF_INET || peer.sin_addr.s_addr != permitted)) {
        closeSocket(s);
        return -1;
    }
    int sendBuffer = 65535;
    if (setOption(s, SOL_SOCKET, SO_SNDBUF, sendBuffer) != 0)
        TracePrintf("TLS: Error set snd buffer = %08X\n", static_cast<unsigned>(lastSocketError()));
    int receiveBuffer = 1000;
    if (setOption(s, SOL_SOCKET, SO_RCVBUF, receiveBuffer) != 0)
        TracePrintf("TLS: Error set rcv buffer = %08X\n", static_cast<unsigned>(lastSocketError()));
    int on = 1;
    if (setOption(s, SOL_SOCKET, SO_KEEPALIVE, on) != 0 || setOption(s, IPPROTO_TCP, TCP_NODELAY, on) != 0)
        TracePrintf("TCP - %s setsockopt error\n", "TCP_ServerConnectStartIn");
#ifdef _WIN32
    // Winsock takes the timeout in milliseconds, POSIX in seconds and microseconds: 2500 ms would
    // become 2 s and 500000 us.
    const DWORD timeout = kSendTimeoutMs;
#else
    const timeval timeout{kSendTimeoutMs / 1000, (kSendTimeoutMs % 1000) * 1000};
#endif
    setOption(s, SOL_SOCKET, SO_SNDTIMEO, timeout);
    return s;
}

// 0 means the peer closed its side and -1 an error; a stream may also deliver fewer bytes than
// asked.
long receiveOnce(int socket, void* buffer, size_t size)
{
    return ::recv(socket, static_cast<char*>(buffer), static_cast<int>(size), 0);
}

// May take fewer bytes than asked, so the caller has to continue from the returned count.
long sendOnce(int socket, const void* buffer, size_t size)
{
    return ::send(socket, static_cast<const char*>(buffer), static_cast<int>(size), kSendFlags);
}

void closeSocket(int socket)
{
#ifdef _WIN32
    ::closesocket(static_cast<SOCKET>(socket));
#else
    ::close(socket);
#endif
}

bool socketSet(fd_set* set, int socket)
{
    FD_ZERO(set);
#ifdef _WIN32
    // A set here lists sockets, whatever their numbers.
    if (socket < 0)
        return false;
    FD_SET(static_cast<SOCKET>(socket), set);
#else
    // FD_SET indexes a fixed bit array by descriptor number, so a number of FD_SETSIZE or more
    // would write outside the set.
    if (socket < 0 || socket >= FD_SETSIZE)
        return false;
    FD_SET(socket, set);
#endif
    return true;
}

} // namespace tessaly
