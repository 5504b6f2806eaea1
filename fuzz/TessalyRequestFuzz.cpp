// Tessaly's server side of a client connection: the greeting, then the fixed request frames, each answered from the
// archive it names. The bytes arrive over a real socket pair whose sending end is closed after them, so the server
// also meets cut-off greetings and requests; between two requests every archive records one more value, as the
// task's recording would.
#include "FuzzInput.h"

#include "modules/historian/Tessaly.h"

#include <array>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct ArchiveShape {
    uint8_t id;
    uint8_t typeArc;
    uint32_t recordSize;
    uint32_t records;
};

// Events and periodic values of every kind; the second holds more than one answer can carry, and every ring has
// already wrapped.
constexpr ArchiveShape kArchives[] = {
    {1, 3, 18, 3}, {2, 4, 22, 4000}, {9, 5, 22, 2}, {5, 1, 16, 100}, {200, 2, 12, 4},
};

void recordOnce(tessaly::Archive& archive, uint8_t fill)
{
    uint8_t* slot = archive.cache.append();
    for (uint32_t i = 0; i < archive.cache.recordSize(); ++i)
        slot[i] = static_cast<uint8_t>(fill + i);
}

void setUpArchives(tessaly::State& s)
{
    s.events.clear();
    s.periods.clear();
    for (const ArchiveShape& shape : kArchives) {
        auto& list = shape.typeArc <= 2 ? s.periods : s.events;
        tessaly::Archive& archive = list.emplace_back();
        archive.id = shape.id;
        archive.typeArc = shape.typeArc;
        archive.period = shape.typeArc <= 2;
        archive.cache.init(shape.id, shape.typeArc, shape.recordSize, shape.records);
        for (uint32_t i = 0; i <= shape.records; ++i)
            recordOnce(archive, static_cast<uint8_t>(i));
    }
}

// Takes what the server sent back, so that its sends never wait for room.
void drain(int socket)
{
    uint8_t sink[4096];
    while (::recv(socket, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // What one socket pair buffers without a reader; the frames are far shorter.
    if (size > 64 * 1024)
        return 0;
    static std::array<uint8_t, tessaly::kAnswerBufferSize> answer;
    tessaly::State& s = tessaly::state();
    s.answer = answer.data();
    s.image.assign(40, 0x5A);
    setUpArchives(s);

    int pair[2];
    if (!fuzz::socketPairHolding(data, size, pair))
        return 0;

    // The server closes its end itself when the peer breaks the protocol or has nothing more to say.
    s.fresh.socket = pair[0];
    tessaly::serveNewConnection(1);
    drain(pair[1]);
    uint8_t fill = 0;
    while (s.client.socket >= 0) {
        tessaly::serveClientRequest(1);
        drain(pair[1]);
        for (tessaly::Archive& a : s.events)
            recordOnce(a, ++fill);
        for (tessaly::Archive& a : s.periods)
            recordOnce(a, ++fill);
    }
    tessaly::closeSlot(s.fresh);
    ::close(pair[1]);
    return 0;
}
