// Tasks: registration through LibWrap's context, their threads, idling and the clock moving while they wait,
// the calls a task makes about itself, and stopping them.
#include "platform/kelmar/Runtime.h"

#include "platform/kelmar/RuntimeTypes.h"

#include <cxxabi.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace kelmar {

namespace {

// Larger data areas are a module's fault, not a need.
constexpr uint32_t kMaxDataArea = 64u << 20;

} // namespace

// Contexts are held by pointer, so the returned handle stays valid when the vector grows.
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
    // The context is marked closed and kept, so a registration that still uses the handle
    // afterwards is refused with a reason.
    for (auto& c : m_contexts)
        if (c.get() == context)
            c->open = false;
}

// Registers a task, or records why not. The checks run in order and the first that fails gives the
// reason; the order matters, because form is tested for null before its fields are read. Returns 1
// or 0.
int Runtime::exportTask(const tag_TaskForm* form, HCTX context, const char* name, bool named)
{
    std::lock_guard lock(m_mutex);
    // A null name turns into an empty one, which is refused below when the task is to be named.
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
    // The descriptor is kept by pointer and its main is called later, so it must outlive the task.
    task->form = form;
    task->component = m_options.component;
    task->data.assign(form->dataSize, 0);
    // The task lives on the heap, so this pointer stays right when its owner moves into the
    // vector.
    task->exchange.owner = task.get();
    m_tasks.push_back(std::move(task));
    r.kind = Record::Kind::Register;
    record(std::move(r));
    return 1;
}

// Registers through the same path as a module, with a context opened for this one call. The index
// returned is that of the last task, so no other registration may run alongside.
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
        // The order of the tests decides: an ended task is also a started one. A task that waits
        // with a message already queued is about to wake, so it counts as running.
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

// Carries two pointers through the single argument of pthread_create. The new thread deletes it;
// start does so if no thread was created.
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
    // From here on, calls made on this thread find their task through t_task.
    t_task = task;
    t_bound = false;
    // Stays empty when TaskStop ends the task, and taskThreadEnded then writes no record.
    std::string how;
    try {
        task->form->main();
        how = "the task main returned";
    } catch (const TaskStop&) {
    } catch (abi::__forced_unwind&) {
        // This is how pthread_exit and cancellation unwind a thread. The exception must be thrown
        // on, so the end is reported before that; the call at the bottom is not reached.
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
    // A stopping task gets no further record here: stopTaskLocked has written one already, or
    // shutdown is ending everything.
    if (!how.empty() && !task->stopping) {
        Record r;
        r.kind = Record::Kind::Ended;
        r.text = taskLabel(task);
        r.detail = how;
        record(std::move(r));
    }
    task->ended = true;
    task->waiting = false;
    // An ended task no longer keeps the runtime from being idle, so a waiting settle has to look
    // again.
    m_changed.notify_all();
}

// Starts the thread of one registered task, once. The mutex is held across the creation, so a task
// that finishes at once cannot report its end before thread and joinable are set.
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
        // The task stays marked as started, so it cannot be tried again, and as ended, so
        // idleLocked does not wait for it.
        task->ended = true;
        error = "the task's thread could not be created";
        return false;
    }
    task->joinable = true;
    return true;
}

// Idle means that each running task waits with an empty queue and a deadline still ahead. Tasks
// that have not started or have ended do not count.
bool Runtime::idleLocked() const
{
    uint64_t now = nowUs();
    for (const auto& t : m_tasks) {
        if (!t->started || t->ended)
            continue;
        if (!t->waiting || !t->exchange.queue.empty())
            return false;
        // A deadline that has been reached means the task is due to wake, even if its thread has
        // not run yet.
        if (t->deadlineUs != kNoDeadline && t->deadlineUs <= now)
            return false;
    }
    return true;
}

bool Runtime::settle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // The wait gives up the mutex so that tasks can go on. Whatever can make the runtime idle must
    // signal m_changed, or this sits until the timeout and is decided only then.
    return m_changed.wait_for(lock, timeout, [&] { return idleLocked(); });
}

// Moves the clock to a time counted from the start. The real clock is shifted in one go. The
// virtual clock stops at each task deadline on the way: with deadlines at 2000 and 4500 ms and a
// target of 5000, it goes to 2000, 4500 and then 5000, letting tasks settle in between.
bool Runtime::advanceTo(uint64_t elapsedMs, std::chrono::milliseconds settleTimeout)
{
    uint64_t target = elapsedMs * 1000;
    if (m_options.realClock) {
        {
            std::lock_guard lock(m_mutex);
            uint64_t now = nowUs();
            // The clock only moves forward. At 3,000,000 us with a target of 5,000,000 the offset
            // grows by 2,000,000; a target already passed adds nothing.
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
        // Once the clock stands at a task's deadline that task is no longer idle, so the next
        // settle waits until it has woken and waits again, perhaps with a new deadline.
        if (next != kNoDeadline && next <= target) {
            if (next > m_virtualUs)
                m_virtualUs = next;
            m_changed.notify_all();
            continue;
        }
        // No deadline is left up to the target, so the rest can be covered in one step.
        if (target > m_virtualUs)
            m_virtualUs = target;
        return true;
    }
}

// Makes the current thread act as the given task and remembers the task it had before, so bindings
// can nest. It must be destroyed on the same thread, since it restores thread-local state.
Runtime::ThreadBinding::ThreadBinding(TASK task) : m_previous(t_task), m_active(true)
{
    t_task = task;
    t_bound = true;
}

Runtime::ThreadBinding::ThreadBinding(ThreadBinding&& other) noexcept
    : m_previous(other.m_previous), m_active(other.m_active)
{
    // The moved-from binding must not restore anything, or the thread would lose its task while
    // the new binding still lives.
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
    // The handle is compared and not followed, so an unknown one gives an error and 0.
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
    // The area gets its size once, at registration, so the pointer stays valid as long as the
    // task. A data size of 0 may give null here.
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

// Marks one task as stopping and journals its end once, however often it is called. The thread
// itself ends later.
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
    // When no started task is left to run, the system's running flag goes down. Testing it first
    // means the stop channel is poked only on the change from running to stopped.
    if (allStopped && __atomic_load_n(&m_systemInfo.running, __ATOMIC_SEQ_CST)) {
        __atomic_store_n(&m_systemInfo.running, 0, __ATOMIC_SEQ_CST);
        m_stopChannel.poke();
    }
    m_changed.notify_all();
}

void Runtime::throwStop()
{
    // taskThreadMain catches this and ends the thread without a further record.
    throw TaskStop{};
}

// Journals the error, stops the calling task and leaves by exception, so it never returns. Outside
// a task it still journals and throws, and the caller must catch it.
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

namespace {

// Joins the thread unless it is still running at the deadline.
bool joinBefore(pthread_t thread, std::chrono::steady_clock::time_point deadline)
{
#ifdef _WIN32
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A deadline already passed gives a wait of 0, which still collects a thread that has
    // finished.
    if (::WaitForSingleObject(::pthread_gethandle(thread), static_cast<DWORD>(std::max<long long>(0, left.count()))) !=
        WAIT_OBJECT_0)
        return false;
    return ::pthread_join(thread, nullptr) == 0;
#else
    // The deadline is on the steady clock, but the timed join wants an absolute CLOCK_REALTIME, so
    // the time left is added to the present real time.
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
    timespec until{};
    ::clock_gettime(CLOCK_REALTIME, &until);
    // The nanoseconds may exceed a second and are split again: 900,000,000 plus 300,000,000 left
    // gives one more second and 200,000,000.
    auto total = until.tv_nsec + std::max<long long>(0, left.count());
    until.tv_sec += static_cast<time_t>(total / 1000000000);
    until.tv_nsec = static_cast<long>(total % 1000000000);
    return ::pthread_timedjoin_np(thread, nullptr, &until) == 0;
#endif
}

} // namespace

// Stops all tasks and helpers, and waits for them until one common deadline. Returns false once
// any thread had to be left running, also on later calls.
bool Runtime::shutdown(std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::vector<pthread_t> threads;
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_stopping = true;
            __atomic_store_n(&m_systemInfo.running, 0, __ATOMIC_SEQ_CST);
            m_stopChannel.poke();
        }
        for (auto& t : m_tasks) {
            t->stopping = true;
            if (t->joinable) {
                threads.push_back(t->thread);
                // The thread is taken over under the lock, so a second shutdown does not join it
                // again.
                t->joinable = false;
            }
        }
        threads.insert(threads.end(), m_helpers.begin(), m_helpers.end());
        m_helpers.clear();
        m_changed.notify_all();
    }
    stopSelectPoller();

    // The joins run without the mutex, because a finishing task needs it in taskThreadEnded.
    for (pthread_t thread : threads) {
        if (!joinBefore(thread, until)) {
            ::pthread_detach(thread);
            // A detached thread may still use the runtime, and the result tells the caller so.
            m_abandoned = true;
        }
    }
    return !m_abandoned;
}

} // namespace kelmar
