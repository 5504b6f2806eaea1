// The step after the last sheet: every controller post-processed in its fixed order (the nodes the model holds
// first, then the operator station, the main node and the nodes made meanwhile), the dictionaries document
// completed with the kept-back objects and the user dictionaries, and every controller's catalogue closed.
#include "model/qorConfiguration.h"

#include "controller/qorController.h"

namespace pellimor {

namespace {

// The controllers of the current map whose address the snapshot does not hold: the nodes made since it was taken.
std::map<int, qorController*> newControllers(const std::map<int, qorController*>& snapshot,
                                             const std::map<int, qorController*>& current)
{
    std::map<int, qorController*> made;
    for (const auto& [address, controller] : current) {
        if (!snapshot.count(address))
            made.emplace(address, controller);
    }
    return made;
}

} // namespace

void qorConfiguration::buildSystemSignals()
{
    std::map<int, qorController*> snapshot = m_controllersByAddress;
    for (const auto& [address, controller] : snapshot) {
        if (controller != m_defaultController && controller != m_operatorStation)
            controller->postProcess();
    }
    for (const auto& [address, controller] : newControllers(snapshot, m_controllersByAddress))
        controller->postProcess();
    snapshot = m_controllersByAddress;

    addAlarmSignals();
    if (m_operatorStation) {
        m_operatorStation->processEquipSignals();
        m_operatorStation->appendPosters();
        m_operatorStation->postProcess();
    }

    exportDeferredObjects();
    exportUserDictionaries();

    if (m_defaultController)
        m_defaultController->postProcess();
    for (const auto& [address, controller] : newControllers(snapshot, m_controllersByAddress))
        controller->postProcess();

    for (const auto& [id, controller] : m_controllersById)
        controller->processControllerLinks();
}

} // namespace pellimor
