// A switching device (switch or circuit breaker) as three logical nodes: interlocking, switch controller and the
// device itself, all from the position signal, the first signal of its group.
#include "iec61850/ServerModelBuild.h"
#include "vocabulary/SpecialTags.h"

#include <cstdint>

namespace pellimor {

namespace {

constexpr std::uint32_t kCommandTimeoutMs = 3000;
// The signal of the local/remote switch lies this far below the position signal's base number.
constexpr int kLocalSignalOffset = -36;

void addLocalObject(IXMLServerConfig_LDevice_LNode& node, std::uint32_t localSignal)
{
    const auto local = node.get_BI()->add();
    local->set_name("Loc");
    local->set_num(localSignal);
    local->set_desc("Distantsiya(0)/Mestniy(1)");
}

} // namespace

void buildSwitchingDevice(ServerModelBuild& build, IXMLServerConfig_LDevice& device, const std::string& name,
                          const _listPSignalData& signals)
{
    _mapColumnPCell& row = *signals.front().row;
    const auto glb = static_cast<std::uint32_t>(sourceGlobalNumber(row));
    row.setValue(special::IED_LDevice->name, build.serverName + device.get_name());
    const bool doublePoint = isDoublePointFlag(row);
    const auto localSignal = static_cast<std::uint32_t>(signalBaseNumber(row, kLocalSignalOffset));
    const std::string description = makeSignalDescription(row);

    const auto interlocking = device.get_LNode()->add();
    interlocking->set_name(makeLogicalNodeName(row, "CILO"));
    interlocking->set_type("CILO");
    interlocking->set_desc(description);
    const auto enableOpen = interlocking->get_BI()->add();
    enableOpen->set_name("EnaOpn");
    enableOpen->set_glb(glb);
    enableOpen->set_extras("NORIK_LOCK_OFF");
    enableOpen->set_desc("OperBLK. Razresheno--OFF");
    const auto enableClose = interlocking->get_BI()->add();
    enableClose->set_name("EnaCls");
    enableClose->set_glb(glb);
    enableClose->set_extras("NORIK_LOCK_ON");
    enableClose->set_desc("OperBLK. Razresheno--ON");

    const auto controller = device.get_LNode()->add();
    controller->set_name(makeLogicalNodeName(row, "CSWI"));
    controller->set_type("CSWI");
    controller->set_desc(description);
    addLocalObject(*controller, localSignal);
    const auto command = controller->get_BO()->add();
    command->set_name("Pos");
    command->set_glb(glb);
    command->set_cdc(doublePoint ? "DPC" : "SPC");
    command->set_ctlModel(kCtlModelSboEnhanced);
    command->set_timeout(kCommandTimeoutMs);

    const auto switching = device.get_LNode()->add();
    switching->set_name(name);
    switching->set_type(row.getText("#61850_lnode_type"));
    switching->set_desc(description);
    // The class as its unsigned field takes it (a text reads as 0, its number error said); a class the field
    // cannot hold is no number for it: reported and not written.
    if (row.contains("#61850_xswi_class")) {
        if (const auto type = row.getWholeNumber("#61850_xswi_class", 0, UINT32_MAX))
            switching->set_SwTyp(static_cast<std::uint32_t>(*type));
    }
    addLocalObject(*switching, localSignal);
    const auto position = switching->get_BI()->add();
    position->set_name("Pos");
    position->set_glb(glb);
    position->set_cdc(doublePoint ? "DPS" : "SPS");

    row.setValue(special::IED_DO->name, "Pos");
    checkObjectReference(build, row, row.getText(special::IED_LNode->name));
}

} // namespace pellimor
