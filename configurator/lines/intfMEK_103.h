// The line on which the controller polls relay-protection devices over IEC 60870-5-103 as master: every device row
// gets its connection number and goes to the "IEC103_Master" component's device and sector tables.
#pragma once

#include "lines/qorInterface.h"

namespace pellimor {

class intfMEK_103 : public qorInterface {
public:
    intfMEK_103(qorController* owner, _mapColumnPCell& row);

    std::uint32_t getTypeCode() const override { return linetype::kIec103; }
    void checkRole(int checkCode) override;
    void finishLine() override;
    qorDevice* createDevice(_mapColumnPCell& row) override;
    void processDevice(_mapColumnPCell& row) override;
};

} // namespace pellimor
