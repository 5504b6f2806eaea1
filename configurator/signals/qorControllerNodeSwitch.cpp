// Three small network services of a controller: the switch record of a node parameter row, the expression that
// stands for the number of clients connected to an IEC 60870-5-101/104 slave device, and a free virtual port name.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "devices/qorDevice.h"
#include "lines/qorInterface.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <cmath>

namespace pellimor {

namespace {

// The parameter code whose argument is a list written with dots that the switch expects with commas.
constexpr int kOpticalPortSpeedCode = 31;
constexpr std::string_view kClientCountPlaceholder = "#кол-во клиентов#";

} // namespace

void qorController::appendNodeSwitchRecord(const _mapColumnPCell& row)
{
    const double codeValue = row.getNumberOr("#node_param", -1);
    const int code = std::isfinite(codeValue) && std::fabs(codeValue) < 1e9 ? static_cast<int>(codeValue) : -1;
    _mapColumnPCell record = row.emptyCopy();
    if (const auto cell = row.find("#node_param"); cell != row.end() && cell->second)
        record.setValue(special::Ethernet_WorkMode->name, *cell->second);
    if (const auto cell = row.find("#node_arg1"); cell != row.end() && cell->second)
        record.setValue(special::BufferValue1->name, *cell->second);
    if (code == kOpticalPortSpeedCode)
        record.setValue(special::BufferValue1->name, platform::text::replaceAll(row.getText("#node_arg1"), ".", ","));
    appendTableRecord(tables::Ethernet_ConfigSwitch, record, 1, 0);
}

void qorController::setClientCountParam(_mapColumnPCell& row, qorDevice* device)
{
    if (!device || device->getKindCode() != devkind::kIecSlave)
        return;
    const std::string text = platform::text::trim(platform::text::toLower(row.getText("#module_channel")));
    const std::string clients = "D" + std::to_string(static_cast<std::int64_t>(device->getSystemSignalBase()) + 1);
    row.setValue(special::Generalized_FreeExpr->name,
                 platform::text::replaceAll(text, kClientCountPlaceholder, clients));
    appendExpressionRecord(row, special::Generalized_FreeExpr->name);
}

int qorController::getFreeVirtualPort() const
{
    for (int n = 1;; ++n) {
        const std::string name = "V" + std::to_string(n);
        bool taken = false;
        for (const auto& [port, line] : m_lines) {
            if (line && line->row().getText("#controller_port") == name) {
                taken = true;
                break;
            }
        }
        if (!taken)
            return n;
    }
}

} // namespace pellimor
