// Analogs without a device channel: a manually entered analog, whose value is not read from a device, and a
// generalised analog, which the runtime computes from other signals by the row's expression. They become the same
// runtime signal, registrations, catalogue entries and limit signals as an analog input, without scale, primary
// value, device binding or input configuration rows.
#include "controller/qorController.h"

#include "controller/ControllerTagSets.h"
#include "kernel/Cfgbuginspector.h"
#include "model/qorConfiguration.h"
#include "platform/text/Numbers.h"
#include "signals/AnalogMessages.h"
#include "signals/PurposeMessages.h"
#include "vocabulary/SpecialTags.h"

#include <algorithm>

namespace pellimor {

void qorController::addManualAnalog(_mapColumnPCell& row)
{
    addAnalogWithoutChannel(row, true);
}

void qorController::addGeneralizedAnalog(_mapColumnPCell& row)
{
    addAnalogWithoutChannel(row, false);
}

void qorController::addAnalogWithoutChannel(_mapColumnPCell& row, bool manual)
{
    if (row.count("#command_type")) {
        addRowError(msg::kAnalogWithPurpose, row);
        // A generalised analog with a purpose is left as it is: nothing of it is made.
        if (!manual)
            return;
        row.erase("#command_type");
    }
    if (!manual && row.count("#generalized_signal_group")) {
        addRowError(msg::kGeneralizedGroupAnalog, row);
        return;
    }
    numberAnalogRow(row);
    m_configuration->addEmailReportSignal(*this, row);
    if (!manual)
        processCommandRow(row, false);

    if (manual) {
        const std::string handle = row.getText(special::Signal_IsHandleSignal->name) == "true" ? "true" : "false";
        if (_mapColumnPCell* stored = publishAnalogSignal(row, &handle, false))
            row.setValue(special::ClassPtr->name, registerHandleRow(stored));
    } else {
        publishAnalogSignal(row, nullptr, false);
    }

    processLights(row, false, g_lampsDescr);
    if (!manual)
        row.setValue(special::unitedsignalsisprocessed->name, std::string("true"));
    m_analogCountLimit = std::max(m_analogCountLimit, row.getInteger("#signal_globalnum") + 50);
}

} // namespace pellimor
