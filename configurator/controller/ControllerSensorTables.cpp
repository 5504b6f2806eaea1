#include "controller/ControllerSensorTables.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/cfgEncoder.h"
#include "controller/SensorTableMessages.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <string_view>

namespace pellimor {

namespace {

// The fixed characteristics, one point every 10 °C from -50 to 200 °C. The copper tables are the 50 Ω one (the
// 100 Ω thermometer is twice it); the 100 Ω platinum one is its own.
constexpr int kTableFirstDegree = -50;
constexpr int kTableStep = 10;
constexpr std::array<double, 26> kCopper50 = {39.225, 41.390, 43.550, 45.705, 47.855, 50.000, 52.140, 54.280, 56.415,
                                              58.555, 60.695, 62.835, 64.970, 67.110, 69.250, 71.390, 73.525, 75.665,
                                              77.805, 79.945, 82.080, 84.220, 86.360, 88.500, 90.635, 92.775};
constexpr std::array<double, 26> kPlatinum100 = {80.00,  84.03,  88.04,  92.04,  96.02,  100.00, 103.96, 107.92, 111.86,
                                                 115.78, 119.70, 123.61, 127.50, 131.38, 135.25, 139.11, 142.96, 146.79,
                                                 150.61, 154.43, 158.23, 162.02, 165.79, 169.56, 173.31, 177.05};

// The 1000 Ω platinum thermometer follows the quadratic R(t) = R0 (1 + A t + B t²) from -50 to 850 °C.
constexpr double kPlatinum1000R0 = 1000.0;
constexpr double kPlatinumA = 3.90802e-3;
constexpr double kPlatinumB = -5.802e-7;
constexpr int kPlatinum1000LastDegree = 850;

bool isOneOf(std::string_view type, std::initializer_list<std::string_view> spellings)
{
    for (std::string_view spelling : spellings) {
        if (type == spelling)
            return true;
    }
    return false;
}

// One point of a built-in characteristic: the temperature of 0 °C is the text "0", others integers; a whole
// number of ohms is an integer, other resistances floating.
class PointWriter {
public:
    PointWriter(qorController& controller, const _mapColumnPCell& row, int tableNumber)
        : m_controller(controller), m_work(row.emptyCopy()), m_tableNumber(tableNumber)
    {
    }

    // A point of a user table: its two texts.
    void append(const std::string& electrical, const std::string& physical)
    {
        m_work.setValue(special::BufferValue2->name, physical);
        m_work.setValue(special::BufferValue1->name, electrical);
        appendWorkRow();
    }
    void appendBuiltIn(int degrees, double ohms, bool floating)
    {
        if (degrees == 0)
            m_work.setValue(special::BufferValue2->name, std::string("0"));
        else
            m_work.setValue(special::BufferValue2->name, degrees);
        if (floating)
            m_work.setValue(special::BufferValue1->name, ohms);
        else
            m_work.setValue(special::BufferValue1->name, static_cast<int>(ohms));
        appendWorkRow();
    }

private:
    // Each point is a copy with values of its own: the next point's values do not reach it.
    void appendWorkRow()
    {
        _mapColumnPCell point = m_work.deepCopy();
        m_controller.appendTableRecord(tables::AnalogProc_ConvertTable, point, m_tableNumber, 0);
    }

    qorController& m_controller;
    _mapColumnPCell m_work;
    int m_tableNumber;
};

// A resistance rounded to hundredths, kept whole when it is a whole number of ohms.
void appendHundredths(PointWriter& writer, int degrees, double ohms)
{
    const double hundredths = std::round(ohms * 100.0);
    const bool whole = std::fmod(hundredths, 100.0) == 0.0;
    writer.appendBuiltIn(degrees, hundredths / 100.0, !whole);
}

std::string pointText(const TransformPoint& point, const std::string& tag)
{
    const auto cell = point.find(tag);
    return cell == point.end() ? std::string() : cell->second.toText().value_or(std::string());
}

} // namespace

void buildSensorTable(qorController& controller, _mapColumnPCell& row)
{
    // 1. Scale defaults for the cells the row lacks: the texts "0" at the lower end, the integers 1 at the upper.
    for (const char* tag : {"#scale_x0", "#scale_x1", "#scale_y0", "#scale_y1"}) {
        if (row.count(tag))
            continue;
        if (tag[std::string_view(tag).size() - 1] == '0')
            row.setValue(tag, std::string("0"));
        else
            row.setValue(tag, 1);
    }

    // 2. The table number is the sensor's number.
    const std::string& sensorIndex = special::datchik_index->name;
    if (const auto cell = row.find(sensorIndex); cell != row.end())
        row.setValue(special::sensor_tableindex->name, _mapColumnPCell::cellValue(cell->second));
    const int tableNumber = row.getInteger(special::sensor_tableindex->name);

    // 3.-4. The type as compared, and the row the points are written through.
    const std::string rawType = row.getText("#sensor_type");
    const std::string type = platform::text::toUpper(platform::text::trim(rawType));
    PointWriter writer(controller, row, tableNumber);

    // 5. A table of the workbook or the description files hides a built-in characteristic of the same name.
    if (const TransformTable* table = cfgEncoder::findTransformTable(type)) {
        if (table->empty()) {
            addRowError(msg::ERROR_EMPTY_SENSOR_TABLE_P1, {rawType}, row);
            return;
        }
        const std::string& electrical = special::BufferValue1->name;
        const std::string& physical = special::BufferValue2->name;
        for (const TransformPoint& point : *table)
            writer.append(pointText(point, electrical), pointText(point, physical));
        row.setValue("#scale_x0", pointText(table->front(), electrical));
        row.setValue("#scale_y0", pointText(table->front(), physical));
        row.setValue("#scale_x1", pointText(table->back(), electrical));
        row.setValue("#scale_y1", pointText(table->back(), physical));
        return;
    }

    // 6.-8. The built-in thermometers.
    if (isOneOf(type, {"50M", "50М", "100M", "100М"})) {
        const double factor = isOneOf(type, {"100M", "100М"}) ? 2.0 : 1.0;
        for (std::size_t i = 0; i < kCopper50.size(); ++i)
            writer.appendBuiltIn(kTableFirstDegree + kTableStep * static_cast<int>(i), kCopper50[i] * factor, true);
        return;
    }
    if (isOneOf(type, {"100P", "100Р", "100П"})) {
        for (std::size_t i = 0; i < kPlatinum100.size(); ++i)
            appendHundredths(writer, kTableFirstDegree + kTableStep * static_cast<int>(i), kPlatinum100[i]);
        return;
    }
    if (isOneOf(type, {"1000P", "1000Р", "1000П"})) {
        for (int t = kTableFirstDegree; t <= kPlatinum1000LastDegree; t += kTableStep) {
            const double ohms = kPlatinum1000R0 * (1.0 + kPlatinumA * t + kPlatinumB * t * t);
            appendHundredths(writer, t, ohms);
        }
        return;
    }

    // 10. Anything else that is not blank is a type nobody knows.
    if (!type.empty())
        addRowError(msg::ERROR_UNKNOWN_SENSOR_TYPE_P1, {rawType}, row);
}

} // namespace pellimor
