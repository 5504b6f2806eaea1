// Another controller reached over the maker's own bus: its signals are read by this controller's base client, so a
// signal row needs no channel of a module.
#pragma once

#include "devices/qorDevice.h"

namespace pellimor {

class devTolVANE : public qorDevice {
public:
    devTolVANE(qorController* controller, qorInterface* line, _mapColumnPCell& row);

    void processSignal(_mapColumnPCell& row, bool flag) override;
    void addCommand(_mapColumnPCell& row, const stCommandData& command) override;
    std::uint32_t getKindCode() const override { return devkind::kTolVANE; }

private:
    // Enters the row into the base client's list of the given type for the controller the row's module number
    // names, to be served under the number in the channel column.
    void readFromController(_mapColumnPCell& row, const std::string& channelTag, const std::string& moduleNumberTag,
                            const std::string& nodeTag, const char* listType);
};

} // namespace pellimor
