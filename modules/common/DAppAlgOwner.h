// What an algorithm sees of the component that owns it: the list it joins when it is made, the maps that send the
// changes of the signals it subscribes to on to it, and the notification channels it subscribes on. The component
// (DAppComp) is this and runs what is registered here; an algorithm registers through these calls alone and never
// reaches the component's loop.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

class DAppAlg;

class DAppAlgOwner {
public:
    // The notification channels, opened on the task's exchange by the first component.
    struct Channels {
        uint8_t discretEx = 0;
        uint8_t discret = 0;
        uint8_t analogEx = 0;
        uint8_t analog = 0;
        uint8_t counter = 0;
    };
    static const Channels& channels() { return s_channels; }

    // The algorithms in registration order.
    const std::vector<DAppAlg*>& algorithms() const { return m_algorithms; }
    void addAlgorithm(DAppAlg* algorithm);

    // The changes of signal `number` go to `algorithm`; a later subscriber of the same number takes it over.
    void setDiscretSubscriber(uint32_t number, DAppAlg* algorithm);
    void setAnalogSubscriber(uint32_t number, DAppAlg* algorithm);
    void setCounterSubscriber(uint32_t number, DAppAlg* algorithm);
    // The algorithm subscribed to the number, or nullptr.
    DAppAlg* discretSubscriber(uint32_t number) const;
    DAppAlg* analogSubscriber(uint32_t number) const;
    DAppAlg* counterSubscriber(uint32_t number) const;

protected:
    DAppAlgOwner() = default;
    ~DAppAlgOwner() = default;

    static Channels s_channels;

private:
    std::map<uint32_t, DAppAlg*> m_discrets;
    std::map<uint32_t, DAppAlg*> m_analogs;
    std::map<uint32_t, DAppAlg*> m_counters;
    std::vector<DAppAlg*> m_algorithms;
};
