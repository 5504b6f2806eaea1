/*
 * Checks a mutex known by name, within one process and between processes. The first to create the
 * name owns it, a later one learns that it exists, and the name is free once its holder is gone.
 * The tests with a helper program read its report before acting, so each step starts from a known
 * state.
 */
#include "platform/win/NamedMutex.h"

#include "WinTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform::win;
using namespace std::chrono_literals;
using wintest::PipedChild;

TEST(NamedMutex, TheSecondHolderLearnsThatItExists)
{
    wintest::IsolatedSession session;
    auto first = std::make_unique<NamedMutex>("Vostrel_16092011");
    EXPECT_TRUE(first->owned());
    EXPECT_FALSE(first->alreadyExists());
    {
        NamedMutex second("Vostrel_16092011");
        EXPECT_TRUE(second.alreadyExists());
        EXPECT_FALSE(second.owned());
        // Finding the name taken is an ordinary outcome and not an error, unlike the malformed
        // name below, which is neither owned nor existing and reports a failed status.
        EXPECT_TRUE(second.status().ok());
    }
    EXPECT_FALSE(NamedMutex("Other").alreadyExists());
    first.reset();
    EXPECT_TRUE(NamedMutex("Vostrel_16092011").owned());

    NamedMutex bad("../escape");
    EXPECT_FALSE(bad.owned());
    EXPECT_FALSE(bad.alreadyExists());
    EXPECT_FALSE(bad.status().ok());
}

#ifdef WIN_PEER_PROGRAM
TEST(NamedMutex, HoldersInOtherProcesses)
{
    wintest::IsolatedSession session;
    {
        PipedChild holder({WIN_PEER_PROGRAM, "mutex", "Vostrel_16092011"});
        ASSERT_EQ(holder.readLine(10s), "exists 0 owned 1");
        EXPECT_TRUE(NamedMutex("Vostrel_16092011").alreadyExists());
        // The end of its input lets the helper finish; waiting for its exit makes sure the mutex
        // has been given up before the next attempt.
        holder.closeInput();
        ASSERT_EQ(holder.wait(10s), 0);
    }
    // The holder has ended: the mutex is free again.
    NamedMutex mine("Vostrel_16092011");
    EXPECT_TRUE(mine.owned());

    PipedChild second({WIN_PEER_PROGRAM, "mutex", "Vostrel_16092011"});
    EXPECT_EQ(second.readLine(10s), "exists 1 owned 0");
}

TEST(NamedMutex, AStartedProgramDoesNotKeepItAlive)
{
    wintest::IsolatedSession session;
    auto mine = std::make_unique<NamedMutex>("Vostrel_16092011");
    ASSERT_TRUE(mine->owned());
    // A program started while the mutex is held, and still running after it is released.
    PipedChild child({WIN_PEER_PROGRAM, "mutex", "Unrelated"});
    // The line proves that the child is up before the mutex is released. Had it inherited the
    // handle behind the mutex, the name would still be taken below.
    ASSERT_EQ(child.readLine(10s), "exists 0 owned 1");
    mine.reset();
    EXPECT_TRUE(NamedMutex("Vostrel_16092011").owned());
}
#endif
