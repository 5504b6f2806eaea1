// The encoder's process-wide data, shared by the units that implement cfgEncoder. Not for other callers: they
// use cfgEncoder.h.
#pragma once

#include "catalogue/cfgEncoder.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace pellimor::cfgEncoder {

struct UnitData {
    // system.xml
    _mapSheetColumnCodes sheetColumnCodes; // only grows: a reload adds codes and never removes one
    _mapContrTasks taskDescriptions;
    std::map<std::string, std::string, std::less<>> systemDefines;
    std::shared_ptr<IXMLSYS_ROOT> systemDocument;
    stContrTask* activeTask = nullptr;

    // devices.xml and the workbook's device types and tables
    _mapDeviceData xmlDevices;
    _mapDeviceData workbookDevices;
    _mapUnparsedDevices unparsedDevices;
    _mapTransformTables sensorTables;
    _mapTransformTables xmlTransformTables;

    // locating and change tests
    std::string systemXmlPath, devicesXmlPath;
    std::int64_t systemXmlTime = 0, devicesXmlTime = 0;
    bool loadFailed = false; // the last load of the two files failed: the next change test answers true

    std::set<std::string, std::less<>> numericDataTypes;
    std::string inputSignalTypes, outputSignalTypes; // ";AI;BI;CI;" and ";AO;BO;CO;"
    std::set<std::string, std::less<>> deviceRowTags;

    std::function<_mapComponentVersions()> componentVersions;
};

UnitData& data();

// A signal type (upper-cased) is an input or an output when ";" + type + ";" occurs in the unit's lists.
bool isInputSignalType(std::string_view type);
bool isOutputSignalType(std::string_view type);

} // namespace pellimor::cfgEncoder
