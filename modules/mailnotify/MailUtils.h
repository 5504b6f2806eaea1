// The helpers every thread of the mail module uses: the log line writers, fixed-capacity formatting, the wait that
// ends a thread when the runtime stops, the controller paths (under a test root) and the small text helpers.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace mailnotify {

inline constexpr uint16_t kLibId = 0x8531;
inline constexpr const char* kComponent = "EmailNotify";

// One log line "[dd.mm.yyyy  hh:mm:ss.mmm] (tid) message\n"; the message is cut to 255 characters.
void logPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same line with errno and its text appended, then ObjFatalError(285, LibID): does not return.
[[noreturn]] void logFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf-style into a text of at most `capacity` characters; longer results are cut.
std::string formatText(std::size_t capacity, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The deliberate pauses and socket time-outs of the module divided by ORSALIND_TIME_SCALE (default 1), so that tests
// and benchmarks are not dominated by them.
uint32_t scaledMs(uint32_t ms);
// Thrown by waitMs when the runtime stops; each thread body of the module catches it and returns, which ends the
// thread with its objects cleaned up.
struct ThreadStop {};

// True once the runtime is stopping.
bool runtimeIsStopping();
// Takes one count of a semaphore; when the runtime stops meanwhile, the calling thread ends (ThreadStop).
template <typename Semaphore> void acquireOrStop(Semaphore& semaphore)
{
    while (!semaphore.try_acquire_for(std::chrono::milliseconds(200)))
        if (runtimeIsStopping())
            throw ThreadStop{};
}

// Waits `ms` (scaled) milliseconds or until the runtime stops; when it is stopping, the calling thread ends
// (ThreadStop).
int waitMs(uint32_t ms);
// Waits until `fd` is readable (or writable) or the runtime stops, at most `timeoutMs` (-1: no limit). 1 when the
// descriptor is ready, 0 on time-out, -1 on error or when the runtime is stopping.
int waitSocket(int fd, bool forWrite, int timeoutMs);

// A controller path ("/mnt/user/...") under the root that ORSALIND_ROOT names (empty by default).
std::string controllerPath(const std::string& absolute);

// Creates a folder private to this account (0700); an existing folder counts as created. 0, or errno.
int makeFolder(const std::string& path);

// True when both texts are empty, or neither is and the shorter is a prefix of the longer.
bool prefixEquals(const std::string& a, const std::string& b);

// A text field of a configuration record: up to its first NUL or its end.
std::string fieldText(const char* field, std::size_t size);

// A text made from configuration that is used as one file name component: separators, control characters and a
// leading "." or "-" become "_".
std::string safeNameComponent(const std::string& text);

// Windows-1251 bytes as UTF-8, for log lines.
std::string logText(const std::string& cp1251);

} // namespace mailnotify
