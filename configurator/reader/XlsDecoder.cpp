#include "reader/XlsDecoder.h"

#include "catalogue/Globals.h"
#include "catalogue/cfgEncoder.h"
#include "controller/ControllerTagSets.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/ExitRelease.h"
#include "kernel/ModelState.h"
#include "model/qorConfiguration.h"
#include "reader/Cfgtranslator.h"
#include "reader/Messages.h"

#include "platform/excel/AutomationError.h"
#include "platform/win/Folders.h"
#include "platform/win/Notifier.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"

#include <cerrno>
#include <filesystem>

namespace pellimor {

_mapSheetCodes g_mapSheetCodes;

namespace {

DecoderProcessState s_state;

constexpr std::string_view kDefaultInstallFolder = "C:\\Program Files\\QOR\\Pellimor";

} // namespace

QScopedFileDeleter::~QScopedFileDeleter()
{
    platform::win::deleteFile(platform::win::toPath(m_path));
}

XlsDecoder::XlsDecoder(const BreakFlag* breakByte) : m_pBreak(breakByte)
{
    resetErrors(true);
    m_bInitialized = initialize();
    if (!m_bInitialized)
        return;
    g_mapSheetCodes.clear();
    bindTaskTableFields();

    // The work folder is private to the user: out.xml holds passwords, and nobody else may plant files there. A run
    // without it does nothing: what it writes for itself would land wherever the program happens to work.
    platform::win::FolderFailure failure;
    const auto folder = platform::win::privateTempSubfolder("Pellimor", failure);
    if (!folder) {
        logMessage(msg::SYSERR_CANT_CREATE_WORK_FOLDER_P2, {failure.folder, failure.reason});
        m_bInitialized = false;
        return;
    }
    m_strWorkFolder = folder->string();
}

XlsDecoder::~XlsDecoder()
{
    // The reset deletes the model on every way out of a run; one left here (a run that never got to its reset)
    // is not leaked.
    delete m_pConfiguration;
}

bool XlsDecoder::initialize()
{
    try {
        // Description files are found relative to the program's folder.
        if (const int error = platform::win::setCurrentFolder(platform::win::programFolder()))
            logMessage(std::to_string(static_cast<unsigned>(error)));

        cfgEncoder::setComponentVersionsSource([] {
            std::map<std::string, int, std::less<>> versions;
            componentVersions(versions);
            return versions;
        });

        // All three are asked every time: each records the times it has seen.
        const bool catalogueChanged = Globals::catalogueChanged();
        const bool userChanged = userFileChanged();
        const bool descriptionsChanged = cfgEncoder::descriptionFilesChanged();
        if (catalogueChanged || userChanged || descriptionsChanged)
            s_state.reloadPending = true;

        if (s_state.reloadPending) {
            if (!Globals::loadCatalogue() || !loadUserTranslations() || !cfgEncoder::loadDescriptionFiles())
                return false;
            s_state.reloadPending = false;
            s_state.descriptionsLoaded = true;
        } else if (!s_state.descriptionsLoaded) {
            return false;
        }

        // Done once per process; a step that fails is done again by the next run, changed files or not.
        if (!s_state.firstRunDone) {
            readInstallFolder();
            initControllerTagSets();
            s_state.firstRunDone = true;
        }
        return true;
    } catch (const std::exception& e) {
        platform::win::notifier().messageBox(std::string(msg::kInitializeFailedPrefix) + e.what(), std::string(),
                                             platform::win::BoxIcon::Error, platform::win::BoxButtons::Ok);
        return false;
    }
}

void readInstallFolder()
{
    const platform::win::Registry registry;
    std::optional<std::string> folder =
        registry.readString(platform::win::Hive::LocalMachine, "SOFTWARE\\QOR\\Pellimor", "installDir", 256);
    if (!folder) {
        s_state.installFolder = kDefaultInstallFolder;
        return;
    }
    if (!folder->empty() && (folder->back() == '\\' || folder->back() == '/'))
        folder->pop_back();
    s_state.installFolder = platform::win::registryFolder(*folder).string();
}

DecoderProcessState& decoderProcessState()
{
    return s_state;
}

void XlsDecoder::setConfiguration(qorConfiguration* configuration)
{
    if (configuration != m_pConfiguration)
        delete m_pConfiguration;
    m_pConfiguration = configuration;
}

void XlsDecoder::setRowHandlers(RowHandlers* handlers)
{
    m_handlers = handlers ? handlers : &m_modelHandlers;
}

void XlsDecoder::reset()
{
    m_handlers->resetWorkbookDevices();
    m_nImportWaitMs = 0;

    releaseWithProcess(std::make_unique<_mapSheetRows>(std::move(m_mapSheetRows)));
    m_mapSheetRows.clear();
    m_sheetCodes.clear();
    g_mapSheetCodes.clear();
    m_pTagSet = nullptr;
    m_pSheetRows = nullptr;

    // Columns shown for reading are hidden again whichever way the run ends, a failure included.
    try {
        if (m_range.hasRange())
            m_range.restoreHiddenColumns();
    } catch (const std::exception& e) {
        logError(kStatusProblem, e.what());
    }
    m_range = ICellsRange();

    g_lstCellValues->clear();

    for (_mapCodeTag* tagSet : m_setTagSets)
        resetTagSet(*tagSet);
    m_setTagSets.clear();

    removeRetranslationCodes();

    std::unique_ptr<qorConfiguration> model(m_pConfiguration);
    m_pConfiguration = nullptr;
    // A model kept until the process ends is no longer the run's: no one reaches it through the module-level
    // pointer, as when it is deleted.
    if (processEndsWithRun() && currentConfiguration == model.get())
        currentConfiguration = nullptr;
    releaseWithProcess(std::move(model));
}

void XlsDecoder::removeRetranslationCodes()
{
    // Exactly the codes this run registered: the header texts in lower case, which may hold text before the
    // family prefix; codes the Signals tag set held already were not registered and stay.
    if (_mapCodeTag* signalsSet = codes::signals::tagSet) {
        for (const std::string& code : m_retranslationCodes)
            signalsSet->erase(code);
    }
    m_retranslationCodes.clear();
}

void appendPortInformation(const _mapColumnPCell& row, std::vector<intf_Port_information>& list)
{
    list.push_back({row.getText("#intf_node_id"), row.getText("#intf_type"), row.getText("#intf_num1"),
                    row.getText("#intf_2or_vlan")});
}

void forgetDecoderProcessState()
{
    s_state = DecoderProcessState();
    g_mapSheetCodes.clear();
}

} // namespace pellimor
