// Mail composition and the on-disk mail queue: the fixed header built at start, the writer of one queued mail and
// makeMail, through which the report and request receivers queue their mails. A mail becomes visible in the queue
// folders only complete and on disk (written under ".eml.tmp", synced, renamed).
#pragma once

#include "platform/kelmar/Kelmar.h"

#include <cstdio>
#include <string>
#include <vector>

namespace mailnotify {

// Builds the fixed header from the recipient list ("<...>" addresses, in table order); nothing when it is empty.
void prepareFixedHeader(const std::vector<std::string>& recipients);
const std::string& fixedHeader();

class MailFile {
public:
    MailFile() = default;
    ~MailFile();
    MailFile(const MailFile&) = delete;
    MailFile& operator=(const MailFile&) = delete;

    // Opens a new queue file (a free name in queue folder "0" when no path is given).
    bool beginMsg(const char* path = nullptr);
    void writeHeader();
    void writeSubject(const char* subject);
    void writeText(const char* text);
    // 1 when the attachment was written whole, else 0.
    int addAtachment(const char* path);
    // Closes the mail and makes it visible in every server's queue folder: 0, or -1 (nothing queued).
    int endMsg();

    const std::string& path() const { return m_path; }

private:
    void put(const char* data, std::size_t size);
    void put(const std::string& text) { put(text.data(), text.size()); }
    void discard();

    std::string m_path;
    std::FILE* m_file = nullptr;
    bool m_failed = false;   // a write failed: the mail must not be queued
    bool m_lineStart = true; // the last byte written ends a line
};

// Flags of makeMail.
inline constexpr unsigned kMailNoOscNote = 0x001; // add the note that oscillogram data is missing
inline constexpr unsigned kMailEvent = 0x100;     // the subject names an "EVENT" (else "OSC")

// The label of one mail: six groups of four decimal digits.
std::string mailGuid();

// Queues one mail; true when it is in the queue (the attachment is then deleted).
bool makeMail(unsigned flags, const TTime* eventTime, const char* eventText, const char* attachmentPath,
              const char* extraText);

} // namespace mailnotify
