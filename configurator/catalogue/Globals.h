// The catalogue of the runtime components that the installed base software offers, kept for the whole process:
// found through the registry, read from the task folder's taskmoduleQOR.xml, tasks.xml and the components' own
// description files, and read again when one of them changes on disk. It answers which components exist and under
// which IDs, which versions a component has and on which hardware they run, which tables and fields a version
// has, the numbered dictionaries between workbook texts and table codes, and the device classes.
//
// Everything here runs on the worker thread of a run, one run at a time; nothing is locked.
#pragma once

#include "catalogue/TaskTable.h"

#include "xml/TaskModuleXml.h"
#include "xml/TasksXml.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pellimor {

// Hardware codes, one bit each, so that they combine in masks.
namespace QOR_Hardware {
inline constexpr int RV7 = 1;  // the maker's controller (in version masks: both controller generations)
inline constexpr int KVR = 2;  // the server of the maker's Windows runtime
inline constexpr int RV9 = 4;  // the second-generation controller
inline constexpr int MOXA = 8; // the embedded computer of MOXA
} // namespace QOR_Hardware

using _diTaskModule = std::shared_ptr<IXMLtaskmodule>;
using _diTask = std::shared_ptr<IXMLtaskmodule_tasklist_task>;
using _diTableList = std::shared_ptr<IXMLtaskmodule_tasklist_task_taskversion_taskconfig_tablelist>;
using _diTable = std::shared_ptr<IXMLtaskmodule_tasklist_task_taskversion_taskconfig_tablelist_table>;
using _diDictionary = std::shared_ptr<IXMLtaskmodule_dictionarylist_dictionary>;
using _diDevclass = std::shared_ptr<IXMLtaskmodule_devclasslist_devclass>;

using _vecTasks = std::vector<_diTaskModule>;
using _mapString_diTask = std::map<std::string, _diTask, std::less<>>;
using _mapStringInt = std::map<std::string, int, std::less<>>;
using _mapIDnDictionary = std::map<int, _diDictionary>;
using _mapIntSet = std::map<int, std::set<int>>;

// One version of a component.
struct stTaskVersion {
    std::int16_t number = 0; // the taskversion's Num
    std::uint8_t mask = 0;   // QOR_Hardware codes: 1 with HdwTRV7 or HdwV9, 2 with HdwKVR
    _diTableList tableList;  // the version's taskconfig/tablelist; none for a version without tables
};

// One table of a component's active version.
struct stTaskTable {
    bool required = false;         // Use is exactly "Required"
    std::uint16_t firstNumber = 0; // Num
    std::uint16_t lastNumber = 0;  // NumEnd
    _diTable node;
    bool fieldsRead = false;                               // the two maps below are filled
    std::map<std::string, int, std::less<>> dictionaries;  // field name -> dictionary number
    std::map<std::string, std::string, std::less<>> types; // field name -> DataType followed by DataVPF
};

// The versions of one component, by number, and the tables of the version activated last.
class TaskVersionsList : public std::map<std::int16_t, stTaskVersion> {
public:
    virtual ~TaskVersionsList() = default;

    // Makes the version active and describes its tables anew; false (nothing changed) when there is no such
    // version. A pointer to one of the tables stays valid until the component is activated again.
    bool activate(std::int16_t number);

    stTaskVersion lastVersion;   // the one marked Current; number 0 without tables when none is
    stTaskVersion activeVersion; // the one activated last
    std::int32_t activeNumber = -1;
    std::map<std::string, stTaskTable, std::less<>> tables; // of the active version, by table name
    bool baseDocument = true; // described in taskmoduleQOR.xml rather than in the component's own file
};

// One direction of one numbered dictionary: looked-up text -> result text.
class GDictonary : public std::map<std::string, std::string, std::less<>> {
public:
    int number = 0;
    std::string name;
    // The code-to-text direction of the same dictionary, for a text-to-code direction; not owned.
    const GDictonary* paired = nullptr;
};

// What one hardware kind allows a device class: per interface number, protocol, frame and medium, the positions
// of the devclassIPFM entries that allow it.
struct stIPFM {
    _mapIntSet byInterface;
    _mapIntSet byProtocol;
    _mapIntSet byFrame;
    _mapIntSet byMedia;
};

// The device class of one component.
struct stDevclass {
    _diDevclass node;
    bool built = false;
    std::map<int, stIPFM> byHardware; // QOR_Hardware code -> what that hardware allows
};
using _mapIntDevClass = std::map<int, stDevclass>;

namespace Globals {

// ---- the unit's start-up and exit routines (counted: the first initialise and the matching finalise act) ----

void initializeUnit();
void finalizeUnit();

// ---- locating, loading and reloading ----

// Loads the whole catalogue unless it is loaded; true when it is loaded afterwards. False (with the message
// logged) when the base software is not installed or a base file is missing or has no root; a base file that
// cannot be parsed is reported and its error passes to the caller. A failed load changes nothing.
bool loadCatalogue();
// True when the catalogue must be loaded (again) before the run uses it: it is not loaded, or one of its files
// changed on disk, or a component description file failed to load last time.
bool catalogueChanged();
// Keeps `storedPath` when a file exists there; otherwise tries "Настройки/<name>", "<name>" and "../<name>" in the
// program's folder and stores the first that exists, or empties it and shows that the file was not found.
void findSettingsFile(std::string& storedPath, std::string_view fileName);
// True when the file's last-write time differs from `storedTime` (which is updated). A file that cannot be
// queried counts as changed once: its stored time becomes 0.
bool fileChanged(const std::string& path, std::int64_t& storedTime);
// The error box of a description file that cannot be loaded: its path, then the parser's reason below it when
// there is one. system.xml, devices.xml and user.xml are reported alike.
void showBadFile(const std::string& path, const std::string& detail);

// The base software's BIN folder as the registry gives it (with "BIN" and a separator appended), or the default
// folder when the registry does not give it.
std::string readBinFolder();

// The base software's BIN folder (where the configurator program is), ending in a separator.
const std::string& binFolder();
// The folder the settings search starts from; the program's own folder unless set.
std::filesystem::path programFolder();
void setProgramFolder(std::filesystem::path folder);

// ---- component maps ----

// The component's ID; 0 for a name the catalogue lacks.
int getTaskID(std::string_view componentName);

// ---- components, versions, tables ----

bool initTaskByName(const std::string& componentName);
void parseTaskVersions(const _diTask& task);
// Activates a version of the component for the hardware code and returns its number, 0 on failure. A version of
// 0 or below asks for the version marked Current.
int activateTaskVersion(const std::string& componentName, int hardware, int version);
// The table's description in the component's active version, with both field maps filled.
bool obtainTableFields(const std::string& componentName, const std::string& tableName, stTaskTable** result);
bool obtainTableFields(const TaskTable& table, stTaskTable** result);
// The component's device class, built on first use; an empty class (after a message) when it has none.
stDevclass& findDevClass(const std::string& componentName);
// "RV7", "RV9", "MOXA", or "KVR" for every other code.
std::string hardwareName(int hardware);

// ---- dictionaries ----

enum class DictionaryDirection { CodeToText, TextToCode };
// The code of a text; the text itself when it is a code already; empty (after a message) otherwise.
std::string findDictionaryKey(const std::string& text, int dictionary);
// The text of a code; empty (after a message) otherwise.
std::string findDictionaryValue(const std::string& code, int dictionary);
GDictonary& initDictionary(std::map<int, GDictonary>& cache, int dictionary, DictionaryDirection direction);
std::string findInDictionary(const std::string& text, const GDictonary& dictionary);

// ---- results dictionary ----

// Writes the base description's results dictionary as errorCodes.xml to the path, staged among the run's output
// files (kernel/ModelState.h); false (nothing written) without a base description or with an empty path, and when
// the file cannot be written (kept as the output files' failure).
bool saveResultsDic(const std::string& path);

// ---- what the load built, for the callers that read it ----

struct Counts {
    std::size_t components = 0;     // components by name
    std::size_t componentFiles = 0; // own description files that loaded
    std::size_t tables = 0;         // tables of the components' current versions
    std::size_t dictionaries = 0;
    std::size_t deviceClasses = 0;
};
Counts counts();
const _mapString_diTask& tasksByName();
const std::set<std::string, std::less<>>& ownFileTasks();
const std::map<std::string, TaskVersionsList, std::less<>>& taskVersions();

} // namespace Globals
} // namespace pellimor
