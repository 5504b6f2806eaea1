#include "app/RunPipeline.h"

#include "app/RunTray.h"
#include "app/ShellMessages.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/LogSink.h"
#include "kernel/mapColumnPCell.h"
#include "xml/XMLErrors.h"

#include "platform/excel/AutomationError.h"
#include "platform/text/Format.h"
#include "platform/win/Folders.h"
#include "platform/win/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace pellimor {

namespace {

using platform::text::FormatArg;
using platform::text::Message;
using platform::win::BalloonKind;

std::string text(const Message& message, std::initializer_list<FormatArg> args = {})
{
    return platform::text::formatMessage(message, args).text;
}

void balloon(const Message& title, const std::string& body, BalloonKind kind)
{
    showTrayBalloon(title.text, body, kind);
}

void balloon(const Message& title, const Message& body, BalloonKind kind)
{
    balloon(title, std::string(body.text), kind);
}

// An empty line in the log pane, without date and time.
void logEmptyLine()
{
    if (LogSink* sink = logSink())
        sink->appendLine(std::string());
}

// Deletes the run's temporary dicts.xml when the run leaves the post-processing, on every path.
class ScopedFileDeleter {
public:
    explicit ScopedFileDeleter(std::string path) : m_path(std::move(path)) {}
    ~ScopedFileDeleter() { deleteNow(); }
    void deleteNow() { platform::win::deleteFile(platform::win::toPath(m_path)); }
    ScopedFileDeleter(const ScopedFileDeleter&) = delete;
    ScopedFileDeleter& operator=(const ScopedFileDeleter&) = delete;

private:
    std::string m_path;
};

// Why a file or a folder could not be written, in words, the system's own text after them in parentheses.
std::string reasonInWords(const platform::win::FileStaging::Failure& failure)
{
    // A finding of the program's own (a source that is no regular file, say) is its text alone.
    if (failure.status.code == 0)
        return failure.status.text;
    std::string_view words = msg::kReasonOther;
    switch (failure.status.code) {
    case EACCES:
    case EPERM:
        words = failure.folder ? msg::kReasonFolderProtected : msg::kReasonFileProtected;
        break;
    case EROFS:
        words = msg::kReasonReadOnlyDisk;
        break;
    case ENOSPC:
        words = msg::kReasonDiskFull;
        break;
    case EDQUOT:
        words = msg::kReasonQuota;
        break;
    case ENOENT:
        words = msg::kReasonMissing;
        break;
    case ENOTDIR:
        words = msg::kReasonFileInTheWay;
        break;
    case EISDIR:
        words = msg::kReasonFolderInTheWay;
        break;
    default:
        break;
    }
    return std::string(words) + " (" + platform::win::systemErrorText(failure.status.code) + ")";
}

// A run's files and folders are the user's: a relative path lies in the folder the program was started from, never
// in the program's own folder, which the run makes current to find its description files.
std::string anchored(const std::string& path)
{
    const std::filesystem::path start = platform::win::startFolder();
    if (path.empty() || start.empty() || platform::win::toPath(path).is_absolute())
        return path;
    return (start / platform::win::toPath(path)).lexically_normal().string();
}

} // namespace

RunPipeline::RunPipeline(RunDecoder& decoder, const BreakFlag& breakByte, bool checkOnly, bool generate61850,
                         ImportStatus& importStatus, ConfiguratorProgram::Timing timing)
    : m_decoder(decoder), m_breakByte(breakByte), m_checkOnly(checkOnly), m_generate(generate61850),
      m_importStatus(importStatus), m_timing(timing)
{
}

RunOutcome RunPipeline::run(const RunPaths& given)
{
    const RunPaths paths{anchored(given.workbook), anchored(given.projectFolder), anchored(given.modelFolder),
                         anchored(given.workstationFolder)};
    RunOutcome outcome;
    if (!m_decoder.initialized())
        return outcome;
    outcome.kind = RunOutcome::Failed;

    try {
        m_decoder.createModel(m_checkOnly, m_generate);
        m_decoder.setModelPath(paths.modelFolder);
        m_decoder.setWorkbookPath(paths.workbook);
        m_workbook = paths.workbook;
        m_projectFolder = paths.projectFolder;
        m_decoder.setWorkstationProjectPath(paths.workstationFolder);
        const bool build = !m_checkOnly && !m_generate;
        if (m_decoder.setProjectPath(paths.projectFolder) && (!build || checkConfiguratorClosed()))
            body(paths, outcome);
    } catch (...) {
        // What escapes before the workbook is opened goes to the worker's edge; the run still ends cleanly.
        endOfRun();
        throw;
    }
    endOfRun();
    if (m_outputFailed)
        outcome.kind = RunOutcome::Failed;
    outcome.status = m_status;
    outcome.workbookNotSaved = m_workbookNotSaved;
    return outcome;
}

bool RunPipeline::checkConfiguratorClosed()
{
    if (!m_configurator)
        m_configurator = std::make_unique<ConfiguratorProgram>(m_decoder.binFolder(), m_importStatus, m_timing);
    return m_configurator->checkClosed(m_breakByte);
}

void RunPipeline::body(const RunPaths& paths, RunOutcome& outcome)
{
    FailureKind failure = FailureKind::None;
    try {
        balloon(msg::INFO_OPEN_TITLE, msg::INFO_OPEN_XLS, BalloonKind::Info);
        logMessage(msg::INFO_OPEN_XLS);
        if (!m_decoder.openWorkbook(paths.workbook)) {
            balloon(msg::ERROR_OPEN_XLS_TITLE, paths.workbook, BalloonKind::Error);
            return;
        }
        if (broken())
            return;
        logMessage(m_checkOnly ? msg::INFO_TEST_STARTED_P1 : msg::INFO_START_COMPILE_P1, {paths.workbook});
        m_decoder.hideExcel();
        if (RunTrayIcon* icon = s_runTrayIcon.load())
            icon->startAnimation();

        // The readers: Description, Unit, Devices (with Client61850), Interface, ConfigRoutes, Equipments, Alarms,
        // Oscillograms, Dicts, Sensors, EmailNotify, Server61850, Signals.
        m_decoder.readSheets();
        m_decoder.restoreHiddenColumns();
        if (broken()) {
            callExcelLogged(&RunDecoder::showExcel, "show");
            return;
        }

        balloon(msg::INFO_POSTPROCESS_TITLE, msg::INFO_POSTPROCESS_TEXT, BalloonKind::Info);
        logMessage(msg::INFO_POSTPROCESS);
        const std::string workFolder = m_decoder.workFolder();
        const std::string dictsPath = platform::win::joinPath(workFolder, "dicts.xml").string();
        ScopedFileDeleter dictsDeleter(dictsPath);
        m_decoder.setCurrentRow(0);
        m_decoder.buildSystemSignals();
        if (m_checkOnly)
            balloon(msg::INFO_CHECK_CFG_TITLE, msg::INFO_CHECK_CFG_TEXT, BalloonKind::Info);
        else
            balloon(msg::INFO_PROCESS_CFG_TITLE, msg::INFO_PROCESS_CFG_TEXT, BalloonKind::Info);
        if (broken()) {
            callExcelLogged(&RunDecoder::showExcel, "show");
            return;
        }

        // Only this run's out.xml may reach the configurator: a build removes an earlier run's file before it
        // writes its own, and when that file cannot go, the configurator is not started on it. A check writes no
        // file and leaves the last build's one where it is.
        const bool build = !m_checkOnly && !m_generate;
        std::string startError;
        if (!m_generate) {
            const auto outPath = platform::win::joinPath(workFolder, "out.xml");
            if (build) {
                if (const platform::win::Status removed = platform::win::deleteFile(outPath); !removed)
                    startError = removed.text;
            }
            try {
                m_decoder.saveConfigurationXml(outPath.string(), m_checkOnly);
            } catch (const EXMLSaveError& e) {
                // A full disk, say: there is nothing to import, but the row errors found are still written back.
                logError(kStatusProblem, e.what());
                startError = e.what();
            }
        }

        if (build && !startError.empty())
            logMessage(msg::ERROR_CONFIGURATOR_NOT_STARTED_P1, {startError});
        else if (build && checkConfiguratorClosed()) {
            m_configuratorStarted = m_configurator->start(workFolder, startError);
            if (m_configuratorStarted)
                logMessage(msg::INFO_IMPORT_STARTED);
            else
                logMessage(msg::ERROR_CONFIGURATOR_NOT_STARTED_P1, {startError});
        }

        // The model's files are staged with the project's own: none is in place before all are written.
        if (build && !paths.modelFolder.empty() &&
            m_decoder.outputFiles().createFolders(platform::win::toPath(paths.modelFolder))) {
            m_decoder.processModelXmlFile();
            m_decoder.saveDictionariesXml(dictsPath);
            m_modelDllFolder = paths.modelFolder;
        }

        const std::string mailNode = m_decoder.mailNodeId();
        g_lstCellValues->clear();
        m_status = errorStatus();
        if (m_status & kStatusRowError) {
            balloon(msg::WARNING_WRITE_ERRORS_TITLE, msg::WARNING_WRITE_ERRORS_TEXT, BalloonKind::Warning);
            logMessage(msg::WARNING_WRITE_ERRORS);
        }
        m_writeBackStarted = true;
        bool written = false;
        try {
            m_decoder.writeErrorsToWorkbook();
            written = true;
        } catch (const platform::excel::AutomationError& e) {
            // The errors were found but cannot go into this workbook (its errors column cannot be inserted, say):
            // the run goes on, saves nothing, and its last line says why.
            logError(kStatusProblem, std::string(msg::kExcelErrorPrefix) + e.what());
            m_failureText = e.what();
        }
        // A write-back cut short by the break is not saved, nor is anything else the run changed.
        if (broken())
            return;
        m_writeBackDone = written;
        m_decoder.showExcel();
        m_decoder.reset();
        if (!(m_status & kStatusRowError))
            callExcelLogged(&RunDecoder::afterParse, "afterParse");

        m_finalFlags = BalloonKind::Info;
        if (m_status & kStatusRowError) {
            m_finalFlags = BalloonKind::Warning;
            m_finalText = msg::WARNING_XLS_ERRORS.text;
        } else if (m_status & kStatusProblem) {
            m_finalFlags = BalloonKind::Error;
            m_finalText = msg::ERROR_SETTINGS_PROBLEMS.text;
        }

        if (m_checkOnly) {
            m_finalTitle = msg::INFO_CHECK_DONE_TITLE.text;
            if (m_status == 0)
                balloon(msg::INFO_CHECK_DONE_TITLE, msg::INFO_CHECK_NO_ERRORS, BalloonKind::Info);
            logMessage(msg::INFO_CHECK_DONE);
            outcome.kind = RunOutcome::Completed;
            return;
        }
        if (m_generate) {
            balloon(msg::INFO_GENERATE_DONE_TITLE, msg::INFO_GENERATE_DONE, BalloonKind::Info);
            logMessage(msg::INFO_GENERATE_DONE);
            outcome.kind = RunOutcome::Completed;
            return;
        }
        importWait(paths.projectFolder, mailNode, dictsPath, outcome);
    } catch (const platform::excel::AutomationError& e) {
        logError(kStatusProblem, std::string(msg::kExcelErrorPrefix) + e.what());
        failure = FailureKind::Excel;
        m_failureText = e.what();
    } catch (const std::exception& e) {
        m_failureText = e.what();
        const bool excel = std::strstr(e.what(), msg::kDispatchConversion.data()) != nullptr;
        logError(kStatusProblem, std::string(excel ? msg::kExcelErrorPrefix : msg::kSystemErrorPrefix) + e.what());
        failure = excel ? FailureKind::Excel : FailureKind::Program;
    } catch (...) {
        logError(kStatusProblem, msg::kUnhandledException);
        failure = FailureKind::Program;
    }
    if (failure == FailureKind::None)
        return;

    outcome.kind = RunOutcome::Failed;
    // What a run cut short by a fault had staged is never put in place.
    m_decoder.outputFiles().discard();
    m_outputPlaced = true;
    if (const int row = m_decoder.currentRow(); row > 0)
        logMessage(msg::ERROR_ROW_P1, {row});
    callExcelLogged(&RunDecoder::showExcel, "show");
    if (failure == FailureKind::Program) {
        balloon(msg::ERROR_PROGRAM_TITLE, msg::ERROR_PROGRAM_TEXT, BalloonKind::Error);
    } else {
        logMessage(msg::ERROR_EXCEL_LOG);
        balloon(msg::ERROR_EXCEL_TITLE, msg::ERROR_EXCEL_TEXT, BalloonKind::Error);
    }
}

void RunPipeline::importWait(const std::string& projectFolder, const std::string& mailNode,
                             const std::string& dictsPath, RunOutcome& outcome)
{
    if (broken())
        return;
    if (!m_configuratorStarted) {
        // Not started (still running and not closed, or the start failed): there is nothing to wait for.
        balloon(msg::ERROR_IMPORT_TITLE, msg::ERROR_CONFIGURATOR_NOT_RUNNING, BalloonKind::Error);
        logMessage(msg::INFO_COMPILE_FAILED, {projectFolder});
        logMessage(msg::ERROR_CONFIGURATOR_NOT_RUNNING);
        return;
    }

    logEmptyLine();
    balloon(msg::INFO_IMPORT_TITLE, text(msg::INFO_IMPORT_BALLOON_P1, {m_finalText}), m_finalFlags);
    logMessage(msg::INFO_IMPORT_WAIT);
    const std::optional<std::int32_t> status = m_configurator->waitForImport(m_breakByte);
    if (!status)
        return;

    switch (*status) {
    case ImportStatus::Succeeded:
        if (m_decoder.projectPath().empty()) {
            // The user chose to go on without a project folder: nothing is written at the file system's root.
            logMessage(msg::WARNING_NO_PROJECT_FOLDER);
        } else {
            m_decoder.writeAddonsXml();
            m_decoder.writeCfgFiles(mailNode, dictsPath);
            m_decoder.saveControllerFiles();
        }
        if (!placeOutputFiles(projectFolder))
            break;
        m_finalTitle = msg::INFO_BUILT_TITLE.text;
        balloon(msg::INFO_BUILT_TITLE, text(msg::INFO_END_COMPILE_P1, {projectFolder}), m_finalFlags);
        logMessage(msg::INFO_END_COMPILE_P1, {projectFolder});
        outcome.kind = RunOutcome::Completed;
        break;
    case ImportStatus::Failed:
        balloon(msg::ERROR_IMPORT_FAILED_TITLE, msg::ERROR_IMPORT_FAILED_TEXT, BalloonKind::Error);
        logMessage(msg::INFO_COMPILE_FAILED, {projectFolder});
        logMessage(msg::ERROR_IMPORT_REPORTED);
        break;
    case ImportStatus::Ended:
        balloon(msg::ERROR_CONFIGURATOR_TITLE, msg::ERROR_CONFIGURATOR_ENDED, BalloonKind::Error);
        logMessage(msg::INFO_COMPILE_FAILED, {projectFolder});
        logMessage(msg::ERROR_CONFIGURATOR_ENDED);
        break;
    default:
        balloon(msg::ERROR_IMPORT_TITLE, msg::ERROR_CONFIGURATOR_SILENT, BalloonKind::Error);
        logMessage(msg::INFO_COMPILE_FAILED, {projectFolder});
        logMessage(msg::ERROR_CONFIGURATOR_SILENT);
        break;
    }
}

bool RunPipeline::placeOutputFiles(const std::string& projectFolder)
{
    m_outputPlaced = true;
    platform::win::FileStaging& files = m_decoder.outputFiles();
    if (files.commit()) {
        copyModelDll();
        return true;
    }
    const platform::win::FileStaging::Failure failure = *files.failure();
    files.discard();
    m_outputFailed = true;
    const Message& place = failure.folder ? msg::ERROR_FOLDER_NOT_WRITTEN_P2 : msg::ERROR_FILE_NOT_WRITTEN_P2;
    const std::string what = text(place, {failure.place.string(), reasonInWords(failure)});
    balloon(msg::ERROR_PROJECT_NOT_BUILT_TITLE, msg::ERROR_PROJECT_NOT_BUILT_TEXT, BalloonKind::Error);
    logMessage(msg::ERROR_PROJECT_NOT_BUILT_P2, {projectFolder, what});
    return false;
}

void RunPipeline::copyModelDll()
{
    if (m_modelDllFolder.empty())
        return;
    const auto from = platform::win::joinPath(m_decoder.installFolder(), "Настройки/Model.dll");
    const auto to = platform::win::joinPath(m_modelDllFolder, "Model.dll");
    platform::win::FileStaging copy;
    if (!copy.stageCopy(from, to) || !copy.commit())
        logMessage(msg::ERROR_COPY_MODEL_DLL_P2, {m_modelDllFolder, reasonInWords(*copy.failure())});
}

void RunPipeline::callExcelLogged(void (RunDecoder::*method)(), std::string_view name)
{
    // A failure here is logged and the run goes on.
    const std::string prefix = "MS Excel:  Не удалось выполнить метод IExcel::" + std::string(name) + "()";
    try {
        (m_decoder.*method)();
    } catch (const std::exception& e) {
        logMessage(prefix + ">.  (OLE = " + e.what() + ")");
    } catch (...) {
        logMessage(prefix);
    }
}

void RunPipeline::endOfRun()
{
    // The files of the model and of the project a run wrote are put in place however it ended but by a fault (a
    // build that goes on to the project's own files has placed them already).
    if (!m_outputPlaced)
        placeOutputFiles(m_projectFolder);
    m_importStatus.stop();
    m_decoder.reset();
    // The errors are saved all or nothing: a workbook is saved only after a whole write-back in a run nobody
    // broke. Whatever else holds changes is closed unsaved, so that its file keeps its old bytes. A break that
    // comes once the save has begun finds the run's work done: the saved file is new and whole.
    const bool brokenRun = broken();
    std::vector<RunDecoder::SaveProblem> notSaved;
    if (m_writeBackDone && !brokenRun)
        notSaved = m_decoder.saveChangedWorkbooks();
    std::string why(brokenRun ? msg::kNotSavedBroken : msg::kNotSavedUnfinished);
    if (!brokenRun && !m_failureText.empty())
        why = std::string(msg::kNotSavedFailedPrefix) + m_failureText + std::string(msg::kNotSavedFailedSuffix);
    if (!m_writeBackDone || brokenRun || !notSaved.empty()) {
        for (const std::string& workbook : m_decoder.closeChangedWorkbooks()) {
            const bool reported = std::any_of(notSaved.begin(), notSaved.end(),
                                              [&](const RunDecoder::SaveProblem& p) { return p.workbook == workbook; });
            if (!reported)
                notSaved.push_back({workbook, why});
        }
    }
    // A write-back that stopped before it changed anything still leaves the workbook without the run's errors.
    if (m_writeBackStarted && !m_writeBackDone && notSaved.empty())
        notSaved.push_back({m_workbook, why});
    m_workbookNotSaved = !notSaved.empty();
    if (RunTrayIcon* icon = s_runTrayIcon.load())
        icon->stopAnimation();
    if (brokenRun) {
        logMessage(msg::WARNING_BREAK);
        balloon(msg::WARNING_BREAK_TITLE, msg::WARNING_BREAK_TEXT, BalloonKind::Warning);
    } else if (!m_finalTitle.empty() && (m_status & (kStatusRowError | kStatusProblem))) {
        balloon(Message{"", m_finalTitle}, m_finalText, m_finalFlags);
    }
    // Last, so that the run's last line says that the workbook was not saved, and why.
    for (const RunDecoder::SaveProblem& problem : notSaved)
        logMessage(msg::WARNING_WORKBOOK_NOT_SAVED_P2, {problem.workbook, problem.reason});
}

} // namespace pellimor
