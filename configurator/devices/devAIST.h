// The single device of an AIST line: the upper-level AIST system that the controller serves as slave. Its signals
// reach it through retranslation, so it binds nothing itself; it only has its own kind and address limit.
#pragma once

#include "devices/qorDevice.h"

namespace pellimor {

namespace devkind {
inline constexpr std::uint32_t kAist = 0x80;
} // namespace devkind

class devAIST : public qorDevice {
public:
    // The highest address an AIST device may have.
    static constexpr int kMaxAddress = 8;

    devAIST(qorController* controller, qorInterface* line, _mapColumnPCell& row);

    std::uint32_t getKindCode() const override { return devkind::kAist; }
    // Mode 2 applies the AIST limit; no other mode checks anything.
    void checkAddress(int mode) override;
};

} // namespace pellimor
