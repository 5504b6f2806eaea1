#include "platform/kelmar/ModuleIdentity.h"

#include <elf.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace kelmar {

namespace {

constexpr size_t kMaxModuleSize = size_t{512} << 20;

uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t le32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint64_t le64(const uint8_t* p)
{
    return uint64_t{le32(p)} | uint64_t{le32(p + 4)} << 32;
}

struct Section {
    uint64_t offset = 0;
    uint64_t size = 0;
};

// The named section's place in the file, if the file has it.
std::optional<Section> findSection(const std::vector<uint8_t>& f, const char* wanted, std::string& error)
{
    bool wide = f[EI_CLASS] == ELFCLASS64;
    size_t headerSize = wide ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr);
    if (f.size() < headerSize) {
        error = "the ELF header is cut short";
        return std::nullopt;
    }
    uint64_t shoff = wide ? le64(&f[0x28]) : le32(&f[0x20]);
    uint16_t shentsize = le16(&f[wide ? 0x3A : 0x2E]);
    uint16_t shnum = le16(&f[wide ? 0x3C : 0x30]);
    uint16_t shstrndx = le16(&f[wide ? 0x3E : 0x32]);
    size_t entry = wide ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
    if (shoff == 0 || shnum == 0)
        return std::nullopt;
    if (shentsize < entry || shstrndx >= shnum || shoff > f.size() || uint64_t{shnum} * shentsize > f.size() - shoff) {
        error = "the section table lies outside the file";
        return std::nullopt;
    }
    auto sectionAt = [&](uint16_t index) {
        const uint8_t* h = &f[shoff + uint64_t{index} * shentsize];
        Section s;
        s.offset = wide ? le64(h + 0x18) : le32(h + 0x10);
        s.size = wide ? le64(h + 0x20) : le32(h + 0x14);
        uint32_t type = le32(h + 4);
        if (type == SHT_NOBITS)
            s.size = 0;
        return std::make_pair(le32(h), s);
    };
    Section names = sectionAt(shstrndx).second;
    if (names.offset > f.size() || names.size > f.size() - names.offset) {
        error = "the section names lie outside the file";
        return std::nullopt;
    }
    size_t wantedLength = std::strlen(wanted);
    for (uint16_t i = 0; i < shnum; ++i) {
        auto [nameOffset, section] = sectionAt(i);
        if (nameOffset + wantedLength + 1 > names.size)
            continue;
        const char* name = reinterpret_cast<const char*>(&f[names.offset + nameOffset]);
        if (std::memcmp(name, wanted, wantedLength + 1) != 0)
            continue;
        if (section.offset > f.size() || section.size > f.size() - section.offset) {
            error = std::string("section ") + wanted + " lies outside the file";
            return std::nullopt;
        }
        return section;
    }
    return std::nullopt;
}

bool checkElf(const std::vector<uint8_t>& f, const std::string& path, std::string& error)
{
    if (f.size() < EI_NIDENT || std::memcmp(f.data(), ELFMAG, SELFMAG) != 0) {
        error = path + " is not an ELF file";
        return false;
    }
    if (f[EI_DATA] != ELFDATA2LSB || (f[EI_CLASS] != ELFCLASS64 && f[EI_CLASS] != ELFCLASS32)) {
        error = path + " is not a little-endian ELF file";
        return false;
    }
    return true;
}

} // namespace

bool readModuleFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    auto size = static_cast<size_t>(in.tellg());
    if (size > kMaxModuleSize) {
        error = path + " is too large for a module";
        return false;
    }
    bytes.resize(size);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

std::optional<ModuleIdentity> moduleIdentityOf(const std::vector<uint8_t>& f, const std::string& path,
                                               std::string& error)
{
    if (!checkElf(f, path, error))
        return std::nullopt;
    ModuleIdentity id;
    id.libId = le16(&f[kStampOffset]);
    id.version = le16(&f[kStampOffset + 2]);
    id.kind = le16(&f[kStampOffset + 4]);
    std::string sectionError;
    auto section = findSection(f, kModuleRecordSection, sectionError);
    if (!sectionError.empty()) {
        error = path + ": " + sectionError;
        return std::nullopt;
    }
    if (section) {
        if (section->size != kModuleRecordSize) {
            id.badRecordSize = true;
        } else {
            const uint8_t* r = &f[section->offset];
            id.record = ModuleRecord{le16(r), le16(r + 2), le16(r + 4), le16(r + 6), le32(r + 8)};
        }
    }
    return id;
}

std::optional<ModuleIdentity> readModuleIdentity(const std::string& path, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!readModuleFile(path, bytes, error))
        return std::nullopt;
    return moduleIdentityOf(bytes, path, error);
}

bool writeHeaderStamp(const std::string& path, uint16_t libId, uint16_t version, uint16_t kind, std::string& error)
{
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> ident(EI_NIDENT);
    if (!file.read(reinterpret_cast<char*>(ident.data()), EI_NIDENT) || !checkElf(ident, path, error)) {
        if (error.empty())
            error = path + " is not an ELF file";
        return false;
    }
    const uint8_t stamp[6] = {static_cast<uint8_t>(libId),   static_cast<uint8_t>(libId >> 8),
                              static_cast<uint8_t>(version), static_cast<uint8_t>(version >> 8),
                              static_cast<uint8_t>(kind),    static_cast<uint8_t>(kind >> 8)};
    file.seekp(kStampOffset);
    file.write(reinterpret_cast<const char*>(stamp), sizeof stamp);
    file.flush();
    if (!file) {
        error = "cannot write the header stamp of " + path;
        return false;
    }
    return true;
}

} // namespace kelmar
