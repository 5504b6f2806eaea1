/*
 * Listens on a TCP port and gives each accepted connection a receiver thread of its own. The
 * accept loop names the peer, refuses it when too many receivers run, sends a short greeting and
 * only then starts the thread, handing over the socket in a heap object. An atomic counter shared
 * with the receivers carries the number of those running. The loop ends when the wait on the
 * listener reports a stop or when ThreadStop is thrown.
 */
#include "modules/mailnotify/ListenThread.h"

#include "modules/mailnotify/ComtradeRequestReceiver.h"
#include "modules/mailnotify/MailTaskData.h"
#include "modules/mailnotify/MailUtils.h"
#include "modules/mailnotify/SocketReader.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mailnotify {

namespace {

// Raised only by the accept loop and otherwise only lowered, so the count cannot grow between the
// limit check and the increment.
std::atomic<int> g_receivers{0};

// Allocated by the accept loop and owned by the new thread once pthread_create succeeds; until
// then the loop has to delete it.
struct ReceiverStart {
    int socket;
    MailTaskData* data;
    std::string peer;
};

void* receiverMain(void* argument)
{
    std::unique_ptr<ReceiverStart> start(static_cast<ReceiverStart*>(argument));
    ComtradeRequestReceiver(start->socket, start->data, start->peer);
    g_receivers.fetch_sub(1);
    return nullptr;
}

} // namespace

int openListener(uint16_t port)
{
    const char* op = "ListenThread";
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        logFatal("%s, %s:  socket()", kComponent, op);
    // Lets a restarted program bind the port while connections of the previous run are still in
    // TIME_WAIT.
    int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(s);
        logFatal("%s, %s:  bind()", kComponent, op);
    }
    if (::listen(s, 2) != 0) {
        ::close(s);
        logFatal("%s, %s:  listen()", kComponent, op);
    }
    return s;
}

// Asks the socket itself, because a listener opened with port 0 gets its number from the system. A
// result of 0 means that the query failed.
uint16_t boundPort(int socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        logPrintf("%s, %s:  getsockname() error", kComponent, "ListenThread");
        return 0;
    }
    return ntohs(address.sin_port);
}

namespace {

void acceptLoop()
{
    const char* op = "ListenThread";
    logPrintf("%s, %s:  Thread started", kComponent, op);
    MailTaskData* data = &taskData();
    int listener = openListener(data->common.ComtradePort);
    logPrintf("%s, %s:  listening on port %d", kComponent, op, boundPort(listener));
    for (;;) {
        if (waitSocket(listener, false, -1) < 0) {
            // The runtime is stopping.
            ::close(listener);
            return;
        }
        int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            // A passing failure (an aborted connection, no descriptor left) must not end the listener.
            logPrintf("%s, %s:  accept() failed (%d, %s)", kComponent, op, errno, std::strerror(errno));
            // With no descriptor free, the pending connection stays queued and the listener stays
            // readable, so without a pause this loop would spin.
            if (errno == EMFILE || errno == ENFILE)
                waitMs(1000);
            continue;
        }
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        // This can fail when the peer has already dropped the connection, so only this connection
        // is given up.
        if (::getpeername(connection, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
            logPrintf("%s, %s:  [%d] getpeername: %s", kComponent, op, errno, std::strerror(errno));
            closeSocket(connection);
            continue;
        }
        char host[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, host, sizeof host);
        std::string peerText = std::string(host) + ":" + std::to_string(ntohs(peer.sin_port));
        if (g_receivers.load() >= kMaxReceivers) {
            logPrintf("%s, %s:  refused %s: %d receivers already run", kComponent, op, peerText.c_str(), kMaxReceivers);
            closeSocket(connection);
            continue;
        }
        static const uint8_t greeting[6] = {6, 0, 0, 0, 1, 1};
        // Sent before the receiver exists, so a receiver starts on a connection that has been
        // greeted; until this returns, no other connection is accepted.
        if (!sendAll(connection, greeting, sizeof greeting, 15)) {
            logPrintf("%s, %s:  %s not greeted", kComponent, op, peerText.c_str());
            closeSocket(connection);
            continue;
        }
        // Nobody joins the receivers, so they are created detached and the system frees their
        // resources when they end.
        pthread_attr_t attributes;
        ::pthread_attr_init(&attributes);
        ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        // The controller's 32 KiB do not hold what this machine's libraries need.
        ::pthread_attr_setstacksize(&attributes, std::max<size_t>(32768, 1u << 20));
        auto* start = new ReceiverStart{connection, data, peerText};
        // Counted before the thread exists: a receiver that finishes at once would otherwise lower
        // the counter before it was raised.
        g_receivers.fetch_add(1);
        pthread_t thread;
        // No thread took over, so the count, the start object and the socket are all still this
        // loop's to undo.
        if (::pthread_create(&thread, &attributes, receiverMain, start) != 0) {
            g_receivers.fetch_sub(1);
            logPrintf("%s, %s:  can't start a receiver for %s", kComponent, op, peerText.c_str());
            delete start;
            closeSocket(connection);
        }
        ::pthread_attr_destroy(&attributes);
    }
}

} // namespace

// ThreadStop is caught here because an exception must not leave the thread's entry function; it
// counts as a normal end.
void ListenThread(void*)
{
    try {
        acceptLoop();
    } catch (const ThreadStop&) {
    }
}

} // namespace mailnotify
