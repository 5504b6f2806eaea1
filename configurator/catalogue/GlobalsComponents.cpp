// Components, their versions, the tables and fields of a version, and device classes. A component's versions are
// read the first time one of them is activated; every activation describes the version's tables anew, and the
// fields of a table are read on its first request after that.
#include "catalogue/GlobalsState.h"

#include "catalogue/Messages.h"
#include "kernel/Cfgbuginspector.h"

#include "platform/text/Numbers.h"

namespace pellimor {

// A number the list lacks returns false before anything is changed, so the version active until
// then keeps its tables. A found number destroys the old stTaskTable records and describes the
// tables anew, so pointers that obtainTableFields gave out earlier for this component no longer
// hold.
bool TaskVersionsList::activate(std::int16_t number)
{
    const auto version = find(number);
    if (version == end())
        return false;
    activeNumber = number;
    tables.clear();
    // A version without a table list still becomes active, but with no tables, which
    // obtainTableFields treats as if nothing had been activated.
    if (const auto& list = version->second.tableList) {
        for (int i = 0; i < list->count(); ++i) {
            auto node = list->item(i);
            stTaskTable table;
            table.required = node->get_Use() == "Required";
            table.firstNumber = node->get_Num();
            table.lastNumber = node->get_NumEnd();
            table.node = node;
            tables.emplace(node->get_Name(), std::move(table));
        }
    }
    activeVersion = version->second;
    return true;
}

namespace Globals {

namespace {

// Builds the place a message names first: scope("Globals::findDevClass") gives
// [Globals::findDevClass] "Велирон", taskmoduleQOR.xml.
std::string scope(std::string_view operation)
{
    return "[" + std::string(operation) + "] " + kVeliron + ", taskmoduleQOR.xml";
}

// Follows the errors for a component or version that the catalogue lacks. A missing table or
// unsuitable hardware is logged without it.
void logOldDistributionHint()
{
    logError(kStatusProblem, msg::kOldDistributionHint);
}

// The dictionary number a field's LookupID gives: the integer after the first "." (the whole text when there is
// none, which only the base description accepts). A text that is no integer raises EConvertError.
std::optional<int> lookupDictionary(const std::string& lookupId, bool baseDocument)
{
    if (lookupId.empty())
        return std::nullopt;
    const std::size_t dot = lookupId.find('.');
    if (!baseDocument && dot == std::string::npos)
        return std::nullopt;
    // "A.12" gives 12. "1.2.3" is cut at the first dot, and the remaining "2.3" raises the error.
    // "12" gives 12 in the base description and is ignored in a component's own file.
    const std::string number = dot == std::string::npos ? lookupId : lookupId.substr(dot + 1);
    const auto value = platform::text::parseInt32(number);
    if (!value)
        throw EConvertError("'" + number + "' is not a valid integer value");
    return *value;
}

// Each field gets a type, but a dictionary only when its LookupID names one that is not excluded.
void readTableFields(stTaskTable& table, bool baseDocument)
{
    const std::set<int>& excluded = state().excludedDictionaries;
    for (int i = 0; i < table.node->count(); ++i) {
        auto field = table.node->item(i);
        const std::string name = field->get_Name();
        if (const auto dictionary = lookupDictionary(field->get_LookupID(), baseDocument);
            dictionary && !excluded.contains(*dictionary))
            table.dictionaries.emplace(name, *dictionary);
        // The type is the data type with this suffix: "A" and "B" give "AB", while "A" and "NULL"
        // give "A".
        std::string vpf = field->get_DataVPF();
        if (vpf == "NULL")
            vpf.clear();
        table.types.emplace(name, field->get_DataType() + vpf);
    }
    // Set last: if a LookupID raises EConvertError, the table still counts as unread and the next
    // request reads it again.
    table.fieldsRead = true;
}

} // namespace

// Reads the versions but activates none of them; true says only that the catalogue knows the
// component.
bool initTaskByName(const std::string& componentName)
{
    const auto& tasks = state().catalogue.tasksByName;
    const auto it = tasks.find(componentName);
    if (it == tasks.end()) {
        logError(kStatusProblem, msg::SYSERR_COMPONENT_NOT_FOUND_P2, {scope("Globals::initTaskByName"), componentName});
        logOldDistributionHint();
        return false;
    }
    parseTaskVersions(it->second);
    return true;
}

void parseTaskVersions(const _diTask& task)
{
    State& s = state();
    const std::string name = task->get_Name();
    if (s.taskVersions.contains(name)) {
        logError(kStatusProblem, msg::SYSERR_COMPONENT_VERSIONS_ALREDY_PARSED_P2, {"Globals::parseTaskVersions", name});
        return;
    }
    // The entry is made before any element is read, so a component without versions also counts as
    // parsed.
    TaskVersionsList& list = s.taskVersions[name];
    for (int i = 0; i < task->count(); ++i) {
        auto element = task->item(i);
        stTaskVersion version;
        version.number = element->get_Num();
        version.mask =
            static_cast<std::uint8_t>((element->get_HdwTRV7() || element->get_HdwV9() ? QOR_Hardware::RV7 : 0) |
                                      (element->get_HdwKVR() ? QOR_Hardware::KVR : 0));
        version.tableList = element->get_taskconfig()->get_tablelist();
        list.emplace(version.number, version); // the first element of a number wins
        // If several elements are marked current, the last of them in the file stays.
        if (element->get_Current())
            list.lastVersion = version;
    }
    // Makes lookupDictionary ignore a LookupID without a dot in this component's tables.
    if (s.catalogue.ownFileTasks.contains(name))
        list.baseDocument = false;
}

// Returns the number of the activated version, or 0 on failure. The component's versions are
// parsed here if they have not been yet.
int activateTaskVersion(const std::string& componentName, int hardware, int version)
{
    State& s = state();
    auto it = s.taskVersions.find(componentName);
    if (it == s.taskVersions.end()) {
        if (!initTaskByName(componentName))
            return 0;
        // The versions are filed under the name the description gives, so that name must equal the
        // catalogue key used for the look-up.
        it = s.taskVersions.find(componentName);
    }
    TaskVersionsList& list = it->second;
    const auto wanted = static_cast<std::int16_t>(version);
    // Zero or a negative number asks for the version marked current: 0 and -1 take
    // lastVersion.number, 3 takes version 3.
    const bool last = wanted <= 0;
    const std::int16_t number = last ? list.lastVersion.number : wanted;
    if (!list.activate(number)) {
        // Reports the number asked for, not the one it resolved to: a failed request for the
        // current version with 0 shows <0>.
        logError(kStatusProblem, msg::SYSERR_COMP_VERSION_NOT_FOUND_P3,
                 {scope(last ? "Globals::activateTaskVersion(last)" : "Globals::activateTaskVersion(activate)"),
                  static_cast<int>(wanted), componentName});
        logOldDistributionHint();
        return 0;
    }
    const std::uint8_t mask = last ? list.lastVersion.mask : list.activeVersion.mask;
    // A mask of 0 fits no hardware, so a version with none of the flags set is refused here.
    if ((mask & hardware) == 0) {
        // The version stays active: its tables are described although the answer is a failure.
        logError(kStatusProblem, msg::SYSERR_UNSUPPORTED_COMP_VERSION_P3,
                 {componentName, static_cast<int>(number), hardwareName(hardware)});
        return 0;
    }
    return number;
}

// Does not parse versions itself: initTaskByName or activateTaskVersion must have run for the
// component. On failure *result is left as it was.
bool obtainTableFields(const std::string& componentName, const std::string& tableName, stTaskTable** result)
{
    const std::string obtainScope = std::string("[") + kVeliron + ", 'QOR Конфигуратор']>  taskmoduleQOR.xml";
    auto& versions = state().taskVersions;
    const auto it = versions.find(componentName);
    if (it == versions.end()) {
        logError(kStatusProblem, msg::SYSERR_COMPONENT_NOT_FOUND_P2, {obtainScope, componentName});
        return false;
    }
    TaskVersionsList& list = it->second;
    // Without tables the version marked current is activated instead, which also replaces an
    // active version that has no tables. If that brings no tables either, the component is
    // reported as not initialized.
    if (list.tables.empty() && (!list.activate(list.lastVersion.number) || list.tables.empty())) {
        logError(kStatusProblem, msg::SYSERR_COMP_NOT_INITIALIZED_P2,
                 {"Globals::obtainTableFields(useLast)", componentName});
        return false;
    }
    const auto table = list.tables.find(tableName);
    if (table == list.tables.end()) {
        logError(kStatusProblem, msg::SYSERR_COMPONENT_TABLE_NOT_FOUND_P3, {obtainScope, componentName, tableName});
        return false;
    }
    if (!table->second.fieldsRead)
        readTableFields(table->second, list.baseDocument);
    // A caller that passes null only learns whether the table exists. The pointer leads into
    // list.tables and holds until the component's next activation.
    if (result)
        *result = &table->second;
    return true;
}

bool obtainTableFields(const TaskTable& table, stTaskTable** result)
{
    return obtainTableFields(table.component, table.table, result);
}

// Both failures return the same shared empty record, so anything a caller wrote into it would
// appear in later failed look-ups. The indexes of a found class are built on the first request and
// kept.
stDevclass& findDevClass(const std::string& componentName)
{
    State& s = state();
    if (!s.emptyDevclass)
        s.emptyDevclass = std::make_unique<stDevclass>();
    const auto id = s.catalogue.taskIDs.find(componentName);
    if (id == s.catalogue.taskIDs.end()) {
        logError(kStatusProblem, msg::SYSERR_COMPONENT_NOT_FOUND_P2, {scope("Globals::findDevClass"), componentName});
        logOldDistributionHint();
        return *s.emptyDevclass;
    }
    const auto found = s.catalogue.devClasses.find(id->second);
    if (found == s.catalogue.devClasses.end()) {
        logError(kStatusProblem, msg::SYSERR_COMPONENT_BY_ID_NOT_FOUND_P2,
                 {scope("Globals::findDevClass"), id->second});
        return *s.emptyDevclass;
    }
    stDevclass& devclass = found->second;
    if (devclass.built)
        return devclass;
    // The indexes hold positions in devclass.node, not the entries themselves, so sets from
    // different indexes can be intersected.
    for (int position = 0; position < devclass.node->count(); ++position) {
        auto entry = devclass.node->item(position);
        const std::pair<bool, int> kinds[] = {{entry->get_HdwRV7(), QOR_Hardware::RV7},
                                              {entry->get_HdwRV9(), QOR_Hardware::RV9},
                                              {entry->get_HdwKVR(), QOR_Hardware::KVR},
                                              {entry->get_Hdw11(), QOR_Hardware::MOXA}};
        // An entry allowed on several kinds of hardware is indexed under each of them.
        for (const auto& [allowed, hardware] : kinds) {
            if (!allowed)
                continue;
            stIPFM& ipfm = devclass.byHardware[hardware];
            // Both ends are included: first 2 and last 4 give 2, 3 and 4. If last is below first,
            // no interface gets the entry, though the indexes below still do.
            for (int n = entry->get_InterfaceFirst(); n <= entry->get_InterfaceLast(); ++n)
                ipfm.byInterface[n].insert(position);
            ipfm.byProtocol[entry->get_Protocol()].insert(position);
            ipfm.byFrame[entry->get_Frame()].insert(position);
            ipfm.byMedia[entry->get_Media()].insert(position);
        }
    }
    devclass.built = true;
    return devclass;
}

// KVR has no case of its own: it shares the default with every value not listed.
std::string hardwareName(int hardware)
{
    switch (hardware) {
    case QOR_Hardware::RV7:
        return "RV7";
    case QOR_Hardware::RV9:
        return "RV9";
    case QOR_Hardware::MOXA:
        return "MOXA";
    default:
        return "KVR";
    }
}

} // namespace Globals
} // namespace pellimor
