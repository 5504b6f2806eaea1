/*
 * Starts real helper programs to check launching, waiting, finding and closing processes, and
 * opening a path through an external opener. Arguments are checked through a file: the helper
 * writes its working folder and arguments to the path in WIN_ARGS_OUT, and readArgs parses them
 * back. Window tests wait for a message from the helper, with pumpUntil serving the test's own
 * window meanwhile. Tests that use windows or mutexes create an IsolatedSession first, so that the
 * helpers inherit its environment.
 */
#include "platform/win/Process.h"

#include "TestSupport.h"
#include "WinTestSupport.h"
#include "platform/win/Shell.h"
#include "platform/win/WindowMessages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <signal.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform::win;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testsupport::TempDir;

#if defined(WIN_PEER_PROGRAM) && defined(WIN_ARGS_PROGRAM)

namespace {

// The working folder and arguments that win_args wrote.
std::vector<std::string> readArgs(const fs::path& file)
{
    const std::string text = testsupport::readFile(file);
    std::vector<std::string> items;
    std::size_t pos = 0;
    // Each item is its length, a blank, that many bytes and one separator byte, so items may be
    // empty or hold blanks and line breaks. For "9 two words" and its separator, blank is 1, size
    // is 9 and pos moves to 12.
    while (pos < text.size()) {
        const std::size_t blank = text.find(' ', pos);
        const std::size_t size = std::stoul(text.substr(pos, blank - pos));
        items.push_back(text.substr(blank + 1, size));
        pos = blank + 1 + size + 1;
    }
    return items;
}

// Pumps `window` until `done` holds, at most `timeout`.
bool pumpUntil(Window& window, const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    // The deadline is fixed once, so a steady stream of messages cannot prolong the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so less than one millisecond left already counts as expired.
        if (left.count() <= 0)
            return false;
        window.waitAndProcess(left);
    }
    return true;
}

} // namespace

TEST(Process, EachArgumentArrivesIntactInTheWorkingFolder)
{
    TempDir dir;
    // The folder name holds characters that a shell would interpret, so passing the command
    // through one would show up here.
    const fs::path work = dir / "work folder; $(x)";
    fs::create_directory(work);
    testsupport::ScopedEnv out("WIN_ARGS_OUT", (dir / "args.txt").string());
    const std::vector<std::string> args = {"-importout.xml", "two words", "\"quoted\"", "semi;colon", "$(echo no)", "",
                                           "new\nline",      "'single'",  "Кириллица",  "*",          "back\\slash"};
    std::vector<std::string> argv = {WIN_ARGS_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    Status status;
    auto process = Process::start(argv, work, &status);
    ASSERT_TRUE(process) << status.text;
    EXPECT_EQ(process->wait(10s), 0);
    EXPECT_FALSE(process->running());
    // The helper's first item is its working folder, compared in resolved form in case the
    // temporary path contains a link.
    std::vector<std::string> expected = {fs::canonical(work).string()};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(readArgs(dir / "args.txt"), expected);
}

TEST(Process, AProgramThatCannotStartIsReported)
{
    TempDir dir;
    Status status;
    // The failure has to come back from start itself with the system's error code, not later as
    // the exit code of a child.
    EXPECT_FALSE(Process::start({(dir / "missing").string()}, {}, &status));
    EXPECT_EQ(status.code, ENOENT);
    EXPECT_FALSE(Process::start({WIN_ARGS_PROGRAM}, dir / "no such folder", &status));
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(Process::start({}, {}, &status));
}

TEST(Process, WaitFindAndAskTheMainWindowToClose)
{
    wintest::IsolatedSession session;
    // The started program reports its window to this one: no guessing how long it takes to come up.
    WindowHandle peerWindow = 0;
    const MessageId ready = registerMessage("TEST_READY");
    // The helper puts its window handle in wParam, so a nonzero peerWindow means that its window
    // exists.
    Window window("test", [&](Window&, const Message& m) -> std::int64_t {
        if (m.id == ready)
            peerWindow = m.wParam;
        return 0;
    });
    ASSERT_TRUE(window.valid());
    auto process = Process::start(
        {WIN_PEER_PROGRAM, "window", "QOR Конфигуратор", "--no-stdin", "--notify", std::to_string(window.handle())});
    ASSERT_TRUE(process);
    ASSERT_TRUE(pumpUntil(
        window, [&] { return peerWindow != 0; }, 10s));

    // Here nullopt means the time ran out. The process stays waitable, and the later wait still
    // gets its exit code.
    EXPECT_EQ(process->wait(50ms), std::nullopt);
    EXPECT_TRUE(process->running());
    EXPECT_TRUE(isProcessRunning(process->pid()));
    EXPECT_EQ(executableOf(process->pid()), fs::canonical(WIN_PEER_PROGRAM));
    const auto found = findProcessesByExecutable(WIN_PEER_PROGRAM);
    EXPECT_NE(std::find(found.begin(), found.end(), process->pid()), found.end());
    // Full paths are compared: a copy of the program elsewhere is another program.
    TempDir dir;
    fs::copy_file(WIN_PEER_PROGRAM, dir / "win_peer");
    EXPECT_TRUE(findProcessesByExecutable(dir / "win_peer").empty());

    // The helper has one window to ask; after it has ended, the same call below finds none.
    EXPECT_EQ(askToClose(process->pid()), 1);
    EXPECT_EQ(process->wait(10s), 0);
    EXPECT_FALSE(process->running());
    EXPECT_FALSE(isProcessRunning(process->pid()));
    EXPECT_EQ(askToClose(process->pid()), 0);
}

TEST(Process, AnEndedChildIsNotRunningBeforeItIsReaped)
{
    TempDir dir;
    testsupport::ScopedEnv out("WIN_ARGS_OUT", (dir / "args.txt").string());
    auto process = Process::start({WIN_ARGS_PROGRAM});
    ASSERT_TRUE(process);
    // This wait must leave the child unreaped: the next check needs the zombie, and wait(0ms)
    // still has to collect its exit code.
    ASSERT_TRUE(waitForProcessEnd(process->pid(), 10s));
    EXPECT_FALSE(isProcessRunning(process->pid())); // a zombie has ended
    EXPECT_EQ(process->wait(0ms), 0);

    wintest::IsolatedSession session;
    wintest::PipedChild killed({WIN_PEER_PROGRAM, "mutex", "x"});
    // The helper's first line shows that it is up, so the short wait below really meets a running
    // process.
    ASSERT_TRUE(killed.readLine(10s));
    EXPECT_FALSE(waitForProcessEnd(killed.pid(), 20ms));
    ::kill(killed.pid(), SIGTERM);
    EXPECT_TRUE(waitForProcessEnd(killed.pid(), 10s));
}

TEST(Process, SignalEndsShowAsTheirCode)
{
    wintest::IsolatedSession session;
    auto process = Process::start({WIN_PEER_PROGRAM, "window", "t", "--no-stdin"});
    ASSERT_TRUE(process);
    ::kill(process->pid(), SIGTERM);
    // An end by signal is reported as 128 plus the signal number, as shells do: 143 for SIGTERM,
    // which is 15.
    EXPECT_EQ(process->wait(10s), 128 + SIGTERM);
}

TEST(Shell, OpenGivesTheOpenerThePathAsOneAbsoluteArgument)
{
    wintest::IsolatedSession session;
    TempDir dir;
    bool written = false;
    const MessageId done = registerMessage("TEST_ARGS_WRITTEN");
    Window window("test", [&](Window&, const Message& m) -> std::int64_t {
        written = written || m.id == done;
        return 0;
    });
    ASSERT_TRUE(window.valid());
    testsupport::ScopedEnv opener("QOR_OPENER", WIN_ARGS_PROGRAM);
    testsupport::ScopedEnv out("WIN_ARGS_OUT", (dir / "args.txt").string());
    testsupport::ScopedEnv notify("WIN_ARGS_NOTIFY", std::to_string(window.handle()));

    // The name starts with a dash and holds blanks and a semicolon. Only an absolute path keeps it
    // from looking like an option, and only a single argument keeps it whole.
    const fs::path folder = dir / "-project; rm -rf x";
    fs::create_directory(dir / "sub");
    fs::create_directory(folder);
    EXPECT_TRUE(shellOpen(dir / "sub" / ".." / "-project; rm -rf x"));
    ASSERT_TRUE(pumpUntil(
        window, [&] { return written; }, 10s));
    const auto args = readArgs(dir / "args.txt");
    // One item is the working folder and the other the path; a split name would give more. The
    // expected path also has "sub/.." resolved away.
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[1], folder.string());

    EXPECT_FALSE(shellOpen(dir / "missing.xlsx").ok());
    // The device exists, but it is neither a regular file nor a folder.
    EXPECT_FALSE(shellOpen("/dev/null").ok());
}

#endif
