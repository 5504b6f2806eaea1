#include "modules/historian/TcpSocket.h"

#include "platform/kelmar/Kelmar.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tessaly {

uint32_t parseAddress(const char* text)
{
    return ::inet_addr(text);
}

int listenOn(uint16_t port)
{
    const char* where = "TCP_ServerListenCreateIn";
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) {
        TracePrintf("TCP - %s Error create SOCKET\n", where);
        return -1;
    }
    int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // Tests keep the server on the loopback interface.
    if (const char* bind = std::getenv("TESSALY_BIND_ADDRESS"); bind && *bind)
        address.sin_addr.s_addr = ::inet_addr(bind);
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(s);
        TracePrintf("TCP - %s Error BIND\n", where);
        return -1;
    }
    if (::listen(s, 3) != 0) {
        ::close(s);
        TracePrintf("TCP - %s Error LISTEN\n", where);
        return -1;
    }
    TracePrintf("TCP - %s OK\n", where);
    return s;
}

int acceptFrom(int listener, uint32_t permitted)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int s = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (s < 0)
        return -1;
    if (permitted != 0 && (peer.sin_family != AF_INET || peer.sin_addr.s_addr != permitted)) {
        ::close(s);
        return -1;
    }
    int sendBuffer = 65535;
    if (::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer) != 0)
        TracePrintf("TLS: Error set snd buffer = %08X\n", static_cast<unsigned>(errno));
    int receiveBuffer = 1000;
    if (::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer) != 0)
        TracePrintf("TLS: Error set rcv buffer = %08X\n", static_cast<unsigned>(errno));
    int on = 1;
    if (::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0 ||
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        TracePrintf("TCP - %s setsockopt error\n", "TCP_ServerConnectStartIn");
    timeval timeout{kSendTimeoutMs / 1000, (kSendTimeoutMs % 1000) * 1000};
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return s;
}

long receiveOnce(int socket, void* buffer, size_t size)
{
    return ::recv(socket, buffer, size, 0);
}

long sendOnce(int socket, const void* buffer, size_t size)
{
    return ::send(socket, buffer, size, MSG_NOSIGNAL);
}

void closeSocket(int socket)
{
    ::close(socket);
}

bool socketSet(fd_set* set, int socket)
{
    FD_ZERO(set);
    if (socket < 0 || socket >= FD_SETSIZE)
        return false;
    FD_SET(socket, set);
    return true;
}

} // namespace tessaly
