#include "platform/memory/Allocator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace platform::memory;

namespace {

// What the program adds to the C library's settings.
const std::string ours = "glibc.malloc.hugetlb=1:glibc.malloc.arena_max=1:"
                         "glibc.malloc.trim_threshold=4294967295:glibc.malloc.mmap_threshold=33554432";

} // namespace

TEST(Allocator, SettingsAddedOnceAndTheUsersOwnKept)
{
    const std::string secondStart = "glibc.malloc.check=0:" + ours;
    struct Case {
        const char* given;
        std::optional<std::string> settings;
    };
    const std::vector<Case> cases = {
        {nullptr, ours},
        {"", ours},
        {"glibc.malloc.check=0", "glibc.malloc.check=0:" + ours},
        // The second start finds them, and restarts no more.
        {secondStart.c_str(), std::nullopt},
        // The user's own value of either is left as it is.
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.arena_max=8", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(allocatorSettings(c.given), c.settings) << (c.given ? c.given : "(unset)");
}

#if defined(MEMORY_ALLOCATOR_PROGRAM) && defined(__GLIBC__)

namespace {

// The lines memory_allocator prints when started through the shell with `environment` before it.
std::vector<std::string> run(const std::string& environment)
{
    const std::string command =
        "env -u MEMORY_ALLOCATOR_STARTS " + environment + " '" + MEMORY_ALLOCATOR_PROGRAM + "' 'one two' three";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::vector<std::string> lines;
    if (!pipe)
        return lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines.push_back(line);
    }
    EXPECT_EQ(::pclose(pipe), 0);
    return lines;
}

} // namespace

TEST(Allocator, ProgramStartsOnceMoreWithTheSettingsAndItsArguments)
{
#ifdef PLATFORM_OWN_ALLOCATOR
    const std::vector<std::string> plain = {"1", "-", "one two", "three"};
    const std::vector<std::string> withUsers = {"1", "glibc.malloc.check=0", "one two", "three"};
#else
    const std::vector<std::string> plain = {"2", ours, "one two", "three"};
    const std::vector<std::string> withUsers = {"2", "glibc.malloc.check=0:" + ours, "one two", "three"};
#endif
    EXPECT_EQ(run("-u GLIBC_TUNABLES"), plain);
    EXPECT_EQ(run("GLIBC_TUNABLES=glibc.malloc.check=0"), withUsers);
    // The user's own choice: started once, as it is.
    EXPECT_EQ(run("GLIBC_TUNABLES=glibc.malloc.arena_max=4"),
              (std::vector<std::string>{"1", "glibc.malloc.arena_max=4", "one two", "three"}));
}

#endif
