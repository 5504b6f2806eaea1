// The controller's signal-row dispatch: what kind of signal a Signals-sheet row describes (read from a device
// channel, kept by hand, generalized, on an IEC 60870-5-101/104 slave line, a device's link state), the row's
// runtime numbers and references, and the hand-over to the signal handler of its kind. It reaches the whole model
// (channel register, retranslation, the main node) and the lines and devices, so it sits above both.
#include "controller/qorController.h"

#include "catalogue/EncoderHelpers.h"
#include "catalogue/Messages.h"
#include "controller/ControllerHelpers.h"
#include "controller/ControllerTagSets.h"
#include "controller/Messages.h"
#include "devices/DeviceHelpers.h"
#include "devices/devDorvik.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "lines/qorInterface.h"
#include "model/Messages.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pellimor {

namespace {

// Type code of an IEC 60870-5-101/104 slave line.
constexpr std::uint32_t kIecSlaveLine = 0x900000;

// First runtime number of the block of 50 that a Signals-sheet number owns, its main state at offset 41.
constexpr int kRuntimeNumberBase = 100000;
constexpr int kMainStateOffset = 41;

// ---- what the dispatch asks of lines, devices and panels ----
std::uint32_t lineTypeCode(const qorInterface& line)
{
    return line.getTypeCode();
}
void offerSignalRow(qorInterface& line, _mapColumnPCell& row)
{
    line.acceptSignalRow(row);
}
std::string linkStateExpression(const qorDevice& device, const std::string& channel)
{
    return device.getLinkSignalList(channel);
}
// A mini operator panel of the controller shows the signal among its parameters.
void addPanelSignal(devDorvik& panel, const _mapColumnPCell& row)
{
    panel.addSignal(row);
}

bool isLinkStateChannel(const std::string& channel)
{
    return channel.find("*связь") != std::string::npos || channel.find("*состояние связи") != std::string::npos;
}

} // namespace

bool qorController::addSignalRow(_mapColumnPCell& row, bool derived)
{
    // 1. The global number.
    if (!row.count("#signal_globalnum")) {
        addRowError(msg::kNoSignalGlobalNumber, row);
        return false;
    }

    // 2. A row that names no line, module type or module address is kept by hand, unless it names a channel; the
    // controller's own channels 1 and 2 need no module.
    bool manual = !row.count("#magistral") && !row.count("#module_type") && !row.count("#module_num");
    bool internalChannel = false;
    if (manual && row.count("#module_channel")) {
        manual = false;
        const std::optional<int> channel = row.lookupInteger("#module_channel");
        internalChannel = channel && (*channel == 1 || *channel == 2);
    }

    // 3. A row of an IEC 60870-5-101/104 slave line.
    const std::string lineName = row.getText("#magistral");
    qorInterface* line = findInterface(lineName);
    const bool iecSlave = line && lineTypeCode(*line) == kIecSlaveLine;

    // 4. The module reference of an ordinary row.
    if (!manual && !internalChannel && !iecSlave) {
        if (!row.count("#module_type")) {
            addRowError(msg::kNoModuleType, row);
            return false;
        }
        if (!row.count("#module_num")) {
            addRowError(msg::kNoModuleAddress, row);
            return false;
        }
        if (!row.count("#magistral")) {
            addRowError(msg::kNoModuleLine, row);
            return false;
        }
    }

    // 5. The type as written, for the messages.
    const std::string signalType = row.getText("#signal_type");
    const std::string nodeId = getNodeIdText(*this);

    if (!derived) {
        // 6.1 The runtime numbers: the number x of the sheet owns the block 100000 + 50(x - 1) + 1 ... + 50.
        const int x = row.getInteger(makeSourceName("#signal_globalnum"));
        if (x < 1) {
            addRowError(msg::ERROR_SIGNAL_MIN_GLOBAL_NUMBER_P2, {x, 1}, row);
            return false;
        }
        const int number = 50 * (x - 1) + kMainStateOffset;
        row.setValue("#signal_globalnum", kRuntimeNumberBase + number);
        row.setValue("#signalglobalnum_base", kRuntimeNumberBase + number);
        row.setValue("#signalglobalnum_base_a", number);

        // 6.2 The panels that show the signal.
        for (const std::string& entry : splitText(row.getText("#dorvik"), U',')) {
            const std::string panel = platform::text::toUpper(platform::text::trim(entry));
            const auto found = m_dorvikPanels.find(panel);
            if (found == m_dorvikPanels.end() || !found->second)
                addRowError(msg::ERROR_WRONG_DORVIK, {panel, nodeId}, row);
            else
                addPanelSignal(*found->second, row);
        }
    }

    // 7. A generalized signal given as a list.
    if (row.count("#generalized_signal_list")) {
        if (manual) {
            const int signalClass = getSignalClass(row, false);
            if (signalClass == sigclass::kDiscrete || signalClass == sigclass::kAnalog) {
                processGeneralizedList(row);
                return true;
            }
            if (signalClass == sigclass::kUnknown)
                addRowError(msg::ERROR_SIGNAL_UNKNOWN_TYPE_P1, {signalType}, row);
            else
                addRowError(msg::kNoSignalType, row);
            return false;
        }
        addRowError(msg::kGeneralizedListOnModule, row);
    }

    // 8. The device.
    std::string moduleType;
    if (manual) {
        row.setValue(special::Signal_IsHandleSignal->name, std::string("true"));
    } else {
        const std::string channel = platform::text::trim(platform::text::toLower(row.getText("#module_channel")));
        if (qorDevice* device = getDeviceByRow(row, "#magistral", "#module_num", "qorController::addSignalRow")) {
            const _mapColumnPCell& deviceRow = device->row();
            moduleType = deviceRow.getText("#module_type");
            if (deviceRow.count("#module_num"))
                row.setValue(special::NORIK_DeviceIndex->name, *deviceRow.at("#module_num"));
            if (channel.starts_with("#")) {
                setClientCountParam(row, device);
                manual = true;
            } else if (isLinkStateChannel(channel)) {
                row.setValue("#command_type", std::string("*связь"));
                row.setValue("#generalized_signal_list", linkStateExpression(*device, channel));
                appendExpressionRecord(row, "#generalized_signal_list");
                manual = true;
            }
        } else if (channel.starts_with("#") && line) {
            offerSignalRow(*line, row);
            return true;
        } else {
            const std::optional<int> number = row.lookupInteger("#module_channel");
            const bool ownChannel =
                number && (*number == 1 || *number == 2) && !row.count("#magistral") && !row.count("#module_num");
            // A module number no module number field holds (a fraction, one below 0 or past an int) is no address
            // of a device: its one error is the number's (reported by the read), which every reader of the cell
            // gives.
            if (!ownChannel && !line)
                addRowError(msg::ERROR_PORT_NOT_FOUND_P2, {nodeId, lineName}, row);
            else if (!ownChannel &&
                     (!row.isNumber("#module_num", false) || row.getWholeNumber("#module_num", 0, INT32_MAX)))
                addRowError(msg::ERROR_DEVICE_NOT_FOUND_P3, {row.getText("#module_num"), lineName, nodeId}, row);
        }
    }

    // 9.-10. The command part and the group of a generalized signal.
    if (!manual)
        processCommandRow(row, derived);
    if (!derived && row.count("#generalized_signal_group"))
        processGeneralizedGroup(row);

    // 11. The handler of the row's class (the command part may have rewritten the type).
    const int signalClass = getSignalClass(row, false);
    if (manual) {
        if (signalClass == sigclass::kDiscrete)
            addManualDiscret(row);
        else if (signalClass == sigclass::kAnalog)
            addManualAnalog(row);
        else {
            addRowError(msg::kManualSignalClass, row);
            return false;
        }
        return true;
    }
    if (signalClass == sigclass::kDiscrete) {
        addDiscret(row, derived);
    } else if (signalClass == sigclass::kAnalog) {
        addAnalog(row);
    } else {
        if (signalClass == sigclass::kUnknown)
            addRowError(msg::ERROR_SIGNAL_UNKNOWN_TYPE_P1, {signalType}, row);
        else
            addRowError(msg::kNoSignalType, row);
        return false;
    }

    // 12. Retranslation of a sheet row.
    if (!derived)
        m_configuration->addSignalRetranslation(*this, row);

    // 13. The channel: a number is registered against double use; a name the device did not turn into its number
    // is unknown. Without a device (its message, and the number message of a channel name, were given in step 8) a
    // channel name is no fault of its own.
    const std::string channel = row.getText("#module_channel");
    if (!channel.empty()) {
        if (platform::text::parseInt64(channel)) {
            if (m_origin == kOriginWorkbook && !moduleType.empty())
                m_configuration->checkChannelUse(row, derived);
        } else if (!moduleType.empty()) {
            addRowError(msg::ERROR_SIGNAL_UNKNOWN_DEVICE_CHANNEL_P2, {channel, moduleType}, row);
        }
    }
    return true;
}

void qorController::processCommandRow(_mapColumnPCell& row, bool derived)
{
    const int signalClass = getSignalClass(row, false);
    if (derived || (signalClass != sigclass::kDiscrete && signalClass != sigclass::kAnalog))
        return;
    row.setValue("#signal_type", std::string("BI"));
    checkForComplexCommand(row);
    processControlGroup(row);
    if (isLocalNode())
        commandWriteTags(row, m_configuration->m_defaultController, g_tuCommandDescr);
    row.setValue("#signal_type", std::string(signalClass == sigclass::kAnalog ? "AI" : "BI"));
    processCommandInputs(row);
}

void qorController::processGeneralizedSignal(_mapColumnPCell& row)
{
    if (row.getText(special::unitedsignalsisprocessed->name) == "true" ||
        row.getText(special::unitedsignalsstatus->name) == "false" ||
        row.getText(special::IsGenGroupSignal->name) == "false")
        return;
    appendExpressionRecord(row, makeSourceName("#generalized_signal_list"));
    const int signalClass = getSignalClass(row, false);
    if (signalClass == sigclass::kDiscrete)
        addGeneralizedDiscret(row);
    else if (signalClass == sigclass::kAnalog)
        addGeneralizedAnalog(row);
}

void qorController::registerPublishedSignal(const _mapColumnPCell& row, bool registerFirst, bool systemSignal)
{
    if (registerFirst)
        registerSignal(row);
    if (getControllerKind(*this, false) != 1 && !isKvrServer())
        return;
    m_publishedSignals.push_back(row);
    if (systemSignal)
        m_configuration->appendSystemSignalRow(row);
}

} // namespace pellimor
