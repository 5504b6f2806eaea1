// TEMPORARY: see FrameworkStandIn.h.
#include "FrameworkStandIn.h"

#include "NorikCommon.h"
#include "mainClass.h"

namespace norik {

uint32_t g_tactTimeAxis = 0;
TTime g_tactTime{0, 0};

DAppAlg::DAppAlg(DAppComp* owner) : m_owner(owner)
{
    // The raw pointer stays in the list, so an algorithm must outlive the last tact; construction
    // order is the order in which runTact calls them.
    if (owner)
        owner->m_algorithms.push_back(this);
}

void DAppAlg::subscribe(uint32_t code, uint32_t value)
{
    // The component's maps hold one subscriber per number, so a later subscription to the same
    // number replaces the earlier one there. An unknown code is ignored.
    switch (code) {
    case EV_DISCRET:
        m_discrets.push_back(value);
        m_owner->m_discretSubscribers[value] = this;
        break;
    case EV_ANALOG:
        m_analogs.push_back(value);
        m_owner->m_analogSubscribers[value] = this;
        break;
    case EV_COUNTER:
        m_counters.push_back(value);
        m_owner->m_counterSubscribers[value] = this;
        break;
    case EV_PERIOD:
        m_period = value;
        break;
    default:
        break;
    }
}

void DAppComp::runTact()
{
    // Read once before the loop, so that all algorithms of a tact share one time.
    g_tactTimeAxis = TimeAxis();
    TimeGet(&g_tactTime);
    for (DAppAlg* algorithm : m_algorithms) {
        algorithm->m_lastProcess = TimeAxis();
        algorithm->process();
        algorithm->onEvent(EV_TACT, algorithm->m_period);
    }
}

void DAppComp::dispatchDiscret(uint32_t number, uint16_t word, uint32_t seconds, uint32_t milliseconds)
{
    // A number without a subscriber is dropped.
    const auto found = m_discretSubscribers.find(number);
    if (found != m_discretSubscribers.end())
        found->second->onDiscret(number, word, seconds, milliseconds);
}

void DAppComp::dispatchAnalog(uint32_t number)
{
    const auto found = m_analogSubscribers.find(number);
    if (found != m_analogSubscribers.end())
        found->second->onAnalog(number);
}

AppComp::~AppComp()
{
    // The component owns the main class; deleting a null pointer does nothing.
    delete m_main;
}

AppComp& AppComp::instance()
{
    static AppComp component;
    return component;
}

} // namespace norik
