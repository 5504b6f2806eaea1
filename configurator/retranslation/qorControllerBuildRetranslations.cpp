// The retranslation of a controller after every controller's post-processing: each kept retranslation row builds
// its direction, and a controller that retranslates says so in its system parameters.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

namespace {

// The system parameter that marks a retranslating controller, and its value.
constexpr int kRetranslatesParameter = 20;
constexpr int kRetranslatesValue = 1;

} // namespace

void qorController::buildRetranslations()
{
    for (_mapColumnPCell& row : m_retranslationRows)
        m_configuration->buildRetranslation(this, row);
    if (m_retranslationRows.empty())
        return;
    _mapColumnPCell parameter = nodeRow().emptyCopy();
    parameter.setValue(special::BufferValue1->name, kRetranslatesParameter);
    parameter.setValue(special::BufferValue2->name, kRetranslatesValue);
    appendTableRecord(tables::System_AddParm, parameter, 1, 0);
}

} // namespace pellimor
