// The walk over the control blocks that the controller's signals name, which creates their report control blocks
// here and their GOOSE control blocks (GooseControlBlocks.cpp) in the logical devices that hold them.
#include "iec61850/Messages.h"
#include "iec61850/ServerModelBuild.h"

#include "controller/ControllerHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "model/RowTags.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Numbers.h"

#include <cmath>
#include <limits>

namespace pellimor {

namespace {

// Longest report identifier a client accepts.
constexpr int kMaxReportIdLength = 129;
constexpr int kDefaultBufferTime = 500;
constexpr int kDefaultReportInstances = 3;
// Instances of a report control block are numbered with two digits, 01 to 99.
constexpr int kMinReportInstances = 1;
constexpr int kMaxReportInstances = 99;
constexpr std::int64_t kUnsignedMax = std::numeric_limits<std::uint32_t>::max();

// A report control block in its holding logical device, unless its identifier would be longer than a client
// accepts: then it is reported and left out.
void buildReportControl(ServerModelBuild& build, _mapColumnPCell& row, IXMLServerConfig_LDevice& holder)
{
    const bool buffered = row.contains("#rpt_isbuf"); // any text, even 0, asks for a buffered report
    const std::string reportId =
        build.serverName + holder.get_name() + "/LLN0" + (buffered ? "$BR$brcb" : "$RP$urcb") + row.getText("#rpt_id");
    if (static_cast<int>(reportId.size()) > kMaxReportIdLength) {
        addRowError(msg::ERROR_61850_NAME_TOO_LONG_P2, {reportId, kMaxReportIdLength}, row);
        return;
    }
    const auto report = holder.get_ReportControl()->add();
    row.setValue(special::Report_LDev->name, holder.get_name());
    const std::string blockName = row.getText("#ctrl_block_name");
    report->set_name(blockName);
    report->set_desc(transliterate(row.getText("#rpt_desc")));
    report->set_dataSet(getTrimmedCellText(row, "#dataset_name", blockName));
    report->set_buffered(buffered);
    if (report->get_buffered())
        report->set_bufTime(rangedCell(row, "#rpt_buftime", kDefaultBufferTime, 0, kUnsignedMax, "bufTime"));
    report->set_rptID(reportId);
    report->get_TrgOps()->set_dchg(true);
    report->get_TrgOps()->set_qchg(true);
    report->get_OptFields();
    report->get_RptEnabled()->set_max(rangedCell(row, "#rpt_inst_max", kDefaultReportInstances, kMinReportInstances,
                                                 kMaxReportInstances, "RptEnabled max"));
}

// Which control blocks of a block row may be written: a report needs a browsable block name, a GOOSE block a
// browsable name of its own, and both a browsable data set name. Every name is checked, and reported, once.
struct BlockNames {
    bool report = false;
    bool goose = false;
};

BlockNames checkBlockNames(const _mapColumnPCell& row)
{
    const bool report = row.contains("#rpt_id");
    const bool goose = row.contains("#gse_appid");
    const std::string blockName = row.getText("#ctrl_block_name");
    const std::string dataSet = getTrimmedCellText(row, "#dataset_name", blockName);
    const bool blockNamed = !report || checkObjectName(blockName, row);
    // A data set named after its block has been checked with the block's name.
    const bool dataSetNamed =
        !(report || goose) || (report && dataSet == blockName ? blockNamed : checkObjectName(dataSet, row));
    const bool gooseNamed = !goose || checkObjectName(row.getText("#gse_id"), row);
    return {report && blockNamed && dataSetNamed, goose && gooseNamed && dataSetNamed};
}

} // namespace

std::uint32_t rangedCell(const _mapColumnPCell& row, std::string_view tag, int fallback, std::int64_t minimum,
                         std::int64_t maximum, std::string_view attribute)
{
    if (!row.contains(tag))
        return static_cast<std::uint32_t>(fallback);
    // A range that is the whole unsigned field: a number past it is no number for the field, as for every other
    // field, and its message quotes no end of the field.
    if (minimum == 0 && maximum == UINT32_MAX)
        return static_cast<std::uint32_t>(row.getWholeNumber(tag, minimum, maximum).value_or(fallback));
    bool isNumber = true;
    const double number = row.getNumber(tag, &isNumber);
    if (!isNumber)
        return static_cast<std::uint32_t>(fallback);
    // A fraction is no number for any field, inside the range or not: the number's error.
    if (number != std::trunc(number)) {
        row.lookupInteger(tag, true);
        return static_cast<std::uint32_t>(fallback);
    }
    if (const auto value = platform::text::wholeInRange(number, minimum, maximum))
        return static_cast<std::uint32_t>(*value);
    const std::string range = std::to_string(minimum) + "..." + std::to_string(maximum);
    addRowError(msg::ERROR_61850_VALUE_OUT_OF_RANGE_P3, {row.getText(tag), attribute, range}, row);
    return static_cast<std::uint32_t>(fallback);
}

void buildControlBlocks(ServerModelBuild& build)
{
    for (const auto& [blockName, equipments] : build.blockEquipment) {
        const auto found = build.controlBlocks.find(blockName);
        if (found == build.controlBlocks.end())
            continue;
        _mapColumnPCell& row = found->second;
        const BlockNames names = checkBlockNames(row);
        const bool shared = equipments.size() > 1;
        const bool unique = shared && row.contains("#rpt_unique");
        const EquipmentNumber first = *equipments.begin();
        for (const EquipmentNumber equipment : equipments) {
            if (equipment != first && !unique)
                continue;
            // A logical device left out takes the blocks it would hold with it.
            const auto own = build.devicesByEquipment.find(equipment);
            IXMLServerConfig_LDevice* ownDevice = own == build.devicesByEquipment.end() ? nullptr : own->second.get();
            IXMLServerConfig_LDevice* reportHolder = shared && !unique ? build.rootDevice.get() : ownDevice;
            if (names.report && reportHolder)
                buildReportControl(build, row, *reportHolder);
            // A row gets one GOOSE control block, in the ROOT logical device when its signals are shared.
            IXMLServerConfig_LDevice* gooseHolder = shared ? build.rootDevice.get() : ownDevice;
            if (names.goose && equipment == first && gooseHolder)
                buildGooseControlBlock(build, row, *gooseHolder);
        }
    }
}

} // namespace pellimor
