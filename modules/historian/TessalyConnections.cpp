// Tessaly's connections: the listener's accept wait, the connection that must greet, the client that is served,
// and their readiness waits, which the runtime turns into messages for the task.
#include "modules/historian/TcpSocket.h"
#include "modules/historian/Tessaly.h"

#include <cstring>

namespace tessaly {

namespace {

constexpr uint32_t kGreetingSize = 5;
constexpr uint32_t kRequestSize = 10;

HMESSAGE waitSocketEvents(uint32_t type, int socket)
{
    fd_set set;
    if (!socketSet(&set, socket))
        return nullptr;
    HMESSAGE wait = SelectToMessageSet(Home(), type, &set, nullptr, nullptr, 0);
    if (!wait)
        TracePrintf("TCP - %s error SelectToMessageSet()\n", "WaitSocketEvens");
    return wait;
}

// Arms the slot's wait; a wait that cannot be armed closes the connection.
void armSlot(Slot& slot, uint32_t type)
{
    slot.wait = waitSocketEvents(type, slot.socket);
    if (!slot.wait)
        closeSlot(slot);
}

void withdrawWait(HMESSAGE wait)
{
    if (SelectToMessageClear(wait) < 0 && !Conversation(wait, 1000))
        TracePrintf("TCP - %s Error Conversation WaitMessage\n", "DisconnectDeleteWaitMessage");
    MessageDelete(wait);
}

// One receive of up to `size` bytes; -1 (and the slot closed) when there is nothing to read.
long readSlot(Slot& slot, uint32_t readiness, uint8_t* buffer, size_t size)
{
    if (slot.socket < 0)
        return -1;
    long received = readiness ? receiveOnce(slot.socket, buffer, size) : 0;
    if (received <= 0) {
        closeSlot(slot);
        return -1;
    }
    return received;
}

uint32_t readU32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

void closeSlot(Slot& slot)
{
    if (slot.wait) {
        withdrawWait(slot.wait);
        slot.wait = nullptr;
    }
    if (slot.socket >= 0)
        closeSocket(slot.socket);
    slot.socket = -1;
}

uint32_t maintainConnections()
{
    State& s = state();
    if (s.client.socket >= 0 && !s.client.wait)
        armSlot(s.client, kMsgClientReady);
    if (s.fresh.socket >= 0 && TimeAxis() - s.freshSince >= kGreetingTimeoutMs)
        closeSlot(s.fresh);
    if (s.fresh.wait)
        return 0;
    if (s.fresh.socket >= 0) {
        armSlot(s.fresh, kMsgGreetingReady);
        return 0;
    }
    uint32_t elapsed = TimeAxis() - s.lastAcceptArm;
    if (elapsed < kAcceptIntervalMs)
        return kAcceptIntervalMs - elapsed;
    s.lastAcceptArm = TimeAxis();
    s.fresh.wait = s.listener >= 0 ? waitSocketEvents(kMsgListenReady, s.listener) : nullptr;
    if (!s.fresh.wait)
        ObjFatalError(1153, kMsgListenReady);
    return 0;
}

void acceptConnection(uint32_t readiness)
{
    State& s = state();
    if (readiness == 0 || s.listener < 0)
        return;
    // Any descriptor is a connection here, 0 included.
    int socket = acceptFrom(s.listener, s.permitted);
    if (socket >= 0) {
        s.fresh.socket = socket;
        s.freshSince = TimeAxis();
    }
}

void serveNewConnection(uint32_t readiness)
{
    State& s = state();
    uint8_t greeting[kGreetingSize];
    long received = readSlot(s.fresh, readiness, greeting, sizeof greeting);
    if (received < 0)
        return;
    if (received < static_cast<long>(kGreetingSize) || readU32(greeting) != kGreetingSize || greeting[4] != 1) {
        closeSlot(s.fresh);
        return;
    }
    if (sendOnce(s.fresh.socket, s.image.data(), s.image.size()) < static_cast<long>(s.image.size())) {
        closeSlot(s.fresh);
        return;
    }
    if (s.client.socket >= 0)
        closeSlot(s.client);
    s.client = s.fresh;
    s.fresh = Slot{};
    for (Archive& a : s.events)
        a.cache.resetSent();
    for (Archive& a : s.periods)
        a.cache.resetSent();
}

Archive* findArchive(uint32_t id, uint8_t typeArc)
{
    State& s = state();
    if (typeArc == 0 || typeArc > 5)
        return nullptr;
    for (Archive& a : typeArc <= 2 ? s.periods : s.events)
        if (a.typeArc == typeArc && a.id == id)
            return &a;
    return nullptr;
}

void serveClientRequest(uint32_t readiness)
{
    State& s = state();
    uint8_t request[kRequestSize];
    long received = readSlot(s.client, readiness, request, sizeof request);
    if (received < 0)
        return;
    if (received < static_cast<long>(kRequestSize) || readU32(request) != kRequestSize || request[4] != 3) {
        closeSlot(s.client);
        return;
    }
    Archive* archive = findArchive(readU32(request + 6), request[5]);
    if (!archive) {
        closeSlot(s.client);
        return;
    }
    size_t length = archive->cache.takeAnswer(s.answer);
    if (sendOnce(s.client.socket, s.answer, length) < static_cast<long>(length))
        closeSlot(s.client);
}

} // namespace tessaly
