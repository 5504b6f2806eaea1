// A device that the built-in Modbus master task ("MODBUS_M") polls: every signal row names a register of the device
// type, takes the register's access data and becomes a parameter row of the device's table (rows reading one shared
// register bit by bit share one row); a register that wants an acknowledgement gets an output discrete of its own;
// the device row becomes the task's period row when the line is finished.
#pragma once

#include "controller/qorAttributeHelper.h"
#include "devices/qorDevice.h"

namespace pellimor {

namespace devkind {
inline constexpr std::uint32_t kModbus = 0x80000000;
} // namespace devkind

class devMODBUS : public qorDevice, public qorAttributeHelper<int> {
public:
    // Attribute held while the acknowledgement discrete of a register is built.
    static constexpr int kAcknowledgementMode = 0;

    devMODBUS(qorController* controller, qorInterface* line, _mapColumnPCell& row);

    void processSignal(_mapColumnPCell& row, bool flag) override;
    void addCommand(_mapColumnPCell& row, const stCommandData& command) override;
    std::uint32_t getKindCode() const override { return devkind::kModbus; }
    void writeConfig() override;

    // True once the device wrote a parameter row of its own; without one it reads the line's shared table 200.
    bool hasOwnPeriodTable() const { return m_bHasOwnPeriodTable; }

private:
    void setAccessMark(_mapColumnPCell& row, const _mapColumnPCell& description, const std::string& identifier);
    void addAcknowledgement(_mapColumnPCell& row, const _mapColumnPCell& description);

    bool m_bHasOwnPeriodTable = false;
};

} // namespace pellimor
