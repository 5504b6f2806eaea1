// The oscillogram request receiver: takes requests one after another from one sender's connection, stores each
// oscillogram archive, mails it and schedules a report for the same event.
#pragma once

#include "modules/mailnotify/MailTaskData.h"

#include <string>

namespace mailnotify {

// A request frame may wait this long before the connection counts as stalled.
inline constexpr int kRequestIdleSec = 60;

int ComtradeRequestReceiver(int socket, MailTaskData* data, const std::string& peer);

} // namespace mailnotify
