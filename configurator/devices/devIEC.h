// One device on an IEC 60870-5-101/104 line. On a master line it is an outstation the controller polls: every signal
// row bound to it gets a signal number of the device, keyed by its information object address (IOA), and a row of the
// master component's read or write parameter table; a main device with a reserve channel also gives each signal a
// reserve-range row. On a slave line it stands for an upper-level client and takes no signal rows of its own.
#pragma once

#include "controller/qorAttributeHelper.h"
#include "devices/qorDevice.h"

#include <cstdint>
#include <map>

namespace pellimor {

class devIEC : public qorDevice, public qorAttributeHelper<int> {
public:
    devIEC(qorController* owner, qorInterface* line, _mapColumnPCell& row);
    ~devIEC() override;

    std::string getLinkSignalList(const std::string& channel) const override;
    void processSignal(_mapColumnPCell& row, bool flag) override;
    void addCommand(_mapColumnPCell& row, const stCommandData& command) override;
    void addCommandFeedback(_mapColumnPCell& row) override;
    void addRetranslatedCommand(_mapColumnPCell& row) override;
    bool isReserveDevice() const override;
    std::uint32_t getKindCode() const override;
    void checkAddress(int mode) override;
    void writeConfig() override;

    // The octets of the station's common address and of an information object address on its line: 104 has two
    // and three; 101 as many as the device row's lengths say (one and two when they say nothing usable).
    int commonAddressOctets() const;
    int objectAddressOctets() const;
    // The highest common address and information object address those octets carry.
    int maxCommonAddress() const;
    int maxObjectAddress() const;

    devIEC* m_reserveDevice = nullptr; // not owned; set by the line when it meets the reserve channel's row
    bool m_bHasTableRows = false;
    std::map<int, int> m_ioaNumbers; // IOA -> signal number; 0: seen but not numbered
    // IOA -> number of the commands a retranslated command row gives the device: they command the very object whose
    // state the row's input reads, so their addresses stand beside the inputs' instead of among them.
    std::map<int, int> m_retranslatedCommandNumbers;
    std::int32_t m_discreteCount = 0;
    std::int32_t m_analogCount = 0;
    std::int32_t m_commandCount = 30000;

private:
    bool isOnMasterLine() const;
};

// Attribute bits of a devIEC, each held only while one operation runs.
inline constexpr int kIecOutputBit = 0;       // addCommandFeedback
inline constexpr int kIecCommandBit = 1;      // addCommand
inline constexpr int kIecRetranslatedBit = 2; // the command of addRetranslatedCommand

// The default single-point processing row of an IEC 60870-5-101/104 slave (0x900000) or master (0xA00000) line; a
// row without cells for any other code.
_mapColumnPCell makeDiscretProcessingRow(std::uint32_t lineTypeCode);

} // namespace pellimor
