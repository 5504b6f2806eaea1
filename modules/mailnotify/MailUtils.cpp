/*
 * Supplies the module's threads with log lines, bounded formatting, waits that notice a stop of
 * the runtime, and path and text helpers. The waits poll the runtime's stop descriptor along with
 * their own condition and then check its running flag. waitMs ends the calling thread with
 * ThreadStop, whereas waitSocket only returns -1.
 */
#include "modules/mailnotify/MailUtils.h"

#include "platform/kelmar/Kelmar.h"
#include "platform/text/Text.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mailnotify {

namespace {

void writeLine(const char* message, const char* suffix)
{
    TTime now{};
    TimeGet(&now);
    TBinTime t{};
    ZTimeToBin(&now, &t);
    TracePrintf("[%02d.%02d.%d  %02d:%02d:%02d.%03d] (%d) %s%s\n", t.day, t.month, t.year, t.hour, t.minute, t.second,
                t.ms, static_cast<int>(::gettid()), message, suffix);
}

bool runtimeStopping()
{
    // Without system information the runtime counts as running.
    const TSystemInfo* info = AddressSystemInfo();
    return info && __atomic_load_n(&info->running, __ATOMIC_SEQ_CST) == 0;
}

} // namespace

bool runtimeIsStopping()
{
    return runtimeStopping();
}

void logPrintf(const char* format, ...)
{
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    writeLine(message, "");
}

void logFatal(const char* format, ...)
{
    // Saved first, because the formatting calls below may change errno.
    int error = errno;
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // Kept apart from the message, so that a message cut at 255 characters does not lose the error
    // text.
    char suffix[160];
    std::snprintf(suffix, sizeof suffix, ". strerror(%d)=%s", error, std::strerror(error));
    writeLine(message, suffix);
    ObjFatalError(285, kLibId);
}

std::string formatText(std::size_t capacity, const char* format, ...)
{
    // One character more than the capacity, for the NUL that vsnprintf writes.
    std::string out(capacity + 1, '\0');
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(out.data(), out.size(), format, args);
    va_end(args);
    // vsnprintf returns the uncut length: with capacity 18 and a 20-character result, n is 20 and
    // the text is cut to 18. A formatting error gives an empty text.
    out.resize(n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), capacity));
    return out;
}

uint32_t scaledMs(uint32_t ms)
{
    // Read once, on first use. Unset, non-numeric and values below 2 all give 1. With 10, 5000 ms
    // becomes 500; a time shorter than the divisor becomes 0.
    static const uint32_t divisor = [] {
        const char* value = std::getenv("ORSALIND_TIME_SCALE");
        long d = value ? std::strtol(value, nullptr, 10) : 1;
        return static_cast<uint32_t>(d > 1 ? d : 1);
    }();
    return ms / divisor;
}

int waitMs(uint32_t ms)
{
    const TSystemInfo* info = AddressSystemInfo();
    // poll ignores a negative descriptor, so without system information this is a plain pause.
    pollfd fd{info ? info->stopFd : -1, POLLIN, 0};
    int ready = ::poll(&fd, 1, static_cast<int>(scaledMs(ms)));
    // Any other early return of poll, such as on a signal, ends the wait with 0, so callers must
    // not count on the full time having passed.
    if (ready > 0 && runtimeStopping())
        throw ThreadStop{};
    return 0;
}

// The time-out is used as given, not scaled. A stop takes precedence over a ready socket.
int waitSocket(int socket, bool forWrite, int timeoutMs)
{
    const TSystemInfo* info = AddressSystemInfo();
    pollfd fds[2] = {{socket, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0},
                     {info ? info->stopFd : -1, POLLIN, 0}};
    int ready = ::poll(fds, 2, timeoutMs);
    if (ready < 0 || runtimeStopping())
        return -1;
    if (ready == 0)
        return 0;
    // Any event counts as ready, including an error or hang-up, which the caller's next read or
    // write then reports.
    return fds[0].revents ? 1 : -1;
}

std::string controllerPath(const std::string& absolute)
{
    const char* value = std::getenv("ORSALIND_ROOT");
    std::string root = value ? value : "";
    // Paths start with "/", so trailing slashes of the root are dropped: "/tmp/root/" gives
    // "/tmp/root/mnt/...".
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    return root + absolute;
}

int makeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno;
    // lstat looks at the name itself, so a link to a folder gives ENOTDIR.
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

bool prefixEquals(const std::string& a, const std::string& b)
{
    // Needed because an empty text would otherwise match as a prefix of everything.
    if (a.empty() || b.empty())
        return a.empty() && b.empty();
    const std::string& shorter = a.size() <= b.size() ? a : b;
    const std::string& longer = a.size() <= b.size() ? b : a;
    return longer.compare(0, shorter.size(), shorter) == 0;
}

std::string fieldText(const char* field, std::size_t size)
{
    // A field filled to its last byte has no NUL, so the length is bounded by the field size.
    return std::string(field, ::strnlen(field, size));
}

std::string safeNameComponent(const std::string& text)
{
    std::string out = text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        // Replaces byte for byte, so the length is kept: "../a" becomes "_._a".
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F || (i == 0 && (c == '.' || c == '-')))
            out[i] = '_';
    }
    return out;
}

std::string logText(const std::string& cp1251)
{
    return platform::text::fromCp1251(cp1251);
}

} // namespace mailnotify
