// One algorithm of an application component: it subscribes to signals, runs once per tact (process) and gets the
// changes of the signals it subscribed to. The defaults do nothing.
#pragma once

#include "modules/common/DAppAlgOwner.h"

#include <cstdint>
#include <vector>

// Subscription and event codes.
inline constexpr uint32_t kSubscribeDiscret = 4116;
inline constexpr uint32_t kSubscribeAnalog = 4117;
inline constexpr uint32_t kSubscribeCounter = 4118;
inline constexpr uint32_t kEventPeriod = 4865; // subscribe: set the period; dispatch: run the algorithm
inline constexpr uint32_t kEventTact = 4866;   // dispatched after every run with the algorithm's period

class DAppAlg {
public:
    // Appends the algorithm to its owner's list.
    explicit DAppAlg(DAppAlgOwner* owner);
    virtual ~DAppAlg();

    virtual void process() {}
    virtual void onEvent(uint32_t code, uint32_t period);
    virtual void onDiscret(uint32_t number, uint16_t word, uint32_t seconds, uint32_t ms);
    virtual void onAnalog(uint32_t number);
    virtual void onCounter(uint32_t number);

    // 4116/4117/4118: be notified of the changes of `value` (a later subscriber of the same number takes it over);
    // 4865: the period becomes `value`. Other codes do nothing.
    void subscribe(uint32_t code, uint32_t value);
    // 4865 runs the algorithm; 4866 calls onEvent(4866, argument).
    void dispatchEvent(uint32_t code, uint32_t argument);
    // Stamps the time of this processing, then processes.
    void runOnce();

    DAppAlgOwner* owner() const { return m_owner; }
    uint32_t period() const { return m_period; }
    uint32_t lastProcess() const { return m_lastProcess; }
    const std::vector<uint32_t>& discrets() const { return m_discrets; }
    const std::vector<uint32_t>& analogs() const { return m_analogs; }
    const std::vector<uint32_t>& counters() const { return m_counters; }

protected:
    std::vector<uint32_t> m_discrets;
    std::vector<uint32_t> m_analogs;
    std::vector<uint32_t> m_counters;
    DAppAlgOwner* m_owner;
    std::vector<uint8_t> m_buffer;
    uint32_t m_period = 0;
    uint32_t m_lastProcess = 0;
};
