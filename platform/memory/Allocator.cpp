#include "platform/memory/Allocator.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

namespace platform::memory {

std::optional<std::string> allocatorSettings(const char* given)
{
    constexpr std::string_view kSettings =
        "glibc.malloc.hugetlb=1:glibc.malloc.arena_max=1:"
        "glibc.malloc.trim_threshold=4294967295:glibc.malloc.mmap_threshold=33554432";
    const std::string_view before = given ? given : "";
    // Set already (by the first start, or by the user for these values): this start keeps what it has.
    if (before.find("glibc.malloc.hugetlb") != std::string_view::npos ||
        before.find("glibc.malloc.arena_max") != std::string_view::npos)
        return std::nullopt;
    return before.empty() ? std::string(kSettings) : std::string(before) + ":" + std::string(kSettings);
}

void tuneAllocator(char** argv)
{
#if defined(__GLIBC__) && !defined(PLATFORM_OWN_ALLOCATOR)
    constexpr const char* kVariable = "GLIBC_TUNABLES";
    const char* given = std::getenv(kVariable);
    const std::optional<std::string> settings = allocatorSettings(given);
    if (!settings)
        return;
    const std::optional<std::string> previous = given ? std::optional<std::string>(given) : std::nullopt;
    if (::setenv(kVariable, settings->c_str(), 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // Not started again: the variable goes back to what it was, for this process and what it starts.
    if (previous)
        ::setenv(kVariable, previous->c_str(), 1);
    else
        ::unsetenv(kVariable);
#else
    (void)argv;
#endif
}

} // namespace platform::memory
