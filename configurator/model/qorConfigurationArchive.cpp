// The controllers that archive signals on an archive node of the substation.
#include "model/qorConfiguration.h"

#include "controller/qorController.h"

namespace pellimor {

void qorConfiguration::addArchivingController(qorController* controller)
{
    if (!controller || !controller->isLocalNode() || controller->acceptsTimeSync())
        return;
    m_archivingControllers.insert(controller);
}

} // namespace pellimor
