// What the retranslation steps share: the line-kind codes under which deferred errors are filed, the filing of a
// deferred error, a row's cell read as a value, and the address limits of the lines that carry a direction.
#pragma once

#include "kernel/mapColumnPCell.h"
#include "kernel/stRetranslation.h"

#include "platform/text/Format.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace pellimor {

// Line-kind codes: the kind of the device of a line that carries a direction, masked with 0x80888888, with 0x20
// added for an IEC line with two-byte object addresses.
namespace linekind {
inline constexpr std::int32_t kAist = 0x80;
inline constexpr std::int32_t kIec = 0x800000;        // IEC 60870-5-101/104, three-byte object address
inline constexpr std::int32_t kIecTwoByte = 0x800020; // IEC 60870-5-101/104, two-byte object address
inline constexpr std::int32_t kBus = 0x8000;          // a controller on the maker's bus
} // namespace linekind

// Address limits of the protocols.
inline constexpr int kIecMaxCommonAddress = 65535;
inline constexpr int kIecMaxTwoByteAddress = 65535;
inline constexpr int kIecMaxThreeByteAddress = 16777215;
inline constexpr int kAistMaxCommonAddress = 8;
// AIST numbers per common address and kind: analogs, discretes (commands and notifications too), alarm discretes.
inline constexpr int kAistAnalogLimit = 16;
inline constexpr int kAistDiscreteLimit = 32;
inline constexpr int kAistAlarmLimit = 48;

// A copy of the value of the row's cell under the tag, or an empty value when the row has no such cell.
Variant getCellVariant(const _mapColumnPCell& row, std::string_view tag);

// Files a deferred error of the row under the line-kind code. A message that cannot be formatted is logged as the
// system's fallback and filed with an empty text. Returns the filed record.
errStruct& addDeferredError(stRetranslation& direction, std::int32_t lineKind, const _mapColumnPCell& row,
                            const platform::text::Message& message,
                            std::initializer_list<platform::text::FormatArg> args);

// The same, unless the direction holds a deferred error of the same text for the same row under that code already
// (a row that several lines of one kind cannot carry is told once).
void addDeferredErrorOnce(stRetranslation& direction, std::int32_t lineKind, const _mapColumnPCell& row,
                          const platform::text::Message& message,
                          std::initializer_list<platform::text::FormatArg> args);

// True when a line of that kind can carry a signal under common address `ca` and number `ioa`; `aistLimit` is the
// highest AIST number of the signal's kind. Only the upper bounds are the protocols' (0 stands for "no address").
bool addressFitsLine(std::int32_t lineKind, int ca, int ioa, int aistLimit);

} // namespace pellimor
