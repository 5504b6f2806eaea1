// The line over which the controller works as an IEC 61850 client: its devices are the IEDs it reads, each filed
// with its own row in the client component's device table. A line that ends without devices is reported.
#pragma once

#include "lines/qorInterface.h"

namespace pellimor {

class intfMEK_61850 : public qorInterface {
public:
    intfMEK_61850(qorController* owner, _mapColumnPCell& row);

    std::uint32_t getTypeCode() const override { return linetype::kIec61850; }
    // Check code 5: only the master role; other codes as the base.
    void checkRole(int checkCode) override;
    void finishLine() override;
    qorDevice* createDevice(_mapColumnPCell& row) override;
    void processDevice(_mapColumnPCell& row) override;
};

qorInterface* makeIec61850Line(qorController* owner, _mapColumnPCell& row);

} // namespace pellimor
