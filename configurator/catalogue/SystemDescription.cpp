// system.xml and devices.xml: finding them, noticing a change on disk, and loading them. A load builds its maps
// beside the ones in force and puts them in place only when it succeeded; a load that failed leaves the previous
// descriptions in force and is tried again by the next run, whose initialisation fails until the file is mended.
#include "catalogue/EncoderState.h"

#include "catalogue/Globals.h"
#include "catalogue/Messages.h"
#include "kernel/Cfgbuginspector.h"

#include "platform/text/Text.h"
#include "platform/win/Folders.h"
#include "platform/win/Paths.h"

#include <exception>
#include <functional>
#include <set>

namespace pellimor::cfgEncoder {

namespace win = platform::win;

namespace {

bool fileThere(const std::string& path)
{
    return !path.empty() && win::fileExists(win::toPath(path));
}

// Loads a description document and reads its values; nullptr after the message box when it cannot be read, is not
// well-formed, has another root element, or holds a value of the wrong kind.
template <class Load> auto loadDocument(const std::string& path, Load load) -> decltype(load(win::toPath(path)))
{
    try {
        auto root = load(win::toPath(path));
        if (!root)
            Globals::showBadFile(path, {});
        else
            checkValues(*root);
        return root;
    } catch (const std::exception& e) {
        Globals::showBadFile(path, e.what());
    } catch (...) {
        Globals::showBadFile(path, {});
    }
    return nullptr;
}

// Reads what a loaded document describes; false after the message box that names the file when a value it needs
// does not read.
bool readDescription(const std::string& path, const std::function<void()>& read)
{
    try {
        read();
        return true;
    } catch (const EConvertError& e) {
        Globals::showBadFile(path, e.what());
    }
    return false;
}

using SystemVersion = std::shared_ptr<IXMLSYS_ROOT_QOR_Configurator_Data_Task_Version>;

// The tables of one Version element, merged into the description: a table present already keeps its name and
// sheet and its fields, and gains the fields it lacks.
void readVersionTables(const SystemVersion& version, stContrTask& description, _mapSheetColumnCodes& sheetCodes)
{
    for (int t = 0; t < version->count(); ++t) {
        auto table = version->item(t);
        if (!table->get_Component().empty())
            continue;
        const std::string tableName = table->get_Name();
        const std::string sheet = table->get_Sheet();
        auto [entry, created] = description.tables.try_emplace(tableName);
        if (created) {
            entry->second.name = tableName;
            entry->second.sheet = sheet;
        }
        auto& codes = sheetCodes[sheet];
        for (int f = 0; f < table->count(); ++f) {
            auto element = table->item(f);
            const std::string fieldName = element->get_Name();
            const std::string tag = platform::text::toLower(element->get_Tag());
            stTableField field;
            field.name = fieldName;
            field.tag = stTagData::withNumber(tag, -1);
            field.useDictionary = element->get_use_dictionary();
            if (const std::string fixed = element->get_fixed_value(); !fixed.empty())
                field.setFixedValue(platform::text::Variant(fixed));
            entry->second.fields.try_emplace(fieldName, std::move(field));
            if (!tag.empty())
                codes.insert(tag);
        }
    }
}

} // namespace

void setComponentVersionsSource(std::function<_mapComponentVersions()> source)
{
    data().componentVersions = std::move(source);
}

bool descriptionFilesChanged()
{
    UnitData& d = data();
    Globals::findSettingsFile(d.systemXmlPath, "system.xml");
    Globals::findSettingsFile(d.devicesXmlPath, "devices.xml");
    bool changed = Globals::fileChanged(d.systemXmlPath, d.systemXmlTime);
    changed = Globals::fileChanged(d.devicesXmlPath, d.devicesXmlTime) || changed;
    return changed || d.loadFailed;
}

bool loadDescriptionFiles()
{
    UnitData& d = data();
    d.loadFailed = true; // stays set when a load fails or raises
    const bool loaded = loadSystemDescription() && loadDevicesDescription();
    d.loadFailed = !loaded;
    return loaded;
}

bool loadSystemDescription()
{
    UnitData& d = data();
    if (!fileThere(d.systemXmlPath))
        return false;
    const auto root = loadDocument(d.systemXmlPath, loadSystemDocument);
    if (!root)
        return false;
    std::map<std::string, std::string, std::less<>> defines;
    _mapContrTasks descriptions;
    _mapSheetColumnCodes sheetCodes = d.sheetColumnCodes;
    // A value the reading needs and the file lacks (a Version without its number) names the file too.
    if (!readDescription(d.systemXmlPath, [&] {
            loadDefines(root, &defines);
            loadTasksData(root, &descriptions, &sheetCodes);
        }))
        return false;

    d.systemDocument = root;
    d.systemDefines = std::move(defines);
    d.taskDescriptions = std::move(descriptions);
    d.sheetColumnCodes = std::move(sheetCodes);
    d.activeTask = nullptr; // it pointed into the descriptions just replaced
    return true;
}

bool loadDevicesDescription()
{
    UnitData& d = data();
    if (!fileThere(d.devicesXmlPath))
        return false;
    const auto root = loadDocument(d.devicesXmlPath, loadDevParamsDocument);
    if (!root)
        return false;
    _mapDeviceData devices;
    _mapTransformTables tables;
    if (!readDescription(d.devicesXmlPath, [&] { loadDevicesData(root, &devices, &tables); }))
        return false;
    d.xmlDevices = std::move(devices);
    d.xmlTransformTables = std::move(tables);
    return true;
}

void loadDefines(const std::shared_ptr<IXMLSYS_ROOT>& root, std::map<std::string, std::string, std::less<>>* defines)
{
    if (!root || !defines || !root->hasChildElement(TXMLSYS_ROOT_DefinesList::Tag))
        return;
    auto list = root->get_DefinesList();
    for (int i = 0; i < list->count(); ++i) {
        auto define = list->item(i);
        defines->try_emplace(define->get_value(), define->get_to());
    }
}

void loadTasksData(const std::shared_ptr<IXMLSYS_ROOT>& root, _mapContrTasks* descriptions,
                   _mapSheetColumnCodes* sheetCodes)
{
    if (!root || !descriptions || !sheetCodes)
        return;
    const _mapComponentVersions userVersions =
        data().componentVersions ? data().componentVersions() : _mapComponentVersions();
    if (!root->hasChildElement(TXMLSYS_ROOT_QOR_Configurator_Data::Tag)) {
        logError(kStatusProblem, msg::kNoConfiguratorData);
        return;
    }
    auto tasks = root->get_QOR_Configurator_Data();
    for (int i = 0; i < tasks->count(); ++i) {
        auto task = tasks->item(i);
        const std::string name = task->get_Name();
        if (descriptions->contains(name)) {
            logMessage(msg::INFO_COMPONENT_REPLACED_P1, {name});
            continue;
        }
        std::map<int, SystemVersion> versions;
        for (int v = 0; v < task->count(); ++v) {
            auto version = task->item(v);
            versions.try_emplace(version->get_num(), version);
        }
        if (versions.empty())
            continue; // a component without any version has no tables to describe

        const auto chosen = userVersions.find(name);
        int number = chosen == userVersions.end() ? -1 : chosen->second;
        stContrTask description;
        description.name = name;
        description.version = number;
        std::set<int> visited;
        bool keep = true;
        for (;;) {
            SystemVersion element;
            if (number > 0) {
                const auto found = versions.find(number);
                if (found == versions.end()) {
                    logError(kStatusProblem, msg::SYSERR_USERS_XML_COMPONENT_NOT_FOUND_P2, {number, name});
                    keep = false;
                    break;
                }
                element = found->second;
            } else {
                element = versions.rbegin()->second;
                number = versions.rbegin()->first;
                description.version = number;
            }
            if (number <= 0)
                break; // a highest version of 0 or below has no tables
            if (!visited.insert(number).second) {
                // A chain that comes back to a version already read would never end: it stops here.
                logError(kStatusProblem, msg::SYSERR_USE_VERSION_LOOP_P2, {name, number});
                break;
            }
            readVersionTables(element, description, *sheetCodes);
            const int useVersion = element->get_use_version();
            if (useVersion <= 0)
                break;
            number = useVersion;
        }
        if (keep)
            descriptions->emplace(name, std::move(description));
    }
}

std::string getDefine(std::string_view name)
{
    const auto& defines = data().systemDefines;
    if (const auto it = defines.find(name); it != defines.end())
        return it->second;
    logError(kStatusProblem, msg::SYSWARNING_DEFINE_NOT_FOUND_P1, {name});
    return {};
}

void addSheetTags(std::string_view sheetName, _mapCodeTag* tags)
{
    const auto& codes = data().sheetColumnCodes;
    const auto it = codes.find(sheetName);
    if (it == codes.end() || !tags)
        return;
    for (const std::string& code : it->second)
        tags->try_emplace(code, stTagData::withNumber(code, -1));
}

} // namespace pellimor::cfgEncoder
