// The line on which the controller polls Modbus devices as master: devices whose type speaks Modbus go to the
// built-in Modbus task, the others to the task their type names; the line numbers the built-in task's devices and
// writes the parameter table that devices without parameters of their own share.
#pragma once

#include "lines/qorInterface.h"

namespace pellimor {

class intfMODBUS : public qorInterface {
public:
    // Table number of the parameter table that every device without parameters of its own reads.
    static constexpr int kSharedParameterTable = 200;

    intfMODBUS(qorController* owner, _mapColumnPCell& row);

    std::uint32_t getTypeCode() const override;
    void checkRole(int checkCode) override;
    void finishLine() override;
    qorDevice* createDevice(_mapColumnPCell& row) override;
    void processDevice(_mapColumnPCell& row) override;
};

} // namespace pellimor
