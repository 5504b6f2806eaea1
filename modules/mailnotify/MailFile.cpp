/*
 * Composes one mail as MIME text in a queue file and makes it visible by renaming it. makeMail
 * drives a MailFile from beginMsg to endMsg; the writing steps append to one stream, so their
 * order is the order of the mail's parts. The header block comes from the text that
 * prepareFixedHeader built at start, and writeHeader writes nothing while that text is empty.
 * Write errors are gathered in m_failed on the way and judged once, in endMsg. An object destroyed
 * before endMsg deletes its unfinished file.
 */
#include "modules/mailnotify/MailFile.h"

#include "modules/mailnotify/Base64Convertor.h"
#include "modules/mailnotify/MailOs.h"
#include "modules/mailnotify/MailTaskData.h"
#include "modules/mailnotify/MailUtils.h"

#include "platform/text/Text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace mailnotify {

namespace {

// writeSubject declares this string, each part begins with it after two dashes, and endMsg adds
// two more dashes behind it to close the mail. All these places must use the same text.
constexpr const char* kBoundary = "|---------78888877778888888881111889";
// Highest suffix beginMsg tries after the plain name, so at most 32768 names are tested.
constexpr int kMaxNameCounter = 32767;

std::string g_fixedHeader;

// The cache key is the pointer and not the text, so pass only string literals, whose address and
// content stay fixed. The cache belongs to the calling thread, which needs no lock, and the
// returned reference is good until that thread ends.
const std::string& cp1251(const char* utf8)
{
    // The module's own texts are written in windows-1251; the literals are converted once.
    static thread_local std::list<std::pair<const char*, std::string>> cache; // entries never move
    for (const auto& [key, value] : cache)
        if (key == utf8)
            return value;
    cache.emplace_back(utf8, platform::text::toCp1251(utf8));
    return cache.back().second;
}

// lstat does not follow links, so even a dangling symbolic link counts as an existing name.
bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string baseName(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Reads the object ID and the first server's row, so both tables must be loaded before the call.
// With no recipients the header stays empty.
void prepareFixedHeader(const std::vector<std::string>& recipients)
{
    logPrintf("%s, %s:  MailClient: Thu Jul  3 17:59:28 2014", kComponent, "Init");
    logPrintf("%s, %s:  MailClient: prepareFixedHeader...", kComponent, "Init");
    logPrintf("%s, %s:  pMAIN2 = %p", kComponent, "Init", static_cast<void*>(&taskData()));
    g_fixedHeader.clear();
    if (recipients.empty())
        return;
    const MailTaskData& data = taskData();
    std::string objectId = fieldText(data.common.ObjectID, sizeof data.common.ObjectID);
    // The copies for all servers carry the same From line, taken from the first server's row.
    std::string sender = data.smtpCount > 0 ? fieldText(data.smtpRows[0].sender, sizeof data.smtpRows[0].sender) : "";
    // Every further recipient is reached through the envelope alone: a Bcc line in the message would show all of
    // them to everyone, since the message goes out unchanged.
    g_fixedHeader = "From: (" + objectId + ") " + sender + "\nTo: " + recipients.front() + "\nMIME-Version: 1.0\n";
}

const std::string& fixedHeader()
{
    return g_fixedHeader;
}

MailFile::~MailFile()
{
    discard();
}

// Deletes the file only while it is still open. endMsg clears m_file, so destroying the object
// afterwards leaves the queued mail alone.
void MailFile::discard()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
        ::unlink(m_path.c_str());
    }
}

// A short write only sets m_failed, so callers need not check each line; endMsg then refuses to
// queue the mail. Empty input returns early because the last byte is looked at below.
void MailFile::put(const char* data, std::size_t size)
{
    if (!m_file || size == 0)
        return;
    if (std::fwrite(data, 1, size, m_file) != size)
        m_failed = true;
    m_lineStart = data[size - 1] == '\n';
}

// Calling this again on an open mail throws the unfinished one away. On success m_path holds the
// temporary name, which endMsg needs later to form the final one.
bool MailFile::beginMsg(const char* path)
{
    discard();
    m_failed = false;
    m_lineStart = true;
    std::string chosen;
    int fd = -1;
    if (path) {
        chosen = path;
        fd = ::open(chosen.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } else {
        TTime now{};
        TimeGet(&now);
        TBinTime t{};
        ZTimeToBin(&now, &t);
        // 5 March 2024, 07:08:09.045 gives "email_05-03-2024_07-08-09_045"; a second mail of the
        // same millisecond gets "_1" appended.
        const std::string stem = formatText(254, "email_%02d-%02d-%d_%02d-%02d-%02d_%03d", t.day, t.month, t.year,
                                            t.hour, t.minute, t.second, t.ms);
        // At least 1, so that folder "0" is checked even when no server is configured.
        const uint32_t folders = std::max<uint32_t>(taskData().smtpCount, 1);
        // Lets the loop condition pass the first time. Later only EEXIST leads to another name;
        // any other error, such as a missing folder, ends the search at once.
        errno = EEXIST;
        for (int counter = 0; counter <= kMaxNameCounter && fd < 0 && errno == EEXIST; ++counter) {
            std::string name = counter == 0 ? stem : stem + "_" + std::to_string(counter);
            chosen = queueFolder(0) + "/" + name + ".eml.tmp";
            // Creating the file anew is the test: a name held by another writer fails here.
            fd = ::open(chosen.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0)
                continue;
            // A mail of the same name may still wait in some server's folder: never queue over it.
            bool taken = false;
            // The ".eml.tmp" test skips folder 0, because there the file was created just above
            // and would always be found.
            for (uint32_t i = 0; i < folders && !taken; ++i)
                taken = exists(queueFolder(i) + "/" + name + ".eml") ||
                        (i > 0 && exists(queueFolder(i) + "/" + name + ".eml.tmp"));
            if (taken) {
                ::close(fd);
                ::unlink(chosen.c_str());
                // Both values are set again so that the loop goes on to the next counter; close
                // and unlink may have changed errno.
                fd = -1;
                errno = EEXIST;
            }
        }
    }
    if (fd >= 0)
        m_file = ::fdopen(fd, "w");
    // Reached when no name could be opened or when fdopen failed. In the second case the
    // descriptor is still ours and its new file must go too.
    if (!m_file) {
        logPrintf("%s, %s:  can't open temp file(for 'w', %d, %s)= %s\n", kComponent, "beginMsg", errno,
                  std::strerror(errno), chosen.c_str());
        if (fd >= 0) {
            ::close(fd);
            ::unlink(chosen.c_str());
        }
        return false;
    }
    m_path = chosen;
    return true;
}

// The date line comes first, for example "Date: 5 Mar 2024 07:08:09 +0000", then the fixed lines.
// Must run before writeSubject, which ends the header block.
void MailFile::writeHeader()
{
    if (!m_file || g_fixedHeader.empty())
        return;
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    TTime now{};
    TimeGet(&now);
    TBinTime t{};
    ZTimeToBin(&now, &t);
    // A month outside 1 to 12 must not index the table.
    const char* month = t.month >= 1 && t.month <= 12 ? kMonths[t.month - 1] : "???";
    // The runtime's calendar is UTC, so the zone written is the one of that time.
    put(formatText(255, "Date: %d %3s %4d %02d:%02d:%02d %+05d\n", t.day, month, t.year, t.hour, t.minute, t.second,
                   0));
    put(g_fixedHeader);
}

// Also ends the mail's headers and opens the text part, so writeText belongs after it and header
// lines before it.
void MailFile::writeSubject(const char* subject)
{
    if (!m_file || !subject)
        return;
    std::string line = formatText(126, "Subject: %s", subject);
    put(line + "\n");
    put("Content-Type: multipart/mixed;\n");
    put(std::string(" boundary=\"") + kBoundary + "\"\n");
    // This empty line ends the mail's headers; what follows is the body.
    put("\n");
    put(std::string("--") + kBoundary + "\n");
    put("Content-Type: text/plain; format=flowed; charset=windows-1251\n");
    put("Content-Transfer-Encoding: 8bit\n");
    put("\n");
}

void MailFile::writeText(const char* text)
{
    if (!m_file || !text)
        return;
    put(text, std::strlen(text));
}

// Opens a new part, so it must follow the text. The mail stays open, and further attachments may
// be added before endMsg.
int MailFile::addAtachment(const char* path)
{
    if (!m_file || !path)
        return 0;
    // The boundary must begin a line, or no reader sees the attachment.
    if (!m_lineStart)
        put("\n");
    const std::string name = baseName(path);
    put(std::string("--") + kBoundary);
    put("\nContent-Type: application/octet-stream;\n");
    put(formatText(255, " name=\"%s\"\n", name.c_str()));
    put("Content-Disposition: attachment;\n");
    put(formatText(255, " filename=\"%s\"\n", name.c_str()));
    put("Content-Transfer-Encoding: base64\n");
    put("\n");
    Base64Convertor convertor;
    // The convertor writes straight to the stream and not through put, so neither m_failed nor
    // m_lineStart is updated by it; both are set by hand below.
    int result = convertor.convertFileToStream(path, m_file);
    if (result == -4)
        m_failed = true; // a cut attachment must not go out as if it were whole
    // The last byte is not known here. Taking it as an unfinished line makes a following
    // attachment start with a newline, which does no harm if it was not needed.
    m_lineStart = false;
    return result == 0 ? 1 : 0;
}

// Works in stages: finish and sync the file, copy it to the other folders, rename those copies,
// and rename the original in folder 0 last.
int MailFile::endMsg()
{
    if (!m_file)
        return -1;
    put(std::string("\n--") + kBoundary + "--");
    // fflush must come before fsync, which only reaches data already handed to the kernel.
    bool ok = !m_failed && std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0;
    // fclose stands first in the expression so that the stream is closed even when an earlier step
    // failed.
    ok = std::fclose(m_file) == 0 && ok;
    // From here on the destructor no longer deletes the file, so the error paths below unlink it
    // themselves.
    m_file = nullptr;
    const std::string tmpPath = m_path;
    if (!ok) {
        logPrintf("%s, %s:  can't write (%d, %s)= %s\n", kComponent, "endMsg", errno, std::strerror(errno),
                  tmpPath.c_str());
        ::unlink(tmpPath.c_str());
        return -1;
    }
    const std::string name = baseName(tmpPath);                    // ends in ".tmp"
    // "x.eml.tmp" becomes "x.eml". A path given to beginMsg must therefore end in ".tmp" as well,
    // since four characters are cut without a test.
    const std::string finalName = name.substr(0, name.size() - 4); // without ".tmp"
    const uint32_t count = taskData().smtpCount;

    // Copies for the other servers first, all still hidden under ".tmp"; any failure withdraws the whole mail so
    // that no server sends a mail another one never gets.
    std::vector<std::string> copies;
    // Starts at 1 because folder 0 holds the original. With three servers, copies go to folders 1
    // and 2.
    for (uint32_t i = 1; i < count; ++i) {
        std::string copy = queueFolder(i) + "/" + name;
        if (!FileCopy(tmpPath.c_str(), copy.c_str())) {
            logPrintf("%s, %s:  Couldn't copy (%s) to (%s), errno = %d.\n", kComponent, "endMsg", tmpPath.c_str(),
                      copy.c_str(), errno);
            ::unlink(copy.c_str());
            for (const auto& made : copies)
                ::unlink(made.c_str());
            ::unlink(tmpPath.c_str());
            return -1;
        }
        copies.push_back(copy);
    }
    for (uint32_t i = 1; i < count; ++i) {
        // The vector has no entry for folder 0, so the copy for folder i is at i - 1.
        const std::string& copy = copies[i - 1];
        std::string target = queueFolder(i) + "/" + finalName;
        if (renameNoReplace(copy, target) != 0) {
            logPrintf("%s, %s:  can't rename(%d, %s)= %s, to %s\n", kComponent, "endMsg", errno, std::strerror(errno),
                      copy.c_str(), target.c_str());
            ::unlink(copy.c_str());
            continue;
        }
        syncFolder(queueFolder(i));
    }
    std::string target = queueFolder(0) + "/" + finalName;
    if (renameNoReplace(tmpPath, target) != 0) {
        logPrintf("%s, %s:  can't rename(%d, %s)= %s, to %s\n", kComponent, "endMsg", errno, std::strerror(errno),
                  tmpPath.c_str(), target.c_str());
        return -1;
    }
    syncFolder(queueFolder(0));
    // From now on path() gives the name under which the mail is queued.
    m_path = target;
    return 0;
}

std::string mailGuid()
{
    // Each group is drawn from the system's random source: a generator that every start seeds alike would give the
    // first mail of every start the same label.
    std::random_device source;
    std::uniform_int_distribution<int> digits(0, 9999);
    int group[6];
    for (int& value : group)
        value = digits(source);
    // Leading zeros keep each group four digits wide: 42 is written as "0042".
    return formatText(126, "%04d-%04d-%04d-%04d-%04d-%04d", group[0], group[1], group[2], group[3], group[4], group[5]);
}

// Runs the whole MailFile sequence for one mail. A null eventTime is taken as a zero time, and a
// null eventText, extraText or attachmentPath leaves that piece out.
bool makeMail(unsigned flags, const TTime* eventTime, const char* eventText, const char* attachmentPath,
              const char* extraText)
{
    MailFile mail;
    if (!mail.beginMsg())
        return false;
    TTime when = eventTime ? *eventTime : TTime{};
    TBinTime t{};
    ZTimeToBin(&when, &t);
    const MailTaskData& data = taskData();
    const std::string objectId = fieldText(data.common.ObjectID, sizeof data.common.ObjectID);
    // With kMailEvent set and the object ID "PS_1", 5 March 2024 07:08:09.045 gives
    // "EVENT_PS_1_2024-03-05_07-08-09_045".
    const std::string subject =
        formatText(126, "%s_%s_%d-%02d-%02d_%02d-%02d-%02d_%03d", (flags & kMailEvent) ? "EVENT" : "OSC",
                   objectId.c_str(), t.year, t.month, t.day, t.hour, t.minute, t.second, t.ms);
    mail.writeHeader();
    mail.writeSubject(subject.c_str());

    // Setting code 50 makes the text name the object by its ID instead of its name.
    const std::string object =
        data.reportMode == 50 ? objectId : fieldText(data.common.ObjectName, sizeof data.common.ObjectName);
    const std::string guid = mailGuid();
    const std::string& note =
        (flags & kMailNoOscNote) ? cp1251("Note: (*) Данные об осциллограммах отсутствуют.") : cp1251("");
    const std::string& format = cp1251("Объект: %s\nПусковое_событие: %02d-%02d-%02d %02d:%02d:%02d.%03d %s\n"
                                       "GUID: %s\n\n\n%s\n");
    // The text shows a two-digit year, 2024 as 24, while the subject has all four digits.
    const std::string body =
        formatText(510, format.c_str(), object.c_str(), t.day, t.month, t.year % 100, t.hour, t.minute, t.second, t.ms,
                   eventText ? eventText : "", guid.c_str(), note.c_str());
    mail.writeText(body.c_str());
    mail.writeText(extraText);
    mail.addAtachment(attachmentPath);

    // The attachment is deleted only once the mail is queued; after a failure it stays on disk.
    const bool queued = mail.endMsg() >= 0;
    if (queued && attachmentPath && ::unlink(attachmentPath) != 0)
        logPrintf("%s, %s:  can't remove(%d, %s) = %s", kComponent, "makeMail", errno, std::strerror(errno),
                  attachmentPath);
    logPrintf("makeMail:  mail created(%d, %02d.%02d.%d  %02d:%02d:%02d.%03d, %s, %s", static_cast<int>(flags), t.day,
              t.month, t.year, t.hour, t.minute, t.second, t.ms, logText(eventText ? eventText : "").c_str(),
              attachmentPath ? attachmentPath : "");
    return queued;
}

} // namespace mailnotify
