// The runtime behind the C functions of Kelmar.h: tasks with their threads and exchanges, the signal space with its
// change notifications, the configuration BAGs, the clock, and the journal of everything a module did. One Runtime
// is alive at a time; kelmar-host drives it from a scenario, unit tests drive it directly.
//
// Decisions the runtime documents nowhere else:
// - Change notifications: every write by any task (the writer included) or by the scenario makes one message per
//   exchange that subscribed the number, however many of its channels hold it. A task's writes inside its update
//   bracket (BaseBeginUpdate .. BaseEndUpdate) are held and queued, in order, when the bracket closes; nothing is
//   ever delivered re-entrantly, only through the exchange. Scenario writes inside a burst are delivered as one
//   list message per exchange and kind when the burst ends.
// - The virtual clock moves only while every started task waits (advanceTo) or when told to; a task that wakes
//   at its time-out sees exactly its deadline. With the real clock, time is the monotonic clock plus any jumps.
// - ObjFatalError records the error and ends the task: every thread of the task that enters a waiting call, and
//   the calling thread at once, unwind with TaskStop to where the runtime started them.
#pragma once

#include "platform/kelmar/BagStore.h"
#include "platform/kelmar/Journal.h"
#include "platform/kelmar/Kelmar.h"
#include "platform/kelmar/SignalStore.h"
#include "platform/kelmar/WakeChannel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

namespace kelmar {

struct Options {
    uint32_t interfaceVersion = KELMAR_INTERFACE_VERSION;
    uint32_t discretCount = 1000;
    uint32_t analogCount = 1000;
    uint32_t counterCount = 1000;
    std::map<uint32_t, uint16_t> settings;
    uint32_t axisStart = 0;                                // TimeAxis() at the start
    uint64_t calendarStartUs = 1262304000ull * 1000000ull; // 2020-01-01 00:00:00 UTC in runtime microseconds
    bool realClock = false;
    TASKID component = 1;  // component identifier of the registered task(s) and of their BAGs
    std::string systemDir; // GetSystemDir(0), without the trailing separator; empty: none
    std::string fileDir;   // folder of ExFileOpen/ExFileCreate files; empty: none
    bool refuseRegistration = false;
    bool logCalls = false; // record every runtime call as a Call record
    // Which signal writes the journal keeps: all of them, only those that change the signal, or none.
    enum class Writes { All, Changes, None } writes = Writes::All;
    // Environment variables set before the module is loaded (a module's test seams read them).
    std::map<std::string, std::string> environment;
};

// Ends a thread of a task: thrown by ObjFatalError and by waiting calls of a stopped task, caught where the
// runtime started the thread.
struct TaskStop {};

class Runtime {
public:
    explicit Runtime(Options options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime the C functions serve, or null.
    static Runtime* current();

    const Options& options() const { return m_options; }
    Journal& journal() { return m_journal; }

    // ---- Driving: scenario runner and tests ----
    void addBag(TASKID component, uint32_t bag, uint32_t recordSize, std::vector<uint8_t> bytes);
    // A context for one LibWrap call; registrations are accepted only with an open context.
    HCTX openContext(const std::string& module);
    void closeContext(HCTX context);

    struct TaskInfo {
        std::string name;
        bool named = true;
        std::string state; // "registered", "running", "waiting", "ended"
        bool startComplete = false;
    };
    std::vector<TaskInfo> tasks() const;
    // Registers a task without a module (tests of module code); its index, or throws when refused.
    size_t addTask(const tag_TaskForm* form, const std::string& name);
    // Starts a registered task's main on its own thread (index in registration order).
    bool start(size_t index, std::string& error);
    // Waits (real time, at most `timeout`) until every started task waits with nothing to do, or has ended.
    bool settle(std::chrono::milliseconds timeout);
    // Lets time run to `elapsedMs` after the start, waking each task at its time-outs on the way.
    bool advanceTo(uint64_t elapsedMs, std::chrono::milliseconds settleTimeout);
    uint64_t elapsedMs() const { return nowUs() / 1000; }
    // The calendar (TimeGet) steps back, as when a time source corrects it; the time axis is not touched.
    void stepCalendarBack(uint64_t us) { m_calendarShiftUs -= static_cast<int64_t>(us); }

    // A write by the scenario: recorded, and notified (unless `notify` is false).
    void write(SignalKind kind, uint32_t number, uint32_t word, double value, const TTimeUs* time, uint32_t quality,
               bool notify);
    void beginBurst();
    void endBurst();
    // A message of `type` with `body` (from byte 16) to the exchange of task `index`.
    bool post(size_t index, uint32_t type, const std::vector<uint8_t>& body, std::string& error);

    using DiscretState = SignalStore::Discret;
    DiscretState discret(uint32_t number) const;
    ANALOG analog(uint32_t number) const;
    COUNTER counter(uint32_t number) const;

    // Ends every task and thread; true when all of them ended within `timeout`. The destructor calls it.
    bool shutdown(std::chrono::milliseconds timeout);

    // Makes the calling thread act as task `index`'s own thread until the binding is destroyed. Unit tests drive
    // module code this way; a wait on such a thread never blocks: it takes a queued message or lets virtual time
    // run to its time-out (a wait without time-out and without a message returns null).
    class ThreadBinding {
    public:
        ThreadBinding(ThreadBinding&& other) noexcept;
        ~ThreadBinding();

    private:
        friend class Runtime;
        explicit ThreadBinding(TASK task);
        TASK m_previous = nullptr;
        bool m_active = false;
    };
    ThreadBinding bindThread(size_t index);

    // ---- The runtime calls (the C functions of Kelmar.h forward here) ----
    void logCall(const char* format, ...) KELMAR_PRINTF(2, 3);

    int exportTask(const tag_TaskForm* form, HCTX context, const char* name, bool named);
    TASK self() const;
    TASKID componentOf(TASK task);
    void* data();
    void startComplete();
    [[noreturn]] void fatalError(uint32_t code, uint32_t argument);
    void watchPoint(uint32_t code, uint32_t value);
    const TSystemInfo* systemInfo() const { return &m_systemInfo; }

    HXCHANGE home();
    HMESSAGE messageWait(HXCHANGE exchange, uint32_t ms);
    HMESSAGE messageAccept(HXCHANGE exchange);
    void responseSend(HMESSAGE message, uint32_t result);
    void messageDelete(HMESSAGE message);
    int conversation(HMESSAGE message, uint32_t ms);
    void scanAndFreeNotify(HMESSAGE message, uint32_t itemSize, KelmarNotifyCallback callback);

    void discretGet(uint32_t number, uint16_t* word, TTimeUs* time, uint32_t* quality, const char* call);
    void analogGet(uint32_t number, ANALOG* record, const char* call);
    void counterGet(uint32_t number, COUNTER* record, const char* call);
    // A write by a module: `word` is the discrete's word, the analog's flags or the counter's status.
    void signalWrite(SignalKind kind, uint32_t number, uint32_t word, double value, const TTimeUs* time,
                     uint32_t quality, const char* call);
    void beginUpdate(uint32_t part);
    void endUpdate(uint32_t part);

    uint8_t notifyControl(uint32_t kind, HXCHANGE exchange, bool extended);
    int notifySet(uint32_t kind, uint8_t channel, uint32_t number, uint32_t on);

    int bagExist(TASKID component, uint32_t bag) const;
    HBAG bagOpen(TASKID component, uint32_t bag, uint32_t* recordSize, uint32_t* count);
    int bagRead(HBAG bag, uint32_t index, void* buffer);
    void bagClose(HBAG bag);
    int bagDelete(TASKID component, uint32_t bag);
    int blockFromBag(void* block, TASKID component, uint32_t bag, uint32_t size);
    int tableFromBag(TTable* table, uint32_t bag, uint32_t recordSize, uint32_t rowSize);

    const TSysData* sysData() const { return &m_sysData; }
    const TSysDataOld* sysDataOld() const { return &m_sysDataOld; }
    int setting(uint32_t id, uint16_t* value) const;

    uint32_t timeAxis() const;
    uint64_t timeAxisUs() const;
    TTimeUs calendarNow() const;

    void trace(char level, const char* text, uint32_t value);
    void tracePrintf(const char* format, va_list args);

    int threadCreate(uint32_t stackSize, uint32_t flags, const char* name, KelmarThreadEntry entry, void* argument);
    HMESSAGE selectToMessageSet(HXCHANGE exchange, uint32_t type, const fd_set* readSet, const fd_set* writeSet,
                                const fd_set* exceptSet, uint32_t timeoutMs);
    int selectToMessageClear(HMESSAGE wait);
    int systemCommandExec(const char* program, va_list args);
    int fileCopy(const char* from, const char* to);
    const char* systemDir(uint32_t which) const;
    void* memAlloc(uint32_t size);
    void memFree(void* memory);
    int exFileOpen(uint32_t libId, uint32_t fileNumber, uint32_t mode, bool create);
    int exFileClose(int descriptor);

    // Called on a task's own thread when it finishes (`how` empty: it was stopped).
    void taskThreadEnded(TASK task, const std::string& how);
    // The body of the thread that watches readiness waits.
    void runSelectPoller();

private:
    struct Poller;
    struct MessageInfo {
        enum class State { Queued, Owned, Armed };
        State state = State::Owned;
        HXCHANGE exchange = nullptr; // where it is queued, or where a readiness wait will arrive
        bool posted = false;         // posted by the scenario: its release is recorded
        bool select = false;         // a readiness wait
        void* list = nullptr;        // the attached notification list, until freed
    };

    uint64_t nowUs() const;
    void record(Record record);
    void refuse(const char* call, SignalKind kind, uint32_t number);
    void error(const std::string& text);
    bool inRange(SignalKind kind, uint32_t number) const;
    template <class Value>
    Value readLocked(Value (SignalStore::*get)(uint32_t) const, SignalKind kind, uint32_t number, Value undefined,
                     const char* call);
    bool idleLocked() const;
    TMessage* newMessageLocked(size_t size, uint32_t type);
    void freeMessageLocked(TMessage* message);
    void enqueueLocked(HXCHANGE exchange, TMessage* message);
    void releaseMessage(HMESSAGE message, const char* call, const char* how, uint32_t* result);
    void notifyLocked(SignalKind kind, uint32_t number, const TNotifyItem& item, TASK writer);
    TMessage* changeMessageLocked(SignalKind kind, const TNotifyItem& item);
    void storeLocked(SignalKind kind, uint32_t number, uint32_t word, double value, const TTimeUs& time,
                     uint32_t quality, TASK writer, bool scenario, bool notify);
    void stopTaskLocked(TASK task, const std::string& how);
    void disarmLocked(TMessage* wait);
    void stopSelectPoller();
    [[noreturn]] void throwStop();

    Options m_options;
    Journal m_journal;
    TSysData m_sysData{};
    TSysDataOld m_sysDataOld{};
    TSystemInfo m_systemInfo{-1, 1};
    WakeChannel m_stopChannel;
    std::string m_systemDirText;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<uint64_t> m_virtualUs{0};
    std::atomic<int64_t> m_realOffsetUs{0};
    std::atomic<int64_t> m_calendarShiftUs{0};
    std::chrono::steady_clock::time_point m_realStart;
    bool m_stopping = false;
    bool m_abandoned = false; // a thread did not end at shutdown

    SignalStore m_signals;
    std::vector<std::unique_ptr<KelmarContext>> m_contexts;
    std::vector<std::unique_ptr<KelmarTask>> m_tasks;
    BagStore m_bags;
    std::map<TMessage*, MessageInfo> m_messages;
    std::map<void*, TMessage*> m_lists;

    struct Channel {
        bool open = false;
        uint32_t kind = 0;
        bool extended = false;
        HXCHANGE exchange = nullptr;
    };
    Channel m_channels[256];
    std::map<std::pair<uint32_t, uint32_t>, std::set<uint8_t>> m_subscribers;

    bool m_burst = false;
    std::map<std::pair<HXCHANGE, uint32_t>, std::vector<TNotifyItem>> m_burstItems;

    std::unique_ptr<Poller> m_poller;
    std::vector<pthread_t> m_helpers; // threads started with ThreadCreate
};

} // namespace kelmar
