// Command inputs: the lamps and position inputs of the control key that belongs to a command row. The lamps become
// outputs of the controller, the two key positions its inputs; a row with a key position is marked for automatic
// commands and, in test mode, imitated by the key-lock component.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerTagSets.h"
#include "kernel/ModelState.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

void qorController::processCommandInputs(_mapColumnPCell& row)
{
    for (const stCommandData* lamp : {&g_kpKaLedDescr, &g_kpIndOnDescr, &g_kpIndOffDescr, &g_kpIndBlkDescr})
        processLights(row, false, *lamp);
    // Both positions are tried, whatever the first gives.
    const bool on = createInSignal(row, g_kpKaOnDescr);
    const bool off = createInSignal(row, g_kpKaOffDescr);
    if (!on && !off)
        return;
    row.setValue(special::SignalFlag_AutoCMD->name, std::string("-"));
    _mapColumnPCell imitation = row.emptyCopy();
    imitation.setValue("#signal_globalnum", row.getNumber(makeSourceName("#signal_globalnum")));
    if (settingsWord & kSettingTestMode)
        appendTableRecord(tables::NORIK_KPLock_Imitate, imitation, 1, 0);
}

} // namespace pellimor
