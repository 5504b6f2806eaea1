// NORIK's initialisation: reads the node's signal counts and the task's configuration tables, checks them, and
// builds the main class, the devices and the signals with their subscriptions, expressions and extra parameters.
#pragma once

#include "modules/norik/AppComp.h"

namespace norik {

// The version of this build of the module, as the initialisation trace prints it ("2.6F").
inline constexpr uint16_t kNorikVersion = 0x6F;
// The build stamp the traces show; fixed, so that the traces of one version are the same on every build.
inline constexpr const char* kNorikBuildStamp = "Fri Mar 27 15:23:04 2020";

// Runs once, before the task reports its start; a configuration the task cannot use ends it with ObjFatalError.
void NORIK_Init(AppComp& component);

} // namespace norik
