/*
 * Classifies signal rows, builds device and signal names, and ties a signal row to a channel of
 * its device. Binding looks the typed identifier up in the device's signal descriptions and
 * overwrites the row's channel cell with the number found there, so later steps read a number in
 * the same cell. A refusal travels the same way: a reserved number is put into the channel cell,
 * and the acceptance checks recognise it. The helpers keep no state of their own; what must last
 * is held in the row or, for named numbers, in the device.
 */
#include "devices/DeviceHelpers.h"

#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerTagSets.h"
#include "controller/qorController.h"
#include "devices/Messages.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"

#include <cmath>
#include <limits>
#include <optional>

namespace pellimor {

namespace {

// A double holds this value exactly, so isRefusedChannel can compare for equality after reading
// the cell as a double.
constexpr std::int32_t kRefusedChannel = std::numeric_limits<std::int32_t>::max();

std::string signalTypeText(const _mapColumnPCell& row, bool source)
{
    return row.getText(source ? makeSourceName("#signal_type") : std::string("#signal_type"));
}

} // namespace

int getSignalClass(const _mapColumnPCell& row, bool source)
{
    const std::string type = signalTypeText(row, source);
    if (type == "BI" || type == "BO")
        return sigclass::kDiscrete;
    if (type == "AI" || type == "AO")
        return sigclass::kAnalog;
    return type.empty() ? sigclass::kEmpty : sigclass::kUnknown;
}

// The low byte repeats the signal class and the bits 0x300 give the direction, 0x100 for input and
// 0x200 for output. The codes for empty and unknown have neither bit, so masking them with 0x300
// gives 0, no direction.
int getSignalTypeCode(const _mapColumnPCell& row, bool source)
{
    const std::string type = platform::text::toUpper(signalTypeText(row, source));
    if (type == "BI")
        return 0x101;
    if (type == "BO")
        return 0x201;
    if (type == "AI")
        return 0x102;
    if (type == "AO")
        return 0x202;
    return type.empty() ? sigclass::kEmpty : sigclass::kUnknown;
}

bool isDoublePointSignal(const _mapColumnPCell& row)
{
    return row.getText("#add_signal_type") == "(03) Двухэлементная ТС";
}

// One of the four cells is enough, and its presence counts even when it is empty. A signal that is
// not double-point has no second channel whatever its cells hold.
bool hasSecondChannel(const _mapColumnPCell& row)
{
    if (!isDoublePointSignal(row))
        return false;
    for (const char* tag : {"#dp_magistral", "#dp_module_type", "#dp_module_num", "#dp_module_channel"}) {
        if (row.count(tag))
            return true;
    }
    return false;
}

// With the short name "M1" and the signal "Ua" the result is "M1\Ua".
std::string getSignalName(const _mapColumnPCell& row, bool source)
{
    std::string name = row.getText(source ? makeSourceName("#signal_name") : std::string("#signal_name"));
    if (const std::string shortName = row.getText("#module_short_name"); !shortName.empty())
        name = shortName + "\\" + name;
    return name;
}

std::string getDevicePort(const qorDevice& device)
{
    return device.row().getText("#controller_port");
}

std::string getDeviceLinkName(const qorDevice& device, std::string_view suffix)
{
    // A device without a controller gives an empty node id, so its link name begins with the
    // backslash.
    const std::string nodeId = device.m_controller ? getNodeIdText(*device.m_controller) : std::string();
    const int address = device.row().getInteger("#module_addr");
    std::string name = nodeId + "\\" + getDevicePort(device) + "\\" + device.getModuleType(true) + " [" +
                       std::to_string(address) + "]";
    name += suffix;
    return name;
}

std::string byteToHex(int value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // The mask keeps the low byte, also for negative values: -1 gives "FF" and 300 (0x12C) gives
    // "2C".
    const unsigned byte = static_cast<unsigned>(value) & 0xFFu;
    return {digits[byte >> 4], digits[byte & 0xFu]};
}

// For 0x12345678 and a space as separator the text is "12 34 56 78" with the most significant byte
// first, and "78 56 34 12" otherwise.
std::string dwordToHex(std::uint32_t value, std::string_view separator, bool mostSignificantFirst)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const int byteIndex = mostSignificantFirst ? 3 - i : i;
        if (i)
            text += separator;
        text += byteToHex(static_cast<int>((value >> (8 * byteIndex)) & 0xFFu));
    }
    return text;
}

// True means that the channel can be used, not that the row is free of errors: differences in
// module type, signal class or direction are reported and still return true. False comes from an
// empty channel cell or an identifier that is neither described nor a number.
bool bindModuleChannel(qorDevice& device, _mapColumnPCell& row, const std::string& channelTag,
                       const stTagData& moduleTypeTag, const std::string& prefix, int direction)
{
    const std::string identifier = row.getText(channelTag);
    if (identifier.empty()) {
        addRowError(msg::ERROR_SIGNAL_MODULE_CHANNEL_NOT_SET_PREFIX_P1, {prefix}, row);
        return false;
    }
    bool mismatch = false;
    if (device.getKindCode() != devkind::kIecMaster) {
        // The text as typed, where the sheet keeps it apart from the translated cell (the Signals sheet does not).
        const std::string sourceTag = makeSourceName(moduleTypeTag.name);
        const std::string typeTag =
            moduleTypeTag.kind == tagkind::withSource && row.count(sourceTag) ? sourceTag : moduleTypeTag.name;
        const std::string rowType = row.getText(typeTag);
        if (rowType != device.getModuleType(true)) {
            addRowError(msg::ERROR_SIGNAL_NOT_EQUAL_TYPE_P4,
                        {prefix, device.row().getText("#module_addr"), device.getModuleType(true), rowType}, row);
            // Binding goes on after a wrong module type. The flag holds back the unknown-channel
            // message below, which would follow from the same mistake.
            mismatch = true;
        }
    }
    const auto found = device.m_signalDescriptions.find(identifier);
    if (found == device.m_signalDescriptions.end()) {
        // Descriptions are searched first, so a number that is also a described identifier is
        // resolved through its description. Any other number is taken as typed, without the class
        // and direction checks.
        if (row.isNumber(channelTag, false))
            return true;
        if (!mismatch)
            addRowError(msg::ERROR_SIGNAL_UNKNOWN_DEVICE_CHANNEL_PREFIX_P3,
                        {prefix, identifier, device.getModuleType(true)}, row);
        refuseChannel(row, channelTag);
        return false;
    }
    const _mapColumnPCell& description = found->second;
    // The order is the preference: a module channel wins over a register. If the description has
    // neither, the identifier stays in the channel cell.
    const std::string_view numberTags[] = {"#module_channel", special::MBUS_Register->name};
    for (const std::string_view numberTag : numberTags) {
        if (const auto cell = description.find(numberTag); cell != description.end() && cell->second) {
            row.setValue(channelTag, *cell->second);
            break;
        }
    }
    copyCellWithSource(row, description, "&&mbus_write_mark");
    if (getSignalClass(row, false) == sigclass::kDiscrete) {
        copyCellWithSource(row, description, special::SignalFlag_KvitVal->name);
        const std::string& values = special::Discret_01_Values->name;
        // The description's values are added behind those the row already has rather than
        // replacing them.
        row.setValue(values, row.getText(values) + description.getText(values));
    }
    if (getSignalClass(row, false) != getSignalClass(description, false)) {
        addRowError(msg::ERROR_SIGNAL_TYPE_DIFFS_FROM_CHANNEL_TYPE_P2, {identifier, row.getText("#signal_type")}, row);
        return true;
    }
    stTagData channel;
    channel.name = channelTag;
    // An output is needed when the channel's tag is an output tag or the caller passes 0x200.
    // Passing 0 or 0x100 leaves the decision to the tag.
    const bool needsOutput = isOutputTag(channel) || (direction != 0 && direction == 0x200);
    // A BO channel gives 0x201 & 0x300 = 0x200. A result of 0, no known direction, passes both
    // tests below.
    const int channelDirection = getSignalTypeCode(description, false) & 0x300;
    if (needsOutput && channelDirection == 0x100)
        addRowError(msg::kChannelNotOutput, {prefix, identifier}, row);
    else if (!needsOutput && channelDirection == 0x200)
        addRowError(msg::kChannelNotInput, {prefix, identifier}, row);
    return true;
}

// In the command's tag list, entry 4 is the channel and entry 2 the module type; reordering that
// list would bind the wrong cells.
bool bindCommandChannel(qorDevice& device, _mapColumnPCell& row, const stCommandData& command,
                        const std::string& prefix, int direction)
{
    return bindModuleChannel(device, row, command.tags[4].name, command.tags[2], prefix, direction);
}

void refuseChannel(_mapColumnPCell& row, const std::string& channelTag)
{
    row.setValue(channelTag, kRefusedChannel);
}

namespace {

// A missing cell, a null value and a text that is no number all count as not below zero, so the
// callers leave such rows alone.
bool holdsNumberBelowZero(const _mapColumnPCell& row, std::string_view tag)
{
    const auto cell = row.find(tag);
    const std::optional<double> number = cell == row.end() || !cell->second ? std::nullopt : cell->second->toNumber();
    return number && *number < 0;
}

} // namespace

void refuseNegativeChannel(_mapColumnPCell& row, const std::string& channelTag)
{
    if (holdsNumberBelowZero(row, channelTag))
        refuseChannel(row, channelTag);
}

void dropNegativeBounce(_mapColumnPCell& row)
{
    if (holdsNumberBelowZero(row, "#bounce"))
        row.erase("#bounce");
}

bool isRefusedChannel(const _mapColumnPCell& row, std::string_view channelTag)
{
    const auto cell = row.find(channelTag);
    if (cell == row.end() || !cell->second)
        return false;
    const std::optional<double> number = cell->second->toNumber();
    // A channel typed as 2147483647 is indistinguishable from a refusal and counts as one.
    return number && *number == kRefusedChannel;
}

bool acceptsChannel(_mapColumnPCell& row, const std::string& channelTag)
{
    if (isRefusedChannel(row, channelTag))
        return false;
    // A cell that holds no number passes, so true does not promise that there is a number to read.
    if (!row.isNumber(channelTag, false))
        return true;
    bool fits = true;
    row.getInt32(channelTag, &fits);
    if (!fits)
        refuseChannel(row, channelTag);
    return fits;
}

// True marks the first row seen with the key; later rows get false. Without a bit index the key is
// just remembered, with the number 0. With one, the first row fixes the group's number and later
// rows receive it in their BitBufferSignalNum cell; the first row itself is not given that cell.
bool assignNamedIndex(qorDevice& device, const std::string& key, _mapColumnPCell& row)
{
    auto& numbers = device.m_namedNumbers;
    const auto known = numbers.find(key);
    if (!row.count(special::AutoAlg_BitIndex->name)) {
        if (known != numbers.end())
            return false;
        numbers.emplace(key, 0);
        return true;
    }
    if (known != numbers.end()) {
        row.setValue(special::BitBufferSignalNum->name, known->second);
        return false;
    }
    const double base = row.getNumber(makeSourceName("#signal_globalnum"));
    const int mark = row.count(special::Buffer_DP_Mark->name) ? 1 : 0;
    // Doubling leaves room for the mark in the lowest bit: signal number 10 gives 20 without the
    // mark and 21 with it.
    numbers.emplace(key, static_cast<int>(2 * base + mark));
    return true;
}

void copyCellWithSource(_mapColumnPCell& target, const _mapColumnPCell& source, const std::string& tag)
{
    // The two cells are copied independently, and a cell with a null value counts as absent.
    for (const std::string& name : {tag, makeSourceName(tag)}) {
        if (const auto cell = source.find(name); cell != source.end() && cell->second)
            target.setValue(name, *cell->second);
    }
}

} // namespace pellimor
