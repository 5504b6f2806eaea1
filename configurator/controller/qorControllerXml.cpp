// Writing a controller into the configuration document: its identity, its settings, the dictionaries of its signal
// numbers and one task per component instance with every row of its component tables.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/Globals.h"
#include "catalogue/cfgEncoder.h"
#include "controller/ProgramSettings.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

namespace {

// The password of the components' configuration access. It is a setting of the installation, never a text of
// the program's own: "ComponentPassword" under the program's key, the maker's known value when the installation
// gives none.
std::string componentPassword()
{
    return readProgramSetting({kPellimorSettingsKey, "ComponentPassword", "kav4738265", true});
}

// Writes the limit just when it exceeds the default: with a default of 150000, a limit of 150000
// leaves the cell as it is and 150001 is written.
void raiseCount(_mapColumnPCell& row, const stTagData* tag, int limit, int defaultCount)
{
    if (limit > defaultCount)
        row.setValue(tag->name, limit);
}

} // namespace

// The node row's count cells are shared with its System/Main row, which is what the table writer encodes.
void qorController::writeSignalCounts()
{
    raiseCount(*m_nodeRow, special::system_discrets_count, m_discretCountLimit, 150000);
    raiseCount(*m_nodeRow, special::system_analogs_count, m_analogCountLimit, 50000);
    raiseCount(*m_nodeRow, special::system_counters_count, m_counterCountLimit, 10000);
}

// Fills the controller element from the top down: identity, settings, dictionaries, then tasks
// with their tables and rows. When the outlet discards, rows are checked instead of written,
// though task and table elements are still made. The break byte may be null, which means the run
// cannot be interrupted.
void qorController::writeXmlConfigData(IXMLContr& contr, const std::atomic<std::uint8_t>* breakByte,
                                       const TXMLItemOutlet& outlet)
{
    _mapColumnPCell& row = *m_nodeRow;
    // Has to precede the table loop: the raised counts reach the System/Main row through the
    // shared cells, and that row is encoded below.
    writeSignalCounts();

    contr.set_Name(row.getText("#node_id"));
    contr.set_LA(row.getInteger("#net_address"));
    contr.set_Hdw(row.getText("#controller_type"));
    // A present ExtraHdw cell replaces the hardware text set just above, even when the cell is
    // empty.
    if (row.count(special::ExtraHdw->name))
        contr.set_Hdw(row.getText(special::ExtraHdw->name));

    writeXmlContrSettings(contr);
    writeXmlSignalDictionaries(contr, outlet);

    const int hardware = getControllerKind(*this, false);
    for (auto& [componentName, instances] : static_cast<_mapComponentTables&>(*this)) {
        const int version =
            Globals::activateTaskVersion(componentName, hardware, cfgEncoder::getTaskVersion(componentName));
        // A component without a positive version is left out whole, with no task element for any
        // of its instances.
        if (version <= 0)
            continue;
        qorTask task(componentName, version, 0);
        for (auto& [instance, tables] : instances) {
            task.instance = instance;
            const std::shared_ptr<IXMLTask> taskElement = addXmlTask(contr, task);
            // The task element has been added by now, so a component that fails to activate still
            // appears in the document, as a task without tables.
            if (!cfgEncoder::activateTask(componentName))
                continue;
            for (auto& [tableName, numbers] : tables) {
                stTaskTable* description = nullptr;
                // A table without a field description cannot be encoded, so it is passed over with
                // all its rows.
                if (!Globals::obtainTableFields(componentName, tableName, &description) || !description)
                    continue;
                for (auto& [number, rows] : numbers) {
                    // Added before the rows are looked at, so a table that was merely declared is
                    // written as an empty element.
                    const std::shared_ptr<IXMLTable> table = addXmlTable(*taskElement, tableName, number, *description);
                    for (const _mapColumnPCell& stored : rows) {
                        const auto ignore = stored.find(special::IgnoreRecord->name);
                        // Just the exact text "true" drops the row; "True", an empty cell or a
                        // value without a text lets it through.
                        if (ignore != stored.end() && ignore->second && ignore->second->toText() == "true")
                            continue;
                        if (outlet.discards()) {
                            cfgEncoder::checkTableRow(tableName, stored);
                        } else {
                            // The new row element is filled completely before the outlet hears of
                            // it, so what the outlet takes over at this point is finished.
                            cfgEncoder::writeTableRow(tableName, *table->add(), stored);
                            outlet.completed(*table);
                        }
                        // Tested after each row that was checked or written, so at least one such
                        // row is handled before a break takes effect. Ignored rows skip the test.
                        // Returning here leaves the elements made so far in place.
                        if (breakByte && breakByte->load() != 0)
                            return;
                    }
                }
            }
        }
    }
}

// Writes three settings for each controller and a fourth, the password, when m_bFtpServerRecord is
// set.
void qorController::writeXmlContrSettings(IXMLContr& contr)
{
    const std::shared_ptr<IXMLContrSettings> settings = contr.get_ContrSettings();
    const auto add = [&settings](std::string_view name, const std::string& value) {
        const std::shared_ptr<IXMLContrSetting> setting = settings->add();
        setting->set_ParmName(name);
        setting->set_ParmValue(value);
    };
    add("ContextSize", std::to_string(512));
    add("KeepDict", "true");
    add("CfgName", m_nodeRow->getText("#descr"));
    if (m_bFtpServerRecord)
        add("Password", componentPassword());
}

// Reads the signal numbers back from the component tables, so those must be filled before this
// runs. Discrete and analog signals come from their tables first and from the registered lists
// after that; counters come from tables alone. Nothing filters repeats: a signal found in two of
// the tables gives two items.
void qorController::writeXmlSignalDictionaries(IXMLContr& contr, const TXMLItemOutlet& outlet)
{
    const std::shared_ptr<IXMLDictionary> discret = addXmlDictionary(contr, "Discret");
    for (const TaskTable* table : {&tables::DiscretProc_InDiscrConfig, &tables::DiscretProc_OutDiscrConfigRead,
                                   &tables::DiscretProc_OutDiscrConfigReal})
        appendTableDictionaryItems(*discret, *table, outlet);
    for (const _mapColumnPCell& signal : m_registeredDiscrets)
        appendDictionaryItem(*discret, signal, outlet);

    const std::shared_ptr<IXMLDictionary> analog = addXmlDictionary(contr, "Analog");
    for (const TaskTable* table : {&tables::AnalogProc_InAnalogConfig, &tables::AnalogProc_OutAnalogConfigRead})
        appendTableDictionaryItems(*analog, *table, outlet);
    for (const _mapColumnPCell& signal : m_registeredAnalogs)
        appendDictionaryItem(*analog, signal, outlet);

    const std::shared_ptr<IXMLDictionary> counter = addXmlDictionary(contr, "Counter");
    for (const TaskTable* table : {&tables::CounterProc_CounterCfg, &tables::CounterProc_COutStCfg})
        appendTableDictionaryItems(*counter, *table, outlet);
}

std::shared_ptr<IXMLDictionary> qorController::addXmlDictionary(IXMLContr& contr, std::string_view name)
{
    const std::shared_ptr<IXMLDictionary> dictionary = contr.get_DictionaryList()->add();
    dictionary->set_Name(name);
    return dictionary;
}

void qorController::appendTableDictionaryItems(IXMLDictionary& dictionary, const TaskTable& table,
                                               const TXMLItemOutlet& outlet)
{
    // Instance 0 only: the rows of further instances are not the controller's own signals.
    const _mapTableNumbers* numbers = findTable(table, 0);
    // A controller that lacks this table simply contributes no items.
    if (!numbers)
        return;
    for (const auto& [number, rows] : *numbers) {
        for (const _mapColumnPCell& row : rows)
            appendDictionaryItem(dictionary, row, outlet);
    }
}

void qorController::appendDictionaryItem(IXMLDictionary& dictionary, const _mapColumnPCell& row,
                                         const TXMLItemOutlet& outlet)
{
    // A check makes no item: reading the number is all of it that can report anything.
    if (outlet.discards()) {
        row.getNumber("#signal_globalnum");
        return;
    }
    {
        // The inner block releases the item's handle before the outlet is told, so the item is
        // fully set and no longer held here.
        const std::shared_ptr<IXMLDictionaryItem> item = dictionary.add();
        item->set_NN(static_cast<std::int32_t>(row.getNumber("#signal_globalnum")));
        item->set_Name(getSignalFullName(row, false));
    }
    outlet.completed(dictionary);
}

std::shared_ptr<IXMLTask> qorController::addXmlTask(IXMLContr& contr, const qorTask& task)
{
    const std::shared_ptr<IXMLTask> element = contr.get_TaskList()->add();
    element->set_CompClassName(task.name);
    element->set_InstNo(task.instance);
    element->set_VerID(task.version);
    return element;
}

std::shared_ptr<IXMLTable> qorController::addXmlTable(IXMLTask& task, const std::string& tableName, int tableNumber,
                                                      const stTaskTable& description)
{
    const std::shared_ptr<IXMLTable> table = task.get_TableList()->add();
    table->set_Name(tableName);
    // Tables marked required carry no number. For the others the internal count from 1 is shifted
    // to the table's own first number: number 3 becomes 2 when firstNumber is 0, and stays 3 when
    // it is 1.
    if (!description.required)
        table->set_Num(tableNumber + description.firstNumber - 1);
    return table;
}

} // namespace pellimor
