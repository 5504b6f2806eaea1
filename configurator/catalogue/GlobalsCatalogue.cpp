// Locating, loading and reloading the catalogue, and the maps built from its documents.
//
// A load builds a complete new catalogue beside the one in force and puts it in place only when it succeeded, so
// that a missing or broken base file never leaves half a catalogue behind. A component description file that
// cannot be loaded keeps the description it had in the catalogue in force (when it had one), is reported, and
// makes the next run load the catalogue again, so the problem is seen on every run until the file is mended.
#include "catalogue/GlobalsState.h"

#include "catalogue/Messages.h"
#include "kernel/Cfgbuginspector.h"

#include "platform/text/Format.h"
#include "platform/win/Folders.h"
#include "platform/win/Notifier.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"

#include <exception>
#include <functional>

namespace pellimor::Globals {

namespace fs = std::filesystem;
namespace win = platform::win;
using platform::text::FormatArg;

namespace {

constexpr const char* kTaskDirKey = "SOFTWARE\\QOR\\TolvaneCfg\\Root";
constexpr const char* kTaskDirValue = "TaskDir";
constexpr const char* kRootKey = "SOFTWARE\\QOR";
constexpr const char* kRootValue = "RootDir";
constexpr const char* kTaskModuleFile = "taskmoduleQOR.xml";
constexpr const char* kTaskListFile = "tasks.xml";
constexpr const char* kSettingsFolder = "Настройки";
constexpr const char* kDefaultBinFolder = "C:\\Program Files\\QOR\\BIN\\";
// The registry's values are read as into a caller's buffer of this many bytes; a longer value is unreadable.
constexpr std::size_t kRegistryBuffer = 256;

int s_useCount = 0;
std::unique_ptr<State> s_state;

bool endsWithSeparator(std::string_view text)
{
    return !text.empty() && (text.back() == '\\' || text.back() == '/');
}

// The text of the folder, ending in a separator.
std::string folderText(const fs::path& folder)
{
    std::string text = folder.string();
    if (!endsWithSeparator(text))
        text += '/';
    return text;
}

void showError(const std::string& text, std::string_view title)
{
    win::notifier().messageBox(text, std::string(title), win::BoxIcon::Error, win::BoxButtons::Ok);
}

// Logs a message of the catalogue as an error tied to no row and shows it in an error box.
void reportComponentFile(const platform::text::Message& message, std::initializer_list<FormatArg> args,
                         std::string_view title)
{
    const auto formatted = platform::text::formatMessage(message, args);
    logError(kStatusProblem, formatted.text);
    showError(formatted.text, title);
}

// Step 1 to 6 of the base-file load, into `loaded`; the catalogue in force is not touched.
bool loadBaseFiles(LoadedCatalogue& loaded)
{
    const win::Registry registry;
    const auto taskDir = registry.readString(win::Hive::LocalMachine, kTaskDirKey, kTaskDirValue, kRegistryBuffer);
    if (!taskDir) {
        logError(kStatusProblem, std::string(msg::kNotInstalled) + " В реестре <" + registry.file().string() +
                                     "> нет значения HKEY_LOCAL_MACHINE\\" + kTaskDirKey + "\\" + kTaskDirValue + ".");
        return false;
    }
    loaded.taskFolder = win::registryFolder(*taskDir);
    loaded.taskModulePath = (loaded.taskFolder / kTaskModuleFile).string();
    loaded.taskListPath = (loaded.taskFolder / kTaskListFile).string();

    for (const std::string* path : {&loaded.taskModulePath, &loaded.taskListPath}) {
        if (!win::fileExists(*path)) {
            logError(kStatusProblem, msg::SYS_CRITICAL_CORRUPED_VELIRON_P1, {*path});
            return false;
        }
    }
    // Every value of the base description is read as it is loaded: one of the wrong kind stops the load here, naming
    // the file, rather than a run that is under way when the value is first asked for.
    try {
        loaded.baseTaskModule = loadTaskModuleDocument(loaded.taskModulePath);
        if (loaded.baseTaskModule)
            checkValues(*loaded.baseTaskModule);
    } catch (...) {
        logError(kStatusProblem, msg::SYS_CRITICAL_BLOCKED_VELIRON_P1, {loaded.taskModulePath});
        throw;
    }
    try {
        loaded.taskList = loadTasksDocument(loaded.taskListPath);
    } catch (...) {
        logError(kStatusProblem, msg::SYS_CRITICAL_BLOCKED_VELIRON_P1, {loaded.taskListPath});
        throw;
    }
    if (loaded.baseTaskModule && loaded.taskList)
        return true;
    if (!loaded.baseTaskModule)
        logError(kStatusProblem, msg::SYS_CRITICAL_BLOCKED_VELIRON_P1, {loaded.taskModulePath});
    if (!loaded.taskList)
        logError(kStatusProblem, msg::SYS_CRITICAL_BLOCKED_VELIRON_P1, {loaded.taskListPath});
    return false;
}

// The components' own description files that tasks.xml lists, in its order. A file that fails keeps the root it
// had in the catalogue in force, if any.
void loadComponentDescriptions(LoadedCatalogue& loaded, const LoadedCatalogue& previous)
{
    auto modules = loaded.taskList->get_taskmoduleList();
    for (int i = 0; i < modules->count(); ++i) {
        auto module = modules->item(i);
        const std::string name = module->get_ModulName();
        const std::string folder = module->get_ModulSrcDir();
        // The separator is always inserted; a folder that is not absolute lies in the task folder.
        fs::path file = win::toPath(folder + "\\" + name + ".xml");
        if (file.is_relative())
            file = loaded.taskFolder / file;
        const std::string path = file.string();

        _diTaskModule root;
        if (!win::fileExists(file)) {
            reportComponentFile(msg::ERROR_COMPONENT_FILE_MISSING_P2, {name, folder}, msg::kComponentFileMissingTitle);
        } else {
            try {
                _diTaskModule read = loadTaskModuleDocument(file);
                if (!read) // a document of another kind
                    reportComponentFile(msg::ERROR_COMPONENT_FILE_BROKEN_P1, {path}, msg::kComponentFileBrokenTitle);
                else
                    checkValues(*read);
                root = read;
            } catch (const std::exception& e) {
                reportComponentFile(msg::ERROR_COMPONENT_FILE_BROKEN_P2, {path, std::string(e.what())},
                                    msg::kComponentFileBrokenTitle);
            } catch (...) {
                reportComponentFile(msg::ERROR_COMPONENT_FILE_BROKEN_P1, {path}, msg::kComponentFileBrokenTitle);
            }
        }
        if (!root) {
            loaded.failedComponentFiles.insert(path);
            const auto kept = previous.componentFiles.find(path);
            if (kept == previous.componentFiles.end())
                continue;
            root = kept->second;
        }
        loaded.componentFiles.emplace(path, root);
        loaded.componentDescriptions.push_back(root);
    }
}

// Every task element in the order of the passes: the base description's, then those of the components' own
// files; excluded names are skipped. `ownFile` tells where the element stands.
void forEachTask(const LoadedCatalogue& loaded, const std::function<void(const _diTask&, bool ownFile)>& visit)
{
    const auto& excluded = state().excludedTasks;
    auto walk = [&](const _diTaskModule& root, bool ownFile) {
        auto tasks = root->get_tasklist();
        for (int i = 0; i < tasks->count(); ++i) {
            auto task = tasks->item(i);
            if (!excluded.contains(task->get_Name()))
                visit(task, ownFile);
        }
    };
    walk(loaded.baseTaskModule, false);
    for (const auto& root : loaded.componentDescriptions)
        walk(root, true);
}

void checkTaskCaptions(const LoadedCatalogue& loaded)
{
    std::set<std::string> captions;
    forEachTask(loaded, [&](const _diTask& task, bool) {
        const std::string caption = task->get_Caption();
        if (!captions.insert(caption).second)
            logError(kStatusProblem, msg::SYSERR_QORTASKS_COMP_CAPT_ALREADY_DEFINED_P1, {caption});
    });
}

void loadTasksByName(LoadedCatalogue& loaded)
{
    forEachTask(loaded, [&](const _diTask& task, bool ownFile) {
        const std::string name = task->get_Name();
        if (!loaded.tasksByName.emplace(name, task).second) {
            logError(kStatusProblem, msg::SYSERR_COMPONENT_ALREADY_DEFINED_P2, {"Globals::loadTasksByName", name});
            return;
        }
        if (ownFile)
            loaded.ownFileTasks.insert(name);
    });
}

void loadDictionaryList(LoadedCatalogue& loaded)
{
    auto dictionaries = loaded.baseTaskModule->get_dictionarylist();
    for (int i = 0; i < dictionaries->count(); ++i) {
        auto dictionary = dictionaries->item(i);
        loaded.dictionaryNodes.emplace(dictionary->get_ID(), dictionary);
    }
}

void loadTasksIDs(LoadedCatalogue& loaded)
{
    forEachTask(loaded, [&](const _diTask& task, bool) {
        const std::string name = task->get_Name();
        if (!loaded.taskIDs.emplace(name, task->get_ID()).second)
            logError(kStatusProblem, msg::SYSERR_COMPONENT_ALREADY_DEFINED_P2, {"Globals::loadTasksIDs", name});
    });
}

void loadDevClasses(LoadedCatalogue& loaded)
{
    auto classes = loaded.baseTaskModule->get_devclasslist();
    for (int i = 0; i < classes->count(); ++i) {
        auto devclass = classes->item(i);
        loaded.devClasses[devclass->get_TaskID()].node = devclass; // a later class of the same TaskID wins
    }
}

} // namespace

State& state()
{
    if (!s_state) {
        s_state = std::make_unique<State>();
        s_state->excludedTasks = {"server61850"};
        s_state->excludedDictionaries = {4, 5, 24};
    }
    return *s_state;
}

void initializeUnit()
{
    if (s_useCount++ == 0)
        state();
}

void finalizeUnit()
{
    if (s_useCount > 0 && --s_useCount == 0)
        s_state.reset();
}

namespace {

// The unit is initialised when the program starts and finalised when it ends.
struct StartUp {
    StartUp() { initializeUnit(); }
    ~StartUp() { finalizeUnit(); }
} s_startUp;

} // namespace

std::string readBinFolder()
{
    const win::Registry registry;
    const auto root = registry.readString(win::Hive::LocalMachine, kRootKey, kRootValue, kRegistryBuffer);
    if (!root)
        return kDefaultBinFolder;
    return folderText(win::registryFolder(*root) / "BIN");
}

bool loadCatalogue()
{
    State& s = state();
    if (s.catalogueLoaded)
        return true;
    LoadedCatalogue loaded;
    if (!loadBaseFiles(loaded))
        return false;
    loaded.binFolder = readBinFolder();
    loadComponentDescriptions(loaded, s.catalogue);
    checkTaskCaptions(loaded);
    loadTasksByName(loaded);
    loadDictionaryList(loaded);
    loadTasksIDs(loaded);
    loadDevClasses(loaded);

    // What the records of the previous catalogue were built from may have changed: versions and dictionaries
    // are read again from the new documents when they are next asked for.
    s.catalogue = std::move(loaded);
    // The times of the files this catalogue was read from: the change test compares with them.
    s.taskModuleTime = win::lastWriteTime(win::toPath(s.catalogue.taskModulePath)).value_or(0);
    s.taskListTime = win::lastWriteTime(win::toPath(s.catalogue.taskListPath)).value_or(0);
    s.componentFileTimes.clear();
    for (const auto& [path, root] : s.catalogue.componentFiles)
        s.componentFileTimes[path] = win::lastWriteTime(win::toPath(path)).value_or(0);
    s.taskVersions.clear();
    s.textToCode.clear();
    s.codeToText.clear();
    s.catalogueLoaded = true;
    return true;
}

bool catalogueChanged()
{
    State& s = state();
    auto recordTimes = [&s]() {
        bool changed = fileChanged(s.catalogue.taskModulePath, s.taskModuleTime);
        changed = fileChanged(s.catalogue.taskListPath, s.taskListTime) || changed;
        for (auto& [path, time] : s.componentFileTimes)
            changed = fileChanged(path, time) || changed;
        return changed;
    };
    if (s.catalogueLoaded) {
        const bool changed = recordTimes();
        if (changed || !s.catalogue.failedComponentFiles.empty())
            s.catalogueLoaded = false;
    } else {
        loadCatalogue();
        recordTimes();
    }
    return !s.catalogueLoaded;
}

bool fileChanged(const std::string& path, std::int64_t& storedTime)
{
    const auto time = win::lastWriteTime(win::toPath(path));
    if (!time) {
        if (storedTime == 0)
            return false;
        storedTime = 0;
        return true;
    }
    if (*time == storedTime)
        return false;
    storedTime = *time;
    return true;
}

void findSettingsFile(std::string& storedPath, std::string_view fileName)
{
    if (!storedPath.empty() && win::fileExists(win::toPath(storedPath)))
        return;
    storedPath.clear();
    const fs::path base = programFolder();
    std::string lookedAt;
    for (const fs::path& candidate : {base / kSettingsFolder / fileName, base / fileName, base / ".." / fileName}) {
        if (win::fileExists(candidate)) {
            storedPath = candidate.lexically_normal().string();
            return;
        }
        lookedAt += "\n" + candidate.lexically_normal().string();
    }
    showError("Файл  \"" + std::string(fileName) + "\"  не найден. Искали:" + lookedAt, msg::kLoadErrorTitle);
}

void showBadFile(const std::string& path, const std::string& detail)
{
    showError(std::string(msg::kBadFilePrefix) + "\"" + path + "\"" +
                  (detail.empty() ? std::string(".") : "\n\n" + detail),
              msg::kLoadErrorTitle);
}

const std::string& binFolder()
{
    return state().catalogue.binFolder;
}

fs::path programFolder()
{
    const State& s = state();
    return s.programFolder ? *s.programFolder : win::programFolder();
}

void setProgramFolder(fs::path folder)
{
    state().programFolder = std::move(folder);
}

int getTaskID(std::string_view componentName)
{
    const auto& ids = state().catalogue.taskIDs;
    const auto it = ids.find(componentName);
    return it == ids.end() ? 0 : it->second;
}

Counts counts()
{
    const LoadedCatalogue& c = state().catalogue;
    Counts result;
    result.components = c.tasksByName.size();
    result.componentFiles = c.componentDescriptions.size();
    result.dictionaries = c.dictionaryNodes.size();
    result.deviceClasses = c.devClasses.size();
    for (const auto& [name, task] : c.tasksByName) {
        int tables = 0; // of the last version marked Current, as the catalogue activates it
        for (int i = 0; i < task->count(); ++i) {
            auto version = task->item(i);
            if (version->get_Current())
                tables = version->get_taskconfig()->get_tablelist()->count();
        }
        result.tables += static_cast<std::size_t>(tables);
    }
    return result;
}

const _mapString_diTask& tasksByName()
{
    return state().catalogue.tasksByName;
}

const std::set<std::string, std::less<>>& ownFileTasks()
{
    return state().catalogue.ownFileTasks;
}

const std::map<std::string, TaskVersionsList, std::less<>>& taskVersions()
{
    return state().taskVersions;
}

} // namespace pellimor::Globals
