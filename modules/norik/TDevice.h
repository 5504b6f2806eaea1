// One configured device of NORIK (a line module or an outside protocol device): its link conditions, its polling
// block and its command discrete, which the signals it delivers or executes consult.
#pragma once

#include "NorikCommon.h"
#include "modules/common/DAppAlg.h"
#include "modules/common/DAppComp.h"
#include "platform/kelmar/Kelmar.h"

#include <cstdint>
#include <map>
#include <vector>

namespace norik {

class mainClass;

class TDevice : public DAppAlg {
public:
    enum Comparison : uint16_t { CMP_EQUAL = 0, CMP_GREATER = 1, CMP_LESS = 2, CMP_NOT_EQUAL = 3 };
    struct Condition {
        uint16_t reference = 1;
        uint16_t comparison = CMP_EQUAL;
        uint8_t active = 1;
        uint8_t gone = 0;
        uint16_t ordinal = 0;
    };

    // The discretes a device of this record (null: the node's own device) uses, by its kind: conditions, status,
    // command and state output. The initialisation checks them against the node's signal space.
    struct Layout {
        std::vector<std::pair<uint32_t, Condition>> conditions;
        uint32_t status = 0;
        uint32_t command = 0;
        uint32_t stateOutput = 0;
        std::vector<uint32_t> discrets() const;
    };
    static Layout layoutOf(const TDeviceInit* record, uint16_t nodeNumber);

    TDevice(DAppComp* owner, mainClass* main, uint16_t index, const TDeviceInit* record, uint16_t nodeNumber);

    void process() override;
    void onEvent(uint32_t code, uint32_t period) override;
    void onDiscret(uint32_t number, uint16_t word, uint32_t seconds, uint32_t milliseconds) override;

    int IsPoolingBlocked() const { return pollingBlocked; }
    // Unblocked less than 5500 ms ago: the device's signals wait before they trust it again.
    bool isBusy() const;
    bool hasActiveLink() const;
    // Any condition gone (a fault bit of the status word).
    bool hasFault() const;
    // The status word: polling blocked (16), no active link (2) and a bit for each gone condition at its ordinal.
    uint16_t statusWord() const;
    // Writes the status word and the saved record, unless the device is fresh from an unblocking.
    void reevaluate();
    uint16_t number() const { return hasRecord ? record.number : 0; }

    mainClass* m;
    uint16_t index;
    uint16_t nodeNumber;
    TDeviceInit record{};
    bool hasRecord;
    uint32_t restoreKeyWord; // the 32-bit word at record byte 6
    uint32_t restoreKeyKind; // the kind shifted left by 8 bits, OR-ed with the word at byte 4
    uint8_t pollingBlocked = 0;
    TTime lastPollingChange{0, 0};
    uint32_t busyStamp = 0;
    uint32_t statusDiscret = 0;
    uint32_t commandDiscret = 0;
    uint32_t stateOutput = 0;
    std::map<uint32_t, Condition> conditions;

private:
    void writeStateOutput();
    void saveRecord();
    void onCommand(uint16_t word);
};

} // namespace norik
