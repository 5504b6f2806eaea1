// The schedule of report requests: every trigger or received oscillogram becomes an entry due some time after its
// event, kept in memory in due order and in a request file, so that it survives a restart until its report is made.
#pragma once

#include "modules/mailnotify/ArcClient.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <semaphore>
#include <string>

namespace mailnotify {

struct DDateTime {
    uint32_t seconds = 0;
    uint32_t microseconds = 0;
    friend bool operator<(const DDateTime& a, const DDateTime& b)
    {
        return a.seconds != b.seconds ? a.seconds < b.seconds : a.microseconds < b.microseconds;
    }
};

// The bytes of a request file's text beyond which the rest of a file is not read.
inline constexpr std::size_t kMaxRequestText = 64u << 10;
// Seconds between an event and the moment its report is due, beyond the task's time_after: the archive peers must
// hold the whole window by then.
inline constexpr uint32_t kReportDelay = 960;

std::map<DDateTime, tRequestData>& requestSchedule();
std::mutex& scheduleMutex();
std::counting_semaphore<>& scheduleSemaphore();

// Called by the triggers and the oscillogram receivers, from any thread.
void addToSchedule(int type, uint32_t unixSeconds, uint32_t microseconds, const char* text);
// Once at init, before any thread starts: rebuilds the schedule from the request files.
void ArcClientInit();
void restoreSheduleList();
void restoreRequestFromFile(const std::string& path);

// "TRIG", "OSC" or "Uknown".
const char* requestTypeText(int type);

} // namespace mailnotify
