// The line on which the controller serves an upper-level AIST system as slave. It carries exactly one device, the
// upper level itself; a line given no device row makes that device from its own row when it is finished. The
// signals the upper level receives reach the device through retranslation, keyed by the line's identifier.
#pragma once

#include "lines/qorInterface.h"

namespace pellimor {

class intfAIST : public qorInterface {
public:
    // The line speed a serial AIST line takes when its row gives none.
    static constexpr int kDefaultSpeed = 4800;

    intfAIST(qorController* owner, _mapColumnPCell& row);

    std::uint32_t getTypeCode() const override { return linetype::kAist; }
    // Check code 5: only the slave role; other codes as the base.
    void checkRole(int checkCode) override;
    // Makes the line's device when no device row came; the device writes no configuration of its own.
    void finishLine() override;
    qorDevice* createDevice(_mapColumnPCell& row) override;
    void processDevice(_mapColumnPCell& row) override;
};

qorInterface* makeAistLine(qorController* owner, _mapColumnPCell& row);

} // namespace pellimor
