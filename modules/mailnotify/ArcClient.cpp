#include "modules/mailnotify/ArcClient.h"

#include "modules/mailnotify/MailUtils.h"

#include <mutex>

namespace ArcClient {

namespace {
std::mutex g_scheduleMutex;
} // namespace

void addToSchedule(int type, uint32_t unixSeconds, uint32_t microseconds, const char* text)
{
    std::lock_guard lock(g_scheduleMutex);
    mailnotify::logPrintf("%s, %s:  addToSchedule: type(%d), time(%u.%06u), %s", mailnotify::kComponent, "Schedule",
                          type, unixSeconds, microseconds, mailnotify::logText(text ? text : "").c_str());
}

} // namespace ArcClient
