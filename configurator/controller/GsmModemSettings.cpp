/*
 * Gathers the three APN settings through readProgramSetting, which fills in the defaults.
 */
#include "controller/GsmModemSettings.h"

namespace pellimor {

GsmApnSettings readGsmApnSettings()
{
    return {readProgramSetting(kGsmApnHost), readProgramSetting(kGsmApnUser), readProgramSetting(kGsmApnPassword)};
}

} // namespace pellimor
