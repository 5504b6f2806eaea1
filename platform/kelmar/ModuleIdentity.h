// The identity a task module carries in its file: the header stamp and the 12-byte module record in a section of
// its own. A Linux module (ELF) keeps the stamp (LibID, module version and module kind, 16 bits each,
// little-endian) in bytes 10-15 of the identification bytes and the record in ".qor.libsec"; a Windows module (PE)
// keeps the module's name in the reserved words of the DOS header from byte 32, zero-terminated and zero-padded up
// to byte 53, the three numbers at bytes 54, 56 and 58, and the record in ".qor.lib". The runtime reads both before
// loading a module; the build writes the stamp after linking.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelmar {

inline constexpr const char* kModuleRecordSection = ".qor.libsec";
inline constexpr const char* kPeModuleRecordSection = ".qor.lib";
inline constexpr size_t kModuleRecordSize = 12;
inline constexpr size_t kStampOffset = 10;
inline constexpr size_t kPeNameOffset = 0x20;
inline constexpr size_t kPeStampOffset = 0x36;
// The name field holds at most this many characters before its terminator.
inline constexpr size_t kPeNameLength = kPeStampOffset - kPeNameOffset - 1;

struct ModuleRecord {
    uint16_t libId = 0;
    uint16_t zero = 0;
    uint16_t version = 0;
    uint16_t kind = 0;
    uint32_t interfaceVersion = 0;
};

struct ModuleIdentity {
    // A Windows (PE) module rather than a Linux (ELF) one.
    bool windows = false;
    // The name of a Windows module's stamp.
    std::string name;
    // The header stamp.
    uint16_t libId = 0;
    uint16_t version = 0;
    uint16_t kind = 0;
    // The record of the module's section, when the file has one of 12 bytes.
    std::optional<ModuleRecord> record;
    // The section exists but is not 12 bytes.
    bool badRecordSize = false;
};

// Reads a module file whole; false with `error` set when it cannot be read or is larger than a module can be.
bool readModuleFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
// The section that holds the record in a module of this kind.
inline const char* recordSectionOf(const ModuleIdentity& identity)
{
    return identity.windows ? kPeModuleRecordSection : kModuleRecordSection;
}

// The identity in a module file's bytes; nullopt with `error` set (naming `path`) when they are neither a
// little-endian ELF file nor a PE file.
std::optional<ModuleIdentity> moduleIdentityOf(const std::vector<uint8_t>& bytes, const std::string& path,
                                               std::string& error);
// Reads a module file's identity; nullopt with `error` set when it is not a readable module file.
std::optional<ModuleIdentity> readModuleIdentity(const std::string& path, std::string& error);
// Writes the header stamp into a module file; `name` goes into a Windows module's stamp (at most kPeNameLength
// characters) and is not part of a Linux module's.
bool writeHeaderStamp(const std::string& path, uint16_t libId, uint16_t version, uint16_t kind, const std::string& name,
                      std::string& error);

} // namespace kelmar
