// The module RV7-AIN6-I20 of the maker's own bus: six channels, each an analog input, a discrete input or a
// discrete output, written into the bus driver's module initialisation row.
#pragma once

#include "devices/qorDevice.h"

#include <set>

namespace pellimor {

class devRV7_AIN6 : public qorDevice {
public:
    devRV7_AIN6(qorController* controller, qorInterface* line, _mapColumnPCell& row);

    void processSignal(_mapColumnPCell& row, bool flag) override;
    void addCommand(_mapColumnPCell& row, const stCommandData& command) override;
    std::uint32_t getKindCode() const override { return devkind::kRv7Ain6; }
    void writeConfig() override;

    std::set<int> m_analogInputs;
    std::set<int> m_discreteInputs;
    std::set<int> m_discreteOutputs;
};

} // namespace pellimor
