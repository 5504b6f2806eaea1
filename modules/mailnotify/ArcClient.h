// The hand-off of events to the archive report schedule: triggers and received oscillograms name an event here;
// the report cycle that turns each into an archive report mail takes them from this point.
#pragma once

#include <cstdint>

namespace ArcClient {

// type 1: a trigger event, 2: an oscillogram; the event time as Unix seconds and microseconds; the event text
// (windows-1251).
void addToSchedule(int type, uint32_t unixSeconds, uint32_t microseconds, const char* text);

} // namespace ArcClient
