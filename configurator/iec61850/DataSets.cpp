// The data sets the report and GOOSE control blocks send: one DS per block (per block and equipment for a unique
// report) in the DataSetList of the logical device that holds it, one Item per member reference.
#include "iec61850/Messages.h"
#include "iec61850/ServerModelBuild.h"

#include "devices/DeviceHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "model/RowTags.h"
#include "vocabulary/SpecialTags.h"

#include <set>
#include <utility>
#include <vector>

namespace pellimor {

namespace {

enum class Kind { Report, Goose };

// The attribute suffixes of a GOOSE data set member by the row's aggregation text; empty when a signal of this
// class contributes nothing. An empty suffix stands for the whole object.
std::vector<std::string> gooseMembers(std::string_view aggregation, bool discrete)
{
    if (aggregation == "объект целиком")
        return {""};
    if (aggregation == "только \" stVal. q. t\"" && discrete)
        return {"$stVal", "$q", "$t"}; // attribute names, not a special tag
    if (aggregation == "только  \"stVal. q\"" && discrete)
        return {"$stVal", "$q"}; // attribute names, not a special tag
    return {};
}

// A member whose row did not get its logical device, node and data object has no reference a client can resolve
// (later signals of a switching device, the LLN0 signal): it is left out, and said so once per data set.
bool hasCompleteReference(const _mapColumnPCell& row)
{
    for (const stTagData* tag : {special::IED_LDevice, special::IED_LNode, special::IED_DO}) {
        if (row.getText(tag->name).empty())
            return false;
    }
    return true;
}

} // namespace

void buildDataSets(ServerModelBuild& build)
{
    std::set<std::pair<const _mapColumnPCell*, std::string>> reportedIncomplete;
    for (const auto& [blockName, equipments] : build.blockEquipment) {
        const auto found = build.controlBlocks.find(blockName);
        if (found == build.controlBlocks.end())
            continue;
        const _mapColumnPCell& row = found->second;
        const bool unique = equipments.size() > 1 && row.contains("#rpt_unique");
        for (const Kind kind : {Kind::Report, Kind::Goose}) {
            std::shared_ptr<IXMLServerConfig_LDevice_DataSetList_DS> current;
            for (const EquipmentNumber equipment : equipments) {
                const bool first = equipment == *equipments.begin();
                const auto holder = build.devicesByName.find(
                    row.getText(kind == Kind::Report ? special::Report_LDev->name : special::GOOSE_LDev->name));
                if (holder == build.devicesByName.end())
                    continue; // the block has no control block of this kind
                const bool perEquipment = kind == Kind::Report && unique;
                const auto own = build.devicesByEquipment.find(equipment);
                if (perEquipment && own == build.devicesByEquipment.end())
                    continue; // a logical device left out holds no data set
                IXMLServerConfig_LDevice& owner = perEquipment ? *own->second : *holder->second;
                if (first || perEquipment)
                    current = owner.get_DataSetList()->add();
                if (!current)
                    continue;
                const std::string dataSetName =
                    kind == Kind::Goose ? row.getText(special::GOOSE_UNIQUE_DS->name)
                                        : getTrimmedCellText(row, "#dataset_name", row.getText("#ctrl_block_name"));
                current->set_name(dataSetName);
                const std::string aggregation = row.getText("#gse_aggr_type");

                for (const stSignalData& signal : build.blockGroups[equipment][blockName]) {
                    const _mapColumnPCell& member = *signal.row;
                    if (!hasCompleteReference(member)) {
                        if (reportedIncomplete.emplace(&member, dataSetName).second)
                            addRowError(msg::ERROR_61850_INCOMPLETE_DATASET_MEMBER_P1, {dataSetName}, member);
                        continue;
                    }
                    const std::string reference = makeObjectReference(member);
                    const std::vector<std::string> suffixes =
                        kind == Kind::Report
                            ? std::vector<std::string>{""}
                            : gooseMembers(aggregation, getSignalClass(member, false) == sigclass::kDiscrete);
                    for (const std::string& suffix : suffixes)
                        current->add()->set_path(reference + suffix);
                }
            }
        }
    }
}

} // namespace pellimor
