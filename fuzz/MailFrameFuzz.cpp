// Orsalind's framed TCP messages as its oscillogram receiver reads them from a controller: a request frame (command,
// id, time, event name), then the file transfer frames. The bytes arrive over a real socket pair whose sending end
// is closed after them, so the reader also meets every kind of cut-off frame.
#include "FuzzInput.h"

#include "modules/mailnotify/SocketReader.h"

#include "platform/kelmar/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // What one socket pair buffers without a reader; the frames that matter are far shorter.
    if (size > 64 * 1024)
        return 0;
    kelmar::Runtime runtime(kelmar::Options{});
    int pair[2];
    if (!fuzz::socketPairHolding(data, size, pair))
        return 0;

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
