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

#include <cstdint>
#include <optional>
#include <string>

namespace pellimor {

namespace {

// Longest logical device reference (server name and logical device name) a client accepts.
constexpr int kMaxLDeviceNameLength = 64;

// Step 1: this controller's signals grouped by equipment and logical node, and by equipment and control block;
// returns the LLN0 signal, the last one of command type 1.
std::optional<stSignalData> groupSignals(ServerModelBuild& build)
{
    std::optional<stSignalData> lln0;
    for (const auto* entry : build.configuration.controllerSignals(build.controller)) {
        const stSignalData& signal = entry->second;
        if (!signal.row)
            continue; // a signal without a row names no logical node
        _mapColumnPCell& row = *signal.row;
        const std::string nodeName = makeLogicalNodeName(row, {});
        const std::string block = platform::text::trim(row.getText("#61850_ctrl_block"));
        if (!block.empty() && !hasRowKey(build.controlBlocks, block)) {
            addRowError(msg::ERROR_61850_UNKNOWN_CTRL_BLOCK_P1, {block}, row);
            continue;
        }
        const int commandType = purposeCodeOf(row);
        if (commandType == 1) {
            lln0 = signal;
            continue;
        }
        // A node name a client cannot browse is reported, and the signal is left out of the model.
        if (commandType == 6 || commandType == 7 || commandType == 10 || nodeName.empty() ||
            !checkObjectName(nodeName, row))
            continue;
        // Read only for the signals the model takes, so that the others cause no number errors of their own.
        const EquipmentNumber equipment = equipmentNumber(row);
        build.nodeGroups[equipment][nodeName].push_back(signal);
        if (!block.empty()) {
            build.blockGroups[equipment][block].push_back(signal);
            build.blockEquipment[block].insert(equipment);
        }
    }
    return lln0;
}

// The logical device name of an equipment number. A connection's name that a client cannot browse, that another
// logical device of the server has taken already, or that makes the device's reference too long falls back to the
// default; when even the default's reference is too long the logical device is left out (no name).
std::optional<std::string> logicalDeviceName(ServerModelBuild& build, EquipmentNumber equipment)
{
    std::string name = equipment == 0 ? std::string("ROOT") : "C" + std::to_string(equipment) + "_220Kv";
    // Connections are numbered up to 999: an equipment number past an int names none.
    const _mapColumnPCell* connection = equipment == 0 || equipment > INT32_MAX
                                            ? nullptr
                                            : build.configuration.getConnectionRow(static_cast<int>(equipment));
    const _mapColumnPCell& reported = connection ? *connection : build.controller.nodeRow();
    const auto fits = [&build](const std::string& candidate) {
        return static_cast<int>(build.serverName.size() + candidate.size()) <= kMaxLDeviceNameLength;
    };
    if (connection) {
        const std::string suffix = platform::text::trim(connection->getText("#ldevice_suf"));
        const std::string own = suffix.empty() ? name : transliterate(suffix);
        if (own != name && build.devicesByName.contains(own)) {
            addRowError(msg::ERROR_61850_LDEVICE_NAME_ALREADY_USED_P2, {own, name}, *connection);
        } else if (own != name && !fits(own)) {
            addRowError(msg::ERROR_61850_NAME_TOO_LONG_P2, {build.serverName + own, kMaxLDeviceNameLength},
                        *connection);
        } else if (own != name && checkObjectName(own, *connection)) {
            name = own;
        }
    }
    if (fits(name))
        return name;
    addRowError(msg::ERROR_61850_NAME_TOO_LONG_P2, {build.serverName + name, kMaxLDeviceNameLength}, reported);
    return std::nullopt;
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
        const EquipmentNumber equipment = equipmentNumber(row);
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
        const std::optional<std::string> name = logicalDeviceName(build, equipment);
        if (!name)
            continue; // left out with everything in it
        const LDevicePtr device = build.root->add();
        device->set_name(*name);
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

    // A server without any logical device a client could address is no model at all.
    if (build.devicesByEquipment.empty())
        return;
    buildControlBlocks(build);
    buildDataSets(build);

    removeEmptyRoot(build);
    addControllerFile("61850.scfg", controller, build.root->ownerDocument()->saveToString());
    controller.declareComponent(tables::IEC61850_Server_Config, controller.nodeRow());
}

} // namespace pellimor
