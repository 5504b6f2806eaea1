/*
 * Exercises window messages between this process and a helper program, which is started in a
 * chosen mode and reports its steps as lines on a pipe. Those lines are the synchronization: a
 * test reads one before it relies on the helper's state. Where the helper sends to a window of
 * this process, the test has to pump that window while it waits, because a send waits for its
 * answer. A post is merely queued and runs in a later turn of the receiver's loop. The tests are
 * compiled only where WIN_PEER_PROGRAM, the helper's path, is defined.
 */
#include "platform/win/WindowMessages.h"

#include "WinTestSupport.h"
#include "platform/win/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform::win;
using namespace std::chrono_literals;
using wintest::PipedChild;

#ifdef WIN_PEER_PROGRAM

namespace {

// Starts the helper as a first instance and returns its window.
WindowHandle readyHandle(PipedChild& child)
{
    const auto line = child.readLine(10s);
    EXPECT_TRUE(line && line->starts_with("ready ")) << line.value_or("(nothing)");
    // "ready 123" gives 123. A missing or different line gives 0, which callers can test as "no
    // window".
    return line && line->starts_with("ready ") ? std::stoull(line->substr(6)) : 0;
}

// Reads the child's next line while this test's window keeps answering.
std::optional<std::string> readPumping(PipedChild& child, Window& window)
{
    // Without the callback the helper's send would wait for this thread while this thread waits
    // for the helper's line.
    return child.readLine(10s, window.pollFd(), [&] { window.processPending(); });
}

// Mixes two-byte letters, blanks, a semicolon and quotes. In UTF-8 it is 44 bytes but 32
// characters, so a length counted in characters would show up in the answers below.
const std::string kPath = "C:\\Рабочая папка\\book 1;\"x\".xlsx";

} // namespace

TEST(WindowMessages, RegisteredNumbersAreTheSameInEveryProcessOfTheUser)
{
    // Declared first, so it is destroyed last, after the windows and child processes of the test.
    wintest::IsolatedSession session;
    const MessageId give = registerMessage("WM_GIVE_ME_HANDLE");
    const MessageId take = registerMessage("WM_TAKE_MY_HANDLE");
    // Registered messages start at 0xC000 in the Windows numbering, above the fixed system and
    // application messages.
    EXPECT_GE(give, 0xC000u);
    EXPECT_NE(give, take);
    // Names are compared without regard to case, and 0 is the answer for a name that cannot be
    // registered.
    EXPECT_EQ(registerMessage("wm_give_me_handle"), give);
    EXPECT_EQ(registerMessage(""), 0u);
    EXPECT_EQ(registerMessage("two\nlines"), 0u);

    // The helper registers in another order and puts a new name in between, so numbers merely
    // counted up within each process would not match.
    PipedChild child(
        {WIN_PEER_PROGRAM, "register", "WM_TAKE_MY_HANDLE", "WM_QOR_CFG_IMPORT_FINISHED", "WM_GIVE_ME_HANDLE"});
    EXPECT_EQ(child.readLine(10s), std::to_string(take));
    const auto imported = child.readLine(10s);
    EXPECT_EQ(child.readLine(10s), std::to_string(give));
    ASSERT_TRUE(imported);
    // Registered first by the other process, the same number here.
    EXPECT_EQ(std::to_string(registerMessage("WM_QOR_CFG_IMPORT_FINISHED")), *imported);
    EXPECT_EQ(child.wait(10s), 0);
}

TEST(WindowMessages, SecondInstanceHandsItsPathToTheFirst)
{
    wintest::IsolatedSession session;
    // The helper plays the first instance here; its handler answers the broadcast with a send of
    // its own.
    PipedChild first({WIN_PEER_PROGRAM, "window", "Пеллимор"});
    const WindowHandle firstWindow = readyHandle(first);
    ASSERT_NE(firstWindow, 0u);

    // This process is the second instance: its broadcast is answered by a send back to its window, which it
    // handles while it waits, and whose WM_COPYDATA the first instance handles while it waits in turn.
    const MessageId give = registerMessage("WM_GIVE_ME_HANDLE");
    const MessageId take = registerMessage("WM_TAKE_MY_HANDLE");
    std::optional<std::int64_t> copied;
    std::vector<WindowHandle> askedBy;
    Window second("", [&](Window&, const Message& m) -> std::int64_t {
        if (m.id != take)
            return 0;
        // The request carries the first instance's handle in wParam, which is also the address for
        // the path.
        askedBy.push_back(m.wParam);
        std::string buffer(260, '\0');
        // Replacing 44 bytes by 44 keeps the buffer at 260, so 216 zero bytes follow the path. The
        // receiver cuts at the first of them and answers with the length it kept.
        buffer.replace(0, kPath.size(), kPath);
        // A send from inside a handler: the helper is still waiting for the answer to its own send
        // and has to serve this one meanwhile.
        copied = sendMessage(m.wParam, Message::copy(0, CopyData{0, buffer}));
        // An arbitrary answer that comes back in the helper's line "took 5".
        return 5;
    });
    ASSERT_TRUE(second.valid()) << second.status().text;

    // The broadcast returns after the whole nested exchange, so askedBy and copied are already
    // filled in when they are checked.
    EXPECT_EQ(broadcastMessage(Message(give, second.handle())), 1);
    EXPECT_EQ(askedBy, std::vector<WindowHandle>{firstWindow});
    EXPECT_EQ(copied, static_cast<std::int64_t>(kPath.size()));
    EXPECT_EQ(first.readLine(10s), "took 5");
    // The run starts from the posted message, after the exchange.
    EXPECT_EQ(first.readLine(10s), "path " + kPath);
}

TEST(WindowMessages, FirstInstanceTakesThePathOfASecondProcess)
{
    wintest::IsolatedSession session;
    const MessageId give = registerMessage("WM_GIVE_ME_HANDLE");
    const MessageId take = registerMessage("WM_TAKE_MY_HANDLE");
    const MessageId delay = registerMessage("WM_DELAY_FOR_PROCESS_XLS_FILE");
    std::vector<std::string> events;
    std::string commandPath;
    pid_t copySender = 0;
    // True only while the send inside the "give" branch is running; it shows whether the posted
    // message overtook the exchange.
    bool insideGive = false;
    Window first("Пеллимор", [&](Window& self, const Message& m) -> std::int64_t {
        if (m.id == give) {
            events.push_back("give");
            insideGive = true;
            // While this send waits, the second process sends its WM_COPYDATA, so this same
            // handler is entered again before the call returns. The helper's handler answers 0.
            EXPECT_EQ(sendMessage(m.wParam, Message(take, self.handle())), 0);
            insideGive = false;
            return 1;
        }
        if (m.id == WM_COPYDATA && m.copyData) {
            events.push_back("copydata");
            copySender = m.senderPid;
            commandPath = m.copyData->bytes.substr(0, m.copyData->bytes.find('\0'));
            EXPECT_EQ(m.copyData->bytes.size(), 260u);
            // The path is only stored here and the work is posted, so the sender gets its answer
            // without waiting for that work.
            EXPECT_TRUE(postMessage(self.handle(), Message(delay)));
            return 1;
        }
        if (m.id == delay) {
            EXPECT_TRUE(m.posted);
            // Posted during the exchange, handled by the loop after it.
            events.push_back((insideGive ? "early delay " : "delay ") + commandPath);
        }
        return 0;
    });
    ASSERT_TRUE(first.valid()) << first.status().text;

    PipedChild second({WIN_PEER_PROGRAM, "handoff", kPath});
    // The helper prints this from its nested handler, before its broadcast returns, hence the
    // order of the two lines. Both reads must pump, as the broadcast and the path need this
    // window's answers.
    EXPECT_EQ(readPumping(second, first), "copied 1");
    EXPECT_EQ(readPumping(second, first), "answered 1");
    EXPECT_EQ(second.wait(10s), 0);
    EXPECT_EQ(copySender, second.pid());
    // Handles the posted message if the pumping above has not reached it yet; otherwise there is
    // nothing left to do.
    first.processPending();
    EXPECT_EQ(events, (std::vector<std::string>{"give", "copydata", "delay " + kPath}));
}

TEST(WindowMessages, PostedMessagesWaitForTheReceiversLoop)
{
    wintest::IsolatedSession session;
    const MessageId note = registerMessage("TEST_NOTE");
    std::vector<Message> received;
    Window window("receiver", [&](Window&, const Message& m) -> std::int64_t {
        received.push_back(m);
        return 0;
    });
    ASSERT_TRUE(window.valid());

    PipedChild poster({WIN_PEER_PROGRAM, "post", std::to_string(window.handle()), "TEST_NOTE", "7"});
    // Read without pumping on purpose: a post must succeed although the receiver does nothing.
    EXPECT_EQ(poster.readLine(10s), "posted 1");
    EXPECT_EQ(poster.wait(10s), 0);
    // The poster has already exited, yet nothing has run, because this thread has not turned its
    // loop.
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(window.waitAndProcess(5s), 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].id, note);
    EXPECT_EQ(received[0].lParam, 7);
    EXPECT_TRUE(received[0].posted);
    // The sender's process id stays with the queued message even after that process has ended.
    EXPECT_EQ(received[0].senderPid, poster.pid());
}

TEST(WindowMessages, AMessageFromAnotherUserIsRefused)
{
    wintest::IsolatedSession session;
    int handled = 0;
    // The credential check sees the peer as a process of another user.
    Window window(
        "receiver", [&](Window&, const Message&) -> std::int64_t { return ++handled; },
        [](int fd) {
            // Only the user id is altered, so the mismatch alone causes the refusal. Credentials
            // that cannot be read are passed on as they are.
            auto peer = socketPeerCredentials(fd);
            if (peer)
                peer->uid += 1;
            return peer;
        });
    ASSERT_TRUE(window.valid());
    PipedChild sender({WIN_PEER_PROGRAM, "send", std::to_string(window.handle()), "TEST_ECHO", "21"});
    // The window is pumped so that it really meets the message and refuses it, rather than the
    // sender running into its timeout.
    EXPECT_EQ(readPumping(sender, window), "reply none");
    EXPECT_EQ(handled, 0);
    EXPECT_GE(window.refusedCount(), 1);

    // The other way round: the helper's window refuses this process.
    PipedChild receiver({WIN_PEER_PROGRAM, "window", "refusing", "--foreign-uid"});
    const WindowHandle target = readyHandle(receiver);
    // The helper would answer 42 if it took the message; a refusal leaves the sender without any
    // value.
    EXPECT_EQ(sendMessage(target, Message(registerMessage("TEST_ECHO"), 0, 21), 5s), std::nullopt);
}

TEST(WindowMessages, SendGetsTheAnswerAndOversizedDataIsRefused)
{
    wintest::IsolatedSession session;
    PipedChild peer({WIN_PEER_PROGRAM, "window", "peer"});
    const WindowHandle target = readyHandle(peer);
    const MessageId echo = registerMessage("TEST_ECHO");
    // The helper doubles lParam: 21 comes back as 42.
    EXPECT_EQ(sendMessage(target, Message(echo, 0, 21)), 42);

    // One byte above the limit, the smallest size that has to be refused.
    Message huge = Message::copy(0, CopyData{0, std::string(kMaxCopyDataBytes + 1, 'x')});
    EXPECT_EQ(sendMessage(target, huge, 5s), std::nullopt);
    // The receiver is not harmed by it.
    EXPECT_EQ(sendMessage(target, Message(echo, 0, -4)), -8);
    EXPECT_EQ(sendMessage(target + 1, Message(echo, 0, 1), 1s), std::nullopt); // no such window
}

TEST(WindowMessages, WindowsAreListedWithTitleAndProcessAndLeftoversRemoved)
{
    wintest::IsolatedSession session;
    const std::string title = "QOR Конфигуратор, Дистрибутив \"Велирон\" версии 5.5";
    PipedChild peer({WIN_PEER_PROGRAM, "window", title});
    const WindowHandle target = readyHandle(peer);
    Window own("own", {});
    ASSERT_TRUE(own.valid());

    // Asks for a fresh list at each call, so it sees a changed title, and its call after the kill
    // is also what clears the leftovers.
    auto find = [](WindowHandle h) -> std::optional<WindowInfo> {
        for (const auto& w : listWindows())
            if (w.handle == h)
                return w;
        return std::nullopt;
    };
    const auto listed = find(target);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->pid, peer.pid());
    EXPECT_EQ(listed->title, title);
    ASSERT_TRUE(find(own.handle()));
    EXPECT_EQ(find(own.handle())->pid, ::getpid());
    ASSERT_TRUE(own.setTitle("renamed"));
    EXPECT_EQ(find(own.handle())->title, "renamed");

    // A process that dies without removing its endpoint leaves it behind; the next look removes it.
    ::kill(peer.pid(), SIGKILL);
    // No exit code, since a signal ended the helper. Waiting also makes sure the process is gone
    // before the windows are listed again.
    EXPECT_EQ(peer.wait(10s), std::nullopt);
    // Has to come before the folder is read, because this listing removes the dead helper's files.
    EXPECT_FALSE(find(target));
    const auto folder = privateTempFolder();
    ASSERT_TRUE(folder);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(*folder / "windows"))
        left.push_back(e.path().filename().string());
    // A directory iterator gives no particular order.
    std::sort(left.begin(), left.end());
    // The name joins the process id and the low 32 bits of the handle: process 4711 with low bits
    // 3 gives "4711-3", beside "4711-3.title" for the title.
    const std::string ownName = std::to_string(::getpid()) + "-" + std::to_string(own.handle() & 0xFFFFFFFF);
    EXPECT_EQ(left, (std::vector<std::string>{ownName, ownName + ".title"}));
}

TEST(WindowMessages, OwnThreadsWindowIsCalledDirectlyAndPostsWaitForTheLoop)
{
    wintest::IsolatedSession session;
    std::vector<std::string> order;
    const MessageId later = registerMessage("TEST_LATER");
    const MessageId now = registerMessage("TEST_NOW");
    Window window("self", [&](Window& self, const Message& m) -> std::int64_t {
        if (m.id == now) {
            order.push_back("now");
            // Posted from within a handler to its own window, it still has to wait for the loop.
            postMessage(self.handle(), Message(later));
            return 3;
        }
        if (m.id == later)
            order.push_back("later");
        return 0;
    });
    ASSERT_TRUE(window.valid());
    // No loop runs here: the handler is called within the send, and its 3 is the answer.
    EXPECT_EQ(sendMessage(window.handle(), Message(now)), 3);
    EXPECT_EQ(order, std::vector<std::string>{"now"});
    EXPECT_EQ(window.waitAndProcess(1s), 1);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "later"}));
    // The queue is empty, so a zero timeout returns 0 at once.
    EXPECT_EQ(window.waitAndProcess(0ms), 0);
}

#endif
