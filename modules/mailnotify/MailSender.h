// SMTP sending: one mail thread per configured server drains that server's queue folder over SMTP or SMTPS
// (libcurl), deletes each mail only once the server has accepted it, and reports every attempt on the server's
// link discrete. The threads take turns through one send lock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

namespace mailnotify {

// The envelope recipients, built once during init; the same list serves every server.
void prepareSmtpRecipients(const std::vector<std::string>& recipients);
void startMailThreads(uint32_t startDelayMs);
// Queues again the mails of a server that an earlier run set aside (in "failed" beside the queue) because the
// server refused them: a start after the cause is mended sends them.
void putBackSetAsideMails(uint32_t serverIndex);
void MailThread(void* serverIndex);
// The next complete mail of a server's folder, opened for reading, with its path; null when there is none.
std::FILE* nextEmail(DIR** scan, std::string& path, uint32_t serverIndex);
// "smtp[s]://host[:port]".
std::string smtpUrl(const char* host, uint16_t port, bool ssl);

} // namespace mailnotify
