// The runtime's signal calls: reads and writes of the signal store, change notifications through channels, the
// update bracket and the scenario's bursts.
#include "platform/kelmar/Runtime.h"

#include "platform/kelmar/RuntimeTypes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kelmar {

bool Runtime::inRange(SignalKind kind, uint32_t number) const
{
    // The store owns the limits of each kind, so every range check in this class asks it. The
    // callers here already hold m_mutex.
    return m_signals.inRange(kind, number);
}

// Builds one change message in the layout that the interface version asks for. The two discrete
// branches fill the same fields, but through different structs, so a field added to one must be
// added to the other. The caller holds m_mutex and gets a pointer to the header inside the
// message.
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
        // Analog and counter changes share one struct within an interface version, so the message
        // type is what tells the receiver which kind it got.
        uint32_t type = kind == SignalKind::Analog ? KELMAR_MSG_ANALOG : KELMAR_MSG_COUNTER;
        if (old) {
            auto* m = reinterpret_cast<TMsgValueOld*>(newMessageLocked(sizeof(TMsgValueOld), type));
            m->number = item.number;
            // For these two kinds the item's value field carries the status and its word field
            // carries the 32-bit value, so the names cross over here.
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

// Sends one change to the exchanges subscribed to this signal. Each exchange gets the change
// directly, through the writer's held list, or through the burst list. A null writer stands for a
// write made outside a task.
void Runtime::notifyLocked(SignalKind kind, uint32_t number, const TNotifyItem& item, KelmarTask* writer)
{
    auto it = m_subscribers.find({static_cast<uint32_t>(kind), number});
    if (it == m_subscribers.end())
        return;
    // Several channels may lead to the same exchange. Collecting the exchanges first gives one
    // message each: if channels 1 and 3 share an exchange, it hears of the change once.
    std::vector<HXCHANGE> targets;
    for (uint8_t channel : it->second) {
        HXCHANGE exchange = m_channels[channel].exchange;
        if (std::find(targets.begin(), targets.end(), exchange) == targets.end())
            targets.push_back(exchange);
    }
    for (HXCHANGE exchange : targets) {
        // Only writes without a task join the burst. A task that reacts while a burst is open
        // still sends its own changes as single messages.
        if (m_burst && !writer) {
            m_burstItems[{exchange, static_cast<uint32_t>(kind)}].push_back(item);
            continue;
        }
        // A message is built anew for every exchange, because each one is queued separately.
        TMessage* message = changeMessageLocked(kind, item);
        // Inside an update bracket the message exists already but stays out of the queue until
        // endUpdate, so the receiver cannot see half of a group of changes.
        if (writer && writer->updateDepth > 0)
            writer->held.emplace_back(exchange, message);
        else
            enqueueLocked(exchange, message);
    }
}

// The common end of scenario and task writes: store, journal, then notify. The caller holds
// m_mutex and has checked the range. The record and the notification take their contents from what
// the store returned.
void Runtime::storeLocked(SignalKind kind, uint32_t number, uint32_t word, double value, const TTimeUs& time,
                          uint32_t quality, KelmarTask* writer, bool scenario, bool notify)
{
    SignalStore::Stored stored = m_signals.store(kind, number, word, value, time, quality);
    Record r;
    r.kind = Record::Kind::Write;
    r.signal = kind;
    r.number = number;
    r.word = word;
    r.value = stored.value;
    r.hasNumber = true;
    r.writer = scenario ? (notify ? "scenario" : "scenario, unnotified") : taskLabel(writer);
    // This option filters the journal alone. A write that changes nothing can go unrecorded and
    // still be notified below.
    if (m_options.writes == Options::Writes::All || (m_options.writes == Options::Writes::Changes && stored.changed))
        record(std::move(r));
    if (notify)
        notifyLocked(kind, number, stored.item, writer);
}

// The scenario's way in. It passes no writer, so its changes can join a burst but are never held
// by a task's update bracket. A null time means the present calendar time, and an out-of-range
// number is refused before anything is stored.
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

// Values are still stored at once during a burst; only the notifications of writes without a task
// are put off until endBurst.
void Runtime::beginBurst()
{
    std::lock_guard lock(m_mutex);
    m_burst = true;
}

// Turns the gathered items into one list message for each pair of exchange and kind. Three
// notified discrete writes for one exchange arrive as a single message with count 3 and a size of
// three items.
void Runtime::endBurst()
{
    std::lock_guard lock(m_mutex);
    m_burst = false;
    for (auto& [key, items] : m_burstItems) {
        // An entry is created by adding an item to it, so the list is never empty here.
        size_t bytes = items.size() * sizeof(TNotifyItem);
        void* list = std::malloc(bytes);
        std::memcpy(list, items.data(), bytes);
        // The type is the discrete list's type plus the kind's number, so the list types must be
        // spaced as the numbers of SignalKind are.
        auto* m = reinterpret_cast<TMsgNotifyList*>(
            newMessageLocked(sizeof(TMsgNotifyList), KELMAR_MSG_DISCRET_LIST + key.second));
        m->size = static_cast<uint32_t>(bytes);
        m->list = list;
        m->count = static_cast<uint32_t>(items.size());
        // The link is kept in both directions, so the list can be found from its message and the
        // message from its list.
        m_messages[&m->header].list = list;
        m_lists[list] = &m->header;
        enqueueLocked(key.first, &m->header);
    }
    m_burstItems.clear();
}

// Out of range gives a default state without a call to refuse, unlike discretGet. The same holds
// for analog and counter below.
Runtime::DiscretState Runtime::discret(uint32_t number) const
{
    std::lock_guard lock(m_mutex);
    return inRange(SignalKind::Discret, number) ? m_signals.discret(number) : DiscretState{};
}

ANALOG Runtime::analog(uint32_t number) const
{
    std::lock_guard lock(m_mutex);
    return inRange(SignalKind::Analog, number) ? m_signals.analog(number) : ANALOG{0x8000, 0.0f};
}

COUNTER Runtime::counter(uint32_t number) const
{
    std::lock_guard lock(m_mutex);
    return inRange(SignalKind::Counter, number) ? m_signals.counter(number) : COUNTER{0x8000, 0};
}

// The three results come from one read under the lock, so they belong to the same write. Null
// outputs are skipped; an out-of-range number still fills the others with defaults.
void Runtime::discretGet(uint32_t number, uint16_t* word, TTimeUs* time, uint32_t* quality, const char* call)
{
    std::lock_guard lock(m_mutex);
    DiscretState state = readLocked(&SignalStore::discret, SignalKind::Discret, number, DiscretState{}, call);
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
    // The thread's own task is the writer. It decides the journal's label and whether an open
    // update bracket holds the notification.
    KelmarTask* writer = t_task;
    std::lock_guard lock(m_mutex);
    if (!inRange(kind, number)) {
        refuse(call, kind, number);
        return;
    }
    storeLocked(kind, number, word, value, time ? *time : calendarNow(), quality, writer, false, true);
}

// Checks the range before the store is called through the member pointer, so the store's getters
// see only valid numbers. The caller holds m_mutex.
template <class Value>
Value Runtime::readLocked(Value (SignalStore::*get)(uint32_t) const, SignalKind kind, uint32_t number, Value undefined,
                          const char* call)
{
    if (inRange(kind, number))
        return (m_signals.*get)(number);
    refuse(call, kind, number);
    return undefined;
}

void Runtime::analogGet(uint32_t number, ANALOG* record, const char* call)
{
    std::lock_guard lock(m_mutex);
    // The read happens even when record is null, so a bad number is refused in that case too.
    ANALOG value = readLocked(&SignalStore::analog, SignalKind::Analog, number, ANALOG{0x8000, 0.0f}, call);
    if (record)
        *record = value;
}

void Runtime::counterGet(uint32_t number, COUNTER* record, const char* call)
{
    std::lock_guard lock(m_mutex);
    COUNTER value = readLocked(&SignalStore::counter, SignalKind::Counter, number, COUNTER{0x8000, 0}, call);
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
    // Brackets nest by counting, separately for each task; the argument plays no part.
    ++task->updateDepth;
}

// Only the outermost end releases the held messages. After two begins, the first end takes the
// depth from 2 to 1 and sends nothing; the second reaches 0 and queues them in the order they were
// written.
void Runtime::endUpdate(uint32_t)
{
    KelmarTask* task = t_task;
    if (!task) {
        error("BaseEndUpdate called outside a task");
        return;
    }
    std::lock_guard lock(m_mutex);
    // An end without a begin stops here, so the depth never goes negative.
    if (task->updateDepth == 0) {
        error("BaseEndUpdate without BaseBeginUpdate");
        return;
    }
    if (--task->updateDepth > 0)
        return;
    for (auto& [exchange, message] : task->held)
        enqueueLocked(exchange, message);
    // Without this the next bracket would queue the same messages again.
    task->held.clear();
}

// Opens a channel and returns its number, 1 to 255. Zero means failure, which is why the search
// below starts at 1.
uint8_t Runtime::notifyControl(uint32_t kind, HXCHANGE exchange, bool extended)
{
    std::lock_guard lock(m_mutex);
    // The handle is only compared with the exchanges of registered tasks, so an unknown one is
    // never followed.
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

// Switches one signal on or off for a channel. The channel must be open for the same kind.
// Switching off a signal that was not on also counts as success and returns 1.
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
        // Empty entries are dropped, so an entry found by notifyLocked has at least one channel.
        if (it->second.empty())
            m_subscribers.erase(it);
    }
    return 1;
}

} // namespace kelmar
