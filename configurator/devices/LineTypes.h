// The type codes of the line classes. They live with the device model, below lines/, because the protocol devices
// compare their line's code and carry its family bits in their own kind codes.
#pragma once

#include <cstdint>

namespace pellimor {

// Type codes of the line classes: a family bit 0x8 in one hexadecimal digit, plus 0x1 slave, 0x2 master and 0x4
// balanced in the same digit for the classes whose code depends on the role.
namespace linetype {
inline constexpr std::uint32_t kFamilyMask = 0x80888888;
inline constexpr std::uint32_t kQor = 0x8000;
inline constexpr std::uint32_t kQorSlave = 0x9000;
inline constexpr std::uint32_t kQorMaster = 0xA000;
inline constexpr std::uint32_t kQorBalanced = 0xC000;
inline constexpr std::uint32_t kIec = 0x800000;
inline constexpr std::uint32_t kIecSlave = 0x900000;
inline constexpr std::uint32_t kIecMaster = 0xA00000;
inline constexpr std::uint32_t kIec103 = 9;
inline constexpr std::uint32_t kIec103Family = 8;
inline constexpr std::uint32_t kModbus = 0x80000000;
inline constexpr std::uint32_t kModbusSlave = 0x90000000;
inline constexpr std::uint32_t kModbusMaster = 0xA0000000;
inline constexpr std::uint32_t kAist = 0x80;
inline constexpr std::uint32_t kGps = 0x60000000;
inline constexpr std::uint32_t kSpaBus = 0x900;
inline constexpr std::uint32_t kSpaBusFamily = 0x800;
inline constexpr std::uint32_t kNtp = 0x10000000;
inline constexpr std::uint32_t kIec61850 = 0x80000;
} // namespace linetype

} // namespace pellimor
