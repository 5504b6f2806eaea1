// The Oscillograms sheet: each row names a protection device of a node that delivers oscillogram files and one
// signal those files hold; a complete row goes to the device, which keeps it for its own output.
#include "model/qorConfiguration.h"

#include "controller/Messages.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "model/RegisterMessages.h"

namespace pellimor {

namespace {

// The first missing cell a signal of the row's type needs, as its message; null when the row is complete.
const platform::text::Message* missingSignalCell(const _mapColumnPCell& row)
{
    switch (getSignalClass(row, false)) {
    case sigclass::kDiscrete:
        if (!row.count("#oscillo_discret_func"))
            return &msg::kNoOscilloFun;
        if (!row.count("#oscillo_discret_inf"))
            return &msg::kNoOscilloInf;
        break;
    case sigclass::kAnalog:
        if (!row.count("#oscillo_analog_channel"))
            return &msg::kNoOscilloChannel;
        if (!row.count("#oscillo_analog_units"))
            return &msg::kNoOscilloUnits;
        break;
    default:
        return &msg::kNoOscilloSignalType;
    }
    if (!row.count("#oscillo_signal_name"))
        return &msg::kNoOscilloSignalName;
    return nullptr;
}

} // namespace

void qorConfiguration::addOscillogramSignal(const _mapColumnPCell& sheetRow)
{
    qorController* node = getRowController(sheetRow, "#oscillo_node_id");
    if (!node)
        return;
    const std::string nodeId = sheetRow.getText("#oscillo_node_id");

    const std::string line = sheetRow.getText("#oscillo_magistral");
    qorDevice* device = node->getDeviceByRow(sheetRow, "#oscillo_magistral", "#oscillo_module_num",
                                             "qorConfiguration::addOscillogramSignal");
    if (!device) {
        if (node->findInterface(line))
            addRowError(msg::ERROR_DEVICE_NOT_FOUND_P3, {sheetRow.getText("#oscillo_module_num"), line, nodeId},
                        sheetRow);
        else
            addRowError(msg::ERROR_PORT_NOT_FOUND_P2, {nodeId, line}, sheetRow);
        return;
    }
    if (!device->deliversOscillograms()) {
        addRowError(msg::ERROR_DEVICE_HAVNT_OSCILLO_DATA_P1, {sheetRow.getText("#oscillo_module_type")}, sheetRow);
        return;
    }
    if (const platform::text::Message* missing = missingSignalCell(sheetRow)) {
        addRowError(*missing, sheetRow);
        return;
    }
    // The device keeps its own copy; a cell it writes reaches no other row.
    _mapColumnPCell row = sheetRow;
    device->addOscillogramSignal(row);
}

} // namespace pellimor
