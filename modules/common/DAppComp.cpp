/*
 * Runs a component's algorithms about once a second and passes signal changes to them between
 * tacts. The constructor opens the shared notification channels, so algorithms that subscribe come
 * after it. run() waits out the start delay, makes a first pass and then loops without returning,
 * alternating tact() with handleMessage(), which checks a message's size before reading it. List
 * messages go through plain callbacks that find the component through s_current, so it has to
 * exist while they are handled.
 */
#include "modules/common/DAppComp.h"

// The component constructed last; the list callbacks have no parameter that could carry it.
DAppComp* DAppComp::s_current = nullptr;
uint32_t DAppComp::s_tactAxis = 0;
TTime DAppComp::s_tactTime = {0, 0};

namespace {

// The runtime's tact: a tact is due 994 ms after the previous one ended, and the loop waits 995 ms less the time
// the tact took (at least 1 ms).
constexpr uint32_t kTactDue = 994;
constexpr uint32_t kTactWait = 995;

void discretItem(const void* item)
{
    const auto* change = static_cast<const TNotifyItem*>(item);
    // The item's time has microseconds, the receiver takes milliseconds: 250999 gives 250.
    DAppComp::current()->dispatchDiscret(change->number, change->value, change->time.s, change->time.us / 1000);
}

void analogItem(const void* item)
{
    DAppComp::current()->dispatchAnalog(static_cast<const TNotifyItem*>(item)->number);
}

void counterItem(const void* item)
{
    DAppComp::current()->dispatchCounter(static_cast<const TNotifyItem*>(item)->number);
}

// A change message is read by its layout; one that is shorter (a runtime or sender fault) would be read past its end,
// so it is refused with a trace and answered like an unknown message.
bool holdsLayout(HMESSAGE message, uint32_t layoutSize)
{
    if (message->size >= layoutSize)
        return true;
    TracePrintf("DAppComp: message %u of %u bytes is shorter than its layout (%u bytes), ignored.\n", message->type,
                message->size, layoutSize);
    message->result = 0xFFFF;
    return false;
}

uint32_t layoutSize(uint32_t type)
{
    switch (type) {
    case KELMAR_MSG_DISCRET:
        return sizeof(TMsgDiscret);
    case KELMAR_MSG_ANALOG:
        return sizeof(TMsgAnalog);
    case KELMAR_MSG_COUNTER:
        return sizeof(TMsgCounter);
    case KELMAR_MSG_DISCRET_LIST:
    case KELMAR_MSG_ANALOG_LIST:
    case KELMAR_MSG_COUNTER_LIST:
        return sizeof(TMsgNotifyList);
    default:
        return sizeof(TMessage);
    }
}

} // namespace

DAppComp::DAppComp()
{
    s_current = this;
    HXCHANGE home = Home();
    s_channels.discretEx = NotifyControlEx(KELMAR_KIND_DISCRET, home);
    s_channels.discret = NotifyControl(KELMAR_KIND_DISCRET, home);
    s_channels.analogEx = NotifyControlEx(KELMAR_KIND_ANALOG, home);
    s_channels.analog = NotifyControl(KELMAR_KIND_ANALOG, home);
    s_channels.counter = NotifyControl(KELMAR_KIND_COUNTER, home);
}

DAppComp::~DAppComp()
{
    // A newer component may have taken the place already, and its pointer must survive.
    if (s_current == this)
        s_current = nullptr;
}

void DAppComp::dumpDatas(const TTime&) {}

void DAppComp::storeTactTime()
{
    s_tactAxis = TimeAxis();
    TimeGet(&s_tactTime);
}

void DAppComp::tact()
{
    BaseBeginUpdate(0);
    BaseBeginUpdate(1);
    // Stamped before the algorithms run, so that dumpDatas gets the time the tact began.
    storeTactTime();
    for (DAppAlg* algorithm : algorithms()) {
        algorithm->runOnce();
        algorithm->dispatchEvent(kEventTact, algorithm->period());
    }
    dumpDatas(s_tactTime);
    BaseEndUpdate(0);
    BaseEndUpdate(1);
}

void DAppComp::run()
{
    HXCHANGE home = Home();
    if (m_startDelay != 0) {
        uint32_t t0 = TimeAxis();
        // Unsigned subtraction keeps the measured span right when the counter wraps. Messages that
        // arrive during the delay are answered with 0 and not dispatched.
        while (TimeAxis() - t0 < m_startDelay) {
            if (HMESSAGE message = MessageWait(home, t0 + m_startDelay - TimeAxis()))
                ResponseSend(message, 0);
        }
    }

    // The first pass runs outside the base update brackets and without dumpDatas; the tact time is
    // stored after it.
    for (DAppAlg* algorithm : algorithms()) {
        algorithm->runOnce();
        algorithm->dispatchEvent(kEventTact, algorithm->period());
    }
    storeTactTime();
    uint32_t reference = TimeAxis();

    for (;;) {
        uint32_t now = TimeAxis();
        uint32_t elapsed = now - reference; // a clock that went back gives a large value
        uint32_t wait;
        if (elapsed >= kTactDue) {
            tact();
            uint32_t took = TimeAxis() - now;
            reference = TimeAxis();
            // `reference` is the end of the tact, while the wait is shortened by its length: after
            // a tact of 200 ms the loop waits 795, finds 795 ms elapsed, waits another 200 and
            // then starts the next tact, if no message comes. From 994 ms on the wait is 1, which
            // also keeps the subtraction from wrapping below zero.
            wait = took <= kTactDue ? kTactWait - took : 1;
        } else {
            // A message can end the wait early; the rest is worked out anew from the end of the
            // last tact, so messages do not restart the interval: 600 ms elapsed leaves 395.
            wait = kTactWait - elapsed;
        }
        HMESSAGE message = MessageWait(home, wait);
        if (!message)
            continue;
        handleMessage(message);
        MessageDelete(message);
    }
}

void DAppComp::handleMessage(HMESSAGE message)
{
    // The check has to precede the casts below, which read fields beyond the common head.
    if (!holdsLayout(message, layoutSize(message->type)))
        return;
    switch (message->type) {
    case KELMAR_MSG_DISCRET: {
        const auto* change = reinterpret_cast<const TMsgDiscret*>(message);
        dispatchDiscret(change->number, change->value, change->time.s, change->time.us / 1000);
        break;
    }
    case KELMAR_MSG_ANALOG:
        dispatchAnalog(reinterpret_cast<const TMsgAnalog*>(message)->number);
        break;
    case KELMAR_MSG_COUNTER:
        dispatchCounter(reinterpret_cast<const TMsgCounter*>(message)->number);
        break;
    case KELMAR_MSG_DISCRET_LIST:
        ScanAndFreeNotify(message, sizeof(TNotifyItem), discretItem);
        break;
    case KELMAR_MSG_ANALOG_LIST:
        ScanAndFreeNotify(message, sizeof(TNotifyItem), analogItem);
        break;
    case KELMAR_MSG_COUNTER_LIST:
        ScanAndFreeNotify(message, sizeof(TNotifyItem), counterItem);
        break;
    default:
        WatchPointLog(kWatchUnknownMessage, message->type);
        message->result = 0xFFFF;
        break;
    }
}

void DAppComp::dispatchDiscret(uint32_t number, uint16_t word, uint32_t seconds, uint32_t ms)
{
    // A change of a number without a subscriber is dropped silently.
    if (DAppAlg* algorithm = discretSubscriber(number))
        algorithm->onDiscret(number, word, seconds, ms);
}

void DAppComp::dispatchAnalog(uint32_t number)
{
    if (DAppAlg* algorithm = analogSubscriber(number))
        algorithm->onAnalog(number);
}

void DAppComp::dispatchCounter(uint32_t number)
{
    if (DAppAlg* algorithm = counterSubscriber(number))
        algorithm->onCounter(number);
}
