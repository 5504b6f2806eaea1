// Tessaly's few socket operations over POSIX sockets (Windows sockets on Windows): the listener, accepting the
// permitted client, one receive and one send per message. Sends never raise SIGPIPE and give up after a bounded wait,
// so a client that stops reading cannot hold the task's only thread.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/select.h>
#endif

#include <cstddef>
#include <cstdint>

namespace tessaly {

// How long one send may wait for the client to make room before it counts as a short send.
inline constexpr int kSendTimeoutMs = 500;

// A dotted IPv4 text as an address in network byte order; 0xFFFFFFFF when it is not one.
uint32_t parseAddress(const char* text);
// The listening socket on every local address (or the address of TESSALY_BIND_ADDRESS) and `port`, or -1.
int listenOn(uint16_t port);
// Accepts one connection; a peer other than `permitted` (0: any) is closed at once. The socket, or -1.
int acceptFrom(int listener, uint32_t permitted);
// One recv of up to `size` bytes.
long receiveOnce(int socket, void* buffer, size_t size);
// One send of the whole buffer; what was sent, -1 on an error.
long sendOnce(int socket, const void* buffer, size_t size);
void closeSocket(int socket);
// Fills `set` with just `socket`; false when the socket cannot be put in a set.
bool socketSet(fd_set* set, int socket);

} // namespace tessaly
