// The walk over the control blocks that the controller's signals name, which creates their report control blocks
// here and their GOOSE control blocks (GooseControlBlocks.cpp) in the logical devices that hold them.
#include "iec61850/Messages.h"
#include "iec61850/ServerModelBuild.h"

#include "controller/ControllerHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "model/RowTags.h"
#include "vocabulary/SpecialTags.h"

#include <limits>

namespace pellimor {

namespace {

// Longest report identifier a client accepts.
constexpr int kMaxReportIdLength = 129;
constexpr int kDefaultBufferTime = 500;
constexpr int kDefaultReportInstances = 3;
constexpr std::int64_t kUnsignedMax = std::numeric_limits<std::uint32_t>::max();

void buildReportControl(ServerModelBuild& build, _mapColumnPCell& row, IXMLServerConfig_LDevice& holder)
{
    const auto report = holder.get_ReportControl()->add();
    row.setValue(special::Report_LDev->name, holder.get_name());
    const std::string blockName = row.getText("#ctrl_block_name");
    report->set_name(blockName);
    report->set_desc(transliterate(row.getText("#rpt_desc")));
    report->set_dataSet(getTrimmedCellText(row, "#dataset_name", blockName));
    report->set_buffered(row.contains("#rpt_isbuf")); // any text, even 0, asks for a buffered report
    if (report->get_buffered())
        report->set_bufTime(rangedCell(row, "#rpt_buftime", kDefaultBufferTime, 0, kUnsignedMax, "bufTime"));
    const std::string reportId = build.serverName + holder.get_name() + "/LLN0" +
                                 (report->get_buffered() ? "$BR$brcb" : "$RP$urcb") + row.getText("#rpt_id");
    if (static_cast<int>(reportId.size()) > kMaxReportIdLength)
        addRowError(msg::ERROR_61850_NAME_TOO_LONG_P2, {reportId, kMaxReportIdLength}, row);
    report->set_rptID(reportId);
    report->get_TrgOps()->set_dchg(true);
    report->get_TrgOps()->set_qchg(true);
    report->get_OptFields();
    report->get_RptEnabled()->set_max(
        rangedCell(row, "#rpt_inst_max", kDefaultReportInstances, 0, kUnsignedMax, "RptEnabled max"));
}

// The names a block row gives its control blocks and data set, checked once per block.
void checkBlockNames(const _mapColumnPCell& row)
{
    const std::string blockName = row.getText("#ctrl_block_name");
    const std::string dataSet = getTrimmedCellText(row, "#dataset_name", blockName);
    if (row.contains("#rpt_id"))
        checkObjectName(blockName, row);
    if (row.contains("#rpt_id") || row.contains("#gse_appid"))
        checkObjectName(dataSet, row);
    if (row.contains("#gse_appid"))
        checkObjectName(row.getText("#gse_id"), row);
}

} // namespace

std::uint32_t rangedCell(const _mapColumnPCell& row, std::string_view tag, int fallback, std::int64_t minimum,
                         std::int64_t maximum, std::string_view attribute)
{
    const std::int64_t value = cellIntegerOr(row, tag, fallback);
    if (value >= minimum && value <= maximum)
        return static_cast<std::uint32_t>(value);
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
        checkBlockNames(row);
        const bool shared = equipments.size() > 1;
        const bool unique = shared && row.contains("#rpt_unique");
        const int first = *equipments.begin();
        for (const int equipment : equipments) {
            if (equipment != first && !unique)
                continue;
            IXMLServerConfig_LDevice& own = *build.devicesByEquipment.at(equipment);
            if (row.contains("#rpt_id"))
                buildReportControl(build, row, shared && !unique ? *build.rootDevice : own);
            // A row gets one GOOSE control block, in the ROOT logical device when its signals are shared.
            if (row.contains("#gse_appid") && equipment == first)
                buildGooseControlBlock(build, row, shared ? *build.rootDevice : own);
        }
    }
}

} // namespace pellimor
