/*
 * Turns a device's link-condition discretes into one status word and lets a command discrete block
 * or unblock its polling. The constructor derives the discrete numbers from the record, subscribes
 * to them and takes back the saved block and gone bits. An incoming word goes through onDiscret,
 * which updates one condition or runs a command and then calls reevaluate; the tact event calls
 * reevaluate too. That step saves the record and writes the status word, but holds the status back
 * while the busy window after an unblocking runs. The block flag, the busy stamp and the condition
 * map are the state these steps share.
 */
#include "TDevice.h"

#include "TSignal.h"
#include "mainClass.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace norik {

namespace {

constexpr uint32_t kBusyMilliseconds = 5499; // a change this soon after an unblocking is not trusted yet

enum DeviceCommand : uint16_t {
    DEVICE_CMD_CLEAR_GONE = 4,
    DEVICE_CMD_BLOCK_POLLING = 15,
    DEVICE_CMD_UNBLOCK_POLLING = 16,
};

} // namespace

// A status, command or state output number of 0 means the device has none, so it is left out;
// condition numbers are listed as they stand.
std::vector<uint32_t> TDevice::Layout::discrets() const
{
    std::vector<uint32_t> numbers;
    for (const auto& condition : conditions)
        numbers.push_back(condition.first);
    for (const uint32_t number : {status, command, stateOutput}) {
        if (number != 0)
            numbers.push_back(number);
    }
    return numbers;
}

// Every number is an offset from one base. The sums are made in 64 bits and clipped to UINT32_MAX,
// so a large base cannot wrap round to a low discrete number. For the own device of node 2 the
// base is 1050 * 1 + 1 = 1051, which gives conditions 1051 and 1052, status 1074 and command 1075.
// Node 0 clips all four to UINT32_MAX.
TDevice::Layout TDevice::layoutOf(const TDeviceInit* record, uint16_t nodeNumber)
{
    Layout layout;
    const auto addCondition = [&layout](uint64_t number, uint16_t reference = 1, uint16_t comparison = CMP_EQUAL) {
        Condition condition;
        condition.reference = reference;
        condition.comparison = comparison;
        // Ordinals start at 5, so the first condition gets status bit 32 and the second 64, clear
        // of the bits 2 and 16 that statusWord sets itself. The saved record uses the same
        // ordinals, so changing the order of the addCondition calls would change what existing
        // records mean.
        condition.ordinal = static_cast<uint16_t>(layout.conditions.size() + 5);
        layout.conditions.emplace_back(static_cast<uint32_t>(std::min<uint64_t>(number, UINT32_MAX)), condition);
    };
    const auto clip = [](uint64_t number) { return static_cast<uint32_t>(std::min<uint64_t>(number, UINT32_MAX)); };

    if (!record) { // the node's own device
        const uint64_t c = nodeNumber == 0 ? UINT32_MAX : 1050ull * (nodeNumber - 1) + 1;
        addCondition(c);
        addCondition(c + 1);
        layout.status = clip(c + 23);
        layout.command = clip(c + 24);
        return layout;
    }
    const uint64_t c = record->baseDiscret;
    const uint16_t kind = record->kind;
    const uint16_t subtype = record->subtype;
    if (kind == 1 && subtype == 1) {
        // A text that begins with a digit replaces the number of the first condition; the second
        // condition, the status and the command still count from the base.
        const std::string text = fieldText(record->text);
        const bool holdsNumber = !text.empty() && text[0] >= '0' && text[0] <= '9';
        addCondition(holdsNumber ? leadingNumber(text) : c);
        addCondition(c + 1);
        layout.status = clip(c + 23);
        layout.command = clip(c + 24);
    } else if (kind == 5) {
        addCondition(c, 0, CMP_GREATER);
        layout.status = clip(c + 3);
        layout.command = clip(c + 4);
    } else if (kind == 6) {
        // Any other subtype of kind 6 gets an empty layout: no conditions, and a status number of
        // 0, which makes reevaluate skip the status word.
        if (subtype == 3000) {
            addCondition(c);
            layout.status = clip(c + 1);
            layout.command = clip(c + 2);
        }
    } else if (kind == 7) {
        addCondition(c);
        layout.status = clip(c + 1);
        layout.command = clip(c + 2);
    } else { // kinds 1 (other subtypes) to 4, and any kind outside 1-7
        addCondition(c);
        addCondition(c + 1);
        addCondition(c + 2);
        layout.status = clip(c + 3);
        layout.command = clip(c + 4);
        layout.stateOutput = clip(c + 5);
    }
    return layout;
}

TDevice::TDevice(DAppComp* owner, mainClass* main, uint16_t deviceIndex, const TDeviceInit* init, uint16_t node)
    : DAppAlg(owner), m(main), index(deviceIndex), nodeNumber(node), hasRecord(init != nullptr)
{
    if (init)
        record = *init;
    restoreKeyWord = init ? init->word6 : 0;
    restoreKeyKind = init ? (uint32_t{init->kind} << 8) | init->word4 : 0;

    const Layout layout = layoutOf(init, node);
    for (const auto& [number, condition] : layout.conditions) {
        conditions[number] = condition;
        subscribe(kSubscribeDiscret, number);
    }
    statusDiscret = layout.status;
    commandDiscret = layout.command;
    stateOutput = layout.stateOutput;
    if (commandDiscret != 0)
        subscribe(kSubscribeDiscret, commandDiscret);

    // The saved record: the polling block at byte 8, and at byte 9 the conditions that were gone, one bit per
    // condition at its ordinal.
    const std::vector<uint8_t>& saved = m->deviceParams(restoreKeyWord, restoreKeyKind);
    pollingBlocked = saved[8];
    const uint16_t goneBits = static_cast<uint16_t>(saved[9] | (saved[10] << 8));
    // The bit position is the ordinal itself, so goneBits 0x0020 marks the condition with ordinal
    // 5. The active flags are not saved and start at 1.
    for (auto& [number, condition] : conditions) {
        if (condition.ordinal < 16 && (goneBits >> condition.ordinal) & 1)
            condition.gone = 1;
    }
    if (stateOutput != 0)
        writeStateOutput();
}

void TDevice::writeStateOutput()
{
    const TTimeUs time = kelmarTimeToUs(lastPollingChange);
    DiscretWriteWithTime(stateOutput, static_cast<uint16_t>(kDefined + pollingBlocked), &time, 0);
}

bool TDevice::isBusy() const
{
    // A stamp of 0 means that no window is running. The unsigned difference stays right when the
    // time axis wraps between the stamp and now.
    return busyStamp != 0 && TimeAxis() - busyStamp <= kBusyMilliseconds;
}

bool TDevice::hasActiveLink() const
{
    for (const auto& [number, condition] : conditions) {
        if (condition.active)
            return true;
    }
    return false;
}

bool TDevice::hasFault() const
{
    for (const auto& [number, condition] : conditions) {
        if (condition.gone && condition.ordinal < 32)
            return true;
    }
    return false;
}

uint16_t TDevice::statusWord() const
{
    // A blocked device without an active link whose condition of ordinal 5 is gone gives 16 + 2 +
    // 32 = 50, to which kDefined is added.
    uint32_t bits = (pollingBlocked ? 16u : 0u) | (hasActiveLink() ? 0u : 2u);
    for (const auto& [number, condition] : conditions) {
        if (condition.gone && condition.ordinal < 32)
            bits |= 1u << condition.ordinal;
    }
    return static_cast<uint16_t>(kDefined | (bits & kValueMask));
}

// The saved record keeps the polling block at byte 8 and the gone conditions, one bit per ordinal, at bytes 9-10.
void TDevice::saveRecord()
{
    std::vector<uint8_t>& saved = m->deviceParams(restoreKeyWord, restoreKeyKind);
    uint16_t goneBits = 0;
    for (const auto& [number, condition] : conditions) {
        if (condition.gone && condition.ordinal < 16)
            goneBits = static_cast<uint16_t>(goneBits | (1u << condition.ordinal));
    }
    saved[8] = pollingBlocked;
    saved[9] = static_cast<uint8_t>(goneBits);
    saved[10] = static_cast<uint8_t>(goneBits >> 8);
    if (uint8_t* image = m->dumps.deviceParams.record(index))
        std::memcpy(image, saved.data(), saved.size());
}

void TDevice::reevaluate()
{
    // Saving comes before the checks, so the block and the gone bits are kept even during the busy
    // window or for a device without a status discrete.
    saveRecord();
    if (statusDiscret == 0 || isBusy())
        return;
    const TTime now = currentTime();
    writeDiscret(statusDiscret, statusWord(), &now);
    busyStamp = 0;
}

void TDevice::onEvent(uint32_t code, uint32_t)
{
    if (code == kEventTact)
        reevaluate();
}

void TDevice::process()
{
    if (stateOutput != 0)
        writeStateOutput();
    // Once the busy window has passed the stamp is dropped, so that a wrapped time axis cannot revive it.
    if (busyStamp != 0 && !isBusy())
        busyStamp = 0;
}

void TDevice::onDiscret(uint32_t number, uint16_t word, uint32_t, uint32_t)
{
    if (number == commandDiscret) {
        onCommand(word);
        return;
    }
    if (pollingBlocked || isBusy())
        return;
    const auto found = conditions.find(number);
    if (found == conditions.end())
        return;
    Condition& condition = found->second;
    const uint16_t value = word & kValueMask;
    bool compared;
    switch (condition.comparison) {
    case CMP_EQUAL:
        compared = value == condition.reference;
        break;
    case CMP_GREATER:
        compared = value > condition.reference;
        break;
    case CMP_LESS:
        compared = value < condition.reference;
        break;
    case CMP_NOT_EQUAL:
        compared = value != condition.reference;
        break;
    default:
        compared = false;
        break;
    }
    if (compared && (word & kUndefined) == 0) {
        condition.active = 1;
    } else {
        // The step from active to inactive marks the condition gone, and a good word later does
        // not take the mark back; that needs DEVICE_CMD_CLEAR_GONE. Because active starts at 1, a
        // first word that fails the comparison already counts as a loss.
        if (condition.active)
            condition.gone = 1;
        condition.active = 0;
    }
    reevaluate();
}

void TDevice::onCommand(uint16_t word)
{
    if ((word & kDefined) == 0)
        return;
    switch (word & kValueMask) {
    case DEVICE_CMD_BLOCK_POLLING:
        // A device without a state output ignores both polling commands, and a repeated command
        // does not report the change a second time.
        if (stateOutput != 0 && !pollingBlocked) {
            pollingBlocked = 1;
            m->devicePollingChanged(*this, nullptr);
        }
        break;
    case DEVICE_CMD_UNBLOCK_POLLING:
        if (stateOutput != 0 && pollingBlocked) {
            TimeGet(&lastPollingChange);
            pollingBlocked = 0;
            // The window is opened before devicePollingChanged, so whatever that call asks of
            // isBusy already sees it. The reevaluate below then saves the record but writes no
            // status; the first tact after the window does that.
            busyStamp = TimeAxis();
            if (busyStamp == 0)
                busyStamp = 1;
            m->devicePollingChanged(*this, &lastPollingChange);
        }
        break;
    case DEVICE_CMD_CLEAR_GONE:
        for (auto& [number, condition] : conditions)
            condition.gone = 0;
        break;
    default:
        break;
    }
    reevaluate();
}

} // namespace norik
