// The runtime's services beside signals and messages: threads of a task, readiness waits turned into messages,
// outside programs, file copies, memory and the numbered module files.
#include "platform/kelmar/Runtime.h"

#include "platform/kelmar/RuntimeTypes.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
// Provides what a task needs besides its messages: helper threads, descriptor waits, outside
// programs, file copies and memory. A descriptor wait is an Armed message held in m_poller; one
// poller thread fills in its result and queues it on its exchange, while other calls may cancel it
// or wait for it under m_mutex. Stopping that thread needs a join outside the lock. Outside
// programs run within the call, up to a time limit.
extern char** environ;
#endif

namespace kelmar {

namespace {

#ifdef _WIN32
// Files are opened as bytes and are not inherited by the programs the runtime starts; links are not followed by
// the system's own open.
constexpr int kOpenFlags = O_BINARY | O_NOINHERIT;
constexpr int kNoFollow = 0;
int syncFile(int fd)
{
    return ::_commit(fd);
}
// The same file under another descriptor, never 0 while `fd` holds 0.
int otherDescriptor(int fd)
{
    return ::_dup(fd);
}
#else
constexpr int kOpenFlags = O_CLOEXEC;
// Makes open fail when the last part of the path is a symbolic link.
constexpr int kNoFollow = O_NOFOLLOW;
int syncFile(int fd)
{
    return ::fsync(fd);
}
int otherDescriptor(int fd)
{
    // The 1 is the lowest number the copy may get.
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
}
#endif

} // namespace

// ---- Threads ----

namespace {

// Start values for one helper thread, on the heap because threadCreate may return before the
// thread reads them. The name is a copy, so the caller's string need not last. The new thread
// deletes the block; threadCreate does so if no thread started.
struct HelperStart {
    Runtime* runtime;
    KelmarTask* task;
    KelmarThreadEntry entry;
    void* argument;
    std::string name;
};

void* helperThreadMain(void* argument)
{
    auto* start = static_cast<HelperStart*>(argument);
    // The helper acts for the task that created it, so home returns that task's exchange. With
    // t_bound false, messageWait really blocks here, even on the virtual clock.
    t_task = start->task;
    t_bound = false;
    // Linux accepts at most 15 characters and a terminator, and refuses longer names instead of
    // cutting them.
    if (!start->name.empty())
        ::pthread_setname_np(::pthread_self(), start->name.substr(0, 15).c_str());
    KelmarThreadEntry entry = start->entry;
    void* entryArgument = start->argument;
    Runtime* runtime = start->runtime;
    // Everything needed was copied out, so the block goes before the entry runs; the entry may
    // leave by an unwind that skips later lines.
    delete start;
    try {
        entry(entryArgument);
    } catch (const TaskStop&) {
    } catch (abi::__forced_unwind&) {
        // pthread_exit and cancellation unwind the stack with this exception in glibc, which
        // aborts the process if it is swallowed.
        throw;
    } catch (const std::exception& e) {
        runtime->trace('F', (std::string("a thread of the module threw: ") + e.what()).c_str(), 0);
    } catch (...) {
        runtime->trace('F', "a thread of the module threw", 0);
    }
    return nullptr;
}

} // namespace

int Runtime::threadCreate(uint32_t stackSize, uint32_t, const char* name, KelmarThreadEntry entry, void* argument)
{
    if (!entry) {
        error("ThreadCreate without an entry");
        return 0;
    }
    // The controller's small stacks do not hold what this machine's libraries and sanitizers need.
    size_t stack = std::max<size_t>(stackSize, 1u << 20);
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstacksize(&attributes, stack);
    auto* start = new HelperStart{this, t_task, entry, argument, name ? name : ""};
    pthread_t thread;
    // The stop test, the start and the entry in m_helpers share one lock, so another holder of
    // m_mutex never sees a started thread that is not listed yet.
    std::lock_guard lock(m_mutex);
    int rc = m_stopping ? EAGAIN : ::pthread_create(&thread, &attributes, helperThreadMain, start);
    ::pthread_attr_destroy(&attributes);
    if (rc != 0) {
        delete start;
        error("ThreadCreate could not start a thread");
        return 0;
    }
    m_helpers.push_back(thread);
    return 1;
}

// ---- Readiness waits ----

static void* pollerThreadMain(void* argument)
{
    static_cast<Runtime*>(argument)->runSelectPoller();
    return nullptr;
}

HMESSAGE Runtime::selectToMessageSet(HXCHANGE exchange, uint32_t type, const fd_set* readSet, const fd_set* writeSet,
                                     const fd_set* exceptSet, uint32_t timeoutMs)
{
    std::vector<PollEntry> fds;
    // Joins the events of a descriptor found in several sets. Descriptor 5 in both the read and
    // write sets becomes one entry with POLLIN and POLLOUT, and later counts as one ready
    // descriptor.
    auto add = [&fds](long long fd, short events) {
        for (auto& entry : fds) {
            if (static_cast<long long>(entry.fd) == fd) {
                entry.events |= events;
                return;
            }
        }
        fds.push_back(pollEntry(fd, events));
    };
#ifdef _WIN32
    // A set here lists its sockets rather than flagging numbers.
    for (auto [set, events] : {std::pair{readSet, POLLIN}, {writeSet, POLLOUT}, {exceptSet, POLLPRI}}) {
        for (u_int i = 0; set && i < set->fd_count; ++i)
            add(static_cast<long long>(set->fd_array[i]), static_cast<short>(events));
    }
#else
    for (int fd = 0; fd < FD_SETSIZE; ++fd) {
        if (readSet && FD_ISSET(fd, readSet))
            add(fd, POLLIN);
        if (writeSet && FD_ISSET(fd, writeSet))
            add(fd, POLLOUT);
        if (exceptSet && FD_ISSET(fd, exceptSet))
            add(fd, POLLPRI);
    }
#endif
    std::lock_guard lock(m_mutex);
    if (!exchange || fds.empty() || m_stopping) {
        error(exchange ? "SelectToMessageSet without a descriptor" : "SelectToMessageSet without an exchange");
        return nullptr;
    }
    // The poller and its thread are set up by the first wait that needs them. The message is
    // created afterwards, so a failed start leaves nothing to free.
    if (!m_poller)
        m_poller = std::make_unique<Poller>();
    if (!m_poller->running) {
        if (!m_poller->wake.open(true) || ::pthread_create(&m_poller->thread, nullptr, pollerThreadMain, this) != 0) {
            error("the readiness watcher could not start");
            return nullptr;
        }
        m_poller->running = true;
    }
    TMessage* message = newMessageLocked(sizeof(TMessage), type);
    MessageInfo& info = m_messages[message];
    info.select = true;
    info.state = MessageInfo::State::Armed;
    info.exchange = exchange;
    // The id ties poll results to this wait, which a message address could not do reliably, since
    // a freed address can be used again. A timeoutMs of 0 leaves the wait untimed and its deadline
    // unused.
    Poller::Wait wait{m_poller->nextId++,
                      message,
                      exchange,
                      std::move(fds),
                      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs),
                      timeoutMs != 0};
    m_poller->waits.push_back(std::move(wait));
    // Without the poke the poller could sleep on in a poll that does not include the new
    // descriptors.
    m_poller->poke();
    return message;
}

// Only removes the wait; the message keeps its state, which the caller must change or end by
// freeing it.
void Runtime::disarmLocked(TMessage* message)
{
    if (!m_poller)
        return;
    auto& waits = m_poller->waits;
    waits.erase(std::remove_if(waits.begin(), waits.end(), [&](const Poller::Wait& w) { return w.message == message; }),
                waits.end());
    m_poller->poke();
}

// Each round copies the descriptors under the lock, polls without it, then locks again and matches
// the results to the waits still present. Waits can come and go during the poll: a removed one is
// no longer found, and a new one owns no polled entry, so it stays for the next round unless its
// time is already up.
void Runtime::runSelectPoller()
{
    for (;;) {
        std::vector<PollEntry> fds;
        std::vector<uint64_t> owners;
        // Stays -1, which polls without limit, when no wait is timed.
        int timeout = -1;
        {
            std::lock_guard lock(m_mutex);
            if (!m_poller->running)
                return;
            // The wake descriptor takes slot 0, which is why the matching loop below starts at 1.
            fds.push_back(pollEntry(m_poller->wake.readable(), POLLIN));
            owners.push_back(0);
            auto now = std::chrono::steady_clock::now();
            for (const auto& w : m_poller->waits) {
                for (const auto& p : w.fds) {
                    fds.push_back(p);
                    owners.push_back(w.id);
                }
                if (w.timed) {
                    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(w.deadline - now).count();
                    // The cast drops fractions, so one is added: 2.7 ms left becomes 2, then 3.
                    // Otherwise the poll could return just before the deadline and spin. A
                    // deadline already past gives 0.
                    int ms = static_cast<int>(std::max<long long>(0, left + 1));
                    timeout = timeout < 0 ? ms : std::min(timeout, ms);
                }
            }
        }
        pollEntries(fds.data(), fds.size(), timeout);
        if (fds[0].revents)
            m_poller->wake.drain();
        std::lock_guard lock(m_mutex);
        auto now = std::chrono::steady_clock::now();
        auto& waits = m_poller->waits;
        for (auto it = waits.begin(); it != waits.end();) {
            uint32_t ready = 0;
            bool failed = false;
            bool seen = false;
            for (size_t i = 1; i < fds.size(); ++i) {
                if (owners[i] != it->id || !fds[i].revents)
                    continue;
                seen = true;
                // One bad descriptor sets the whole result to 0, as does a timeout with nothing
                // ready. With two of three descriptors readable and no error the result is 2.
                if (fds[i].revents & (POLLERR | POLLNVAL))
                    failed = true;
                else
                    ++ready;
            }
            bool expired = it->timed && now >= it->deadline;
            if (!seen && !expired) {
                ++it;
                continue;
            }
            it->message->result = failed ? 0 : ready;
            // Must precede the erase, which destroys the wait that holds both pointers.
            enqueueLocked(it->exchange, it->message);
            it = waits.erase(it);
        }
    }
}

// Clears the flag and pokes under the lock, but joins without it, since the thread needs m_mutex
// to see the flag. The wake channel is closed after the join because the thread may still be
// polling it.
void Runtime::stopSelectPoller()
{
    pthread_t thread;
    {
        std::lock_guard lock(m_mutex);
        if (!m_poller || !m_poller->running)
            return;
        m_poller->running = false;
        m_poller->poke();
        thread = m_poller->thread;
    }
    ::pthread_join(thread, nullptr);
    m_poller->wake.close();
}

// Returns 0 when the caller gets the message back, either before it fired or while it was still
// queued, and -1 when it was already taken or is no readiness wait. The message is not freed; the
// caller still has to release it.
int Runtime::selectToMessageClear(HMESSAGE wait)
{
    std::lock_guard lock(m_mutex);
    auto it = m_messages.find(wait);
    if (!wait || it == m_messages.end() || !it->second.select)
        return -1;
    MessageInfo& info = it->second;
    switch (info.state) {
    case MessageInfo::State::Armed:
        disarmLocked(wait);
        info.state = MessageInfo::State::Owned;
        return 0;
    case MessageInfo::State::Queued: {
        auto& queue = info.exchange->queue;
        queue.erase(std::remove(queue.begin(), queue.end(), wait), queue.end());
        info.state = MessageInfo::State::Owned;
        return 0;
    }
    case MessageInfo::State::Owned:
        return -1;
    }
    return -1;
}

// Waits until the message is no longer Armed and returns 1 with the caller owning it, or 0 if the
// time ran out or the message was freed meanwhile. The limit is real time even when the runtime's
// clock is virtual.
int Runtime::conversation(HMESSAGE message, uint32_t ms)
{
    std::unique_lock lock(m_mutex);
    auto it = m_messages.find(message);
    if (!message || it == m_messages.end()) {
        error("Conversation of a message the runtime does not know");
        return 0;
    }
    // The lookup is repeated on each wake-up because the lock is released while waiting and the
    // entry may be gone.
    m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        auto found = m_messages.find(message);
        return found == m_messages.end() || found->second.state != MessageInfo::State::Armed;
    });
    it = m_messages.find(message);
    if (it == m_messages.end() || it->second.state == MessageInfo::State::Armed)
        return 0;
    if (it->second.state == MessageInfo::State::Queued) {
        auto& queue = it->second.exchange->queue;
        queue.erase(std::remove(queue.begin(), queue.end(), message), queue.end());
        it->second.state = MessageInfo::State::Owned;
    }
    return 1;
}

// ---- Outside programs and files ----

int Runtime::systemCommandExec(const char* program, va_list args)
{
    if (!program) {
        error("SystemCommandExec without a program");
        errno = EINVAL;
        return -1;
    }
    // The arguments are strings ended by a null pointer, then the time limit in milliseconds. Both
    // must be there: "-v", null, 5000 gives one extra word and a limit of five seconds.
    std::vector<std::string> words{program};
    while (const char* word = va_arg(args, const char*))
        words.emplace_back(word);
    uint32_t timeoutMs = va_arg(args, uint32_t);

    // These pointers refer into words, which must not change until the program has been started.
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int status = -1;
    int savedErrno = 0;
#ifdef _WIN32
    intptr_t process = ::_spawnv(_P_NOWAIT, program, argv.data());
    if (process == -1) {
        savedErrno = errno;
    } else {
        auto handle = reinterpret_cast<HANDLE>(process);
        DWORD code = 0;
        if (::WaitForSingleObject(handle, timeoutMs == 0 ? INFINITE : timeoutMs) != WAIT_OBJECT_0) {
            ::TerminateProcess(handle, 1);
            ::WaitForSingleObject(handle, INFINITE);
            savedErrno = ETIMEDOUT;
        } else if (::GetExitCodeProcess(handle, &code)) {
            status = static_cast<int>(code);
        } else {
            savedErrno = ECHILD;
        }
        ::CloseHandle(handle);
    }
#else
    pid_t pid = 0;
    // posix_spawn returns its error code, and it takes program as a path without searching PATH.
    int rc = ::posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        savedErrno = rc;
    } else {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int waitStatus = 0;
        pid_t done = 0;
        // Looks every 2 ms whether the program has ended; a limit of 0 waits for as long as it
        // runs.
        while ((done = ::waitpid(pid, &waitStatus, WNOHANG)) == 0 &&
               (timeoutMs == 0 || std::chrono::steady_clock::now() < deadline))
            ::usleep(2000);
        if (done == 0) {
            ::kill(pid, SIGTERM);
            // Allows about one second (500 times 2 ms) after SIGTERM before SIGKILL. The program
            // is also reaped here, so no zombie remains. Even if it exits in this time the call
            // reports ETIMEDOUT.
            for (int i = 0; i < 500 && (done = ::waitpid(pid, &waitStatus, WNOHANG)) == 0; ++i)
                ::usleep(2000);
            if (done == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &waitStatus, 0);
            }
            savedErrno = ETIMEDOUT;
        } else if (done > 0 && WIFEXITED(waitStatus)) {
            status = WEXITSTATUS(waitStatus);
        } else {
            savedErrno = ECHILD;
        }
    }
#endif
    Record r;
    r.kind = Record::Kind::Exec;
    for (const auto& w : words)
        r.text += (r.text.empty() ? "" : " ") + (w.find_first_of(" \t\"") == std::string::npos ? w : quoted(w));
    // A failure's -1 is stored as 4294967295.
    r.a = static_cast<uint32_t>(status);
    record(std::move(r));
    // Set last, because writing the record may change errno.
    if (status < 0)
        errno = savedErrno;
    return status;
}

int Runtime::fileCopy(const char* from, const char* to)
{
    if (!from || !to) {
        errno = EINVAL;
        return 0;
    }
    int in = ::open(from, O_RDONLY | kOpenFlags);
    if (in < 0)
        return 0;
    // The target is emptied on opening, so a copy that fails later does not bring back its old
    // content. Mode 0600 applies only to a file created here.
    int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | kOpenFlags | kNoFollow, 0600);
    if (out < 0) {
        int saved = errno;
        ::close(in);
        errno = saved;
        return 0;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        // A write may take less than asked: if 40000 of 65536 bytes go out, the next one starts at
        // 40000 with 25536 left.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    int saved = errno;
    ok = ok && syncFile(out) == 0;
    // The close stands first so that it runs even when the copy has already failed.
    ok = ::close(out) == 0 && ok;
    ::close(in);
    errno = saved;
    return ok ? 1 : 0;
}

const char* Runtime::systemDir(uint32_t which) const
{
    // The pointer refers to the runtime's own string, so the caller must not free it.
    return which == 0 && !m_systemDirText.empty() ? m_systemDirText.c_str() : nullptr;
}

void* Runtime::memAlloc(uint32_t size)
{
    // Zeroed memory, with size 0 raised to 1 so that null means failure alone. Free it through
    // memFree.
    return std::calloc(1, size ? size : 1);
}

void Runtime::memFree(void* memory)
{
    if (!memory)
        return;
    {
        // A notification list the module frees itself is no longer the message's to free.
        std::lock_guard lock(m_mutex);
        if (auto it = m_lists.find(memory); it != m_lists.end()) {
            TMessage* message = it->second;
            m_messages[message].list = nullptr;
            reinterpret_cast<TMsgNotifyList*>(message)->list = nullptr;
            m_lists.erase(it);
        }
    }
    std::free(memory);
}

int Runtime::exFileOpen(uint32_t libId, uint32_t fileNumber, uint32_t mode, bool create)
{
    // Without a file folder the runtime holds no numbered files and can make none, as with a folder that is missing.
    if (m_options.fileDir.empty()) {
        errno = ENOENT;
        return 0;
    }
    char name[32];
    // Only the low 16 bits of the number count: library 0x12 with file 0x10003 gives
    // /000000120003.arx.
    std::snprintf(name, sizeof name, "/%08X%04X.arx", libId, fileNumber & 0xFFFF);
    std::string path = m_options.fileDir + name;
    int flags = kOpenFlags | kNoFollow;
    // Creating ignores mode and opens for reading and writing. Otherwise mode 3 reads and writes,
    // 2 only writes, and 0 or 1 only reads.
    if (create)
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    else
        flags |= (mode & 2) ? ((mode & 1) ? O_RDWR : O_WRONLY) : O_RDONLY;
    int fd = ::open(path.c_str(), flags, 0600);
    if (fd == 0) { // 0 means failure to the module: keep the descriptor off it
        int moved = otherDescriptor(fd);
        ::close(fd);
        fd = moved;
    }
    return fd < 0 ? 0 : fd;
}

// Here 0 means success, unlike exFileOpen, where it means failure.
int Runtime::exFileClose(int descriptor)
{
    return ::close(descriptor) == 0 ? 0 : -1;
}

} // namespace kelmar
