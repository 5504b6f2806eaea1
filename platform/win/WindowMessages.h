// Window messages between the processes of one user. Every main window is an endpoint: a Unix-domain socket in the
// user's private folder ("windows/<pid>-<n>", its title beside it). A blocking send waits for the receiver's
// answer and, while it waits, handles the messages sent to the waiting thread's own windows, so that two windows
// can answer each other inside one exchange. A posted message is queued for the receiver's event loop. Every
// receiver checks that the peer is a process of the same user and knows its process id.
//
// The receiving side is driven by its thread's event loop: watch Window::pollFd() (a QSocketNotifier, poll(2))
// and call Window::processPending() when it becomes readable, or call Window::waitAndProcess() from a console
// loop. A window belongs to the thread that made it and must be destroyed there, never from its own procedure.
#pragma once

#include "platform/win/Status.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform::win {

using WindowHandle = std::uint64_t; // 0: no window
using MessageId = std::uint32_t;

// The system messages the program uses, with their usual numbers.
inline constexpr MessageId WM_CLOSE = 0x0010;
inline constexpr MessageId WM_COPYDATA = 0x004A;

// The number of a registered message: the same name (ignoring case) gives the same number, 0xC000 or above, in
// every process of this user. 0 when the name is empty or holds a line break, or the private folder is unusable.
MessageId registerMessage(std::string_view name);

// The payload of WM_COPYDATA: the data word and the bytes.
struct CopyData {
    std::uint64_t word = 0;
    std::string bytes;
};

// The largest WM_COPYDATA payload a window accepts.
inline constexpr std::size_t kMaxCopyDataBytes = 1024 * 1024;

struct Message {
    Message() = default;
    explicit Message(MessageId id, std::uint64_t wParam = 0, std::int64_t lParam = 0)
        : id(id), wParam(wParam), lParam(lParam)
    {
    }
    // WM_COPYDATA with its payload.
    static Message copy(std::uint64_t wParam, CopyData data)
    {
        Message m(WM_COPYDATA, wParam);
        m.copyData = std::move(data);
        return m;
    }

    MessageId id = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::optional<CopyData> copyData; // WM_COPYDATA: the payload; nullopt stands for a record without data
    // Filled in for the receiver:
    pid_t senderPid = 0; // from the peer's credentials, not from anything the sender wrote
    bool posted = false;
};

// The credentials of a connected socket's peer.
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};
// How a window learns who is at the other end of a connection; the default reads SO_PEERCRED. Tests put in their
// own to play a process of another user.
using CredentialsReader = std::function<std::optional<PeerCredentials>(int socketFd)>;
std::optional<PeerCredentials> socketPeerCredentials(int socketFd);

inline constexpr std::chrono::milliseconds kDefaultSendTimeout{10000};

class Window {
public:
    // The window procedure: the answer to a sent message (ignored for a posted one). 0 for what it does not take.
    using Procedure = std::function<std::int64_t(Window& window, const Message& message)>;

    // Creates the endpoint; see valid() and status().
    Window(std::string title, Procedure procedure, CredentialsReader credentials = socketPeerCredentials);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool valid() const { return m_listenFd >= 0; }
    const Status& status() const { return m_status; }
    WindowHandle handle() const { return m_handle; }
    const std::string& title() const { return m_title; }
    Status setTitle(std::string title);

    // Readable while messages wait for this window.
    int pollFd() const { return m_epollFd; }
    // Handles every waiting sent message, then the messages posted so far. Returns how many were handled.
    int processPending();
    // Waits up to `timeout` for messages and handles them; for loops without another event source.
    int waitAndProcess(std::chrono::milliseconds timeout);
    // Connections refused: not of this user, or not a well-formed message.
    int refusedCount() const { return m_refused; }

private:
    friend struct WindowAccess;

    // Accepts waiting connections: sent messages are handled at once, posted ones queued.
    int acceptPending();
    void queue(Message message);
    std::int64_t dispatch(const Message& message);

    Procedure m_procedure;
    CredentialsReader m_credentials;
    std::string m_title;
    std::string m_socketPath;
    WindowHandle m_handle = 0;
    int m_listenFd = -1;
    int m_eventFd = -1;
    int m_epollFd = -1;
    int m_refused = 0;
    Status m_status;
    std::mutex m_queueMutex;
    std::deque<Message> m_queue;
};

// Sends and waits for the answer, at most `timeout`; meanwhile handles messages sent to this thread's windows.
// nullopt when the window does not exist, is not of this user, refuses the message or does not answer in time.
// A window of the calling thread gets the message directly.
std::optional<std::int64_t> sendMessage(WindowHandle target, const Message& message,
                                        std::chrono::milliseconds timeout = kDefaultSendTimeout);

// Queues the message for the window's event loop. False when it could not be delivered.
bool postMessage(WindowHandle target, const Message& message);

// Sends to every window of this user except the windows of this process, one after the other, each with its own
// `timeout`. Returns how many answered.
int broadcastMessage(const Message& message, std::chrono::milliseconds timeout = kDefaultSendTimeout);

struct WindowInfo {
    WindowHandle handle = 0;
    pid_t pid = 0; // the process that listens on the endpoint, from its credentials
    std::string title;
};
// Every live window of this user, this process's included. Endpoints left behind by ended processes are removed.
std::vector<WindowInfo> listWindows();

} // namespace platform::win
