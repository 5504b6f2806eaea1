/*
 * Sets up the model of one run, keeps its folders and finds its controllers. The constructor
 * resets the shared state, creates the settings and dictionaries documents, and adds a generated
 * default controller and a stub operator station. The path setters then fill in the folders, with
 * setProjectPath taking the template folder first unless the run is a check. Lookups go through
 * one map by node id and one by address, and the destructor deletes the controllers through the id
 * map.
 */
#include "model/qorConfiguration.h"

#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "model/Messages.h"

#include "platform/win/Folders.h"
#include "platform/win/Notifier.h"
#include "platform/win/Paths.h"

namespace pellimor {

namespace {

// The run's project template folder, in the private temporary folder.
constexpr std::string_view kTemplateFolderName = "cfgProjectTemplate";

} // namespace

qorConfiguration::qorConfiguration(bool checkOnly, bool generateOnly)
    : m_bCheckOnly(checkOnly), m_bGenerateOnly(generateOnly)
{
    // Nothing of an earlier run's workbook reaches this one: the module-level state starts afresh.
    resetModelState();

    // Both documents are created in a check too, because setNorikPath uses them without asking for
    // the mode.
    m_norikSettings = newModuleCfgDocument();
    m_dictionaries = newDictionariesDocument();
    m_norikSettings->ownerDocument()->setAutoIndent(true);
    m_dictionaries->ownerDocument()->setAutoIndent(true);

    if (!m_bCheckOnly) {
        createStandardDictionaries();
        m_norikSettings->get_Units();
        m_norikSettings->get_Connections();
        m_norikSettings->get_Signals();
        m_norikSettings->get_Dicts();
        m_norikSettings->get_Equpments();
    }

    m_defaultControllerRow.setValue("#node_id", std::string("KVR"));
    m_defaultControllerRow.setValue("#descr", std::string("Основной"));
    m_defaultControllerRow.setValue("#controller_type", std::string("KVR"));
    m_defaultControllerRow.setValue("#net_address", 30000);
    // The result can be null, which is why the lock signal below is registered under a test.
    m_defaultController = addController(m_defaultControllerRow, kOriginGenerated);

    if (m_defaultController) {
        _mapColumnPCell lockSignal;
        lockSignal.setValue("#signal_type", std::string("AI"));
        lockSignal.setValue("#signal_globalnum", std::string("50"));
        lockSignal.setValue("#signal_name", std::string("Блокировка на запись"));
        m_defaultController->registerSignal(lockSignal);
    }

    m_stubRow.setValue("#node_id", std::string("FakeKLN_VS_Controller_10042012"));
    m_stubRow.setValue("#descr", std::string("Заглушка"));
    m_stubRow.setValue("#controller_type", std::string("КЛН_ВС"));
    m_stubRow.setValue("#net_address", 100);
    // Created directly instead of through addController, since the destructor deletes the stub
    // apart from the controllers of the map. It is handed the address of m_stubRow, a member that
    // still exists when the destructor's body deletes the station. The origin kOriginStub is what
    // later code tests to tell it from a described station.
    m_operatorStation = new contrKLNVS(this, &m_stubRow, kOriginStub);
    processController(*m_operatorStation);

    // Set at the end, so code called earlier in this constructor does not find this model through
    // the pointer. A newer model takes the pointer over, and deleting the older one then leaves it
    // alone.
    currentConfiguration = this;
    settingsWord = 0;
}

qorConfiguration::~qorConfiguration()
{
    // The operator station is either the model's own stub or a node of the workbook, which the map owns: decide
    // before the map's controllers are gone.
    qorController* ownStub =
        m_operatorStation && m_operatorStation->m_origin == kOriginStub ? m_operatorStation : nullptr;
    // The id map owns its controllers. Setting each entry to null means that a lookup by id during
    // the loop finds null and not a deleted object.
    for (auto& [nodeId, controller] : m_controllersById) {
        delete controller;
        controller = nullptr;
    }
    // Deletion runs through the id map alone; the address map is just emptied.
    m_controllersByAddress.clear();
    delete ownStub;
    m_operatorStation = nullptr;
    // No one reaches a deleted model through the module-level pointer.
    if (currentConfiguration == this)
        currentConfiguration = nullptr;
}

// ---- the run's folders ----

bool qorConfiguration::forceFolder(const std::string& path)
{
    // An empty path fails here, before any folder is created.
    if (path.empty())
        return false;
    return platform::win::createFolderChain(platform::win::toPath(path));
}

bool qorConfiguration::setProjectPath(const std::string& path)
{
    // A check writes no file and makes no folder: it needs no project folder at all.
    if (m_bCheckOnly) {
        std::string folder = path;
        // Removes at most two trailing backslashes: a path ending in three keeps one, and forward
        // slashes stay.
        for (int i = 0; i < 2 && !folder.empty() && folder.back() == '\\'; ++i)
            folder.pop_back();
        projectPath = folder;
        return true;
    }

    // The empty argument selects the private temporary folder. On failure the method ends before
    // projectPath is changed or the project folder is created.
    if (!setTemplatePath(std::string()))
        return false;
    std::string folder = path;
    for (int i = 0; i < 2 && !folder.empty() && folder.back() == '\\'; ++i)
        folder.pop_back();
    if (forceFolder(folder)) {
        projectPath = folder;
        return true;
    }

    // The folder is empty when the path was empty or consisted of no more than two backslashes.
    if (folder.empty())
        logMessage(msg::kNoProjectPath);
    else
        logMessage(msg::SYSERR_CANT_CREATE_PROJECT_PATH_P1, {folder});
    const std::string question =
        std::string(msg::kProjectQuestionPrefix) + "\"" + folder + "\"" + std::string(msg::kProjectQuestionSuffix);
    const platform::win::BoxAnswer answer =
        platform::win::notifier().messageBox(question, std::string(msg::kProjectQuestionTitle),
                                             platform::win::BoxIcon::Warning, platform::win::BoxButtons::YesNo);
    // Any answer but No returns true, although projectPath still has its earlier value here. A
    // true result therefore does not prove that the requested folder exists.
    return answer != platform::win::BoxAnswer::No;
}

bool qorConfiguration::setTemplatePath(const std::string& path)
{
    if (!path.empty()) {
        // templatePath is assigned after the folder has been made, so a failure keeps the earlier
        // value.
        if (!forceFolder(path)) {
            logMessage(msg::SYSERR_CANT_CREATE_TEMPALTE_PATH_P1, {path});
            return false;
        }
        templatePath = path;
        return true;
    }
    // The template folder lies in the user's private temporary folder, as private as it. Without it there is no
    // template folder to take: any stand-in would be a relative path, resolved wherever the program happens to work.
    platform::win::FolderFailure failure;
    // On failure the folder and the reason come back in failure and go into the message.
    const auto folder = platform::win::privateTempSubfolder(kTemplateFolderName, failure);
    if (!folder) {
        logMessage(msg::SYSERR_CANT_CREATE_TEMPALTE_PATH_P2, {failure.folder, failure.reason});
        return false;
    }
    templatePath = folder->string();
    return true;
}

void qorConfiguration::setWorkbookPath(const std::string& workbookFile)
{
    // An empty name keeps the folder of the earlier call, whereas a bare file name sets it to
    // empty.
    if (workbookFile.empty())
        return;
    // Accepts both kinds of slash and cuts at the last one, so data\in/book gives data\in.
    const std::size_t separator = workbookFile.find_last_of("\\/");
    workbookFolder = separator == std::string::npos ? std::string() : workbookFile.substr(0, separator);
}

void qorConfiguration::setModelPath(const std::string& path)
{
    modelPath = path;
}

void qorConfiguration::setWorkstationProjectPath(const std::string& path)
{
    workstationProjectPath = path;
}

void qorConfiguration::setNorikPath(const std::string& path)
{
    // The path is kept here and passed to both documents, so changing norikPath directly would
    // leave them with the old one.
    norikPath = path;
    m_dictionaries->set_ServerPath(path);
    m_norikSettings->set_ServerPath(path);
}

// ---- controllers ----

qorController* qorConfiguration::getControllerById(std::string_view nodeId) const
{
    const auto it = m_controllersById.find(nodeId);
    return it == m_controllersById.end() ? nullptr : it->second;
}

qorController* qorConfiguration::getControllerByAddress(int address) const
{
    const auto it = m_controllersByAddress.find(address);
    return it == m_controllersByAddress.end() ? nullptr : it->second;
}

qorController* qorConfiguration::getRowController(const _mapColumnPCell& row, std::string_view tag) const
{
    // A missing node is reported against the row, with separate messages for an unknown id and an
    // empty one, so a caller that gets null need not report it again.
    const std::string nodeId = row.getText(tag);
    qorController* node = getControllerById(nodeId);
    if (!node) {
        if (!nodeId.empty())
            addRowError(msg::ERROR_CONTROLLER_NAME_NOT_FOUND_P1, {nodeId}, row);
        else
            addRowError(msg::ERROR_NO_NODE_ID, row);
    }
    return node;
}

std::list<qorController*> qorConfiguration::getLocalNodes() const
{
    std::list<qorController*> nodes;
    for (const auto& [address, controller] : m_controllersByAddress) {
        // Each controller in the address map is dereferenced, so the map must not hold null. The
        // list has plain pointers and takes no ownership.
        if (getControllerKind(*controller, false) == 1 && controller->m_localKvrNode)
            nodes.push_back(controller->m_localKvrNode);
    }
    return nodes;
}

} // namespace pellimor
