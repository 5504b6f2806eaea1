// Message exchange: messages created, queued on a task's exchange, waited for, accepted, answered and freed.
#include "platform/kelmar/Runtime.h"

#include "platform/kelmar/RuntimeTypes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kelmar {

// Keeps every message as a raw block with an entry in m_messages that says whether it is Queued,
// Owned or Armed. A message is created, queued on an exchange, taken from the front by a waiting
// or accepting caller, and finally answered or deleted, which frees it. The methods ending in
// Locked expect the caller to hold m_mutex. Changes that a waiter may care about are announced on
// the shared m_changed.
TMessage* Runtime::newMessageLocked(size_t size, uint32_t type)
{
    auto* message = static_cast<TMessage*>(::operator new(size));
    std::memset(message, 0, size);
    message->size = static_cast<uint32_t>(size);
    message->type = type;
    m_messages[message] = MessageInfo{};
    return message;
}

// Frees the list still attached along with the message, and drops it from m_lists so that memFree
// cannot find an entry for a message that is gone.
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

// The message must already be registered and in no queue; neither is checked here.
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
    // Zero means no limit. With ms 250 at 1,000,000 us the deadline is 1,250,000 us.
    uint64_t deadline = ms == 0 ? kNoDeadline : nowUs() + uint64_t{ms} * 1000;
    for (;;) {
        // Tested before the queue, so a stopping task takes no further messages even if some are
        // waiting.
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
        // A bound thread on the virtual clock does not block: with a deadline the clock jumps to
        // it, and either way the empty queue yields null at once.
        if (t_bound && !m_options.realClock) {
            if (deadline != kNoDeadline)
                m_virtualUs = deadline;
            return nullptr;
        }
        // Published under the lock before the notify, so whoever wakes on m_changed sees both the
        // flag and the deadline.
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

// Common end of responseSend and messageDelete. It unlinks the message according to its state,
// journals it if it came from post, then frees it. The unlinking must come first, or a queue or
// the poller would keep a dangling pointer.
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
    // A zero result leaves what the message already holds: with 5 in the message, an answer of 0
    // is journalled as 5.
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

// Works in three steps: check under the lock, call back without it, then free the list under it
// again. The callback may therefore call runtime methods that take m_mutex.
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
        // The stride is the list's own element size, not itemSize: 48 bytes for 4 items gives 12,
        // and an itemSize of 8 still steps by 12.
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
    // Looked up again because the callback may have deleted the message or freed the list through
    // memFree.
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
    // Marks the message so that releaseMessage journals its outcome.
    m_messages[message].posted = true;
    enqueueLocked(&m_tasks[index]->exchange, message);
    return true;
}

} // namespace kelmar
