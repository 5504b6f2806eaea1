// The six kinds of NORIK's saved data and their parameter files: restored once at start, written by the tact hook
// when they changed.
#pragma once

#include "ParamsSaver.h"

namespace norik {

class DumpManager {
public:
    DumpManager();

    // Restores discrete parameters, analog parameters, discrete state, analog value and device parameters; true
    // when at least one kind was restored.
    bool RestoreDatas(IMainClass& main);
    // The images, one record per discrete signal, analog signal and device.
    void allocate(uint32_t discrets, uint32_t analogs, uint32_t devices);
    // The tact hook: each changed kind is written when 10 s have passed since its last write.
    void DumpDatas(const TTime& now);

    ParamsSaver appParams;
    ParamsSaver discretParams;
    ParamsSaver discretState;
    ParamsSaver analogParams;
    ParamsSaver analogValue;
    ParamsSaver deviceParams;
};

} // namespace norik
