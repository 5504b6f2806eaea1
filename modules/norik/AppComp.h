// NORIK's application component: the one task object of the module, with the node's signal counts. Its init is the
// module's initialisation (configuration loading); its run is the component's tact loop.
#pragma once

#include "modules/common/DAppComp.h"

#include <cstdint>

namespace norik {
class mainClass;
}

class AppComp : public DAppComp {
public:
    // The single component, created on the first call.
    static AppComp* instance();
    // Unit tests build components of their own; the module has only the one of instance().
    AppComp() = default;
    ~AppComp() override;

    void init() override;

protected:
    // Writes the saved data that changed to the parameter files.
    void dumpDatas(const TTime& now) override;

public:
    // The main algorithm (the module's main class), created by init; it owns the signals and devices.
    norik::mainClass* m_main = nullptr;
    uint32_t SysMaxAnalog = 0;
    uint32_t SysMaxDiscret = 0;
    uint32_t SysMaxCounter = 0;
};
