// The catalogue's process-wide state, shared by the units that implement Globals. Not for other callers: they
// use Globals.h.
#pragma once

#include "catalogue/Globals.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace pellimor::Globals {

// What one load of the catalogue builds; a load builds a new one and puts it in place only when it succeeded.
struct LoadedCatalogue {
    _diTaskModule baseTaskModule;        // taskmoduleQOR.xml
    std::shared_ptr<IXMLtasks> taskList; // tasks.xml
    std::string taskModulePath, taskListPath;
    std::filesystem::path taskFolder;
    std::string binFolder;
    _vecTasks componentDescriptions;                     // own description files that loaded, in tasks.xml's order
    std::map<std::string, _diTaskModule> componentFiles; // path -> its root, for the files that loaded
    std::set<std::string> failedComponentFiles;          // paths that were missing or broken
    _mapString_diTask tasksByName;
    _mapStringInt taskIDs;
    _mapIDnDictionary dictionaryNodes;
    _mapIntDevClass devClasses;
    std::set<std::string, std::less<>> ownFileTasks;
};

struct State {
    LoadedCatalogue catalogue;
    bool catalogueLoaded = false;
    std::int64_t taskModuleTime = 0;
    std::int64_t taskListTime = 0;
    std::map<std::string, std::int64_t> componentFileTimes; // last-write times of the own description files

    std::set<std::string, std::less<>> excludedTasks; // components no map takes
    std::set<int> excludedDictionaries;               // dictionary numbers never bound to a field

    std::map<std::string, TaskVersionsList, std::less<>> taskVersions;
    std::map<int, GDictonary> textToCode;
    std::map<int, GDictonary> codeToText;
    std::unique_ptr<GDictonary> emptyDictionary;
    std::unique_ptr<stDevclass> emptyDevclass;

    std::optional<std::filesystem::path> programFolder;
};

// The state; created by initializeUnit (and on first use, for code that runs before it).
State& state();

// The word Велирон in double quotes, as the scope texts and messages name the base software.
inline constexpr const char* kVeliron = "\"Велирон\"";

} // namespace pellimor::Globals
