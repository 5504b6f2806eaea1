// The scales of a controller's analog inputs: a linear scale by two points or a sensor's characteristic table,
// each distinct scale numbered once per controller and written once into AnalogProc/DType.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "controller/ControllerSensorTables.h"
#include "kernel/Cfgbuginspector.h"
#include "signals/AnalogMessages.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <array>

namespace pellimor {

namespace {

// The four scale cells in key order, with the label each gives the message when it is missing.
struct ScaleCell {
    const char* tag;
    const char* missingLabel;
};
constexpr std::array<ScaleCell, 4> kScaleCells = {
    {{"#scale_x0", "x0"}, {"#scale_y0", " yo"}, {"#scale_x1", " x1"}, {"#scale_y1", " y1"}}};
constexpr const char* kPresentLabel = " ";

const std::string kTableScale = "ТАБЛИЧНОЕ";
const std::string kLinearScale = "ЛИНЕЙНОЕ";

void reportIncompleteScale(const _mapColumnPCell& row)
{
    std::array<std::string, 4> labels;
    for (std::size_t i = 0; i < kScaleCells.size(); ++i)
        labels[i] = row.count(kScaleCells[i].tag) ? kPresentLabel : kScaleCells[i].missingLabel;
    const platform::text::FormattedMessage list =
        platform::text::formatMessage(msg::kScaleLabelList, {labels[0], labels[1], labels[2], labels[3]});
    if (!list.formatted)
        logFormatFailure(msg::kScaleLabelList);
    addRowError(msg::ERROR_SCALE_NOT_COMPLETED_P1, {list.formatted ? list.text : std::string()}, row);
}

} // namespace

void qorController::addAnalogScale(_mapColumnPCell& row)
{
    std::string key;
    for (std::size_t i = 0; i < kScaleCells.size(); ++i)
        key += (i == 0 ? "" : "_") + row.getText(kScaleCells[i].tag);
    const bool tableScale = row.count("#sensor_type") != 0;

    if (!tableScale) {
        if (key == "___")
            return;
        // Two engineering values without raw values describe no scale.
        if (!row.count("#scale_x0") && !row.count("#scale_x1") && row.count("#scale_y0") && row.count("#scale_y1"))
            return;
        for (const ScaleCell& cell : kScaleCells) {
            if (!row.count(cell.tag)) {
                reportIncompleteScale(row);
                break;
            }
        }
    } else {
        // The sensor type is compared upper-cased but as typed otherwise: "100P" and "100P " are two scales.
        key = platform::text::toUpper(row.getText("#sensor_type"));
    }

    const auto [entry, isNew] = m_scaleNumbers.try_emplace(key, static_cast<int>(m_scaleNumbers.size()) + 1);
    row.setValue(special::datchik_index->name, entry->second);
    if (!isNew)
        return;

    if (tableScale)
        buildSensorTable(*this, row);
    if (!row.count(special::sensor_convert_type->name))
        row.setValue(special::sensor_convert_type->name, tableScale ? kTableScale : kLinearScale);
    appendTableRecord(tables::AnalogProc_DType, row, 1, 0);
}

} // namespace pellimor
