// The step after the last sheet: what no workbook row describes and only the whole model can decide. The operator
// signals, the members of group generalised signals, the link and switch diagnostics, the e-mail alarm triggers,
// the archive clients and COMTRADE transfer, the dictionaries document's kept-back objects and user dictionaries,
// every controller's post-processing in its fixed order (generated nodes included), the retranslation builds, the
// controller links, the free archive space and, last, the retranslation errors that only the lines could decide.
#include "model/qorConfiguration.h"

#include "catalogue/Cfgdefs.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "model/ArchiveMessages.h"
#include "model/Messages.h"
#include "vocabulary/SpecialTags.h"

#include <algorithm>
#include <vector>

namespace pellimor {

namespace {

// The link signal of a watching node to controller a is a + 95950.
constexpr int kWatcherLinkBase = 95950;
// The size of an archive node's disk, in megabytes.
constexpr double kArchiveDiskSize = 16384.0;

int networkAddress(const qorController& controller)
{
    return controller.nodeRow().getInteger("#net_address");
}

// Controllers in ascending network address (pointer order says nothing, and the tables should not depend on it).
std::vector<qorController*> byAddress(std::vector<qorController*> controllers)
{
    std::stable_sort(controllers.begin(), controllers.end(), [](const qorController* a, const qorController* b) {
        return networkAddress(*a) < networkAddress(*b);
    });
    return controllers;
}

std::vector<qorController*> archiveNodes(const qorConfiguration& model)
{
    std::vector<qorController*> nodes;
    for (const auto& [node, clients] : model.m_archiveClients)
        nodes.push_back(node);
    return byAddress(std::move(nodes));
}

// The controller whose row carries "$AdjToLinkContr", in address order; null when none was chosen.
qorController* linkAdjacentController(const qorConfiguration& model)
{
    for (const auto& [address, controller] : model.m_controllersByAddress) {
        if (controller->nodeRow().count(special::AdjToLinkContr->name))
            return controller;
    }
    return nullptr;
}

bool isKnownSignal(const stSignalData& signal)
{
    return signal.controller || (signal.row && !signal.row->empty());
}

// Step 2: the user-action and sound-acknowledgement signals of the operator station.
void addOperatorSignals(qorConfiguration& model, qorController& station)
{
    struct OperatorSignal {
        const char* name;
        const char* number;
        const char* dictionary;
    };
    static constexpr OperatorSignal kSignals[] = {
        {"Действие пользователя", "99900", "UserRegistration"},
        {"Квитирование/запрет звука", "99991", "KvitSound"},
    };
    for (const OperatorSignal& signal : kSignals) {
        _mapColumnPCell row = station.nodeRow().emptyCopy();
        row.setValue("#signal_type", std::string("BI"));
        row.setValue("#signal_name", std::string(signal.name));
        row.setValue("#signal_globalnum", std::string(signal.number));
        station.registerSignal(row);
        station.appendArchiveRecord(row, 1);
        model.addDictionaryObject(static_cast<std::uint32_t>(row.getNumber("#signal_globalnum")), signal.dictionary, 0,
                                  false, {});
        _mapColumnPCell catalogue = station.nodeRow().deepCopy();
        catalogue.setValue(special::base_master_listtype->name, std::string("521"));
        catalogue.setValue(special::basemaster_typeextrasuffix->name, std::string("_commandWrite"));
        if (model.m_defaultController)
            model.m_defaultController->addToBaseClientCatalog(catalogue, row, 0);
    }
}

// Step 3: every member of a group generalised signal goes to the controller that owns it, as a group row that
// names the group; the owner's post-processing resolves the group from its members.
void distributeGroupMembers(qorConfiguration& model)
{
    for (const auto& [member, groups] : model.m_generalizedUses) {
        const stSignalData& source = model.getSignalData(member);
        if (!isKnownSignal(source)) {
            for (const std::int32_t group : groups) {
                const stSignalData& target = model.getSignalData(group);
                addRowError(msg::ERROR_GROUP_GEN_SIGNAL_NOT_FOUND_P1, {member},
                            target.row ? *target.row : _mapColumnPCell());
            }
            continue;
        }
        if (!source.controller)
            continue;
        for (const std::int32_t group : groups) {
            _mapColumnPCell row;
            row.setValue("#signal_globalnum", group);
            row.setValue("#signal_type", std::string("BI"));
            row.setValue(special::IsGenGroupSignal->name, std::string("true"));
            row.setValue(special::unitedsignalsstatus->name, std::string("true"));
            source.controller->m_generalizedLists[member].push_back(std::move(row));
        }
    }
}

// Step 5: the controllers that archive nowhere are watched by the first archive node, else by the operator station.
void addWatcherLinkDiagnostics(qorConfiguration& model)
{
    qorController* watcher = model.m_archiveNode;
    if (!watcher && operatorStationPresent)
        watcher = model.m_operatorStation;
    if (!watcher)
        return;
    // A client of the watching archive node is watched by it as its archive client (addArchiveClients): watched here
    // too, it would be listed twice in the watcher's device table, dictionary and archive.
    const auto watchedAsClient = [&model, watcher](qorController* controller) {
        const auto clients = model.m_archiveClients.find(watcher);
        return watcher != model.m_defaultController && clients != model.m_archiveClients.end() &&
               clients->second.count(controller) && !controller->acceptsTimeSync();
    };
    const std::map<int, qorController*> controllers = model.m_controllersByAddress;
    for (const auto& [address, controller] : controllers) {
        if (controller->isLocalControllerNode() && !model.m_archivingControllers.count(controller) &&
            controller != watcher && !watchedAsClient(controller))
            model.addControllerLinkDiagnostics(*watcher, *controller);
    }
    if (!model.m_archiveNode && watcher == model.m_operatorStation) {
        if (qorController* adjacent = linkAdjacentController(model))
            model.addControllerLinkDiagnostics(*adjacent, *watcher);
    }
}

// Step 7: one alarm trigger per e-mail report signal on the node that sends the mails.
void addEmailTriggers(qorConfiguration& model)
{
    qorController* mailer = model.m_compNode;
    if (!mailer)
        return;
    for (const auto& [controller, signals] : model.m_emailReportSignals) {
        _mapColumnPCell catalogue = controller->nodeRow().deepCopy();
        catalogue.setValue(special::base_master_listtype->name, std::string("517"));
        for (const _mapColumnPCell* signal : signals) {
            const std::string name = getSignalFullName(*signal, true);
            _mapColumnPCell trigger;
            trigger.setValue("#signal_type", std::string("BI"));
            trigger.setValue("#signal_globalnum", signal->getNumber("#signalglobalnum_base") + 4 - 41);
            trigger.setValue("#signal_name", name + "\\Авария");
            if (mailer != controller)
                mailer->addToBaseClientCatalog(catalogue, trigger, 1);
            trigger.setValue(special::BufferValue1->name, name);
            mailer->appendTableRecord(tables::MailNotify_EventsTriggers, trigger, 1, 0);
        }
    }
}

// Step 8: each archive node serves the nodes that archive on it; nodes that take their time over a line are only
// made reachable.
void addArchiveClients(qorConfiguration& model)
{
    qorController* adjacent = linkAdjacentController(model);
    for (qorController* archive : archiveNodes(model)) {
        if (archive == model.m_defaultController)
            continue;
        const std::set<qorController*>& clients = model.m_archiveClients[archive];
        for (qorController* client : byAddress({clients.begin(), clients.end()})) {
            _mapColumnPCell record = client->nodeRow().deepCopy();
            if (client->acceptsTimeSync()) {
                archive->appendAdjancedController(record);
                continue;
            }
            if (client != archive) {
                model.addControllerLinkDiagnostics(*archive, *client);
                record.setValue(special::LinkDiscretToArcServer->name, networkAddress(*client) + kWatcherLinkBase);
            }
            archive->appendTableRecord(tables::ArchiveClientTCP_IP_CFG_ARC_STORAGE2, record, 1, 0);
        }
        if (adjacent && adjacent->m_origin != kOriginStub)
            model.addControllerLinkDiagnostics(*adjacent, *archive);
    }
}

// Step 14: oscillogram files of FTP-enabled controllers go to their COMTRADE archive node.
void addComtradeTransfer(qorConfiguration& model)
{
    std::set<qorController*> served;
    for (qorController* source : model.m_deviceControllers) {
        const _mapColumnPCell& row = source->nodeRow();
        std::string named = row.getText("#arc_comtrade");
        if (named.empty())
            named = row.getText("#arc_signals");
        qorController* archive = nullptr;
        if (!named.empty()) {
            archive = model.getControllerById(named);
            if (!archive)
                addRowError(msg::ERROR_ARC_CONTR_NOT_FOUND_P1, {named}, row);
            else if (!isArchiveController(archive->nodeRow()))
                addRowError(msg::ERROR_CONTR_ISNT_ARC_CONTROLLER_P1, {named}, row);
        } else {
            archive = model.m_archiveNode;
            if (model.m_archiveClients.size() > 1)
                addRowError(msg::kNoComtradeArchiveNode, row);
        }
        if (!archive || archive == source)
            continue;
        archive->appendAdjancedController(row);
        _mapColumnPCell connection = row;
        archive->appendTableRecord(tables::COMTRADE_Transfer_CFG_CONNECTION, connection, 1, 0);
        if (!served.insert(archive).second)
            continue;
        archive->appendFtpServerRecord();
        _mapColumnPCell period;
        archive->appendTableRecord(tables::COMTRADE_Transfer_CFG_PERIOD, period, 1, 0);
        if (!model.m_subnetRow.empty()) {
            _mapColumnPCell watch = model.m_subnetRow.emptyCopy();
            if (const auto it = model.m_subnetRow.find("#general_ip"); it != model.m_subnetRow.end() && it->second)
                watch.setValue("#general_ip", *it->second);
            archive->appendTableRecord(tables::ComtradeWatch_Config, watch, 1, 0);
        }
    }
}

// Step 21: the free space left on each archive node that others archive on.
void reportArchiveSpace(const qorConfiguration& model)
{
    for (qorController* archive : archiveNodes(model)) {
        const std::set<qorController*>& clients = model.m_archiveClients.at(archive);
        if (clients.size() == 1 && *clients.begin() == archive)
            continue;
        // A node no local node archives on never got a counter: it has no space to report.
        if (!archive->m_archiveFreeSpace)
            continue;
        const double freeSpace = *archive->m_archiveFreeSpace;
        logMessage(msg::kArchiveFreeSpace, {getNodeIdText(*archive), freeSpace, kArchiveDiskSize - freeSpace});
    }
}

} // namespace

std::map<int, qorController*> qorConfiguration::getNewControllers(const std::map<int, qorController*>& snapshot,
                                                                  const std::map<int, qorController*>& current)
{
    std::map<int, qorController*> made = snapshot;
    for (const auto& [address, controller] : current) {
        if (!made.count(address))
            made.emplace(address, controller);
        else
            made.erase(address);
    }
    return made;
}

void qorConfiguration::addDeviceController(qorController* controller)
{
    if (controller &&
        std::find(m_deviceControllers.begin(), m_deviceControllers.end(), controller) == m_deviceControllers.end())
        m_deviceControllers.push_back(controller);
}

void qorConfiguration::buildSystemSignals()
{
    operatorStationPresent = m_operatorStation && m_operatorStation->m_origin == kOriginWorkbook;
    if (operatorStationPresent)
        addOperatorSignals(*this, *m_operatorStation);
    distributeGroupMembers(*this);
    if (m_operatorStation)
        m_operatorStation->appendSambaShareRecords();
    addWatcherLinkDiagnostics(*this);
    buildSwitchDiagnostics();
    addEmailTriggers(*this);
    addArchiveClients(*this);

    // First pass: every node but the main node and the operator station, which come after their own steps.
    std::map<int, qorController*> snapshot = m_controllersByAddress;
    for (const auto& [address, controller] : snapshot) {
        if (controller != m_defaultController && controller != m_operatorStation)
            controller->postProcess();
    }
    for (const auto& [address, controller] : getNewControllers(snapshot, m_controllersByAddress))
        controller->postProcess();
    snapshot = m_controllersByAddress;

    if (m_defaultController) {
        for (const auto& [id, controller] : m_controllersById) {
            if (controller->isLocalNode())
                m_defaultController->appendAdjancedController(controller->nodeRow());
        }
    }
    addAlarmSignals();
    if (m_operatorStation) {
        m_operatorStation->processEquipSignals();
        m_operatorStation->appendPosters();
        m_operatorStation->postProcess();
    }
    for (const auto& [id, controller] : m_controllersById)
        controller->appendNtpServerRecord();
    addComtradeTransfer(*this);
    exportDeferredObjects();
    exportUserDictionaries();
    if (m_defaultController)
        m_defaultController->postProcess();

    // Retranslation builds may make nodes (generated KVR nodes); they are post-processed in the second pass.
    std::vector<qorController*> localNodes;
    for (const auto& [id, controller] : m_controllersById) {
        if (controller->isLocalNode())
            localNodes.push_back(controller);
    }
    for (qorController* controller : localNodes)
        controller->buildRetranslations();
    for (const auto& [address, controller] : getNewControllers(snapshot, m_controllersByAddress))
        controller->postProcess();

    for (const auto& [id, controller] : m_controllersById)
        controller->processControllerLinks();
    reportArchiveSpace(*this);
    // Step 22: the deferred retranslation errors, for the line kinds their directions reach.
    reportRetranslationErrors();
}

} // namespace pellimor
