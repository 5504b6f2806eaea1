// A device on a Modbus line (or the receiver of a GPS line) that a runtime task of its own serves: its type names
// that task ("@CustomMBUS_Task"); the device marks its row with it and binds its signals as the base does.
#pragma once

#include "devices/qorDevice.h"

namespace pellimor {

namespace devkind {
inline constexpr std::uint32_t kExternModbus = 0x81000000;
} // namespace devkind

class devExternMODBUS : public qorDevice {
public:
    devExternMODBUS(qorController* controller, qorInterface* line, _mapColumnPCell& row);

    std::uint32_t getKindCode() const override { return devkind::kExternModbus; }
};

} // namespace pellimor
