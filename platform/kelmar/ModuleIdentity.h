// The identity a task module carries in its file: the header stamp (LibID, module version and module kind, 16 bits
// each, little-endian, in bytes 10-15 of the ELF identification bytes) and the 12-byte module record in the
// section ".qor.libsec". The runtime reads both before loading a module; the build writes the stamp after linking.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelmar {

inline constexpr const char* kModuleRecordSection = ".qor.libsec";
inline constexpr size_t kModuleRecordSize = 12;
inline constexpr size_t kStampOffset = 10;

struct ModuleRecord {
    uint16_t libId = 0;
    uint16_t zero = 0;
    uint16_t version = 0;
    uint16_t kind = 0;
    uint32_t interfaceVersion = 0;
};

struct ModuleIdentity {
    // The header stamp.
    uint16_t libId = 0;
    uint16_t version = 0;
    uint16_t kind = 0;
    // The record of the ".qor.libsec" section, when the file has one of 12 bytes.
    std::optional<ModuleRecord> record;
    // The section exists but is not 12 bytes.
    bool badRecordSize = false;
};

// Reads a module file whole; false with `error` set when it cannot be read or is larger than a module can be.
bool readModuleFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
// The identity in a module file's bytes; nullopt with `error` set (naming `path`) when they are not a little-endian
// ELF file.
std::optional<ModuleIdentity> moduleIdentityOf(const std::vector<uint8_t>& bytes, const std::string& path,
                                               std::string& error);
// Reads a module file's identity; nullopt with `error` set when it is not a readable little-endian ELF file.
std::optional<ModuleIdentity> readModuleIdentity(const std::string& path, std::string& error);
// Writes the header stamp into a module file.
bool writeHeaderStamp(const std::string& path, uint16_t libId, uint16_t version, uint16_t kind, std::string& error);

} // namespace kelmar
