// The line on which the controller polls protection and control devices over SPA-BUS as master. Each device row
// becomes a SPA-BUS device filed in the SPA-BUS component; a line that ends without devices is reported.
#pragma once

#include "lines/qorInterface.h"

namespace pellimor {

class intfSPABUS : public qorInterface {
public:
    intfSPABUS(qorController* owner, _mapColumnPCell& row);

    std::uint32_t getTypeCode() const override { return linetype::kSpaBus; }
    // Check code 5: only the master role; other codes as the base.
    void checkRole(int checkCode) override;
    void finishLine() override;
    qorDevice* createDevice(_mapColumnPCell& row) override;
    void processDevice(_mapColumnPCell& row) override;
};

qorInterface* makeSpaBusLine(qorController* owner, _mapColumnPCell& row);

} // namespace pellimor
