// The output module MRK2 of the maker's own bus: it has no inputs; its commands bind as on any module.
#pragma once

#include "devices/qorDevice.h"

namespace pellimor {

class devMRK2 : public qorDevice {
public:
    devMRK2(qorController* controller, qorInterface* line, _mapColumnPCell& row);

    void processSignal(_mapColumnPCell& row, bool flag) override;
    std::uint32_t getKindCode() const override { return devkind::kMrk2; }
};

} // namespace pellimor
