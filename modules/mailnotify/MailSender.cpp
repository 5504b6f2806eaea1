/*
 * Sends queued mails through libcurl with one thread per configured server, and a shared lock lets
 * one thread at a time work. A thread's first cycle only tests the connection. Later cycles wait
 * for a mail, then send until the folder scan ends or a failure concerns more than the message.
 * Accepted mails are deleted, refused ones are moved aside and the rest stay queued. The curl
 * debug callback both writes the trace and records the last command, on which the choice between
 * setting aside and retrying rests. Recipients and task data must be ready before the threads
 * start.
 */
#include "modules/mailnotify/MailSender.h"

#include "modules/mailnotify/MailOs.h"
#include "modules/mailnotify/MailTaskData.h"
#include "modules/mailnotify/MailUtils.h"

#include "platform/kelmar/Kelmar.h"

#include <curl/curl.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mailnotify {

namespace {

// Shared by the mail threads. libcurl keeps the pointer it is given, not a copy, so the list must
// stay unchanged while a thread can send.
curl_slist* g_recipients = nullptr;
uint32_t g_startDelayMs = 5000;
std::mutex g_sendLock;

// In bytes, 512 KiB. It is compared once, when the trace is opened, so a single cycle can still
// write past it.
constexpr long kTraceLimit = 524288;

// The protocol trace of one cycle. Everything the client sends from AUTH up to the server's answer to it is left
// out: those lines carry the user name and the password, plainly encoded. The trace also remembers the last
// command sent, which tells a refusal of the message from a refusal of the connection or of the login.
struct Trace {
    // Null when the trace could not be opened; the callback then writes nothing but still keeps
    // the two fields below.
    std::FILE* file = nullptr;
    // Set by an outgoing AUTH line and cleared by the first answer that is not a 334 prompt.
    bool inAuth = false;
    // The command word alone, in upper case and cut to 16 characters.
    std::string lastCommand;
};

// Compares without regard to case and checks the length first, because the buffers libcurl passes
// to a debug callback are not NUL-terminated.
bool startsWith(const char* data, size_t size, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return size >= n && strncasecmp(data, prefix, n) == 0;
}

void write(std::FILE* file, const char* mark, const char* data, size_t size)
{
    std::fputs(mark, file);
    std::fwrite(data, 1, size, file);
}

// Called by libcurl during a transfer. The state in Trace is updated whether or not there is a
// file, because messageRefused needs it even when nothing can be written.
int traceCallback(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* trace = static_cast<Trace*>(user);
    std::FILE* file = trace->file;
    switch (type) {
    case CURLINFO_TEXT:
        if (file)
            write(file, "* ", data, size);
        break;
    case CURLINFO_HEADER_OUT:
        // Lines sent during the login leave here before lastCommand is touched, so a refused login
        // still reads as AUTH.
        if (trace->inAuth) {
            if (file)
                std::fputs("> (hidden)\n", file);
            break;
        }
        // The library closes a connection after some refusals with QUIT, which is never the step refused.
        if (!startsWith(data, size, "QUIT")) {
            // Takes the word up to the first space or line end: "RCPT TO:<...>" gives "RCPT".
            // Message data does not come through this case, so DATA is still the last command when
            // the answer to the message body arrives.
            size_t end = 0;
            while (end < size && end < 16 && data[end] != ' ' && data[end] != '\r' && data[end] != '\n')
                ++end;
            trace->lastCommand.assign(data, end);
            for (char& c : trace->lastCommand)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        // The AUTH line can itself carry the credentials, so it is replaced as well, after
        // lastCommand has recorded it.
        if (startsWith(data, size, "AUTH")) {
            trace->inAuth = true;
            if (file)
                std::fputs("> AUTH (hidden)\n", file);
            break;
        }
        if (file)
            write(file, "> ", data, size);
        break;
    case CURLINFO_HEADER_IN:
        // The answer that ends the exchange: anything but a "334" prompt.
        if (trace->inAuth && !startsWith(data, size, "334"))
            trace->inAuth = false;
        if (file) {
            // If the flag is still set, the answer was a 334 prompt. The closing answer, such as
            // 235 or 535, has just cleared it and is written in full.
            if (trace->inAuth)
                std::fputs("< 334 (hidden)\n", file);
            else
                write(file, "< ", data, size);
        }
        break;
    default:
        break; // message data is not traced
    }
    return 0;
}

void setLink(uint32_t discret, uint16_t value)
{
    // A server row with 0 as its link discrete gets no link reports.
    if (discret == 0)
        return;
    TTime now{};
    TimeGet(&now);
    TTimeUs at = kelmarTimeToUs(now);
    DiscretSetWithTime(discret, value, &at, 0);
}

// The folder lies inside the queue folder itself; nextEmail passes over it because it is not a
// regular file.
std::string setAsideFolder(uint32_t index)
{
    return queueFolder(index) + "/failed";
}

// A mail whose message the server refuses for good (a 5xx answer to RCPT or DATA) would block the whole queue: it
// moves to "failed" beside the queue, from where the next start puts it back.
void setAside(const std::string& path, uint32_t index)
{
    const std::string folder = setAsideFolder(index);
    makeFolder(folder);
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::string target = folder + "/" + name;
    if (renameNoReplace(path, target) != 0)
        logPrintf("%s, %s:  can't rename(%d, %s)= %s, to %s\n", kComponent, "MailThread", errno, std::strerror(errno),
                  path.c_str(), target.c_str());
    else
        logPrintf("%s, %s:  '%s' refused by the server, moved to %s", kComponent, "MailThread", name.c_str(),
                  target.c_str());
}

// Only the message itself can be refused for good: a refused connection, TLS, login or sender concerns every mail
// alike and is tried again in the next cycle.
bool messageRefused(const Trace& trace, CURL* curl)
{
    // Stays 0 when the server gave no answer. A 550 to RCPT counts as a refused message; a 550 to
    // MAIL, a 535 to AUTH or a 451 to DATA does not, and the mail remains queued.
    long response = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    return response >= 500 && response <= 599 && (trace.lastCommand == "RCPT" || trace.lastCommand == "DATA");
}

// Opens the server's trace for appending, or returns null, in which case the cycle goes on without
// a file. A symbolic link in place of the log is not followed.
std::FILE* openTrace(uint32_t index)
{
    std::string path = controllerPath(formatText(254, "/mnt/user/EmailNotify/curl%d.log", index));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "a");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    // Moves to the end first, so that ftell gives the size of the file.
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    if (size > kTraceLimit) {
        logPrintf("%s, %s:  'curl.log' is too big = ftell(%d)", kComponent, "MailThread", static_cast<int>(size));
        // The descriptor was opened with O_APPEND, so after the cut the next write lands at the
        // new end, offset 0.
        if (::ftruncate(fd, 0) != 0)
            logPrintf("%s, %s:  can't empty the trace (%d)", kComponent, "MailThread", errno);
    }
    return file;
}

} // namespace

std::string smtpUrl(const char* host, uint16_t port, bool ssl)
{
    const char* scheme = ssl ? "smtps" : "smtp";
    return port != 0 ? formatText(255, "%s://%s:%d", scheme, host, port) : formatText(255, "%s://%s", scheme, host);
}

// Appends to the shared list, so a second call would add the recipients again. curl_slist_append
// copies each text, so the vector need not outlive the call.
void prepareSmtpRecipients(const std::vector<std::string>& recipients)
{
    for (const auto& r : recipients)
        g_recipients = curl_slist_append(g_recipients, r.c_str());
}

void startMailThreads(uint32_t startDelayMs)
{
    // Must be set before the first thread is created, because the threads read it without a lock.
    g_startDelayMs = startDelayMs;
    for (uint32_t i = 0; i < taskData().smtpCount; ++i) {
        std::string name = formatText(18, "EN-MailThread%d", i);
        // The row index travels inside the pointer value itself, so no object has to outlive this
        // loop.
        ThreadCreate(32768, 0, name.c_str(), &MailThread, reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
    }
}

void putBackSetAsideMails(uint32_t index)
{
    const char* op = "Init";
    const std::string folder = setAsideFolder(index);
    std::vector<FolderEntry> entries;
    int error = 0;
    // A missing folder just means that no mail of this server was ever set aside.
    if (!listFolder(folder, entries, error) && error == ENOENT)
        return;
    for (const FolderEntry& entry : entries) {
        if (!entry.regular || entry.name.size() < 4 || entry.name.compare(entry.name.size() - 4, 4, ".eml") != 0)
            continue;
        const std::string from = folder + "/" + entry.name;
        const std::string to = queueFolder(index) + "/" + entry.name;
        // Never overwrites: if a mail of the same name is already queued, the one set aside stays
        // where it is.
        if (renameNoReplace(from, to) != 0)
            logPrintf("%s, %s:  can't rename(%d, %s)= %s, to %s\n", kComponent, op, errno, std::strerror(errno),
                      from.c_str(), to.c_str());
        else
            logPrintf("%s, %s:  '%s' set aside earlier, queued again", kComponent, op, entry.name.c_str());
    }
    syncFolder(queueFolder(index));
}

// Continues the scan that the caller keeps in `*scan`, or opens one when it is null. At the end of
// the folder the scan is closed and reset, so the next call starts afresh and sees mails added
// meanwhile. Mails come in directory order, not by age. The caller closes the returned file, and
// `path` is empty when null is returned.
std::FILE* nextEmail(DIR** scan, std::string& path, uint32_t index)
{
    const char* op = "nextEmail";
    const std::string folder = queueFolder(index) + "/";
    path.clear();
    if (!*scan) {
        *scan = ::opendir(folder.c_str());
        if (!*scan) {
            logPrintf("%s, %s:  can't open dir(%d, %s)= %s\n", kComponent, op, errno, std::strerror(errno),
                      folder.c_str());
            return nullptr;
        }
    }
    while (dirent* entry = ::readdir(*scan)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string full = folder + name;
        struct stat st {};
        if (::lstat(full.c_str(), &st) != 0) {
            logPrintf("%s, %s:  lstat(%d).\n", kComponent, op, errno);
            if (errno == EACCES)
                continue;
            break;
        }
        // lstat does not follow links, so a link is skipped here just like a folder.
        if (!S_ISREG(st.st_mode))
            continue;
        // Also passes over a file still being written by writeNewFileSynced, whose name ends in
        // ".tmp" until it is complete.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".eml") != 0)
            continue;
        std::FILE* file = std::fopen(full.c_str(), "rb");
        logPrintf("%s, %s:  opened(%d) : %s", kComponent, op, file ? 1 : 0, full.c_str());
        // A mail that cannot be opened is left in place and the scan moves on to the next entry.
        if (file) {
            path = full;
            return file;
        }
    }
    ::closedir(*scan);
    *scan = nullptr;
    return nullptr;
}

namespace {

void mailThreadBody(uint32_t index);

} // namespace

// Thread entry. ThreadStop, thrown by a wait when the runtime stops, unwinds the body and so
// releases its lock, handle and scan before the thread returns.
void MailThread(void* argument)
{
    try {
        mailThreadBody(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument)));
    } catch (const ThreadStop&) {
    }
}

namespace {

// `index` must be below smtpCount, since it selects the row without a check. The row is used by
// reference for the life of the thread.
void mailThreadBody(uint32_t index)
{
    const char* op = "MailThread";
    const MailTaskData& data = taskData();
    const SmtpServerRow& row = data.smtpRows[index];
    const std::string url = smtpUrl(row.host, row.port, row.ssl != 0);
    const char* caFile = std::getenv("ORSALIND_CAINFO");
    logPrintf("%s, %s:  SMTP_URL= %s, delay(%d)\n", kComponent, op, url.c_str(), static_cast<int>(g_startDelayMs));
    const bool credentials = row.noAuth == 0;
    if (credentials && row.ssl == 0)
        logPrintf("%s, %s:  credentials of %s are sent only after STARTTLS: a server without it is refused", kComponent,
                  op, url.c_str());
    waitMs(g_startDelayMs);
    logPrintf("%s, %s:  started...", kComponent, op);

    // True for the first cycle only, which connects without a mail so that the link discrete shows
    // the server's state early.
    bool testCycle = true;
    for (;;) {
        // Held for the whole session with the server and given up around each wait, so an idle
        // thread does not block the others.
        std::unique_lock lock(g_sendLock);
        // The handle and the folder scan are released however the cycle ends, also when a wait ends the thread.
        std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), &curl_easy_cleanup);
        while (!handle) {
            lock.unlock();
            if (!testCycle)
                waitMs(data.sendPeriodMs);
            lock.lock();
            handle.reset(curl_easy_init());
        }
        CURL* curl = handle.get();
        DIR* scan = nullptr;
        std::unique_ptr<DIR*, void (*)(DIR**)> scanGuard(&scan, [](DIR** d) {
            if (*d)
                ::closedir(*d);
        });
        std::string mailPath;
        std::FILE* mail = nullptr;
        if (!testCycle) {
            // The lock is released while the queue is empty and taken again before the folder is
            // looked at.
            while (!(mail = nextEmail(&scan, mailPath, index))) {
                lock.unlock();
                waitMs(data.sendPeriodMs);
                lock.lock();
            }
        }
        Trace trace;
        // Opened only after the waiting is over, so no wait can end the thread while this file is
        // open.
        trace.file = openTrace(index);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // A password never goes over a connection without TLS: without the SSL flag the server must take STARTTLS.
        if (row.ssl || credentials)
            curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        if (caFile && *caFile)
            curl_easy_setopt(curl, CURLOPT_CAINFO, caFile);
        if (credentials) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, row.user);
            curl_easy_setopt(curl, CURLOPT_PASSWORD, row.password);
        }
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, row.sender);
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, g_recipients);
        if (trace.file)
            curl_easy_setopt(curl, CURLOPT_STDERR, trace.file);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &traceCallback);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &trace);
        // libcurl calls the debug function only in verbose mode; without it lastCommand would stay
        // empty and no mail would ever be set aside.
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        // The mail file is the message: an upload, with its bare line ends sent as CRLF on the wire.
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_CRLF, 1L);
        // A silent server must not hold the send lock of every mail thread for ever.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // Connecting is given up after 30 seconds, and a transfer that stays below 1 byte per
        // second for 60 seconds is aborted.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
        if (testCycle)
            curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);

        logPrintf("%s, %s:  start perform...", kComponent, op);
        // Sends one mail per turn on the same handle, which lets libcurl reuse the connection for
        // the next one.
        for (;;) {
            if (mail)
                curl_easy_setopt(curl, CURLOPT_READDATA, mail);
            // Cleared for each mail, so that a command left from the previous one cannot make this
            // one look refused.
            trace.lastCommand.clear();
            CURLcode r = curl_easy_perform(curl);
            if (mail)
                std::fclose(mail);
            mail = nullptr;
            if (r != CURLE_OK) {
                // The top bit marks a failure and the rest is 0x1100 plus the curl code: code 7
                // (could not connect) gives 0x9107. Success writes 1.
                setLink(row.linkDiscret, static_cast<uint16_t>(0x8000 | ((0x1100 + r) & 0x7FFF)));
                logPrintf("%s, %s:  'curl_easy_perform' failed: %s", kComponent, op, curl_easy_strerror(r));
                if (r == CURLE_USE_SSL_FAILED && !row.ssl && credentials)
                    logPrintf("%s, %s:  %s offers no STARTTLS: the credentials are not sent", kComponent, op,
                              url.c_str());
                // Any other failure ends the cycle with the mail still queued. A refused message
                // is moved aside, and the loop goes on to the next mail.
                if (testCycle || !messageRefused(trace, curl))
                    break;
                setAside(mailPath, index);
            } else {
                setLink(row.linkDiscret, 1);
                if (testCycle)
                    break;
                // Deleted only after the server has accepted it: a stop in between sends the mail
                // twice rather than losing it.
                if (::unlink(mailPath.c_str()) != 0)
                    logPrintf("%s, %s:  can't remove(%d, %s) = %s", kComponent, op, errno, std::strerror(errno),
                              mailPath.c_str());
                logPrintf("%s, %s:  '%s' succesfully sended()", kComponent, op,
                          mailPath.substr(mailPath.rfind('/') + 1).c_str());
            }
            mail = nextEmail(&scan, mailPath, index);
            if (!mail)
                break;
        }
        if (mail)
            std::fclose(mail);
        // Released before the trace file is closed, because closing the connection can still call
        // the debug function, which writes to that file.
        handle.reset();
        if (trace.file)
            std::fclose(trace.file);
        if (testCycle)
            logPrintf("%s, %s:  connection tested.", kComponent, op);
        testCycle = false;
        lock.unlock();
        // Waits without the lock, which gives the other servers' threads their turn.
        waitMs(data.sendPeriodMs);
    }
}

} // namespace

} // namespace mailnotify
