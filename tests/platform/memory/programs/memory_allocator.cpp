// Sets its allocator as Pellimor's programs do, then prints how many times it was started (counted in the
// environment variable MEMORY_ALLOCATOR_STARTS, which each start raises by one), the C library's settings variable
// ("-" when unset) and its arguments, a line each.
#include "platform/memory/Allocator.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int, char** argv)
{
    const char* starts = std::getenv("MEMORY_ALLOCATOR_STARTS");
    const std::string count = std::to_string((starts ? std::atoi(starts) : 0) + 1);
    ::setenv("MEMORY_ALLOCATOR_STARTS", count.c_str(), 1);
    platform::memory::tuneAllocator(argv);
    const char* settings = std::getenv("GLIBC_TUNABLES");
    std::printf("%s\n%s\n", count.c_str(), settings ? settings : "-");
    for (char** argument = argv + 1; *argument; ++argument)
        std::printf("%s\n", *argument);
    return 0;
}
