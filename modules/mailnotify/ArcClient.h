// The archive client: one thread per archive peer fetches the events of a request's time window over TCP when the
// report cycle hands it a job, and leaves the parameter names, the event records or a failure text in its peer
// record. Also the request record shared with the report cycle, and the start of the module's worker threads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

namespace mailnotify {

#pragma pack(push, 1)
// One event as the archive peer sends it, kept exactly as received.
struct DArcEventRecord {
    uint8_t unread[8];
    uint16_t previousState; // bits 0-13: the value
    uint32_t seconds;       // Unix seconds
    uint32_t microseconds;
    uint16_t newState; // bits 0-13: the value; bit 15: the value is a result code
    uint32_t userWord; // bit 15: the previous state is valid; else the id of the user who caused the event
};
#pragma pack(pop)
static_assert(sizeof(DArcEventRecord) == 24);

enum RequestType : int32_t { RT_Unknown = 0, RT_Trigger = 1, RT_Oscillogram = 2 };

struct tRequestData {
    int32_t type = RT_Unknown;
    uint32_t seconds = 0;
    uint32_t microseconds = 0;
    std::string text; // windows-1251
    std::string path; // the request file
};

struct ArcPeer {
    std::string host;
    uint16_t port = 0;
    std::string status;
    std::map<std::string, std::string> paramNamesByCode;
    std::map<std::string, std::vector<DArcEventRecord>> eventsByCode;

    int socket = -1; // the connection of the last job, kept open until the next one
    // Each client has its own job semaphore: with one shared semaphore a fast client could take two jobs of one
    // pass while a slow one took none, and that peer's events would be missing from the report without a note.
    std::binary_semaphore job{0};
};

// Frame bodies of the archive peer beyond this are refused; so is an answer beyond the job limits.
inline constexpr uint32_t kMaxArchiveFrame = 16u << 20;
inline constexpr std::size_t kMaxJobRecords = 1u << 20;

// One job: fetches the window of `request` from `peer` (status, names and events left in the record).
void runArcJob(ArcPeer& peer, const tRequestData& request, uint32_t timeBefore, uint32_t timeAfter);

// Shared with the report cycle.
std::vector<std::unique_ptr<ArcPeer>>& arcPeers();
tRequestData& currentRequest(); // g_CurrentRequest
std::mutex& requestMutex();
std::counting_semaphore<>& doneSemaphore();

void ArcClientThread(void* peer);
// Reads the dictionaries and error codes, then starts the archive clients, the users watcher, the report cycle and
// the request listener.
void StartWatchA();

} // namespace mailnotify
