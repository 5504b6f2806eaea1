// The discrete-input module VEK16 of the maker's own bus: 16 channels with a contact-bounce filter of at most four
// distinct times, written into the bus driver's module initialisation rows.
#pragma once

#include "devices/qorDevice.h"

#include <map>

namespace pellimor {

class devVEK16 : public qorDevice {
public:
    devVEK16(qorController* controller, qorInterface* line, _mapColumnPCell& row);

    void processSignal(_mapColumnPCell& row, bool flag) override;
    void addCommand(_mapColumnPCell& row, const stCommandData& command) override;
    void checkOutputRow(_mapColumnPCell& row, const std::string& prefix) override;
    std::uint32_t getKindCode() const override { return devkind::kVek16; }
    void writeConfig() override;

    // The C, F and K- variants read their discretes from the archive and use the extended initialisation.
    bool isExtendedVariant() const;
    bool isVek16Module() const;

    std::map<int, int> m_bounceIndexByValue;   // bounce time in ms -> filter index 1..4
    std::map<int, int> m_bounceIndexByChannel; // channel -> filter index; 0 = none
};

// "Команда \"<name>\":  ": the prefix of the messages about one output of a command.
std::string commandMessagePrefix(const stCommandData& command);

} // namespace pellimor
