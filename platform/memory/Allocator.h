// The memory allocator's settings for a run over a large workbook. The run builds its model out of millions of small
// blocks on its worker thread; with the C library's defaults that thread gets an arena of its own, grown and first
// touched a page at a time, and a third of the run goes to page faults. One arena whose heap the kernel backs with
// huge pages takes a few thousand faults instead. The heap keeps its top when blocks there are freed, and blocks up to
// 32 MiB come from the heap rather than from mappings of their own: the model grows again at once, and each page given
// back would be zeroed by the kernel once more.
#pragma once

// Defined where the program runs on a sanitizer's allocator, which the C library's settings do not reach and which
// must see every block on its own to catch a use of one let go.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLATFORM_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define PLATFORM_OWN_ALLOCATOR 1
#endif
#endif

#include <optional>
#include <string>

namespace platform::memory {

// Called first thing in main. Where the C library takes these settings only when a program starts (glibc's
// tunables), the program starts itself once more with them added to the environment (any setting the user gave for
// the same allocator values is kept as it is, and then nothing is restarted); where it cannot, it goes on as it is.
// Returns only when the program goes on in this process.
void tuneAllocator(char** argv);

// The value the C library's settings variable takes for the second start, given its value now (null when unset);
// nothing when this start keeps what it has.
std::optional<std::string> allocatorSettings(const char* given);

} // namespace platform::memory
