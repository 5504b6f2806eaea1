// Orsalind's framed TCP messages as its oscillogram receiver reads them from a controller: a request frame (command,
// id, time, event name), then the file transfer frames. The bytes arrive over a real socket pair whose sending end
// is closed after them, so the reader also meets every kind of cut-off frame.
#include "FuzzInput.h"

#include "modules/mailnotify/SocketReader.h"

#include "platform/kelmar/Runtime.h"

#include <sys/socket.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // What one socket pair buffers without a reader; the frames that matter are far shorter.
    if (size > 64 * 1024)
        return 0;
    kelmar::Runtime runtime(kelmar::Options{});
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return 0;
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(pair[1], data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(pair[1], SHUT_WR);

    mailnotify::SocketReader reader;
    static const std::string target = (fuzz::scratchFolder() / "oscillogram.zip").string();
    while (mailnotify::readAllFromSocket(pair[0], reader, 1, true, 64u << 10) == 0) {
        std::uint8_t request[10];
        std::string eventName;
        bool beyond = false;
        if (!reader.take(request, sizeof request) || !reader.takeText(eventName, beyond))
            continue;
        if (mailnotify::readFileFromSocket2(pair[0], reader, target))
            std::filesystem::remove(target);
    }
    ::close(pair[0]);
    ::close(pair[1]);
    return 0;
}
