// The discrete input/output module SAB16-T05 of the maker's own bus: 16 channels, each an input or an output; its
// inputs are written into the bus driver's module initialisation row.
#pragma once

#include "devices/qorDevice.h"

#include <map>

namespace pellimor {

class devSAB16 : public qorDevice {
public:
    devSAB16(qorController* controller, qorInterface* line, _mapColumnPCell& row);

    void processSignal(_mapColumnPCell& row, bool flag) override;
    void addCommand(_mapColumnPCell& row, const stCommandData& command) override;
    std::uint32_t getKindCode() const override { return devkind::kSab16; }
    void writeConfig() override;

    // Channel c of 1..8 sets bits c+15 and c+23, channel c of 9..16 bits c-9 and c-1.
    std::uint32_t m_inputMask = 0;
    std::map<int, bool> m_channelDirections; // channel -> true for an input, false for an output
};

} // namespace pellimor
