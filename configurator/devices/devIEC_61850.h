// One IED that the controller reads as an IEC 61850 client. Its configuration file ("<type>.dpc") comes from the
// files embedded in the workbook and goes with the controller's files; the names that end up in file and object
// names are checked; the device type's preset says whether the IED delivers oscillograms; the dispatcher name of
// the connection its signals belong to goes into its row, which its line has filed in the client's device table.
#pragma once

#include "devices/qorDevice.h"

#include <string>

namespace pellimor {

namespace devkind {
inline constexpr std::uint32_t kIec61850 = 0x80000;
} // namespace devkind

class devIEC_61850 : public qorDevice {
public:
    devIEC_61850(qorController* controller, qorInterface* line, _mapColumnPCell& row);

    // The type's settings, then the oscillogram preset ("$MEK103_ReadComtrade").
    void applyTypeSettings() override;
    // Binds the signal's channel and takes the connection name the signal gives.
    void processSignal(_mapColumnPCell& row, bool flag) override;
    bool deliversOscillograms() const override { return m_bReadsComtrade; }
    std::uint32_t getKindCode() const override { return devkind::kIec61850; }
    // IEDs are told apart by their line's address register only: no address limit.
    void checkAddress(int) override {}
    // Writes the connection name into the device row.
    void writeConfig() override;

    bool m_bReadsComtrade = false;
    std::string m_connectionName;
};

} // namespace pellimor
