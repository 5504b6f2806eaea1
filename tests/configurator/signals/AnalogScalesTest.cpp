// Scales of analog inputs: which rows have a scale, how distinct scales are numbered per controller and written
// once into AnalogProc/DType (a sensor type with its characteristic table), and the message of an incomplete
// linear scale.
#include "AnalogsFixture.h"

#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using analogtest::AnalogsTest;

namespace {

// One analog row after another on one controller: the scale number each gets ("": none) and its errors.
struct ScaleStep {
    // The steps of a case share one controller, so the number expected in a step depends on the
    // scales that the steps before it introduced.
    std::vector<std::pair<const char*, Variant>> cells;
    std::string number;
    std::vector<std::string> errors;
};
struct ScaleCase {
    const char* name;
    std::vector<ScaleStep> steps;
    std::vector<std::string> dtype; // DType rows: "ID | Conv | TabNum"
    std::vector<int> convertTables; // numbers of the characteristic tables written
};

// Every case gets a fresh fixture and with it a controller without scales, so numbering starts at
// 1 each time.
class AnalogScales : public AnalogsTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(AnalogScales, AreNumberedOncePerControllerAndWrittenOnce)
{
    // Each step has its own row number, which keeps its errors apart from those of the other
    // steps.
    int rowNumber = 10;
    for (const ScaleStep& step : GetParam().steps) {
        SCOPED_TRACE(rowNumber);
        _mapColumnPCell& row = signal(rowNumber, {});
        for (const auto& [tag, value] : step.cells)
            row.setValue(tag, value);
        controller->addAnalogScale(row);
        EXPECT_EQ(row.count(special::datchik_index->name) ? row.getText(special::datchik_index->name) : "",
                  step.number);
        EXPECT_EQ(rowErrors(rowNumber, "Signals"), step.errors);
        ++rowNumber;
    }
    // The tables are read after all steps, so a scale used by several rows must show up here once.
    EXPECT_EQ(dump(tables::AnalogProc_DType, {special::datchik_index->name, special::sensor_convert_type->name,
                                              special::sensor_tableindex->name}),
              GetParam().dtype);
    EXPECT_EQ(tableNumbers(*controller, tables::AnalogProc_ConvertTable), GetParam().convertTables);
}

// The two scales differ in "#scale_y1" alone, 200 against 100, which is enough to make them
// distinct and give them numbers 1 and 2.
const std::vector<std::pair<const char*, Variant>> kScaleA = {
    {"#scale_x0", 4}, {"#scale_y0", 0}, {"#scale_x1", 20}, {"#scale_y1", 200}};
const std::vector<std::pair<const char*, Variant>> kScaleB = {
    {"#scale_x0", 4}, {"#scale_y0", 0}, {"#scale_x1", 20}, {"#scale_y1", 100}};
// The list of coefficients follows this text with a blank in place of each one that was given, so
// a row with x0 and x1 leaves the first and third places empty.
const std::string kIncomplete = "Атрибуты AI:  Не заданы коэф. Масштабирования  <";

// A raw value alone makes a scale, incomplete but numbered, while the engineering values alone
// make none. Sensor types and linear scales share one set of keys: 4, 0, 20 and 200 joined by
// underscores give "4_0_20_200", so a sensor type spelled that way gets number 1 again and no new
// row. An unknown sensor type takes a number and a DType row naming table 1, but no characteristic
// table is written.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnalogScales,
    ::testing::Values(
        ScaleCase{"NoScaleCells", {{{}, "", {}}}, {}, {}},
        ScaleCase{"OnlyEngineeringValues", {{{{"#scale_y0", 0}, {"#scale_y1", 100}}, "", {}}}, {}, {}},
        ScaleCase{"SameAndOtherLinearScales",
                  {{kScaleA, "1", {}}, {kScaleA, "1", {}}, {kScaleB, "2", {}}},
                  {"1 | ЛИНЕЙНОЕ | ", "2 | ЛИНЕЙНОЕ | "},
                  {}},
        ScaleCase{"OnlyX0", {{{{"#scale_x0", 4}}, "1", {kIncomplete + " , yo, x1, y1>."}}}, {"1 | ЛИНЕЙНОЕ | "}, {}},
        ScaleCase{"OnlyTheTwoRawValues",
                  {{{{"#scale_x0", 4}, {"#scale_x1", 20}}, "1", {kIncomplete + " , yo, , y1>."}}},
                  {"1 | ЛИНЕЙНОЕ | "},
                  {}},
        ScaleCase{"SensorTypeAnyCaseIsOneScaleATrailingBlankAnother",
                  {{{{"#sensor_type", "100P"}}, "1", {}},
                   {{{"#sensor_type", "100p"}}, "1", {}},
                   {{{"#sensor_type", "100P "}}, "2", {}}},
                  {"1 | ТАБЛИЧНОЕ | 1", "2 | ТАБЛИЧНОЕ | 2"},
                  {1, 2}},
        ScaleCase{"ASensorTypeNeedsNoScaleCells",
                  {{{{"#sensor_type", "50M"}, {"#scale_x0", 4}}, "1", {}}},
                  {"1 | ТАБЛИЧНОЕ | 1"},
                  {1}},
        ScaleCase{"ASensorTypeSpelledLikeALinearKeySharesItsNumber",
                  {{kScaleA, "1", {}}, {{{"#sensor_type", "4_0_20_200"}}, "1", {}}},
                  {"1 | ЛИНЕЙНОЕ | "},
                  {}},
        ScaleCase{"AnUnknownSensorTypeKeepsItsNumberAndItsRow",
                  {{{{"#sensor_type", "PT100"}}, "1", {"Атрибуты AI:  Неизвестный 'Тип датчика'  <PT100>."}},
                   {kScaleA, "2", {}}},
                  {"1 | ТАБЛИЧНОЕ | 1", "2 | ЛИНЕЙНОЕ | "},
                  {}}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

// The same scale is given to two controllers in turn. The second must also start at 1 and write
// its own DType row, which would fail if the numbering were shared across the model.
TEST_F(AnalogsTest, EachControllerNumbersItsOwnScales)
{
    qorController* other = model->addController(node(5, "КП2", "RV7", 2), kOriginWorkbook);
    ASSERT_NE(other, nullptr);
    for (qorController* owner : {controller, other}) {
        // A new row is built for each controller because addAnalogScale stores the scale number in
        // the row it is given.
        _mapColumnPCell& row = signal(10, {{"#scale_x0", 4}, {"#scale_y0", 0}, {"#scale_x1", 20}, {"#scale_y1", 1}});
        owner->addAnalogScale(row);
        EXPECT_EQ(row.getText(special::datchik_index->name), "1");
        EXPECT_EQ(dump(*owner, tables::AnalogProc_DType, {"#scale_y1"}), (std::vector<std::string>{"1"}));
    }
}

} // namespace
