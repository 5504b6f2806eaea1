// Tessaly's task state and the steps of its task: configuration at start, recording of signal changes and
// periodic values, the configuration image, and the TCP connections. Everything runs on the task's one thread.
#pragma once

#include "modules/historian/ArchiveCache.h"
#include "platform/kelmar/Kelmar.h"

#include <cstdint>
#include <vector>

namespace tessaly {

inline constexpr uint32_t kAnswerBufferSize = 65536;
inline constexpr uint32_t kMsgListenReady = 1031;
inline constexpr uint32_t kMsgGreetingReady = 1033;
inline constexpr uint32_t kMsgClientReady = 1035;
inline constexpr uint32_t kAcceptIntervalMs = 3000;
// A connection that has not greeted by then is closed, so that one silent peer cannot keep the server from
// accepting anyone else.
inline constexpr uint32_t kGreetingTimeoutMs = 10000;

#pragma pack(push, 1)
struct Settings {
    char address[15]; // dotted IPv4 text, zero-padded; "0" allows any client
    uint16_t port;
};
struct EventDescriptor {
    uint8_t id;
    uint8_t typeArc; // 3 discrete, 4 analog, 5 counter
    uint16_t daysStoring;
    uint16_t cacheRecords;
    uint8_t listNumber;
    uint32_t discret;
};
struct PeriodDescriptor {
    uint8_t id;
    uint8_t typeArc; // 1 analog, 2 counter
    uint16_t period;
    uint8_t periodType;
    uint16_t daysStoring;
    uint16_t cacheRecords;
    uint8_t listNumber;
    uint32_t discret;
};
#pragma pack(pop)
static_assert(sizeof(Settings) == 17 && sizeof(EventDescriptor) == 11 && sizeof(PeriodDescriptor) == 14);

inline constexpr uint32_t kEventRowSize = 64;
inline constexpr uint32_t kPeriodRowSize = 68;

// The run-time part of an archive, kept beside its descriptor row (same index in the sorted table).
struct Archive {
    uint8_t id = 0;
    uint8_t typeArc = 0;
    bool period = false;
    uint8_t periodType = 0;
    uint16_t periodValue = 0;
    uint16_t daysStoring = 0;
    std::vector<uint32_t> signals; // ascending
    ArchiveCache cache;
};

struct Slot {
    int socket = -1;
    HMESSAGE wait = nullptr; // the pending readiness wait
};

struct State {
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State()
    {
        TableFree(&eventTable);
        TableFree(&periodTable);
    }

    Settings settings{};
    uint32_t permitted = 0; // network byte order, 0: any
    TTable eventTable{};
    TTable periodTable{};
    std::vector<Archive> events;
    std::vector<Archive> periods;
    Slot fresh;  // the connection that has not greeted yet (and the accept wait)
    Slot client; // the connection that is served
    int listener = -1;
    uint32_t lastAcceptArm = 0;
    uint32_t freshSince = 0;
    uint8_t* answer = nullptr; // kAnswerBufferSize bytes of the task's data area
    std::vector<uint8_t> image;
    uint32_t lastPeriodSeconds = 0;
    uint8_t channels[3]{};
    uint16_t setting18 = 0;
};

State& state();

// Configuration (stops the task with ObjFatalError on anything it cannot use).
void loadSettingsBag();
void loadEventArchives();
void loadPeriodArchives();
std::vector<uint32_t> loadSignalList(uint32_t bag, uint32_t code, uint32_t highest);

// Recording.
void onSignalChange(const TMessage* message);
void splitNotifyList(TMessage* message);
uint32_t periodTick();

// Connections.
uint32_t maintainConnections();
void acceptConnection(uint32_t readiness);
void serveNewConnection(uint32_t readiness);
void serveClientRequest(uint32_t readiness);
void closeSlot(Slot& slot);
// The archive a request names, or null.
Archive* findArchive(uint32_t id, uint8_t typeArc);

} // namespace tessaly
