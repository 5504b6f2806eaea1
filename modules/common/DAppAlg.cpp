/*
 * Connects an algorithm with its owner and the notification channels. Construction joins the
 * owner's list, subscribe() switches notification on and enters the algorithm as receiver, and
 * dispatchEvent() turns codes into runs and tact events. The channels are shared and read at the
 * time of the call, so they have to be opened before an algorithm subscribes.
 */
#include "modules/common/DAppAlg.h"

#include "platform/kelmar/Kelmar.h"

DAppAlg::DAppAlg(DAppAlgOwner* owner) : m_owner(owner)
{
    // Without an owner the algorithm is in no list and no subscriber map, so changes are not
    // routed to it.
    if (owner)
        owner->addAlgorithm(this);
}

DAppAlg::~DAppAlg() = default;

void DAppAlg::onEvent(uint32_t, uint32_t) {}

void DAppAlg::onDiscret(uint32_t, uint16_t, uint32_t, uint32_t) {}

void DAppAlg::onAnalog(uint32_t) {}

void DAppAlg::onCounter(uint32_t) {}

void DAppAlg::subscribe(uint32_t code, uint32_t value)
{
    const DAppAlgOwner::Channels& channels = DAppAlgOwner::channels();
    switch (code) {
    case kSubscribeDiscret:
        NotifySet(KELMAR_KIND_DISCRET, channels.discret, value, 1);
        NotifySet(KELMAR_KIND_DISCRET, channels.discretEx, value, 1);
        m_discrets.push_back(value);
        if (m_owner)
            m_owner->setDiscretSubscriber(value, this);
        break;
    case kSubscribeAnalog:
        NotifySet(KELMAR_KIND_ANALOG, channels.analog, value, 1);
        NotifySet(KELMAR_KIND_ANALOG, channels.analogEx, value, 1);
        m_analogs.push_back(value);
        if (m_owner)
            m_owner->setAnalogSubscriber(value, this);
        break;
    case kSubscribeCounter:
        NotifySet(KELMAR_KIND_COUNTER, channels.counter, value, 1);
        m_counters.push_back(value);
        if (m_owner)
            m_owner->setCounterSubscriber(value, this);
        break;
    case kEventPeriod:
        m_period = value;
        break;
    default:
        break;
    }
}

void DAppAlg::dispatchEvent(uint32_t code, uint32_t argument)
{
    if (code == kEventPeriod)
        runOnce();
    else if (code == kEventTact)
        onEvent(kEventTact, argument);
}

void DAppAlg::runOnce()
{
    // The stamp comes first, so lastProcess() read inside process() gives the current run.
    m_lastProcess = TimeAxis();
    process();
}
