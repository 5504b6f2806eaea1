#include "model/qorConfiguration.h"

#include "controller/qorController.h"

namespace pellimor {

qorConfiguration::qorConfiguration(bool checkOnly, bool generateOnly)
    : m_bCheckOnly(checkOnly), m_bGenerateOnly(generateOnly)
{
}

qorConfiguration::~qorConfiguration()
{
    for (auto& [nodeId, controller] : m_controllersById) {
        delete controller;
        controller = nullptr;
    }
}

qorController* qorConfiguration::getControllerById(std::string_view nodeId) const
{
    const auto it = m_controllersById.find(nodeId);
    return it == m_controllersById.end() ? nullptr : it->second;
}

// Entry points of the row handlers. Their checks, and what they enter into the model, come with the
// configuration model's own work; until then a row handed here is accepted and not used.

void qorConfiguration::checkSubnets(const _mapColumnPCell&) {}

void qorConfiguration::addSetting(const _mapColumnPCell&, bool) {}

// Makes no node yet, so the Interface sheet finds no controller for its rows.
qorController* qorConfiguration::addController(const _mapColumnPCell&, int)
{
    return nullptr;
}

void qorConfiguration::checkArchiveNodes() {}

void qorConfiguration::addNodeInterfaces() {}

void qorConfiguration::addConfigRoute(const _mapColumnPCell&) {}

void qorConfiguration::addConnection(const _mapColumnPCell&) {}

void qorConfiguration::addAlarm(const _mapColumnPCell&) {}

void qorConfiguration::addOscillogramSignal(const _mapColumnPCell&) {}

void qorConfiguration::addDictionary(const _mapColumnPCell&) {}

void qorConfiguration::addEmailSettings(const _mapColumnPCell&) {}

void qorConfiguration::readSubstationDescription(bool) {}

void qorConfiguration::addControlBlock(const _mapColumnPCell&) {}

void qorConfiguration::addSignal(const _mapColumnPCell&) {}

} // namespace pellimor
