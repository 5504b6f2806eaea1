#include "platform/win/ConsoleInterrupt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

using platform::win::ConsoleInterrupt;

namespace {

std::atomic<int> g_guardCalls{0};
std::atomic<int> g_previousCalls{0};

extern "C" void guard(int)
{
    g_guardCalls.fetch_add(1);
}

extern "C" void previous(int)
{
    g_previousCalls.fetch_add(1);
}

} // namespace

// While the guard lives Ctrl+C reaches it; when it goes, the handling from before comes back, or, after the guard of
// the process's last work, Ctrl+C is ignored (the process is not ended by it).
TEST(ConsoleInterrupt, TheGuardTakesTheInterruptAndLeavesItAsAsked)
{
    for (const auto afterwards : {ConsoleInterrupt::Afterwards::Restore, ConsoleInterrupt::Afterwards::Ignore}) {
        const bool restore = afterwards == ConsoleInterrupt::Afterwards::Restore;
        SCOPED_TRACE(restore ? "restore" : "ignore");
        g_guardCalls = 0;
        g_previousCalls = 0;
        std::signal(SIGINT, previous);
        {
            const ConsoleInterrupt interrupt(guard, afterwards);
            std::raise(SIGINT);
            EXPECT_EQ(g_guardCalls.load(), 1);
            EXPECT_EQ(g_previousCalls.load(), 0);
        }
        std::raise(SIGINT);
        EXPECT_EQ(g_guardCalls.load(), 1);
        EXPECT_EQ(g_previousCalls.load(), restore ? 1 : 0);
        EXPECT_EQ(std::signal(SIGINT, SIG_DFL), restore ? previous : SIG_IGN);
    }
}
