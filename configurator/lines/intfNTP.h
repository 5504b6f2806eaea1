// The NTP client line: the controller takes its time from a remote NTP server, named by the line row's address. The
// line has no devices; it marks the controller as a time source and writes one server row of the "NTP" component.
#pragma once

#include "lines/qorInterface.h"

namespace pellimor {

class intfNTP : public qorInterface {
public:
    intfNTP(qorController* owner, _mapColumnPCell& row);

    std::uint32_t getTypeCode() const override { return linetype::kNtp; }
    // Check code 2: the server address must be given; check code 5: only the master role.
    void checkRole(int checkCode) override;
    void finishLine() override;
    qorDevice* createDevice(_mapColumnPCell&) override { return nullptr; }
    void processDevice(_mapColumnPCell&) override {}
};

} // namespace pellimor
