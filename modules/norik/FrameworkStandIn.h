// TEMPORARY: the application framework (DAppComp, DAppAlg, AppComp and the time of the current tact) as NORIK's
// core uses it, until the framework of the task-module layer lands; then this file goes and the core includes that
// framework's headers.
#pragma once

#include "NorikRuntime.h"

#include <cstdint>
#include <map>
#include <vector>

namespace norik {

class DAppComp;

class DAppAlg {
public:
    explicit DAppAlg(DAppComp* owner);
    virtual ~DAppAlg() = default;
    DAppAlg(const DAppAlg&) = delete;
    DAppAlg& operator=(const DAppAlg&) = delete;

    virtual void process() {}
    virtual void onEvent(uint32_t, uint32_t) {}
    virtual void onDiscret(uint32_t, uint16_t, uint32_t, uint32_t) {}
    virtual void onAnalog(uint32_t) {}
    virtual void onCounter(uint32_t) {}

    // 4116 discrete, 4117 analog, 4118 counter: subscribe to the number; 4865: the period in milliseconds.
    void subscribe(uint32_t code, uint32_t value);

    std::vector<uint32_t> m_discrets;
    std::vector<uint32_t> m_analogs;
    std::vector<uint32_t> m_counters;
    DAppComp* m_owner;
    uint32_t m_period = 0;
    uint32_t m_lastProcess = 0;
};

class DAppComp {
public:
    DAppComp() = default;
    virtual ~DAppComp() = default;

    // Runs every algorithm once (process, then onEvent(4866, period)), as one tact of the runtime's loop.
    void runTact();
    void dispatchDiscret(uint32_t number, uint16_t word, uint32_t seconds, uint32_t milliseconds);
    void dispatchAnalog(uint32_t number);

    std::map<uint32_t, DAppAlg*> m_discretSubscribers;
    std::map<uint32_t, DAppAlg*> m_analogSubscribers;
    std::map<uint32_t, DAppAlg*> m_counterSubscribers;
    std::vector<DAppAlg*> m_algorithms;
    uint32_t m_startDelay = 0;
};

class mainClass;

class AppComp : public DAppComp {
public:
    static AppComp& instance();
    AppComp() = default;
    ~AppComp() override;

    mainClass* m_main = nullptr;
    uint32_t SysMaxAnalog = 0;
    uint32_t SysMaxDiscret = 0;
    uint32_t SysMaxCounter = 0;
};

// The time of the current tact, set at the start of every tact.
extern uint32_t g_tactTimeAxis;
extern TTime g_tactTime;

} // namespace norik
