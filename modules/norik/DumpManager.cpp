/*
 * Ties NORIK's kinds of saved data to the main class: the constructor gives a ParamsSaver its
 * record size and the IMainClass method that stores a record, plus converters for the two
 * parameter kinds with older layouts. RestoreDatas walks five of the kinds, leaving out appParams,
 * while allocate and DumpDatas cover all six.
 */
#include "DumpManager.h"

#include "NorikCommon.h"
#include "mainClass.h"

#include <cstring>

namespace norik {

namespace {

// Copies byte by byte, so the target needs room for the 58 bytes of the current record but no
// alignment.
void discretConvert(uint16_t version, const uint8_t* older, uint8_t* current)
{
    const TSaveDiscretParam record = convertDiscretParam(version, older);
    std::memcpy(current, &record, sizeof record);
}

void analogConvert(uint16_t version, const uint8_t* older, uint8_t* current)
{
    const TSaveAnalogParam record = convertAnalogParam(version, older);
    std::memcpy(current, &record, sizeof record);
}

} // namespace

DumpManager::DumpManager()
    : appParams(1, 1, mainClass::kAppParamSize, &IMainClass::storeAppParam),
      discretParams(1001, 5, sizeof(TSaveDiscretParam), &IMainClass::storeDiscretParam, &discretParamSize,
                    &discretConvert),
      discretState(1100, 1, sizeof(TSaveDiscretState), &IMainClass::storeDiscretState),
      analogParams(2001, 4, sizeof(TSaveAnalogParam), &IMainClass::storeAnalogParam, &analogParamSize, &analogConvert),
      analogValue(2100, 1, sizeof(TSaveAnalogValue), &IMainClass::storeAnalogValue),
      deviceParams(100, 1, sizeof(TSaveDeviceParam), &IMainClass::storeDeviceParam)
{
}

bool DumpManager::RestoreDatas(IMainClass& main)
{
    bool any = false;
    // restoreNewest stands left of ||, so it runs for every listed kind; the other way round, the
    // first success would skip the rest.
    for (ParamsSaver* kind : {&discretParams, &analogParams, &discretState, &analogValue, &deviceParams})
        any = kind->restoreNewest(main) || any;
    TracePrintf("DumpManager::RestoreDatas:  allSuccess(%s)\n", any ? "true" : "false");
    return any;
}

void DumpManager::allocate(uint32_t discrets, uint32_t analogs, uint32_t devices)
{
    // One clock reading serves all six kinds; appParams holds one record whatever the counts.
    TTime now{0, 0};
    TimeGet(&now);
    appParams.allocate(1, now);
    discretParams.allocate(discrets, now);
    discretState.allocate(discrets, now);
    analogParams.allocate(analogs, now);
    analogValue.allocate(analogs, now);
    deviceParams.allocate(devices, now);
}

void DumpManager::DumpDatas(const TTime& now)
{
    for (ParamsSaver* kind : {&discretParams, &analogParams, &appParams, &deviceParams, &discretState, &analogValue})
        kind->dumpIfChanged(now);
}

} // namespace norik
