// The application component: a runtime task that owns a list of algorithms, runs all of them once per tact (about
// once a second) and routes the runtime's signal-change messages to the algorithm that subscribed to the signal.
// Everything runs on the task's own thread; the notification callbacks reach the component through current().
#pragma once

#include "modules/common/DAppAlg.h"
#include "modules/common/DAppAlgOwner.h"
#include "modules/common/IBaseTask.h"

#include "platform/kelmar/Kelmar.h"

#include <cstdint>

// The watch-point code of a message the component does not know.
inline constexpr uint32_t kWatchUnknownMessage = 1552;

class DAppComp : public IBaseTask, public DAppAlgOwner {
public:
    DAppComp();
    virtual ~DAppComp();

    void init() override {}
    // The start delay, the first pass and then the loop of tacts and messages; never returns.
    void run() override;

    // One tact: every algorithm runs and gets its tact event, inside the runtime's update bracket.
    void tact();

    // Route one change to the algorithm subscribed to its number; a number nobody subscribed is dropped.
    void dispatchDiscret(uint32_t number, uint16_t word, uint32_t seconds, uint32_t ms);
    void dispatchAnalog(uint32_t number);
    void dispatchCounter(uint32_t number);
    // Handles one message the task received (MessageWait); the caller deletes it afterwards.
    void handleMessage(HMESSAGE message);

    void setStartDelay(uint32_t ms) { m_startDelay = ms; }
    uint32_t startDelay() const { return m_startDelay; }

    static DAppComp* current() { return s_current; }
    // The time of the current tact.
    static uint32_t tactAxis() { return s_tactAxis; }
    static const TTime& tactTime() { return s_tactTime; }

protected:
    // The per-tact step after the algorithms (the parameter files of the module), with the tact's time.
    virtual void dumpDatas(const TTime& now);

private:
    void storeTactTime();

    uint32_t m_startDelay = 0;

    static DAppComp* s_current;
    static uint32_t s_tactAxis;
    static TTime s_tactTime;
};
