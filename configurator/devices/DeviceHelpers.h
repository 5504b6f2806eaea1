// Helpers of the device unit that the whole program uses: the class and type of a signal row, signal and link
// names, hexadecimal byte texts of module initialisation rows, the binding of a signal row to a channel of its
// device, numbers for text keys, and the copy of a column (with its source cell) from one row to another.
#pragma once

#include "kernel/mapColumnPCell.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pellimor {

class qorDevice;
struct stCommandData;
struct stTagData;

// Signal classes and type codes.
namespace sigclass {
inline constexpr int kDiscrete = 1;
inline constexpr int kAnalog = 2;
inline constexpr int kUnknown = 0x4000;
inline constexpr int kEmpty = 0x8000;
} // namespace sigclass

// "BI"/"BO" 1, "AI"/"AO" 2 (case matters), another text 0x4000, empty 0x8000.
int getSignalClass(const _mapColumnPCell& row, bool source);
// The same text upper-cased: "BI" 0x101, "BO" 0x201, "AI" 0x102, "AO" 0x202; else as the class.
int getSignalTypeCode(const _mapColumnPCell& row, bool source);
bool isDoublePointSignal(const _mapColumnPCell& row);
bool hasSecondChannel(const _mapColumnPCell& row);
// The signal's name, behind the module short name when the row has one.
std::string getSignalName(const _mapColumnPCell& row, bool source);
std::string getDevicePort(const qorDevice& device);
// "<node id>\<port>\<module type as written> [<address>]" and the suffix.
std::string getDeviceLinkName(const qorDevice& device, std::string_view suffix);

// The low byte of the value as two upper-case hexadecimal digits.
std::string byteToHex(int value);
// The four bytes of the value as two digits each, joined by the separator; byte 3 first when `mostSignificantFirst`.
std::string dwordToHex(std::uint32_t value, std::string_view separator, bool mostSignificantFirst);

// Binds a signal row to a channel of its device: checks the module type, resolves a channel identifier through the
// device type's signal descriptions and checks class and direction. True when the channel was found or is a number.
bool bindModuleChannel(qorDevice& device, _mapColumnPCell& row, const std::string& channelTag,
                       const stTagData& moduleTypeTag, const std::string& prefix, int direction);
bool bindCommandChannel(qorDevice& device, _mapColumnPCell& row, const stCommandData& command,
                        const std::string& prefix, int direction);
// A channel its device refused (an identifier the device type does not describe, a number its protocol cannot
// carry): the channel cell then holds the largest 32-bit number, which names no channel of any device. The refusal
// has been reported on the row; nothing written for the signal may carry that channel.
void refuseChannel(_mapColumnPCell& row, const std::string& channelTag);
// After a bus module reported a channel it does not have: a channel below 0 is also a number no channel field
// holds (channels are unsigned), so it is refused as well; a channel above the module's is written as given.
void refuseNegativeChannel(_mapColumnPCell& row, const std::string& channelTag);
// After a device reported the signal's contact-bounce time: a time below 0 is one no field holds, so it leaves the
// row and nothing written for the signal carries it; any other stays as given.
void dropNegativeBounce(_mapColumnPCell& row);
bool isRefusedChannel(const _mapColumnPCell& row, std::string_view channelTag);
// False for a refused channel, and for a channel number that no 32-bit channel field holds, which is reported and
// refused here (once: the cell then holds the refusal). Read a channel's number only after this said true.
bool acceptsChannel(_mapColumnPCell& row, const std::string& channelTag);
// Numbers a text key of the device once (shared buffer signals refer to the first row of their group).
bool assignNamedIndex(qorDevice& device, const std::string& key, _mapColumnPCell& row);

// Copies the column's cell from the source row, and its source cell ("src_" + tag) when the source has one; an
// absent cell leaves the target unchanged.
void copyCellWithSource(_mapColumnPCell& target, const _mapColumnPCell& source, const std::string& tag);

} // namespace pellimor
