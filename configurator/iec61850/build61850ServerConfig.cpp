#include "iec61850/build61850ServerConfig.h"

#include "iec61850/Messages.h"
#include "iec61850/ServerModelBuild.h"

#include "catalogue/Cfgdefs.h"
#include "controller/ControllerFiles.h"
#include "controller/ControllerHelpers.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "model/RowTags.h"

#include "platform/text/Text.h"

#include <cstdio>
#include <optional>

namespace pellimor {

namespace {

// Longest logical device reference (server name and logical device name) a client accepts.
constexpr int kMaxLDeviceNameLength = 64;

// Step 1: this controller's signals grouped by equipment and logical node, and by equipment and control block;
// returns the LLN0 signal, the last one of command type 1.
std::optional<stSignalData> groupSignals(ServerModelBuild& build)
{
    std::optional<stSignalData> lln0;
    for (const auto& [number, signal] : build.configuration.m_signals) {
        if (signal.controller != &build.controller || !signal.row)
            continue; // a signal without a row names no logical node
        _mapColumnPCell& row = *signal.row;
        const std::string nodeName = makeLogicalNodeName(row, {});
        const std::string block = platform::text::trim(row.getText("#61850_ctrl_block"));
        if (!block.empty() && !hasRowKey(build.controlBlocks, block)) {
            addRowError(msg::ERROR_61850_UNKNOWN_CTRL_BLOCK_P1, {block}, row);
            continue;
        }
        const int commandType = cellInteger(row, "#command_type");
        if (commandType == 1) {
            lln0 = signal;
            continue;
        }
        if (commandType == 6 || commandType == 7 || commandType == 10 || nodeName.empty())
            continue;
        checkObjectName(nodeName, row);
        // Read only for the signals the model takes, so that the others cause no number errors of their own.
        const int equipment = cellInteger(row, "#equipment_id");
        build.nodeGroups[equipment][nodeName].push_back(signal);
        if (!block.empty()) {
            build.blockGroups[equipment][block].push_back(signal);
            build.blockEquipment[block].insert(equipment);
        }
    }
    return lln0;
}

// The logical device name of an equipment number; a name another logical device has taken already falls back to
// the default, so that no two logical devices of one server share a name.
std::string logicalDeviceName(ServerModelBuild& build, int equipment)
{
    if (equipment == 0)
        return "ROOT";
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "C%d_220Kv", equipment);
    std::string name = fallback;
    const _mapColumnPCell* connection = build.configuration.getConnectionRow(equipment);
    const _mapColumnPCell& reported = connection ? *connection : build.controller.nodeRow();
    if (connection) {
        const std::string suffix = platform::text::trim(connection->getText("#ldevice_suf"));
        if (!suffix.empty())
            name = transliterate(suffix);
        if (name != fallback && build.devicesByName.contains(name)) {
            addRowError(msg::ERROR_61850_LDEVICE_NAME_ALREADY_USED_P2, {name, fallback}, *connection);
            name = fallback;
        } else if (name != fallback) {
            checkObjectName(name, *connection);
        }
    }
    const std::string reference = build.serverName + name;
    if (static_cast<int>(reference.size()) > kMaxLDeviceNameLength)
        addRowError(msg::ERROR_61850_NAME_TOO_LONG_P2, {reference, kMaxLDeviceNameLength}, reported);
    return name;
}

// Takes the ROOT logical device out of the document when nothing was put into it.
void removeEmptyRoot(ServerModelBuild& build)
{
    if (!build.rootDevice || build.rootDevice->hasChildNodes())
        return;
    for (int i = 0; i < build.root->count(); ++i) {
        if (build.root->item(i)->domNode() == build.rootDevice->domNode()) {
            build.root->remove(i);
            return;
        }
    }
}

} // namespace

void build61850ServerConfig(qorController& controller)
{
    ServerModelBuild build{controller, *controller.m_configuration};
    build.controlBlocks = build.configuration.getControlBlocks();

    const std::optional<stSignalData> lln0 = groupSignals(build);
    if (build.nodeGroups.empty())
        return;

    if (lln0) {
        _mapColumnPCell& row = *lln0->row;
        const int equipment = cellInteger(row, "#equipment_id");
        const std::string block = platform::text::trim(row.getText("#61850_ctrl_block"));
        build.nodeGroups[equipment]["LLN0"].push_back(*lln0);
        if (!block.empty())
            build.blockGroups[equipment][block].push_back(*lln0);
    }

    const _mapColumnPCell& nodeRow = controller.nodeRow();
    build.root = newServerConfigDocument();
    build.root->ownerDocument()->setAutoIndent(true);
    build.serverName = transliterate(nodeRow.getText("#node_id")) + "_";
    build.root->set_name(build.serverName);
    build.root->set_desc(transliterate(nodeRow.getText("#descr")));
    build.root->set_location(transliterate(nodeRow.getText("#allocation")));
    build.root->set_version(1);

    build.nodeGroups.try_emplace(0);
    for (const auto& [equipment, groups] : build.nodeGroups) {
        const LDevicePtr device = build.root->add();
        device->set_name(logicalDeviceName(build, equipment));
        if (equipment == 0)
            build.rootDevice = device;
        build.devicesByEquipment[equipment] = device;
        build.devicesByName[device->get_name()] = device;
        for (const auto& [name, signals] : groups) {
            // The LLN0 node is always the plain one, whatever type its signal's row names.
            const std::string type = signals.front().row->getText("#61850_lnode_type");
            if (name != "LLN0" && (type == "XSWI" || type == "XCBR"))
                buildSwitchingDevice(build, *device, name, signals);
            else
                buildLogicalNode(build, *device, name, signals);
        }
    }

    buildControlBlocks(build);
    buildDataSets(build);

    removeEmptyRoot(build);
    addControllerFile("61850.scfg", controller, build.root->ownerDocument()->saveToString());
    controller.declareComponent(tables::IEC61850_Server_Config, controller.nodeRow());
}

} // namespace pellimor
