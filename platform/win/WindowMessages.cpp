/*
 * Passes window messages between processes of one user over Unix stream sockets, with one socket
 * file per window in a private folder and its title in a file beside it. A sender connects, writes
 * one request and, for a sent message, waits for the reply while serving its own thread's windows.
 * The receiver dispatches and answers sent messages as it accepts them; posted ones go to a queue
 * that processPending drains afterwards. Messages to a window of the calling thread skip the
 * socket, as the thread-local t_windows finds it. Registered message numbers come from a shared
 * file read and extended under a lock.
 */
#include "platform/win/WindowMessages.h"

#include "platform/text/Text.h"
#include "platform/win/Descriptors.h"
#include "platform/win/Folders.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace platform::win {

namespace {

// ---- wire format ------------------------------------------------------------------------------------------------
// A connection carries one message. Request: a fixed header, then the WM_COPYDATA bytes. The answer to a sent
// message: magic and result. Both ends are processes of one user on one machine: native byte order.

constexpr std::uint32_t kMagic = 0x57524F51; // "QORW"
constexpr std::uint16_t kVersion = 1;
constexpr std::uint8_t kKindSend = 1;
constexpr std::uint8_t kKindPost = 2;
// 4 magic + 2 version + 1 kind + 1 data flag + 4 id + 8 wParam + 8 lParam + 8 word + 4 length =
// 40, in the order in which encodeRequest puts and decodeHeader takes them.
constexpr std::size_t kHeaderBytes = 40;
// 4 magic + 8 result.
constexpr std::size_t kReplyBytes = 12;
// A peer that connected writes its whole message at once; one that stalls is dropped after this.
constexpr std::chrono::milliseconds kReceiveTimeout{2000};
// Connecting to an endpoint and writing a posted message.
constexpr std::chrono::milliseconds kConnectTimeout{2000};

template <typename T> void put(std::string& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Moves `in` past the value, so the order and types of the calls must mirror those of `put`.
// memcpy is needed because fields are packed: wParam starts at offset 12, which is not aligned for
// 8 bytes.
template <typename T> T take(const char*& in)
{
    T value;
    std::memcpy(&value, in, sizeof(T));
    in += sizeof(T);
    return value;
}

std::string encodeRequest(std::uint8_t kind, const Message& message)
{
    std::string out;
    put(out, kMagic);
    put(out, kVersion);
    put(out, kind);
    // A flag apart from the length, so that an empty CopyData and none at all stay distinct at the
    // other end.
    put(out, static_cast<std::uint8_t>(message.copyData ? 1 : 0));
    put(out, message.id);
    put(out, message.wParam);
    put(out, message.lParam);
    // Written even without data, so that the header keeps its fixed size.
    put(out, message.copyData ? message.copyData->word : std::uint64_t{0});
    put(out, static_cast<std::uint32_t>(message.copyData ? message.copyData->bytes.size() : 0));
    if (message.copyData)
        out += message.copyData->bytes;
    return out;
}

struct RequestHeader {
    std::uint8_t kind = 0;
    bool hasData = false;
    Message message;
    std::uint32_t dataBytes = 0;
};

// The caller must supply all kHeaderBytes at `in`; there is no length to check here.
std::optional<RequestHeader> decodeHeader(const char* in)
{
    RequestHeader h;
    if (take<std::uint32_t>(in) != kMagic || take<std::uint16_t>(in) != kVersion)
        return std::nullopt;
    h.kind = take<std::uint8_t>(in);
    h.hasData = take<std::uint8_t>(in) != 0;
    h.message.id = take<std::uint32_t>(in);
    h.message.wParam = take<std::uint64_t>(in);
    h.message.lParam = take<std::int64_t>(in);
    const auto word = take<std::uint64_t>(in);
    h.dataBytes = take<std::uint32_t>(in);
    // Checked before acceptPending sizes a buffer by dataBytes, so a header cannot ask for more
    // than kMaxCopyDataBytes. A length without the flag is refused because there would be no
    // copyData to hold the bytes.
    if ((h.kind != kKindSend && h.kind != kKindPost) || h.dataBytes > kMaxCopyDataBytes ||
        (!h.hasData && h.dataBytes != 0))
        return std::nullopt;
    if (h.hasData)
        h.message.copyData = CopyData{word, {}};
    return h;
}

// ---- bounded socket I/O -----------------------------------------------------------------------------------------

enum class ReadResult { Ok, ClosedAtStart, Failed };

// Reads exactly `size` bytes from a non-blocking socket before `deadline`.
ReadResult readExact(int fd, char* data, std::size_t size, Deadline deadline)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd, data + done, size - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // recv returns 0 when the peer has closed: before the first byte that is a connection
        // without a message, later it is a message cut short.
        if (n == 0)
            return done == 0 ? ReadResult::ClosedAtStart : ReadResult::Failed;
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitForEvents(fd, POLLIN, deadline))
            return ReadResult::Failed;
    }
    return ReadResult::Ok;
}

// The one deadline is shared by all rounds, so a peer that drains a few bytes at a time cannot
// extend it.
bool writeExact(int fd, std::string_view data, Deadline deadline)
{
    std::size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL: a peer that went away must not kill this process with SIGPIPE.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || !waitForEvents(fd, POLLOUT, deadline))
            return false;
    }
    return true;
}

// ---- endpoints ----------------------------------------------------------------------------------------------------

std::optional<fs::path> windowsFolder(Status* status)
{
    const auto base = privateTempFolder(status);
    if (!base)
        return std::nullopt;
    const fs::path folder = *base / "windows";
    // `status` receives this outcome whether good or bad; the Window constructor takes its
    // m_status from it.
    Status s = ensurePrivateFolder(folder);
    if (status)
        *status = s;
    if (!s)
        return std::nullopt;
    return folder;
}

// The handle holds the pid in its high 32 bits and the serial in the low ones: pid 1234 with
// serial 5 gives "1234-5".
std::string endpointName(WindowHandle handle)
{
    return std::to_string(handle >> 32) + "-" + std::to_string(handle & 0xFFFFFFFFu);
}

// The reverse of endpointName, which also sorts out the folder's other entries: "1234-5.title"
// fails on its letters and ".1234-5.new" on its leading dot.
std::optional<WindowHandle> handleFromName(const std::string& name)
{
    const auto dash = name.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == name.size())
        return std::nullopt;
    auto number = [](std::string_view digits) -> std::optional<std::uint64_t> {
        // 4294967295 has ten digits. The limit keeps stoull from throwing on overflow, and the
        // comparison below rejects ten-digit numbers that exceed 32 bits.
        if (digits.empty() || digits.size() > 10 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const std::uint64_t v = std::stoull(std::string(digits));
        return v <= 0xFFFFFFFFu ? std::optional(v) : std::nullopt;
    };
    const auto pid = number(std::string_view(name).substr(0, dash));
    const auto serial = number(std::string_view(name).substr(dash + 1));
    if (!pid || !serial || *pid == 0 || *serial == 0)
        return std::nullopt;
    return (*pid << 32) | *serial;
}

bool fillAddress(sockaddr_un& address, const fs::path& path)
{
    address = {};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // `>=` keeps one byte for the terminating zero, which the memcpy below copies along.
    if (text.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

void removeEndpointFiles(const fs::path& socketPath)
{
    ::unlink(socketPath.c_str());
    ::unlink((socketPath.string() + ".title").c_str());
}

struct Connection {
    UniqueFd fd;
    PeerCredentials peer;
};

// Connects to a window of this user. An endpoint whose process ended without removing it is removed here.
std::optional<Connection> connectTo(WindowHandle target, Deadline deadline)
{
    const auto folder = windowsFolder(nullptr);
    if (!folder || target == 0)
        return std::nullopt;
    const fs::path path = *folder / endpointName(target);
    sockaddr_un address;
    if (!fillAddress(address, path))
        return std::nullopt;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid())
        return std::nullopt;
    for (;;) {
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        if (errno == EINTR)
            continue;
        // A socket file on which nobody listens refuses the connection; a process that ended
        // abruptly leaves one behind. The lstat test limits the removal to sockets, so another
        // kind of file under this name stays.
        if (errno == ECONNREFUSED) {
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
                removeEndpointFiles(path);
            return std::nullopt;
        }
        // A full backlog: the receiver is busy; try again until the deadline.
        if (errno != EAGAIN || millisecondsLeft(deadline) == 0)
            return std::nullopt;
        ::poll(nullptr, 0, 5);
    }
    const auto peer = socketPeerCredentials(fd.get());
    // Tested before anything is written, so a message goes only to a process of the same effective
    // user.
    if (!peer || peer->uid != ::geteuid())
        return std::nullopt;
    return Connection{std::move(fd), *peer};
}

// The windows made by this thread: a thread that waits for an answer handles what is sent to them meanwhile.
thread_local std::vector<Window*> t_windows;
// Shared by the threads, so that windows made on different threads of one process get different
// handles.
std::atomic<std::uint32_t> g_serial{0};

// Knows only the calling thread's windows. One made by another thread of this process gives
// nullptr and is reached through its socket, so its procedure is not run on the wrong thread.
Window* threadWindow(WindowHandle handle)
{
    for (Window* w : t_windows)
        if (w->handle() == handle)
            return w;
    return nullptr;
}

} // namespace

// The free functions' access to a window's internals.
struct WindowAccess {
    static int acceptPending(Window& w) { return w.acceptPending(); }
    static int listenFd(const Window& w) { return w.m_listenFd; }
    static void queue(Window& w, Message m) { w.queue(std::move(m)); }
    static std::int64_t dispatch(Window& w, const Message& m) { return w.dispatch(m); }
};

// The kernel records these credentials itself; nothing the peer writes enters them.
std::optional<PeerCredentials> socketPeerCredentials(int socketFd)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return std::nullopt;
    return PeerCredentials{cred.pid, cred.uid, cred.gid};
}

// ---- registered messages ------------------------------------------------------------------------------------------

MessageId registerMessage(std::string_view name)
{
    // The numbers run from 0xC000 to 0xFFFF, and the name on the file's third line is 0xC002.
    constexpr MessageId kFirst = 0xC000;
    constexpr std::size_t kCount = 0x4000;
    // A name with a line break would fill two lines and shift the numbers of the names after it.
    if (name.empty() || name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return 0;
    // The numbers are the line numbers of the names in a file of the private folder, which every process of the
    // user reads and extends under a lock: first come, first numbered.
    const auto folder = privateTempFolder();
    if (!folder)
        return 0;
    const fs::path path = *folder / "messages";
    UniqueFd file(::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
    // Held across both the read and the append, so two processes cannot give one number to
    // different names.
    if (!file.valid() || !lockExclusive(file.get(), std::chrono::seconds(5), path.string()))
        return 0;
    const auto content = readFile(path, kCount * 1024);
    if (!content)
        return 0;
    // When the loop ends without a match, `index` is the count of lines and thus the new name's
    // place: after two stored names it is 2.
    std::size_t index = 0;
    for (std::size_t pos = 0; pos < content->size(); ++index) {
        std::size_t end = content->find('\n', pos);
        if (end == std::string::npos)
            end = content->size();
        if (text::equalsIgnoreCase(std::string_view(*content).substr(pos, end - pos), name))
            return kFirst + static_cast<MessageId>(index);
        pos = end + 1;
    }
    if (index >= kCount)
        return 0;
    std::string line;
    if (!content->empty() && content->back() != '\n')
        line = "\n"; // a line cut short by a crash keeps its number
    line += std::string(name) + "\n";
    // The number is handed out only once the line is on disk. Otherwise a crash could lose the
    // line, and the number would go to another name while processes still use it.
    if (::write(file.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size()) || ::fsync(file.get()) != 0)
        return 0;
    return kFirst + static_cast<MessageId>(index);
}

// ---- Window -------------------------------------------------------------------------------------------------------

Window::Window(std::string title, Procedure procedure, CredentialsReader credentials)
    : m_procedure(std::move(procedure)), m_credentials(std::move(credentials)), m_title(std::move(title))
{
    const auto folder = windowsFolder(&m_status);
    if (!folder)
        return;
    m_handle = (static_cast<std::uint64_t>(::getpid()) << 32) | ++g_serial;
    const fs::path path = *folder / endpointName(m_handle);
    // The leading dot hides the socket from listWindows. It also matters to connectTo, which
    // deletes an endpoint that refuses it and must not meet this one between bind and listen.
    const fs::path bound = *folder / ("." + endpointName(m_handle) + ".new");
    sockaddr_un address;
    // `bound` is five bytes longer than `path`, by the dot and ".new", so when it fits, `path`
    // fits too.
    if (!fillAddress(address, bound)) {
        m_status = Status::failure("the private folder's path is too long for a socket: " + folder->string());
        return;
    }
    // The title comes before the socket, so that a window found by listWindows already has one.
    if (Status s = writeFileAtomically(path.string() + ".title", m_title, FileAccess::Private); !s) {
        m_status = s;
        return;
    }
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    ::unlink(bound.c_str());
    // Bound and listening under a hidden name first and then renamed: a sender that finds the name can connect.
    if (!listener.valid() || ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.get(), 64) != 0 || ::rename(bound.c_str(), path.c_str()) != 0) {
        m_status = Status::systemFailure(errno, "window endpoint " + path.string());
        ::unlink(bound.c_str());
        ::unlink((path.string() + ".title").c_str());
        return;
    }
    // The eventfd makes the in-memory queue something epoll can wait on: waitAndProcess wakes for
    // connections and for messages queued within the process alike.
    UniqueFd events(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    UniqueFd epoll(::epoll_create1(EPOLL_CLOEXEC));
    epoll_event listenEvent{EPOLLIN, {.fd = listener.get()}};
    epoll_event queueEvent{EPOLLIN, {.fd = events.get()}};
    if (!events.valid() || !epoll.valid() ||
        ::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, listener.get(), &listenEvent) != 0 ||
        ::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, events.get(), &queueEvent) != 0) {
        m_status = Status::systemFailure(errno, "window events");
        removeEndpointFiles(path);
        return;
    }
    // The members are filled only after every step has worked. Until then m_socketPath stays
    // empty, which tells setTitle and the destructor that there is no endpoint. The descriptors
    // now belong to the destructor.
    m_socketPath = path.string();
    m_listenFd = listener.release();
    m_eventFd = events.release();
    m_epollFd = epoll.release();
    t_windows.push_back(this);
}

Window::~Window()
{
    // The window must be destroyed on the thread that made it: t_windows is that thread's own
    // list, and another thread would erase from its own and leave the pointer behind.
    std::erase(t_windows, this);
    if (!m_socketPath.empty())
        removeEndpointFiles(m_socketPath);
    for (int fd : {m_listenFd, m_eventFd, m_epollFd})
        if (fd >= 0)
            ::close(fd);
}

Status Window::setTitle(std::string title)
{
    // The title in memory changes even when the file cannot be written. listWindows uses this copy
    // for the thread's own windows and the file for others.
    m_title = std::move(title);
    if (m_socketPath.empty())
        return Status::failure("the window has no endpoint");
    return writeFileAtomically(m_socketPath + ".title", m_title, FileAccess::Private);
}

std::int64_t Window::dispatch(const Message& message)
{
    return m_procedure ? m_procedure(*this, message) : 0;
}

void Window::queue(Message message)
{
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.push_back(std::move(message));
    }
    // Raises the eventfd's counter, which keeps it readable until processPending reads it. The
    // message is pushed first, so a woken reader finds it.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(m_eventFd, &one, sizeof one);
}

// Accepts until no connection is left and returns how many sent messages were dispatched; posted
// ones are queued and not counted here. It can be entered again from within dispatch, when the
// procedure calls sendMessage and that waits.
int Window::acceptPending()
{
    int handled = 0;
    for (;;) {
        UniqueFd fd(::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd.valid()) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return handled;
        }
        // Without a credentials reader every connection is refused.
        const auto peer = m_credentials ? m_credentials(fd.get()) : std::nullopt;
        if (!peer || peer->uid != ::geteuid()) {
            ++m_refused;
            continue;
        }
        // One deadline for header and data together, so a stalled sender holds this thread for
        // about two seconds, not twice that.
        const auto deadline = Clock::now() + kReceiveTimeout;
        char header[kHeaderBytes];
        const ReadResult got = readExact(fd.get(), header, sizeof header, deadline);
        if (got == ReadResult::ClosedAtStart)
            continue; // a sender that only looked whether the window lives
        auto request = got == ReadResult::Ok ? decodeHeader(header) : std::nullopt;
        if (request && request->dataBytes > 0) {
            // copyData is present here, as decodeHeader refuses a length without the data flag.
            request->message.copyData->bytes.resize(request->dataBytes);
            if (readExact(fd.get(), request->message.copyData->bytes.data(), request->dataBytes, deadline) !=
                ReadResult::Ok)
                request.reset();
        }
        if (!request) {
            // Closing without a reply is the refusal: the sender's read ends at once and
            // sendMessage returns nullopt.
            ++m_refused;
            continue;
        }
        Message& message = request->message;
        // Taken from the connection's credentials, since the request itself carries no pid.
        message.senderPid = peer->pid;
        if (request->kind == kKindPost) {
            message.posted = true;
            queue(std::move(message));
            continue;
        }
        const std::int64_t result = dispatch(message);
        ++handled;
        std::string reply;
        put(reply, kMagic);
        put(reply, result);
        // The outcome is ignored: a sender that stopped waiting loses only the answer, as the
        // message has been handled.
        writeExact(fd.get(), reply, Clock::now() + kReceiveTimeout);
    }
}

int Window::processPending()
{
    if (!valid())
        return 0;
    // Accepting comes first because it may fill the queue drained below, so a message posted by
    // another process is handled in this same call.
    int handled = acceptPending();
    std::uint64_t count = 0;
    // The signal is cleared before the queue is taken. A message queued between the two leaves the
    // descriptor readable and costs at most an empty round; in the other order its signal could be
    // cleared while it still waits in the queue.
    [[maybe_unused]] const auto n = ::read(m_eventFd, &count, sizeof count);
    std::deque<Message> posted;
    {
        std::lock_guard lock(m_queueMutex);
        // Taken out under the lock but dispatched without it: a procedure may post to this same
        // window, and queue() locks the same mutex.
        posted.swap(m_queue);
    }
    // Messages posted while these are handled wait for the next call (the event descriptor says so).
    for (const Message& message : posted) {
        dispatch(message);
        ++handled;
    }
    return handled;
}

// 0 can mean a timeout or an event that brought nothing to handle, such as the bare connection
// listWindows makes.
int Window::waitAndProcess(std::chrono::milliseconds timeout)
{
    if (!valid())
        return 0;
    if (!waitForEvents(m_epollFd, POLLIN, Clock::now() + timeout))
        return 0;
    return processPending();
}

// ---- sending ------------------------------------------------------------------------------------------------------

std::optional<std::int64_t> sendMessage(WindowHandle target, const Message& message, std::chrono::milliseconds timeout)
{
    // Called directly, so `timeout` does not apply. The copy gets its own senderPid and `posted`,
    // so the procedure sees them as it would for a message from outside.
    if (Window* own = threadWindow(target)) {
        Message direct = message;
        direct.senderPid = ::getpid();
        direct.posted = false;
        return WindowAccess::dispatch(*own, direct);
    }
    // Covers connecting, writing and waiting for the answer together.
    const auto deadline = Clock::now() + timeout;
    auto connection = connectTo(target, deadline);
    if (!connection || !writeExact(connection->fd.get(), encodeRequest(kKindSend, message), deadline))
        return std::nullopt;
    const int fd = connection->fd.get();
    for (;;) {
        // While waiting, answer what is sent to this thread's windows: the receiver may be sending to us.
        const std::vector<Window*> windows = t_windows;
        // fds[0] is the reply connection and fds[i] belongs to windows[i - 1], hence the offset
        // below.
        std::vector<pollfd> fds{{fd, POLLIN, 0}};
        for (Window* w : windows)
            fds.push_back({WindowAccess::listenFd(*w), POLLIN, 0});
        const int n = ::poll(fds.data(), fds.size(), millisecondsLeft(deadline));
        if (n < 0 && errno == EINTR)
            continue;
        // After a timeout the message may still be handled: the receiver has the whole request and
        // does not learn that the sender gave up.
        if (n <= 0)
            return std::nullopt;
        // If A sends to B and B's procedure sends back to A, A answers here, B's call returns and
        // B can answer A. Without this step both would wait until a deadline passed.
        for (std::size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents & POLLIN)
                WindowAccess::acceptPending(*windows[i - 1]);
        // Hang-up and error go to the read as well, because an answer written just before the
        // close can still be waiting there.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char reply[kReplyBytes];
            if (readExact(fd, reply, sizeof reply, deadline) != ReadResult::Ok)
                return std::nullopt; // refused, or the receiver ended without answering
            const char* in = reply;
            if (take<std::uint32_t>(in) != kMagic)
                return std::nullopt;
            return take<std::int64_t>(in);
        }
    }
}

// True means queued or fully written to the socket, not handled: the receiver may still refuse the
// message.
bool postMessage(WindowHandle target, const Message& message)
{
    if (Window* own = threadWindow(target)) {
        Message queued = message;
        queued.senderPid = ::getpid();
        queued.posted = true;
        WindowAccess::queue(*own, std::move(queued));
        return true;
    }
    const auto deadline = Clock::now() + kConnectTimeout;
    auto connection = connectTo(target, deadline);
    return connection && writeExact(connection->fd.get(), encodeRequest(kKindPost, message), deadline);
}

// Windows are asked one after another, each with the full timeout, so three silent ones at one
// second can take three seconds. Those of this process are left out, whichever thread made them.
int broadcastMessage(const Message& message, std::chrono::milliseconds timeout)
{
    int answered = 0;
    for (const WindowInfo& window : listWindows())
        if (window.pid != ::getpid() && sendMessage(window.handle, message, timeout))
            ++answered;
    return answered;
}

std::vector<WindowInfo> listWindows()
{
    std::vector<WindowInfo> windows;
    const auto folder = windowsFolder(nullptr);
    if (!folder)
        return windows;
    std::error_code ec;
    // With `ec` a folder that cannot be opened gives an empty list, not an exception.
    for (const auto& entry : fs::directory_iterator(*folder, ec)) {
        const auto handle = handleFromName(entry.path().filename().string());
        if (!handle)
            continue;
        if (Window* own = threadWindow(*handle)) {
            windows.push_back({*handle, ::getpid(), own->title()});
            continue;
        }
        // Connecting tells whether the window lives and which process listens; the window ignores a connection
        // that closes without a message.
        const auto connection = connectTo(*handle, Clock::now() + kConnectTimeout);
        // connectTo removes endpoints nobody listens on, so listing also clears away what ended
        // processes left.
        if (!connection)
            continue;
        const auto title = readFile(entry.path().string() + ".title", 64 * 1024);
        // A title that cannot be read becomes "" and the window stays in the list.
        windows.push_back({*handle, connection->peer.pid, title.value_or("")});
    }
    // Directory order is arbitrary. Sorting by handle groups the windows by pid and, within a
    // process, by serial.
    std::sort(windows.begin(), windows.end(),
              [](const WindowInfo& a, const WindowInfo& b) { return a.handle < b.handle; });
    return windows;
}

} // namespace platform::win
