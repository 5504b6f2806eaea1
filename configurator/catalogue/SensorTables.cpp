// Recalculation tables: the point lists by which an analog input's raw value is recalculated, from the workbook's
// Sensors sheet and from devices.xml. A workbook table hides a devices.xml table of the same name.
#include "catalogue/EncoderState.h"

#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagSets.h"

#include "platform/text/Text.h"

namespace pellimor::cfgEncoder {

namespace {

std::string tableName(std::string_view name)
{
    return platform::text::toUpper(platform::text::trim(name));
}

} // namespace

void clearSensorTables()
{
    data().sensorTables.clear();
}

void addSensorTableRow(const _mapColumnPCell& row)
{
    const std::string name = tableName(row.getTagText(*codes::sensors::sensor_name));
    if (name.empty())
        return;
    TransformPoint point;
    if (const auto first = row.find(codes::sensors::sensor_ev->name); first != row.end())
        point[special::BufferValue1->name] = *first->second;
    if (const auto second = row.find(codes::sensors::sensor_fv->name); second != row.end())
        point[special::BufferValue2->name] = *second->second;
    data().sensorTables[name].push_back(std::move(point));
}

const TransformTable* findTransformTable(std::string_view name)
{
    const UnitData& d = data();
    const std::string key = tableName(name);
    if (const auto it = d.sensorTables.find(key); it != d.sensorTables.end())
        return &it->second;
    if (const auto it = d.xmlTransformTables.find(key); it != d.xmlTransformTables.end())
        return &it->second;
    return nullptr;
}

} // namespace pellimor::cfgEncoder
