// What the runtime's handles point to. Only the runtime's own files include this.
#pragma once

#include "platform/kelmar/Kelmar.h"
#include "platform/kelmar/Runtime.h"
#include "platform/kelmar/WakeChannel.h"

#include <pthread.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct KelmarExchange {
    KelmarTask* owner = nullptr;
    std::deque<TMessage*> queue;
};

struct KelmarTask {
    std::string name;
    bool named = true;
    const tag_TaskForm* form = nullptr;
    TASKID component = 0;
    std::vector<uint8_t> data;
    KelmarExchange exchange;

    bool started = false;
    bool startComplete = false;
    bool stopping = false; // ObjFatalError or runtime stop: its threads end at their next wait
    bool ended = false;    // its main thread has finished
    bool waiting = false;  // its main thread waits in MessageWait with nothing queued
    uint64_t deadlineUs = 0;

    int updateDepth = 0;
    std::vector<std::pair<KelmarExchange*, TMessage*>> held; // change messages held by the update bracket

    pthread_t thread{};
    bool joinable = false;
};

struct KelmarContext {
    std::string module;
    bool open = true;
};

namespace kelmar {

inline constexpr uint64_t kNoDeadline = UINT64_MAX;

// The readiness waits of SelectToMessageSet and the thread that watches them.
struct Runtime::Poller {
    struct Wait {
        uint64_t id;
        TMessage* message;
        HXCHANGE exchange;
        std::vector<PollEntry> fds;
        std::chrono::steady_clock::time_point deadline;
        bool timed;
    };
    pthread_t thread{};
    bool running = false;
    WakeChannel wake;
    uint64_t nextId = 1;
    std::vector<Wait> waits;

    void poke() const { wake.poke(); }
};

// The task whose thread this is (or that a test bound the thread to), and whether it is only bound.
extern thread_local KelmarTask* t_task;
extern thread_local bool t_bound;

// How the journal names a task.
inline std::string taskLabel(const KelmarTask* task)
{
    if (!task)
        return "module";
    return task->named ? task->name : std::string("unnamed task");
}

} // namespace kelmar
