// The request listener: the module's TCP server on ComtradePort, which greets each sender and hands the connection
// to a receiver thread of its own, with a cap on how many receivers run at once.
#pragma once

#include <cstdint>

namespace mailnotify {

// Receivers that may run at once; further connections are closed at once.
inline constexpr int kMaxReceivers = 8;

void ListenThread(void* unused);
// Opens the listening socket on `port` (0: any free port) and returns it, or -1.
int openListener(uint16_t port);
// The port a listening socket is bound to.
uint16_t boundPort(int socket);

} // namespace mailnotify
