// The task-table writer: one row of a component table becomes one TableItem of the configuration document, with
// one Field per described field that the row gives a value. Before its first row a table is completed from the
// component's task-module description: which fields go through a dictionary and which are numeric.
#include "catalogue/EncoderState.h"

#include "catalogue/Globals.h"
#include "catalogue/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/mapColumnPCell.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <cstdint>

namespace pellimor::cfgEncoder {

using platform::text::Variant;

namespace {

constexpr std::string_view kAppendedTagPrefix = "*app_tag_";

// The whole numbers each integer data type of the runtime holds: the configurator takes nothing else into them.
struct WholeType {
    std::string_view name;
    std::int64_t lowest;
    std::int64_t highest;
};
constexpr WholeType kWholeTypes[] = {
    {"BYTE", 0, UINT8_MAX},          {"WORD", 0, UINT16_MAX},        {"DWORD", 0, UINT32_MAX},
    {"SHORT", INT16_MIN, INT16_MAX}, {"LONG", INT32_MIN, INT32_MAX},
};

// Completes one field from the task-module table: its dictionary (when it uses one), whether it is numeric and,
// for a whole-number type, the range it holds.
void completeField(stTableField& field, const stTaskTable& moduleTable)
{
    if (const auto dictionary = moduleTable.dictionaries.find(field.name);
        dictionary != moduleTable.dictionaries.end() && field.useDictionary)
        field.dictionary = dictionary->second;
    if (const auto type = moduleTable.types.find(field.name); type != moduleTable.types.end()) {
        field.numeric = isNumericDataType(type->second);
        field.floating = type->second == "FLOAT";
        for (const WholeType& whole : kWholeTypes) {
            if (field.numeric && type->second == whole.name) {
                field.lowest = whole.lowest;
                field.highest = whole.highest;
            }
        }
    }
}

// A number typed into a text cell keeps the separator it was typed with; the configurator reads floating fields
// with the user's decimal separator, so such a number is written with that one, like every number the program
// converts itself.
std::string withDecimalSeparator(std::string text)
{
    if (!platform::text::parseDouble(text))
        return text;
    for (char& c : text) {
        if (c == ',' || c == '.')
            c = platform::text::decimalSeparator();
    }
    return text;
}

stContrTask* findDescription(const std::string& componentName)
{
    auto& descriptions = data().taskDescriptions;
    const auto it = descriptions.find(componentName);
    return it == descriptions.end() ? nullptr : &it->second;
}

// One row of a component table into the item, or only checked (no item).
void encodeTableRow(const std::string& tableName, IXMLTableItem* item, const _mapColumnPCell& row)
{
    stContrTask* task = data().activeTask;
    if (!task) {
        logError(kStatusProblem, msg::SYSERR_NO_ACTIVE_COMPONENT_P1, {"cfgEncoder::writeTableRow"});
        return;
    }
    const auto table = task->tables.find(tableName);
    if (table == task->tables.end()) {
        logError(kStatusProblem, msg::SYSERR_COMPONENT_TABLE_NOT_FOUND_P3,
                 {"[cfgEncoder::writeTableRow] system.xml", task->name, tableName});
        return;
    }
    prepareTable(table->second);
    for (const auto& [name, field] : table->second.fields) {
        // Only a number or a dictionary's look-up can report anything: a check passes every other field by.
        if (!item && !field.numeric && field.dictionary <= 0)
            continue;
        const auto cell = row.find(field.tag.name);
        const Variant* value = cell == row.end() ? nullptr : cell->second.get();
        if (field.hasFixedValue && !value) {
            writeField(item, field, &field.fixedValue);
            continue;
        }
        // A numeric field takes only a number its type holds: a whole one in the type's range, written in plain
        // digits, or a finite one for a FLOAT. Any other cell is reported against the row and the field left out;
        // an absent or empty cell quietly.
        if (field.numeric && field.dictionary <= 0) {
            if (field.floating) {
                if (row.heldNumber(cell))
                    writeField(item, field, value);
            } else if (const auto whole = row.heldWholeNumber(cell, field.lowest, field.highest)) {
                const Variant digits(*whole);
                writeField(item, field, &digits);
            }
            continue;
        }
        writeField(item, field, value);
    }
}

} // namespace

bool activateTask(const std::string& componentName)
{
    stContrTask* description = findDescription(componentName);
    if (!description) {
        logError(kStatusProblem, msg::SYSERR_COMPONENT_NOT_FOUND_P2, {"cfgEncoder::activateTask", componentName});
        return false;
    }
    data().activeTask = description;
    return true;
}

void writeTableRow(const std::string& tableName, IXMLTableItem& item, const _mapColumnPCell& row)
{
    encodeTableRow(tableName, &item, row);
}

void checkTableRow(const std::string& tableName, const _mapColumnPCell& row)
{
    encodeTableRow(tableName, nullptr, row);
}

void prepareTable(stContrTable& table)
{
    stContrTask* task = data().activeTask;
    if (table.prepared || !task)
        return;
    stTaskTable* moduleTable = nullptr;
    if (!Globals::obtainTableFields(task->name, table.name, &moduleTable) || !moduleTable)
        return; // written without dictionaries and number checks; the next row tries again
    for (auto& [name, field] : table.fields)
        completeField(field, *moduleTable);
    table.prepared = true;
}

bool writeField(IXMLTableItem* item, const stTableField& field, const Variant* value)
{
    const auto valueText = value ? heldText(*value) : std::nullopt;
    if (!valueText)
        return false;
    std::string text = field.dictionary > 0 ? Globals::findDictionaryKey(*valueText, field.dictionary) : *valueText;
    if (field.floating && field.dictionary <= 0)
        text = withDecimalSeparator(std::move(text));
    if (text.empty() || text == "NULL")
        return false;
    if (!item)
        return true;
    auto written = item->add();
    written->set_Name(field.name);
    written->set_Value(text);
    return true;
}

int getTaskVersion(const std::string& componentName)
{
    const stContrTask* description = findDescription(componentName);
    if (!description) {
        logError(kStatusProblem, msg::SYSERR_COMPONENT_NOT_FOUND_P2, {"cfgEncoder::getTaskVersion", componentName});
        return 0;
    }
    return description->version;
}

bool appendCustomField(const TaskTable& table, const std::string& fieldName, const stTagData& tag, bool useDictionary,
                       const Variant& defaultValue)
{
    if (fieldName.empty())
        return false;
    const std::string scope = "[cfgEncoder::appendCustomField] system.xml";
    stContrTask* description = findDescription(table.component);
    if (!description) {
        logError(kStatusProblem, msg::SYSERR_COMPONENT_NOT_FOUND_P2, {scope, table.component});
        return false;
    }
    const auto entry = description->tables.find(table.table);
    if (entry == description->tables.end()) {
        logError(kStatusProblem, msg::SYSERR_COMPONENT_TABLE_NOT_FOUND_P3, {scope, table.component, table.table});
        return false;
    }
    Globals::activateTaskVersion(table.component, QOR_Hardware::RV7, getTaskVersion(table.component));
    stTaskTable* moduleTable = nullptr;
    if (!Globals::obtainTableFields(table, &moduleTable) || !moduleTable || !moduleTable->types.contains(fieldName))
        return false;

    stContrTable& contrTable = entry->second;
    if (const auto existing = contrTable.fields.find(fieldName); existing != contrTable.fields.end()) {
        existing->second.tag = tag;
        return true;
    }
    stTableField field;
    field.name = fieldName;
    field.tag = tag;
    field.useDictionary = useDictionary;
    if (!defaultValue.isAbsent())
        field.setFixedValue(defaultValue);
    // A table whose first row was written already is not prepared again: the new field is completed at once, so
    // that it is written the same way whether it came before or after that row.
    if (contrTable.prepared)
        completeField(field, *moduleTable);
    contrTable.fields.emplace(fieldName, std::move(field));
    return true;
}

std::string getAppendedFieldTag(const TaskTable& table, const std::string& fieldName)
{
    stContrTask* description = findDescription(table.component);
    if (!description) {
        logError(kStatusProblem, msg::SYSERR_COMPONENT_NOT_FOUND_P2,
                 {"cfgEncoder::getAppendedFieldTag", table.component});
        return {};
    }
    const auto entry = description->tables.find(table.table);
    if (entry == description->tables.end()) {
        logError(kStatusProblem, msg::SYSERR_COMPONENT_TABLE_NOT_FOUND_P3,
                 {"[cfgEncoder::getAppendedFieldTag] system.xml", table.component, table.table});
        return {};
    }
    if (const auto field = entry->second.fields.find(fieldName); field != entry->second.fields.end())
        return field->second.tag.name;

    Globals::activateTaskVersion(table.component, QOR_Hardware::RV7, -1);
    stTaskTable* moduleTable = nullptr;
    if (!Globals::obtainTableFields(table, &moduleTable) || !moduleTable)
        return {};
    if (!moduleTable->types.contains(fieldName)) {
        logError(kStatusProblem, msg::SYSERR_COMPONENT_TABLE_FIELD_NOT_FOUND_P4,
                 {"[cfgEncoder::getAppendedFieldTag] taskmoduleQOR.xml", table.component, table.table, fieldName});
        return {};
    }
    const stTagData tag = stTagData::withNumber(std::string(kAppendedTagPrefix) + fieldName, -1);
    appendCustomField(table, fieldName, tag, true, Variant());
    return tag.name;
}

} // namespace pellimor::cfgEncoder
