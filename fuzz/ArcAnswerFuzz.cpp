// Orsalind's archive client as it reads an archive peer's answers: the connection answer, then, after its request,
// the answer frames with the parameter names and their event records. The bytes come from a peer of our own on
// loopback that sends them, closes its sending side and reads what the client sent until the client closes, so the
// client also meets every kind of cut-off answer.
#include "FuzzInput.h"

#include "modules/mailnotify/ArcClient.h"
#include "modules/mailnotify/SocketReader.h"

#include "platform/kelmar/Runtime.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The peer's listening socket on a free loopback port, made once; -1 when none could be had.
int listener(uint16_t& port)
{
    static uint16_t bound = 0;
    static const int socket = [] {
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 4) != 0 ||
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return -1;
        bound = ntohs(a.sin_port);
        return s;
    }();
    port = bound;
    return socket;
}

void servePeer(int listening, const std::uint8_t* data, std::size_t size)
{
    const int c = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0)
        return;
    fuzz::sendAndShut(c, data, size);
    // Closing with the client's request unread would reset the connection and drop answer bytes still in flight.
    char sink[256];
    while (::recv(c, sink, sizeof sink, 0) > 0) {
    }
    ::close(c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    uint16_t port = 0;
    const int listening = listener(port);
    if (listening < 0)
        return 0;
    kelmar::Runtime runtime(kelmar::Options{});
    std::thread peerSide(servePeer, listening, data, size);

    mailnotify::ArcPeer peer;
    peer.host = "127.0.0.1";
    peer.port = port;
    mailnotify::tRequestData request;
    request.type = mailnotify::RT_Trigger;
    request.seconds = 1741167780;
    mailnotify::runArcJob(peer, request, 10, 20);
    mailnotify::closeSocketVar(&peer.socket);
    peerSide.join();
    return 0;
}
