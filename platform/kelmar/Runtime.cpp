#include "platform/kelmar/Runtime.h"

#include "platform/kelmar/RuntimeTypes.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace kelmar {

thread_local KelmarTask* t_task = nullptr;
thread_local bool t_bound = false;

namespace {

std::atomic<Runtime*> s_current{nullptr};

constexpr uint32_t kMaxDataArea = 64u << 20;

std::string taskLabel(const KelmarTask* task)
{
    if (!task)
        return "module";
    return task->named ? task->name : std::string("unnamed task");
}

uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

} // namespace

struct Runtime::Signals {
    std::vector<DiscretState> discrets;
    std::vector<ANALOG> analogs;
    std::vector<COUNTER> counters;
};

Runtime::Runtime(Options options)
    : m_options(std::move(options)), m_realStart(std::chrono::steady_clock::now()),
      m_signals(std::make_unique<Signals>())
{
    Runtime* expected = nullptr;
    if (!s_current.compare_exchange_strong(expected, this))
        throw std::logic_error("kelmar: only one runtime can be alive at a time");

    m_sysData.maxDiscret = m_sysDataOld.maxDiscret = m_options.discretCount;
    m_sysData.maxAnalog = m_sysDataOld.maxAnalog = m_options.analogCount;
    m_sysData.maxCounter = m_sysDataOld.maxCounter = m_options.counterCount;
    m_signals->discrets.resize(m_options.discretCount);
    m_signals->analogs.assign(m_options.analogCount, ANALOG{0x8000, 0.0f});
    m_signals->counters.assign(m_options.counterCount, COUNTER{0x8000, 0});
    if (::pipe2(m_stopPipe, O_CLOEXEC) == 0)
        m_systemInfo.stopFd = m_stopPipe[0];
    if (!m_options.systemDir.empty()) {
        m_systemDirText = m_options.systemDir;
        if (m_systemDirText.back() != '/')
            m_systemDirText += '/';
    }
}

Runtime::~Runtime()
{
    if (!shutdown(std::chrono::milliseconds(3000))) {
        std::fprintf(stderr, "kelmar: threads of the module did not end; leaving the process\n");
        std::fflush(nullptr);
        std::_Exit(3);
    }
    for (auto& [message, info] : m_messages) {
        if (info.list)
            std::free(info.list);
        ::operator delete(message);
    }
    for (KelmarBag* bag : m_openBags)
        delete bag;
    for (int fd : m_stopPipe)
        if (fd >= 0)
            ::close(fd);
    s_current = nullptr;
}

Runtime* Runtime::current()
{
    return s_current.load();
}

// ---- Clock and journal ----

uint64_t Runtime::nowUs() const
{
    if (!m_options.realClock)
        return m_virtualUs.load();
    auto real = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_realStart);
    return static_cast<uint64_t>(real.count() + m_realOffsetUs.load());
}

uint32_t Runtime::timeAxis() const
{
    return m_options.axisStart + static_cast<uint32_t>(nowUs() / 1000);
}

uint64_t Runtime::timeAxisUs() const
{
    return uint64_t{m_options.axisStart} * 1000 + nowUs();
}

TTimeUs Runtime::calendarNow() const
{
    uint64_t us = m_options.calendarStartUs + nowUs();
    return TTimeUs{static_cast<uint32_t>(us / 1000000), static_cast<uint32_t>(us % 1000000)};
}

void Runtime::record(Record r)
{
    r.time = nowUs() / 1000;
    m_journal.append(std::move(r));
}

void Runtime::refuse(const char* call, SignalKind kind, uint32_t number)
{
    Record r;
    r.kind = Record::Kind::Refused;
    r.text = call;
    r.signal = kind;
    r.number = number;
    r.hasNumber = true;
    r.detail = "outside the signal space";
    record(std::move(r));
}

void Runtime::error(const std::string& text)
{
    Record r;
    r.kind = Record::Kind::Error;
    r.text = text;
    record(std::move(r));
}

void Runtime::logCall(const char* format, ...)
{
    if (!m_options.logCalls)
        return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Record r;
    r.kind = Record::Kind::Call;
    r.text = buffer;
    record(std::move(r));
}

void Runtime::trace(char level, const char* text, uint32_t value)
{
    Record r;
    r.kind = Record::Kind::Trace;
    r.level = level;
    r.text = text ? text : "";
    r.a = value;
    record(std::move(r));
}

void Runtime::tracePrintf(const char* format, va_list args)
{
    if (!format) {
        error("TracePrintf without a format");
        return;
    }
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    Record r;
    r.kind = Record::Kind::Print;
    if (length > 0) {
        size_t size = std::min<size_t>(static_cast<size_t>(length), 1u << 20);
        r.text.resize(size + 1);
        std::vsnprintf(r.text.data(), size + 1, format, args);
        r.text.resize(size);
    }
    record(std::move(r));
}

// ---- Registration and tasks ----

void Runtime::addBag(TASKID component, uint32_t bag, uint32_t recordSize, std::vector<uint8_t> bytes)
{
    std::lock_guard lock(m_mutex);
    m_bags[{component, bag}] = {recordSize, std::move(bytes)};
}

HCTX Runtime::openContext(const std::string& module)
{
    std::lock_guard lock(m_mutex);
    m_contexts.push_back(std::make_unique<KelmarContext>());
    m_contexts.back()->module = module;
    return m_contexts.back().get();
}

void Runtime::closeContext(HCTX context)
{
    std::lock_guard lock(m_mutex);
    for (auto& c : m_contexts)
        if (c.get() == context)
            c->open = false;
}

int Runtime::exportTask(const tag_TaskForm* form, HCTX context, const char* name, bool named)
{
    std::lock_guard lock(m_mutex);
    std::string taskName = named && name ? name : "";
    std::string why;
    bool contextOpen =
        std::any_of(m_contexts.begin(), m_contexts.end(), [&](const auto& c) { return c.get() == context && c->open; });
    if (!contextOpen)
        why = "the context is not the one given to LibWrap";
    else if (!form)
        why = "no task descriptor";
    else if (!form->main)
        why = "the task descriptor has no main function";
    else if (form->dataSize > kMaxDataArea)
        why = "a data area of " + std::to_string(form->dataSize) + " bytes is too large";
    else if (named && taskName.empty())
        why = "an empty task name";
    else if (named && std::any_of(m_tasks.begin(), m_tasks.end(),
                                  [&](const auto& t) { return t->named && t->name == taskName; }))
        why = "a task of that name is registered already";
    else if (m_options.refuseRegistration)
        why = "the scenario refuses registrations";

    Record r;
    r.named = named;
    r.text = taskName;
    if (!why.empty()) {
        r.kind = Record::Kind::RegisterFailed;
        r.detail = why;
        record(std::move(r));
        return 0;
    }
    auto task = std::make_unique<KelmarTask>();
    task->name = taskName;
    task->named = named;
    task->form = form;
    task->component = m_options.component;
    task->data.assign(form->dataSize, 0);
    task->exchange.owner = task.get();
    m_tasks.push_back(std::move(task));
    r.kind = Record::Kind::Register;
    record(std::move(r));
    return 1;
}

size_t Runtime::addTask(const tag_TaskForm* form, const std::string& name)
{
    HCTX context = openContext("test");
    int registered = exportTask(form, context, name.c_str(), true);
    closeContext(context);
    if (!registered)
        throw std::runtime_error("kelmar: the task " + name + " was not registered");
    std::lock_guard lock(m_mutex);
    return m_tasks.size() - 1;
}

std::vector<Runtime::TaskInfo> Runtime::tasks() const
{
    std::lock_guard lock(m_mutex);
    std::vector<TaskInfo> result;
    for (const auto& t : m_tasks) {
        TaskInfo info;
        info.name = t->name;
        info.named = t->named;
        info.startComplete = t->startComplete;
        if (t->ended)
            info.state = "ended";
        else if (!t->started)
            info.state = "registered";
        else if (t->waiting && t->exchange.queue.empty())
            info.state = "waiting";
        else
            info.state = "running";
        result.push_back(info);
    }
    return result;
}

namespace {

struct TaskThreadStart {
    Runtime* runtime;
    KelmarTask* task;
};

} // namespace

// The task's own thread: the task main runs until it returns, or until the task is stopped.
static void* taskThreadMain(void* argument)
{
    auto* start = static_cast<TaskThreadStart*>(argument);
    Runtime* runtime = start->runtime;
    KelmarTask* task = start->task;
    delete start;
    t_task = task;
    t_bound = false;
    std::string how;
    try {
        task->form->main();
        how = "the task main returned";
    } catch (const TaskStop&) {
    } catch (abi::__forced_unwind&) {
        runtime->taskThreadEnded(task, "the thread exited");
        throw;
    } catch (const std::exception& e) {
        how = std::string("the task main threw: ") + e.what();
    } catch (...) {
        how = "the task main threw";
    }
    runtime->taskThreadEnded(task, how);
    return nullptr;
}

void Runtime::taskThreadEnded(KelmarTask* task, const std::string& how)
{
    std::lock_guard lock(m_mutex);
    if (!how.empty() && !task->stopping) {
        Record r;
        r.kind = Record::Kind::Ended;
        r.text = taskLabel(task);
        r.detail = how;
        record(std::move(r));
    }
    task->ended = true;
    task->waiting = false;
    m_changed.notify_all();
}

bool Runtime::start(size_t index, std::string& error)
{
    std::lock_guard lock(m_mutex);
    if (index >= m_tasks.size()) {
        error = "no task is registered";
        return false;
    }
    KelmarTask* task = m_tasks[index].get();
    if (task->started) {
        error = "the task runs already";
        return false;
    }
    task->started = true;
    auto* start = new TaskThreadStart{this, task};
    if (::pthread_create(&task->thread, nullptr, taskThreadMain, start) != 0) {
        delete start;
        task->ended = true;
        error = "the task's thread could not be created";
        return false;
    }
    task->joinable = true;
    return true;
}

bool Runtime::idleLocked() const
{
    uint64_t now = nowUs();
    for (const auto& t : m_tasks) {
        if (!t->started || t->ended)
            continue;
        if (!t->waiting || !t->exchange.queue.empty())
            return false;
        if (t->deadlineUs != kNoDeadline && t->deadlineUs <= now)
            return false;
    }
    return true;
}

bool Runtime::settle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return idleLocked(); });
}

bool Runtime::advanceTo(uint64_t elapsedMs, std::chrono::milliseconds settleTimeout)
{
    uint64_t target = elapsedMs * 1000;
    if (m_options.realClock) {
        {
            std::lock_guard lock(m_mutex);
            uint64_t now = nowUs();
            if (target > now)
                m_realOffsetUs += static_cast<int64_t>(target - now);
            m_changed.notify_all();
        }
        return settle(settleTimeout);
    }
    for (;;) {
        if (!settle(settleTimeout))
            return false;
        std::lock_guard lock(m_mutex);
        uint64_t next = kNoDeadline;
        for (const auto& t : m_tasks)
            if (t->started && !t->ended && t->waiting && t->deadlineUs != kNoDeadline)
                next = std::min(next, t->deadlineUs);
        if (next != kNoDeadline && next <= target) {
            if (next > m_virtualUs)
                m_virtualUs = next;
            m_changed.notify_all();
            continue;
        }
        if (target > m_virtualUs)
            m_virtualUs = target;
        return true;
    }
}

Runtime::ThreadBinding::ThreadBinding(TASK task) : m_previous(t_task), m_active(true)
{
    t_task = task;
    t_bound = true;
}

Runtime::ThreadBinding::ThreadBinding(ThreadBinding&& other) noexcept
    : m_previous(other.m_previous), m_active(other.m_active)
{
    other.m_active = false;
}

Runtime::ThreadBinding::~ThreadBinding()
{
    if (!m_active)
        return;
    t_task = m_previous;
    t_bound = m_previous != nullptr;
}

Runtime::ThreadBinding Runtime::bindThread(size_t index)
{
    std::lock_guard lock(m_mutex);
    if (index >= m_tasks.size())
        throw std::out_of_range("kelmar: no task to bind the thread to");
    return ThreadBinding(m_tasks[index].get());
}

TASK Runtime::self() const
{
    return t_task;
}

TASKID Runtime::componentOf(TASK task)
{
    std::lock_guard lock(m_mutex);
    for (const auto& t : m_tasks)
        if (t.get() == task)
            return t->component;
    error("TaskGetCompID of an unknown task");
    return 0;
}

void* Runtime::data()
{
    if (!t_task) {
        error("Data called outside a task");
        return nullptr;
    }
    return t_task->data.data();
}

void Runtime::startComplete()
{
    KelmarTask* task = t_task;
    if (!task) {
        error("ObjStartComplete called outside a task");
        return;
    }
    std::lock_guard lock(m_mutex);
    task->startComplete = true;
    Record r;
    r.kind = Record::Kind::Started;
    r.text = taskLabel(task);
    record(std::move(r));
}

void Runtime::stopTaskLocked(KelmarTask* task, const std::string& how)
{
    if (!task->stopping) {
        task->stopping = true;
        Record r;
        r.kind = Record::Kind::Ended;
        r.text = taskLabel(task);
        r.detail = how;
        record(std::move(r));
    }
    bool allStopped = std::all_of(m_tasks.begin(), m_tasks.end(),
                                  [](const auto& t) { return t->stopping || t->ended || !t->started; });
    if (allStopped && __atomic_load_n(&m_systemInfo.running, __ATOMIC_SEQ_CST)) {
        __atomic_store_n(&m_systemInfo.running, 0, __ATOMIC_SEQ_CST);
        if (m_stopPipe[1] >= 0) {
            char byte = 1;
            [[maybe_unused]] ssize_t n = ::write(m_stopPipe[1], &byte, 1);
        }
    }
    m_changed.notify_all();
}

void Runtime::throwStop()
{
    throw TaskStop{};
}

void Runtime::fatalError(uint32_t code, uint32_t argument)
{
    KelmarTask* task = t_task;
    {
        std::lock_guard lock(m_mutex);
        Record r;
        r.kind = Record::Kind::Fatal;
        r.a = code;
        r.b = argument;
        record(std::move(r));
        if (task)
            stopTaskLocked(task,
                           "stopped by ObjFatalError(" + std::to_string(code) + ", " + std::to_string(argument) + ")");
    }
    throwStop();
}

void Runtime::watchPoint(uint32_t code, uint32_t value)
{
    Record r;
    r.kind = Record::Kind::Watch;
    r.a = code;
    r.b = value;
    record(std::move(r));
}

bool Runtime::shutdown(std::chrono::milliseconds timeout)
{
    std::vector<pthread_t> threads;
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_stopping = true;
            __atomic_store_n(&m_systemInfo.running, 0, __ATOMIC_SEQ_CST);
            if (m_stopPipe[1] >= 0) {
                char byte = 1;
                [[maybe_unused]] ssize_t n = ::write(m_stopPipe[1], &byte, 1);
            }
        }
        for (auto& t : m_tasks) {
            t->stopping = true;
            if (t->joinable) {
                threads.push_back(t->thread);
                t->joinable = false;
            }
        }
        threads.insert(threads.end(), m_helpers.begin(), m_helpers.end());
        m_helpers.clear();
        m_changed.notify_all();
    }
    stopSelectPoller();

    timespec deadline{};
    ::clock_gettime(CLOCK_REALTIME, &deadline);
    auto total = deadline.tv_nsec + static_cast<long long>(timeout.count()) * 1000000;
    deadline.tv_sec += static_cast<time_t>(total / 1000000000);
    deadline.tv_nsec = static_cast<long>(total % 1000000000);
    for (pthread_t thread : threads) {
        if (::pthread_timedjoin_np(thread, nullptr, &deadline) != 0) {
            ::pthread_detach(thread);
            m_abandoned = true;
        }
    }
    return !m_abandoned;
}

// ---- Messages ----

TMessage* Runtime::newMessageLocked(size_t size, uint32_t type)
{
    auto* message = static_cast<TMessage*>(::operator new(size));
    std::memset(message, 0, size);
    message->size = static_cast<uint32_t>(size);
    message->type = type;
    m_messages[message] = MessageInfo{};
    return message;
}

void Runtime::freeMessageLocked(TMessage* message)
{
    auto it = m_messages.find(message);
    if (it == m_messages.end())
        return;
    if (it->second.list) {
        m_lists.erase(it->second.list);
        std::free(it->second.list);
    }
    m_messages.erase(it);
    ::operator delete(message);
}

void Runtime::enqueueLocked(HXCHANGE exchange, TMessage* message)
{
    MessageInfo& info = m_messages[message];
    info.state = MessageInfo::State::Queued;
    info.exchange = exchange;
    exchange->queue.push_back(message);
    m_changed.notify_all();
}

HXCHANGE Runtime::home()
{
    if (!t_task) {
        error("Home called outside a task");
        return nullptr;
    }
    return &t_task->exchange;
}

HMESSAGE Runtime::messageWait(HXCHANGE exchange, uint32_t ms)
{
    KelmarTask* task = t_task;
    if (!task || !exchange) {
        error(task ? "MessageWait without an exchange" : "MessageWait called outside a task");
        return nullptr;
    }
    std::unique_lock lock(m_mutex);
    uint64_t deadline = ms == 0 ? kNoDeadline : nowUs() + uint64_t{ms} * 1000;
    for (;;) {
        if (task->stopping || m_stopping) {
            task->waiting = false;
            lock.unlock();
            throwStop();
        }
        if (!exchange->queue.empty()) {
            TMessage* message = exchange->queue.front();
            exchange->queue.pop_front();
            m_messages[message].state = MessageInfo::State::Owned;
            task->waiting = false;
            m_changed.notify_all();
            return message;
        }
        uint64_t now = nowUs();
        if (deadline != kNoDeadline && now >= deadline) {
            task->waiting = false;
            m_changed.notify_all();
            return nullptr;
        }
        if (t_bound && !m_options.realClock) {
            if (deadline != kNoDeadline)
                m_virtualUs = deadline;
            return nullptr;
        }
        task->waiting = true;
        task->deadlineUs = deadline;
        m_changed.notify_all();
        if (m_options.realClock && deadline != kNoDeadline)
            m_changed.wait_for(lock, std::chrono::microseconds(deadline - now));
        else
            m_changed.wait(lock);
    }
}

HMESSAGE Runtime::messageAccept(HXCHANGE exchange)
{
    if (!exchange) {
        error("MessageAccept without an exchange");
        return nullptr;
    }
    std::lock_guard lock(m_mutex);
    if (exchange->queue.empty())
        return nullptr;
    TMessage* message = exchange->queue.front();
    exchange->queue.pop_front();
    m_messages[message].state = MessageInfo::State::Owned;
    m_changed.notify_all();
    return message;
}

void Runtime::releaseMessage(HMESSAGE message, const char* call, const char* how, uint32_t* result)
{
    std::lock_guard lock(m_mutex);
    auto it = m_messages.find(message);
    if (!message || it == m_messages.end()) {
        error(std::string(call) + " of a message the runtime does not know");
        return;
    }
    MessageInfo& info = it->second;
    if (info.state == MessageInfo::State::Queued) {
        auto& queue = info.exchange->queue;
        queue.erase(std::remove(queue.begin(), queue.end(), message), queue.end());
    }
    if (info.state == MessageInfo::State::Armed)
        disarmLocked(message);
    if (result && *result)
        message->result = *result;
    if (info.posted) {
        Record r;
        r.kind = Record::Kind::Message;
        r.a = message->type;
        r.b = message->result;
        r.detail = how;
        record(std::move(r));
    }
    freeMessageLocked(message);
}

void Runtime::responseSend(HMESSAGE message, uint32_t result)
{
    releaseMessage(message, "ResponseSend", "answered", &result);
}

void Runtime::messageDelete(HMESSAGE message)
{
    releaseMessage(message, "MessageDelete", "deleted", nullptr);
}

void Runtime::scanAndFreeNotify(HMESSAGE message, uint32_t itemSize, KelmarNotifyCallback callback)
{
    void* list = nullptr;
    uint32_t count = 0;
    uint32_t elementSize = 0;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_messages.find(message);
        if (!message || it == m_messages.end()) {
            error("ScanAndFreeNotify of a message the runtime does not know");
            return;
        }
        if (!it->second.list) {
            error("ScanAndFreeNotify of message " + std::to_string(message->type) + ", which carries no list");
            return;
        }
        auto* notify = reinterpret_cast<TMsgNotifyList*>(message);
        list = it->second.list;
        count = notify->count;
        elementSize = count ? notify->size / count : 0;
        if (count && itemSize > elementSize) {
            error("ScanAndFreeNotify reads " + std::to_string(itemSize) + "-byte items of a list of " +
                  std::to_string(elementSize) + "-byte elements");
            return;
        }
    }
    if (callback)
        for (uint32_t i = 0; i < count; ++i)
            callback(static_cast<uint8_t*>(list) + size_t{i} * elementSize);
    std::lock_guard lock(m_mutex);
    auto it = m_messages.find(message);
    if (it != m_messages.end() && it->second.list == list) {
        m_lists.erase(list);
        std::free(list);
        it->second.list = nullptr;
        reinterpret_cast<TMsgNotifyList*>(message)->list = nullptr;
    }
}

bool Runtime::post(size_t index, uint32_t type, const std::vector<uint8_t>& body, std::string& error)
{
    std::lock_guard lock(m_mutex);
    if (index >= m_tasks.size()) {
        error = "no task is registered";
        return false;
    }
    TMessage* message = newMessageLocked(sizeof(TMessage) + body.size(), type);
    if (!body.empty())
        std::memcpy(reinterpret_cast<uint8_t*>(message) + sizeof(TMessage), body.data(), body.size());
    m_messages[message].posted = true;
    enqueueLocked(&m_tasks[index]->exchange, message);
    return true;
}

// ---- Signals and notification ----

bool Runtime::inRange(SignalKind kind, uint32_t number) const
{
    switch (kind) {
    case SignalKind::Discret:
        return number < m_options.discretCount;
    case SignalKind::Analog:
        return number < m_options.analogCount;
    case SignalKind::Counter:
        return number < m_options.counterCount;
    }
    return false;
}

TMessage* Runtime::changeMessageLocked(SignalKind kind, const TNotifyItem& item)
{
    bool old = m_options.interfaceVersion == KELMAR_INTERFACE_VERSION_OLD;
    switch (kind) {
    case SignalKind::Discret:
        if (old) {
            auto* m = reinterpret_cast<TMsgDiscretOld*>(newMessageLocked(sizeof(TMsgDiscretOld), KELMAR_MSG_DISCRET));
            m->number = item.number;
            m->value = item.value;
            m->time = item.time;
            m->word = item.word;
            return &m->header;
        } else {
            auto* m = reinterpret_cast<TMsgDiscret*>(newMessageLocked(sizeof(TMsgDiscret), KELMAR_MSG_DISCRET));
            m->number = item.number;
            m->value = item.value;
            m->time = item.time;
            m->word = item.word;
            return &m->header;
        }
    case SignalKind::Analog:
    case SignalKind::Counter: {
        uint32_t type = kind == SignalKind::Analog ? KELMAR_MSG_ANALOG : KELMAR_MSG_COUNTER;
        if (old) {
            auto* m = reinterpret_cast<TMsgValueOld*>(newMessageLocked(sizeof(TMsgValueOld), type));
            m->number = item.number;
            m->status = item.value;
            m->value = item.word;
            return &m->header;
        }
        auto* m = reinterpret_cast<TMsgCounter*>(newMessageLocked(sizeof(TMsgCounter), type));
        m->number = item.number;
        m->status = item.value;
        m->value = item.word; // an analog's float bits sit in the same place
        return &m->header;
    }
    }
    return nullptr;
}

void Runtime::notifyLocked(SignalKind kind, uint32_t number, const TNotifyItem& item, KelmarTask* writer)
{
    auto it = m_subscribers.find({static_cast<uint32_t>(kind), number});
    if (it == m_subscribers.end())
        return;
    std::vector<HXCHANGE> targets;
    for (uint8_t channel : it->second) {
        HXCHANGE exchange = m_channels[channel].exchange;
        if (std::find(targets.begin(), targets.end(), exchange) == targets.end())
            targets.push_back(exchange);
    }
    for (HXCHANGE exchange : targets) {
        if (m_burst && !writer) {
            m_burstItems[{exchange, static_cast<uint32_t>(kind)}].push_back(item);
            continue;
        }
        TMessage* message = changeMessageLocked(kind, item);
        if (writer && writer->updateDepth > 0)
            writer->held.emplace_back(exchange, message);
        else
            enqueueLocked(exchange, message);
    }
}

void Runtime::storeLocked(SignalKind kind, uint32_t number, uint32_t word, double value, const TTimeUs& time,
                          uint32_t quality, KelmarTask* writer, bool scenario, bool notify)
{
    TNotifyItem item{};
    item.number = number;
    item.time = time;
    Record r;
    r.kind = Record::Kind::Write;
    r.signal = kind;
    r.number = number;
    r.word = word;
    r.hasNumber = true;
    r.writer = scenario ? (notify ? "scenario" : "scenario, unnotified") : taskLabel(writer);
    bool changed = false;
    switch (kind) {
    case SignalKind::Discret: {
        auto& d = m_signals->discrets[number];
        changed = d.word != word || d.quality != quality;
        d.word = static_cast<uint16_t>(word);
        d.time = time;
        d.quality = quality;
        item.value = d.word;
        item.word = quality;
        break;
    }
    case SignalKind::Analog: {
        auto& a = m_signals->analogs[number];
        float newValue = static_cast<float>(value);
        changed = a.flags != word || std::memcmp(&a.value, &newValue, sizeof newValue) != 0;
        a.flags = static_cast<uint16_t>(word);
        a.value = newValue;
        item.value = a.flags;
        item.word = floatBits(a.value);
        r.value = a.value;
        break;
    }
    case SignalKind::Counter: {
        auto& c = m_signals->counters[number];
        changed = c.status != word || c.value != static_cast<uint32_t>(value);
        c.status = static_cast<uint16_t>(word);
        c.value = static_cast<uint32_t>(value);
        item.value = c.status;
        item.word = c.value;
        r.value = c.value;
        break;
    }
    }
    if (m_options.writes == Options::Writes::All || (m_options.writes == Options::Writes::Changes && changed))
        record(std::move(r));
    if (notify)
        notifyLocked(kind, number, item, writer);
}

void Runtime::write(SignalKind kind, uint32_t number, uint32_t word, double value, const TTimeUs* time,
                    uint32_t quality, bool notify)
{
    std::lock_guard lock(m_mutex);
    if (!inRange(kind, number)) {
        refuse("write", kind, number);
        return;
    }
    storeLocked(kind, number, word, value, time ? *time : calendarNow(), quality, nullptr, true, notify);
}

void Runtime::beginBurst()
{
    std::lock_guard lock(m_mutex);
    m_burst = true;
}

void Runtime::endBurst()
{
    std::lock_guard lock(m_mutex);
    m_burst = false;
    for (auto& [key, items] : m_burstItems) {
        size_t bytes = items.size() * sizeof(TNotifyItem);
        void* list = std::malloc(bytes);
        std::memcpy(list, items.data(), bytes);
        auto* m = reinterpret_cast<TMsgNotifyList*>(
            newMessageLocked(sizeof(TMsgNotifyList), KELMAR_MSG_DISCRET_LIST + key.second));
        m->size = static_cast<uint32_t>(bytes);
        m->list = list;
        m->count = static_cast<uint32_t>(items.size());
        m_messages[&m->header].list = list;
        m_lists[list] = &m->header;
        enqueueLocked(key.first, &m->header);
    }
    m_burstItems.clear();
}

Runtime::DiscretState Runtime::discret(uint32_t number) const
{
    std::lock_guard lock(m_mutex);
    return inRange(SignalKind::Discret, number) ? m_signals->discrets[number] : DiscretState{};
}

ANALOG Runtime::analog(uint32_t number) const
{
    std::lock_guard lock(m_mutex);
    return inRange(SignalKind::Analog, number) ? m_signals->analogs[number] : ANALOG{0x8000, 0.0f};
}

COUNTER Runtime::counter(uint32_t number) const
{
    std::lock_guard lock(m_mutex);
    return inRange(SignalKind::Counter, number) ? m_signals->counters[number] : COUNTER{0x8000, 0};
}

void Runtime::discretGet(uint32_t number, uint16_t* word, TTimeUs* time, uint32_t* quality, const char* call)
{
    std::lock_guard lock(m_mutex);
    DiscretState state = readLocked(m_signals->discrets, SignalKind::Discret, number, DiscretState{}, call);
    if (word)
        *word = state.word;
    if (time)
        *time = state.time;
    if (quality)
        *quality = state.quality;
}

void Runtime::signalWrite(SignalKind kind, uint32_t number, uint32_t word, double value, const TTimeUs* time,
                          uint32_t quality, const char* call)
{
    KelmarTask* writer = t_task;
    std::lock_guard lock(m_mutex);
    if (!inRange(kind, number)) {
        refuse(call, kind, number);
        return;
    }
    storeLocked(kind, number, word, value, time ? *time : calendarNow(), quality, writer, false, true);
}

template <class Value>
Value Runtime::readLocked(const std::vector<Value>& values, SignalKind kind, uint32_t number, Value undefined,
                          const char* call)
{
    if (inRange(kind, number))
        return values[number];
    refuse(call, kind, number);
    return undefined;
}

void Runtime::analogGet(uint32_t number, ANALOG* record, const char* call)
{
    std::lock_guard lock(m_mutex);
    ANALOG value = readLocked(m_signals->analogs, SignalKind::Analog, number, ANALOG{0x8000, 0.0f}, call);
    if (record)
        *record = value;
}

void Runtime::counterGet(uint32_t number, COUNTER* record, const char* call)
{
    std::lock_guard lock(m_mutex);
    COUNTER value = readLocked(m_signals->counters, SignalKind::Counter, number, COUNTER{0x8000, 0}, call);
    if (record)
        *record = value;
}

void Runtime::beginUpdate(uint32_t)
{
    KelmarTask* task = t_task;
    if (!task) {
        error("BaseBeginUpdate called outside a task");
        return;
    }
    std::lock_guard lock(m_mutex);
    ++task->updateDepth;
}

void Runtime::endUpdate(uint32_t)
{
    KelmarTask* task = t_task;
    if (!task) {
        error("BaseEndUpdate called outside a task");
        return;
    }
    std::lock_guard lock(m_mutex);
    if (task->updateDepth == 0) {
        error("BaseEndUpdate without BaseBeginUpdate");
        return;
    }
    if (--task->updateDepth > 0)
        return;
    for (auto& [exchange, message] : task->held)
        enqueueLocked(exchange, message);
    task->held.clear();
}

uint8_t Runtime::notifyControl(uint32_t kind, HXCHANGE exchange, bool extended)
{
    std::lock_guard lock(m_mutex);
    bool known = std::any_of(m_tasks.begin(), m_tasks.end(), [&](const auto& t) { return &t->exchange == exchange; });
    if (kind > KELMAR_KIND_COUNTER || !known) {
        error(std::string(extended ? "NotifyControlEx" : "NotifyControl") +
              (known ? " of an unknown signal kind " + std::to_string(kind) : " on an unknown exchange"));
        return 0;
    }
    for (int channel = 1; channel < 256; ++channel) {
        if (!m_channels[channel].open) {
            m_channels[channel] = Channel{true, kind, extended, exchange};
            return static_cast<uint8_t>(channel);
        }
    }
    error("no notification channel is left");
    return 0;
}

int Runtime::notifySet(uint32_t kind, uint8_t channel, uint32_t number, uint32_t on)
{
    std::lock_guard lock(m_mutex);
    const Channel& c = m_channels[channel];
    if (channel == 0 || !c.open || c.kind != kind) {
        error("NotifySet(" + std::to_string(kind) + ", " + std::to_string(channel) + ", " + std::to_string(number) +
              ") on a channel that is not open for that kind");
        return 0;
    }
    auto signal = static_cast<SignalKind>(kind);
    if (!inRange(signal, number)) {
        refuse("NotifySet", signal, number);
        return 0;
    }
    auto key = std::make_pair(kind, number);
    if (on) {
        m_subscribers[key].insert(channel);
    } else if (auto it = m_subscribers.find(key); it != m_subscribers.end()) {
        it->second.erase(channel);
        if (it->second.empty())
            m_subscribers.erase(it);
    }
    return 1;
}

// ---- Configuration ----

int Runtime::bagExist(TASKID component, uint32_t bag) const
{
    std::lock_guard lock(m_mutex);
    return m_bags.count({component, bag}) ? 1 : 0;
}

HBAG Runtime::bagOpen(TASKID component, uint32_t bag, uint32_t* recordSize, uint32_t* count)
{
    std::lock_guard lock(m_mutex);
    auto it = m_bags.find({component, bag});
    if (it == m_bags.end())
        return nullptr;
    uint32_t size = it->second.first;
    if (recordSize)
        *recordSize = size;
    if (count)
        *count = size ? static_cast<uint32_t>(it->second.second.size() / size) : 0;
    auto* handle = new KelmarBag{component, bag};
    m_openBags.insert(handle);
    return handle;
}

int Runtime::bagRead(HBAG handle, uint32_t index, void* buffer)
{
    std::lock_guard lock(m_mutex);
    if (!m_openBags.count(handle)) {
        error("BagRead of a BAG that is not open");
        return 0;
    }
    auto it = m_bags.find({handle->component, handle->bag});
    if (it == m_bags.end() || !buffer)
        return 0;
    uint32_t size = it->second.first;
    const auto& bytes = it->second.second;
    if (size == 0 || uint64_t{index} * size + size > bytes.size())
        return 0;
    std::memcpy(buffer, bytes.data() + size_t{index} * size, size);
    return 1;
}

void Runtime::bagClose(HBAG handle)
{
    std::lock_guard lock(m_mutex);
    if (!m_openBags.erase(handle)) {
        error("BagClose of a BAG that is not open");
        return;
    }
    delete handle;
}

int Runtime::bagDelete(TASKID component, uint32_t bag)
{
    std::lock_guard lock(m_mutex);
    Record r;
    r.kind = Record::Kind::BagDeleted;
    r.a = bag;
    r.b = component;
    record(std::move(r));
    return m_bags.erase({component, bag}) ? 1 : 0;
}

int Runtime::blockFromBag(void* block, TASKID component, uint32_t bag, uint32_t size)
{
    std::lock_guard lock(m_mutex);
    auto it = m_bags.find({component, bag});
    if (it == m_bags.end() || !block || it->second.second.size() < size)
        return 0;
    std::memcpy(block, it->second.second.data(), size);
    return 1;
}

int Runtime::tableFromBag(TTable* table, uint32_t bag, uint32_t recordSize, uint32_t rowSize)
{
    if (!table)
        return 0;
    TASKID component = t_task ? t_task->component : m_options.component;
    std::lock_guard lock(m_mutex);
    *table = TTable{0, rowSize, nullptr};
    auto it = m_bags.find({component, bag});
    if (it == m_bags.end() || it->second.first != recordSize || rowSize < recordSize || recordSize == 0)
        return 0;
    const auto& bytes = it->second.second;
    uint32_t count = static_cast<uint32_t>(bytes.size() / recordSize);
    if (count == 0)
        return 1;
    auto* rows = static_cast<uint8_t*>(std::calloc(count, rowSize));
    if (!rows)
        return 0;
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(rows + size_t{i} * rowSize, bytes.data() + size_t{i} * recordSize, recordSize);
    *table = TTable{count, rowSize, rows};
    return 1;
}

int Runtime::setting(uint32_t id, uint16_t* value) const
{
    auto it = m_options.settings.find(id);
    if (it == m_options.settings.end())
        return 0;
    if (value)
        *value = it->second;
    return 1;
}

} // namespace kelmar
