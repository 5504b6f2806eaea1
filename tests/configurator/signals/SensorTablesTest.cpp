// Characteristic tables of analog inputs: every spelling of the built-in thermometers, the value types of their
// points, a user table that hides a built-in one, the scale cells, the table number, and the types nobody knows.
#include "AnalogsFixture.h"

#include "catalogue/EncoderState.h"
#include "catalogue/cfgEncoder.h"
#include "controller/ControllerSensorTables.h"
#include "vocabulary/SpecialTags.h"

#include <array>

using namespace pellimor;
using analogtest::AnalogsTest;

namespace {

// The order fixes the text the points are compared with: BufferValue1 holds the ohms and
// BufferValue2 the temperature, so a point reads "50 | 0" for 50 ohms at 0 °C.
std::vector<std::string> pointTags()
{
    return {special::BufferValue1->name, special::BufferValue2->name};
}

// The sensor tables are reached through static calls of cfgEncoder, so they outlive a test. They
// are emptied both before and after each one: a leftover user table named 100P would hide the
// built-in type that other tests expect.
class SensorTables : public AnalogsTest {
protected:
    void SetUp() override
    {
        AnalogsTest::SetUp();
        cfgEncoder::clearSensorTables();
    }
    void TearDown() override
    {
        cfgEncoder::clearSensorTables();
        // Needed because one test puts an entry straight into this map instead of going through
        // addSensorTableRow.
        cfgEncoder::data().xmlTransformTables.clear();
        AnalogsTest::TearDown();
    }
    // Each sensor sits on sheet row 7, which is why errors are looked up there. The index becomes
    // the number of the table its points are filed under, so two sensors in one test need
    // different ones.
    _mapColumnPCell& sensorRow(const char* type, int index = 1)
    {
        _mapColumnPCell& row = signal(7, {{"#sensor_type", type}});
        row.setValue(special::datchik_index->name, index);
        return row;
    }
    std::vector<std::string> points(int table = 1) const
    {
        return dump(tables::AnalogProc_ConvertTable, pointTags(), table);
    }
};

// A spelling, its row count, and its first point, 0 °C, 100 °C and last point ("E | V").
struct Spelling {
    const char* type;
    std::size_t rows;
    std::array<const char*, 4> points;
};

class BuiltInSpellings : public SensorTables, public ::testing::WithParamInterface<Spelling> {};

TEST_P(BuiltInSpellings, GiveTheirCharacteristic)
{
    const Spelling& s = GetParam();
    buildSensorTable(*controller, sensorRow(s.type));
    const std::vector<std::string> written = points();
    // An ASSERT, since the fixed indexes below would run past the end of a shorter table.
    ASSERT_EQ(written.size(), s.rows);
    EXPECT_EQ(written.front(), s.points[0]);
    // Points start at -50 °C and go up by 10, so index 5 is -50 + 5 * 10 = 0 °C and index 15 is
    // 100 °C. By the same step 26 rows end at 200 °C and 91 rows at 850 °C.
    EXPECT_EQ(written[5], s.points[1]);
    EXPECT_EQ(written[15], s.points[2]);
    EXPECT_EQ(written.back(), s.points[3]);
    EXPECT_TRUE(rowErrors(7, "Signals").empty());
}

// Texts carry a decimal comma. The 100M ohms are twice the 50M ones (39,225 * 2 = 78,45), but
// 1000P is not ten times 100P (803,15 against 80), so neither can stand in for the other.
constexpr std::array<const char*, 4> k50M = {"39,225 | -50", "50 | 0", "71,39 | 100", "92,775 | 200"};
constexpr std::array<const char*, 4> k100M = {"78,45 | -50", "100 | 0", "142,78 | 100", "185,55 | 200"};
constexpr std::array<const char*, 4> k100P = {"80 | -50", "100 | 0", "139,11 | 100", "177,05 | 200"};
constexpr std::array<const char*, 4> k1000P = {"803,15 | -50", "1000 | 0", "1385 | 100", "3902,62 | 850"};

// Pairs that look alike differ in alphabet: one has a Latin letter, the other a Cyrillic one.
// Lower case and surrounding blanks must lead to the same table too.
INSTANTIATE_TEST_SUITE_P(Cases, BuiltInSpellings,
                         ::testing::Values(Spelling{"50M", 26, k50M}, Spelling{"50М", 26, k50M},
                                           Spelling{"50m", 26, k50M}, Spelling{" 50M ", 26, k50M},
                                           Spelling{"50м", 26, k50M}, Spelling{"100M", 26, k100M},
                                           Spelling{"100М", 26, k100M}, Spelling{"100P", 26, k100P},
                                           Spelling{"100Р", 26, k100P}, Spelling{"100П", 26, k100P},
                                           Spelling{"100p", 26, k100P}, Spelling{"1000P", 91, k1000P},
                                           Spelling{"1000Р", 91, k1000P}, Spelling{"1000П", 91, k1000P}));

TEST_F(SensorTables, TemperatureZeroIsTextWholeOhmsAreIntegersOtherOhmsFloating)
{
    buildSensorTable(*controller, sensorRow("1000P"));
    const TableRows& rows = controller->findTable(tables::AnalogProc_ConvertTable)->at(1);
    std::vector<std::string> wholeOhms;
    for (const _mapColumnPCell& point : rows) {
        const Variant::Type temperature = point.at(special::BufferValue2->name)->type();
        EXPECT_EQ(temperature,
                  point.getText(special::BufferValue2->name) == "0" ? Variant::Type::Text : Variant::Type::Integer);
        if (point.at(special::BufferValue1->name)->type() == Variant::Type::Integer)
            wholeOhms.push_back(point.getText(special::BufferValue2->name) + "=" +
                                point.getText(special::BufferValue1->name));
        else
            EXPECT_EQ(point.at(special::BufferValue1->name)->type(), Variant::Type::Floating);
        // Points carry the sheet row of the sensor they were made for.
        EXPECT_EQ(point.m_nRow, 7);
    }
    // Just these four of the 91 points have whole ohms; the loop requires Floating for the rest.
    EXPECT_EQ(wholeOhms, (std::vector<std::string>{"0=1000", "100=1385", "610=3168", "720=3513"}));
}

TEST_F(SensorTables, DefaultScaleCellsAndTheTableNumberOfTheSensor)
{
    _mapColumnPCell& row = sensorRow("100P", 3);
    buildSensorTable(*controller, row);
    EXPECT_EQ(row.at("#scale_x0")->type(), Variant::Type::Text);
    EXPECT_EQ(row.at("#scale_x1")->type(), Variant::Type::Integer);
    // Joined as x0, y0, x1, y1, so "0011" means the scale runs from (0, 0) to (1, 1).
    EXPECT_EQ(row.getText("#scale_x0") + row.getText("#scale_y0") + row.getText("#scale_x1") + row.getText("#scale_y1"),
              "0011");
    EXPECT_EQ(row.getText(special::sensor_tableindex->name), "3");
    EXPECT_EQ(tableNumbers(*controller, tables::AnalogProc_ConvertTable), (std::vector<int>{3}));

    // Scale cells the row has stay as they are.
    _mapColumnPCell& own = sensorRow("100P", 4);
    // Set before the build, so the default of 1 must not replace it.
    own.setValue("#scale_x1", 20);
    buildSensorTable(*controller, own);
    EXPECT_EQ(own.getText("#scale_x1"), "20");
}

TEST_F(SensorTables, UnknownTypesAreReportedAsTypedAndBlanksAreNoType)
{
    buildSensorTable(*controller, sensorRow(" pt100 "));
    // The blanks inside the brackets belong to the cell: the message quotes the type untrimmed,
    // though the lookup ignores blanks.
    EXPECT_EQ(rowErrors(7, "Signals"),
              (std::vector<std::string>{"Атрибуты AI:  Неизвестный 'Тип датчика'  < pt100 >."}));
    EXPECT_EQ(controller->findTable(tables::AnalogProc_ConvertTable), nullptr);

    // Without this the error of the first sensor, on the same sheet row, would fail the check for
    // the blank one.
    resetErrors(true);
    _mapColumnPCell& blank = sensorRow("   ", 2);
    buildSensorTable(*controller, blank);
    EXPECT_TRUE(rowErrors(7, "Signals").empty());
    EXPECT_EQ(controller->findTable(tables::AnalogProc_ConvertTable), nullptr);
    // A blank type writes no points and no error, yet the row still gets its table number and
    // default scale.
    EXPECT_EQ(blank.getText(special::sensor_tableindex->name), "2");
    EXPECT_EQ(blank.getText("#scale_y1"), "1");
}

TEST_F(SensorTables, AWorkbookTableHidesTheBuiltInTypeAndSetsTheScaleToItsEnds)
{
    for (const auto& [e, v] : {std::pair{"10", "-20"}, std::pair{"15,5", "0"}, std::pair{"30", "60"}}) {
        _mapColumnPCell point(3, "Sensors");
        // Lower case here and capitals in the sensor row: the name is matched regardless of case.
        point.setValue("#sensor_name", std::string("100p"));
        point.setValue("#sensor_ev", std::string(e));
        point.setValue("#sensor_fv", std::string(v));
        cfgEncoder::addSensorTableRow(point);
    }
    _mapColumnPCell& row = sensorRow("100P");
    buildSensorTable(*controller, row);
    // Three points instead of 26: the user table replaces the built-in one and is not merged with
    // it.
    EXPECT_EQ(points(), (std::vector<std::string>{"10 | -20", "15,5 | 0", "30 | 60"}));
    // The scale comes from the first and last points, ohms as x and temperature as y; the middle
    // point has no part in it.
    EXPECT_EQ(row.getText("#scale_x0") + ";" + row.getText("#scale_y0") + ";" + row.getText("#scale_x1") + ";" +
                  row.getText("#scale_y1"),
              "10;-20;30;60");
}

TEST_F(SensorTables, ATableWithoutPointsIsReportedAndLeavesTheDefaults)
{
    // Indexing alone creates the entry with no points. The key is in capitals, and the sensor's
    // "Empty" still finds it, while the message keeps the spelling of the cell.
    cfgEncoder::data().xmlTransformTables["EMPTY"];
    _mapColumnPCell& row = sensorRow("Empty");
    buildSensorTable(*controller, row);
    EXPECT_EQ(controller->findTable(tables::AnalogProc_ConvertTable), nullptr);
    EXPECT_EQ(rowErrors(7, "Signals"),
              (std::vector<std::string>{"Атрибуты AI:  Таблица 'Тип датчика'  <Empty>  не содержит точек."}));
    EXPECT_EQ(row.getText("#scale_x1"), "1");
}

} // namespace
