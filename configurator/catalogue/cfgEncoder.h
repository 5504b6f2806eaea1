// The configuration encoder: the program's own description files (system.xml with its sheet names and component
// tables, devices.xml with its device types and recalculation tables), the device types a workbook defines, and
// the writer that turns a row into one item of a component table of the configuration document.
//
// All of it is process-wide and used by the worker thread of a run, one run at a time; nothing is locked.
#pragma once

#include "catalogue/ContrTask.h"
#include "catalogue/DeviceData.h"
#include "catalogue/TaskTable.h"
#include "vocabulary/TagSets.h"

#include "xml/DevicesXml.h"
#include "xml/OutXml.h"
#include "xml/SystemXml.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace pellimor {

// Sheet key -> the lower-cased column codes that system.xml's fields take from that sheet.
using _mapSheetColumnCodes = std::map<std::string, std::set<std::string, std::less<>>, std::less<>>;
// Component name -> the version the user chose for it (user.xml).
using _mapComponentVersions = std::map<std::string, int, std::less<>>;

// True when the data type text of a table field makes it numeric: "WORD", "DWORD", "FLOAT", "BYTE", "SHORT" or
// "LONG", exactly.
bool isNumericDataType(std::string_view type);

namespace cfgEncoder {

// ---- the unit's start-up and exit routines ----

void initializeUnitData();
void finalizeUnitData();

// ---- system.xml and devices.xml ----

// Locates both files and tells whether either changed on disk, or whether their last load failed (a failed
// load is tried again by every run until it succeeds).
bool descriptionFilesChanged();
// Loads system.xml, then devices.xml; true only when both loaded. A file that fails to load is reported in a
// message box and leaves everything loaded before in force.
bool loadDescriptionFiles();
bool loadSystemDescription();
bool loadDevicesDescription();

// Reads the components of system.xml into `descriptions`, and the column codes their fields take from each sheet
// into `sheetCodes`. An attribute that does not convert raises EConvertError.
void loadTasksData(const std::shared_ptr<IXMLSYS_ROOT>& root, _mapContrTasks* descriptions,
                   _mapSheetColumnCodes* sheetCodes);
void loadDefines(const std::shared_ptr<IXMLSYS_ROOT>& root, std::map<std::string, std::string, std::less<>>* defines);

// Where the versions the user chose come from (the user translations set it); none until set.
void setComponentVersionsSource(std::function<_mapComponentVersions()> source);

// The workbook's name of a sheet, by its key; empty (after a warning) for a key system.xml does not define.
std::string getDefine(std::string_view name);
// Adds to a sheet's tag set the column codes that system.xml's fields take from the sheet (column -1, kind 0);
// a code the set holds keeps its entry.
void addSheetTags(std::string_view sheetName, _mapCodeTag* tags);

// ---- devices.xml ----

// Fills the device types and the recalculation tables of devices.xml from its root, with every check and
// message; binds the link fields of the "DeviceCONFIG" table of a type's component.
void loadDevicesData(const std::shared_ptr<IXMLDevParams>& root, _mapDeviceData* devices, _mapTransformTables* tables);

// ---- the task-table writer ----

// Makes the component the one whose tables writeTableRow writes; false (after a message) when system.xml does
// not describe it, leaving the previous one active.
bool activateTask(const std::string& componentName);
// Appends to the item one Field (Name, Value) per field of the active component's table that the row gives a
// value, in field-name order.
void writeTableRow(const std::string& tableName, IXMLTableItem& item, const _mapColumnPCell& row);
// What writeTableRow does but the writing: every check and message of the row's fields, and no item.
void checkTableRow(const std::string& tableName, const _mapColumnPCell& row);
// The version system.xml's description of the component was taken from; 0 (after a message) without one.
int getTaskVersion(const std::string& componentName);
// Binds a field of a component table to a row tag; the field must exist in the component's task-module table.
// A field the table describes already only gets the new tag.
bool appendCustomField(const TaskTable& table, const std::string& fieldName, const stTagData& tag, bool useDictionary,
                       const platform::text::Variant& defaultValue);
// The row tag that feeds a field of a component table; a field only the task-module table has is bound first to
// the tag "*app_tag_" + its name. Empty (after a message) when neither has the field.
std::string getAppendedFieldTag(const TaskTable& table, const std::string& fieldName);
// Steps of writeTableRow.
void prepareTable(stContrTable& table);
// The field's text goes into the item (none: it is only made, with its messages); false when it has no text.
bool writeField(IXMLTableItem* item, const stTableField& field, const platform::text::Variant* value);

// ---- workbook device types ----

void resetWorkbookDevices();
void addWorkbookDeviceRow(const _mapColumnPCell& row);
// Checks the collected devices protocol by protocol and makes them device types of this run.
void parseWorkbookDevices();

// ---- device types applied to devices ----

bool isModbusDevice(const _mapColumnPCell& deviceRow);
bool loadDeviceTypeData(const std::string& typeName, _mapColumnPCell& parameterRow, _mapSignalRows& signalRows);
// Writes the presets of the device's type into the device row and the line row. Without a line row (nullptr, or
// the process-wide empty row) the presets meant for the line are dropped: the shared empty row is never written.
void applySettingsData(_mapColumnPCell& deviceRow, _mapColumnPCell* lineRow);
std::pair<TaskTable, std::string> parseSettingKey(std::string_view key, std::string_view component);
void addSpaBusGeneralPoll(_mapStringString& signal, const _mapColumnPCell& row);

// ---- recalculation tables ----

// Empties the workbook's tables before the Sensors sheet is read.
void clearSensorTables();
void addSensorTableRow(const _mapColumnPCell& row);
// The table of that name (trimmed, upper-cased), the workbook's first; nullptr when neither source has it.
const TransformTable* findTransformTable(std::string_view name);

// ---- what is loaded, for the callers that read it ----

const _mapContrTasks& taskDescriptions();
const std::map<std::string, std::string, std::less<>>& systemDefines();
const _mapSheetColumnCodes& sheetColumnCodes();
const _mapDeviceData& xmlDevices();
const _mapDeviceData& workbookDevices();
const _mapTransformTables& xmlTransformTables();
const _mapTransformTables& sensorTables();
// The description writeTableRow writes for; nullptr before an activation.
const stContrTask* activeTask();

} // namespace cfgEncoder
} // namespace pellimor
