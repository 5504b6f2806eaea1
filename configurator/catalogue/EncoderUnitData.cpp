// The encoder's process-wide data: built empty when the program starts (with the numeric data types and the two
// signal-type lists) and freed when it ends.
#include "catalogue/EncoderState.h"

namespace pellimor {

namespace cfgEncoder {

namespace {

std::unique_ptr<UnitData> s_data;

bool occursAsListItem(std::string_view list, std::string_view type)
{
    return list.find(";" + std::string(type) + ";") != std::string_view::npos;
}

} // namespace

void initializeUnitData()
{
    if (s_data)
        return;
    s_data = std::make_unique<UnitData>();
    s_data->numericDataTypes = {"WORD", "DWORD", "FLOAT", "BYTE", "SHORT", "LONG"};
    s_data->inputSignalTypes = ";AI;BI;CI;";
    s_data->outputSignalTypes = ";AO;BO;CO;";
}

void finalizeUnitData()
{
    s_data.reset();
}

UnitData& data()
{
    if (!s_data)
        initializeUnitData();
    return *s_data;
}

namespace {

// The unit's data is made when the program starts and freed when it ends.
struct StartUp {
    StartUp() { initializeUnitData(); }
    ~StartUp() { finalizeUnitData(); }
} s_startUp;

} // namespace

bool isInputSignalType(std::string_view type)
{
    return occursAsListItem(data().inputSignalTypes, type);
}

bool isOutputSignalType(std::string_view type)
{
    return occursAsListItem(data().outputSignalTypes, type);
}

const _mapContrTasks& taskDescriptions()
{
    return data().taskDescriptions;
}

const std::map<std::string, std::string, std::less<>>& systemDefines()
{
    return data().systemDefines;
}

const _mapSheetColumnCodes& sheetColumnCodes()
{
    return data().sheetColumnCodes;
}

const _mapDeviceData& xmlDevices()
{
    return data().xmlDevices;
}

const _mapDeviceData& workbookDevices()
{
    return data().workbookDevices;
}

const _mapTransformTables& xmlTransformTables()
{
    return data().xmlTransformTables;
}

const _mapTransformTables& sensorTables()
{
    return data().sensorTables;
}

const stContrTask* activeTask()
{
    return data().activeTask;
}

} // namespace cfgEncoder

bool isNumericDataType(std::string_view type)
{
    return cfgEncoder::data().numericDataTypes.contains(type);
}

} // namespace pellimor
