/*
 * Turns changes of registered discretes into scheduled archive reports. Registration fills a map
 * from discrete number to table row and asks for notifications; the loop then hands each message
 * it receives to the handler, which looks the number up in that map. A second map holds the last
 * value seen, so that a step from 0 to 1 schedules one report and a repeated 1 schedules none.
 */
#include "modules/mailnotify/EventTriggers.h"

#include "modules/mailnotify/MailUtils.h"
#include "modules/mailnotify/RequestSchedule.h"

#include <map>

namespace mailnotify {

namespace {

// Points at the caller's rows without copying them, so the rows must outlive the last call of the
// handler.
std::map<uint32_t, const TEventTriggerData*> g_triggers;
std::map<uint32_t, uint16_t> g_lastValues;
uint32_t g_ignoredDiscret = 0;

constexpr uint32_t kUnixFrom1980 = 315532800u;

} // namespace

void setIgnoredDiscret(uint32_t number)
{
    g_ignoredDiscret = number;
}

void registerTrigger(TEventTriggerData& row, uint32_t discretCount, uint8_t channel)
{
    row.text[255] = 0;
    const uint32_t number = row.discret; // the rows are packed: the field itself may be misaligned
    if (number > discretCount) {
        logPrintf("%s, %s:  Триггер <%d, %s> вышел за границу макс. кол-ва Дискретов! (Системная задача >> Максимум "
                  "А/Д/С)\n",
                  kComponent, "Init", static_cast<int>(number), logText(row.text).c_str());
        ObjFatalError(1792, number);
    }
    g_triggers[number] = &row;
    NotifySet(KELMAR_KIND_DISCRET, channel, number, 1);
}

void handleTriggerMessage(const TMessage* message)
{
    if (message->type != KELMAR_MSG_DISCRET)
        return;
    const auto* change = reinterpret_cast<const TMsgDiscret*>(message);
    // A change dropped here leaves the remembered value as it was.
    if (change->number == g_ignoredDiscret || (change->value & 0x8000))
        return;
    auto trigger = g_triggers.find(change->number);
    if (trigger == g_triggers.end())
        return;
    const uint16_t value = change->value & 1;
    // The change carries its time as runtime seconds and microseconds; a change without a time happened now.
    TTime when{static_cast<uint16_t>(change->time.us / 1000), change->time.s};
    if (when.s == 0 && when.ms == 0)
        TimeGet(&when);
    auto last = g_lastValues.find(change->number);
    // The first change seen of a discrete only sets a starting point, even when it is 1; a report
    // needs a 0 to have been recorded first.
    if (last == g_lastValues.end()) {
        g_lastValues[change->number] = 0;
        logPrintf("%s, %s:  Trigger: %d, val(%d, %d), %s", kComponent, "Run", static_cast<int>(change->number),
                  change->value, value, "NEW!");
        last = g_lastValues.find(change->number);
    } else {
        logPrintf("%s, %s:  Trigger: %d, val(%d, %d), %s", kComponent, "Run", static_cast<int>(change->number),
                  change->value, value, "");
        // The time went through whole milliseconds: 123456 us became 123 ms and is passed on as
        // 123000 us.
        if (value == 1 && last->second != 1)
            addToSchedule(1, when.s + kUnixFrom1980, uint32_t{when.ms} * 1000, trigger->second->text);
    }
    last->second = value;
}

void runTriggerLoop()
{
    for (;;) {
        HMESSAGE message = MessageWait(Home(), 1000);
        if (!message)
            continue;
        handleTriggerMessage(message);
        MessageDelete(message);
    }
}

} // namespace mailnotify
