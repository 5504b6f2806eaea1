/*
 * Keeps the algorithms in the order they registered, and one receiver for a signal number in a
 * separate map per signal kind. The pointers are not owned: an algorithm has to stay alive as long
 * as it can be run or notified through them.
 */
#include "modules/common/DAppAlgOwner.h"

DAppAlgOwner::Channels DAppAlgOwner::s_channels;

namespace {

DAppAlg* subscriberOf(const std::map<uint32_t, DAppAlg*>& subscribers, uint32_t number)
{
    // find() adds no entry for an unknown number, as operator[] would.
    const auto it = subscribers.find(number);
    return it != subscribers.end() ? it->second : nullptr;
}

} // namespace

void DAppAlgOwner::addAlgorithm(DAppAlg* algorithm)
{
    m_algorithms.push_back(algorithm);
}

void DAppAlgOwner::setDiscretSubscriber(uint32_t number, DAppAlg* algorithm)
{
    m_discrets[number] = algorithm;
}

void DAppAlgOwner::setAnalogSubscriber(uint32_t number, DAppAlg* algorithm)
{
    m_analogs[number] = algorithm;
}

void DAppAlgOwner::setCounterSubscriber(uint32_t number, DAppAlg* algorithm)
{
    m_counters[number] = algorithm;
}

DAppAlg* DAppAlgOwner::discretSubscriber(uint32_t number) const
{
    return subscriberOf(m_discrets, number);
}

DAppAlg* DAppAlgOwner::analogSubscriber(uint32_t number) const
{
    return subscriberOf(m_analogs, number);
}

DAppAlg* DAppAlgOwner::counterSubscriber(uint32_t number) const
{
    return subscriberOf(m_counters, number);
}
