// One device polled over SPA-BUS. Its device type describes its signals (channel, data category, parameter range,
// or an event list); every signal row naming one of them is completed with the protocol data and filed in the
// SPA-BUS component of its line: plain values as parameters, events one row per listed event, with a fault-record
// parameter once per key. The device row carries the numbers of the device's parameter and event tables.
#pragma once

#include "controller/qorAttributeHelper.h"
#include "devices/qorDevice.h"

namespace pellimor {

namespace devkind {
inline constexpr std::uint32_t kSpaBus = 0x800;
} // namespace devkind

class devSPABUS : public qorDevice, public qorAttributeHelper<int> {
public:
    // Held while an input signal whose flag is set is processed: its bit-coded indication takes the OFF form.
    static constexpr int kOffFormAttribute = 1;

    devSPABUS(qorController* controller, qorInterface* line, _mapColumnPCell& row);

    void processSignal(_mapColumnPCell& row, bool flag) override;
    // Completes a signal row from its description and files it in the parameter or event tables.
    void addCommand(_mapColumnPCell& row, const stCommandData& command) override;
    std::uint32_t getKindCode() const override { return devkind::kSpaBus; }
    // SPA-BUS slave numbers have three decimal digits: mode 2 refuses an address past 999 or below 0.
    void checkAddress(int mode) override;

private:
    void addEventSignal(_mapColumnPCell& row, const _mapColumnPCell& description, bool newKey, int table);
    int instance() const;
};

} // namespace pellimor
