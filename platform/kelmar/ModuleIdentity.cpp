/*
 * Reads a module's identity from the raw bytes of an ELF or PE file, and can write the header part
 * of it back. Reading loads the whole file, takes three 16-bit values from a fixed place in the
 * header, then searches the section table for an optional module record. Offsets and sizes found
 * in the section tables are checked against the file size before they are followed. Failures come
 * back as a false or empty result with a message in the error string; a missing record is no
 * failure, and one of the wrong size is only flagged. Writing changes the header stamp in place
 * and leaves the record section alone.
 */
#include "platform/kelmar/ModuleIdentity.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace kelmar {

namespace {

// 512 MiB, checked before the buffer is allocated.
constexpr size_t kMaxModuleSize = size_t{512} << 20;

// The ELF header fields read here.
constexpr size_t kElfIdentSize = 16;
constexpr size_t kElfClass = 4;
constexpr size_t kElfData = 5;
constexpr uint8_t kElfClass32 = 1;
constexpr uint8_t kElfClass64 = 2;
constexpr uint8_t kElfLittleEndian = 1;
constexpr size_t kElf32HeaderSize = 52;
constexpr size_t kElf64HeaderSize = 64;
constexpr size_t kElf32SectionSize = 40;
constexpr size_t kElf64SectionSize = 64;
constexpr uint32_t kElfNoBits = 8;

// The PE fields read here: the DOS header's pointer to the PE header, the PE signature, the COFF header's section
// count and optional-header size, and the 40-byte section headers after the optional header.
constexpr size_t kDosHeaderSize = 0x40;
constexpr size_t kPeHeaderPointer = 0x3C;
constexpr size_t kCoffHeaderSize = 24; // with the signature
constexpr size_t kPeSectionSize = 40;

uint16_t le16(const uint8_t* p)
{
    // The bytes 2A 01 give 0x012A, which is 298.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t le32(const uint8_t* p)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more shifted by
    // 24 would run into the sign bit.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint64_t le64(const uint8_t* p)
{
    return uint64_t{le32(p)} | uint64_t{le32(p + 4)} << 32;
}

// A byte range within the file, not an address in memory.
struct Section {
    uint64_t offset = 0;
    uint64_t size = 0;
};

// The named section's place in the file, if the file has it.
std::optional<Section> findElfSection(const std::vector<uint8_t>& f, const char* wanted, std::string& error)
{
    // The caller must have passed the bytes through checkElf, which makes the class byte readable
    // and one of the two known values. It selects the 64-bit or 32-bit field offsets throughout
    // this function.
    bool wide = f[kElfClass] == kElfClass64;
    size_t headerSize = wide ? kElf64HeaderSize : kElf32HeaderSize;
    if (f.size() < headerSize) {
        error = "the ELF header is cut short";
        return std::nullopt;
    }
    uint64_t shoff = wide ? le64(&f[0x28]) : le32(&f[0x20]);
    uint16_t shentsize = le16(&f[wide ? 0x3A : 0x2E]);
    uint16_t shnum = le16(&f[wide ? 0x3C : 0x30]);
    uint16_t shstrndx = le16(&f[wide ? 0x3E : 0x32]);
    size_t entry = wide ? kElf64SectionSize : kElf32SectionSize;
    // No section table means the section is absent, so the result is empty and error stays
    // untouched. Callers tell absent from damaged by whether error was filled.
    if (shoff == 0 || shnum == 0)
        return std::nullopt;
    // The offset is compared first so that the subtraction cannot wrap. In a 1000-byte file with
    // the table at 800, three 64-byte entries fit in the remaining 200 bytes and four do not.
    // Entries may be larger than the standard size, so sectionAt steps by shentsize.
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
        // Such a section occupies no bytes in the file, so its stated size must not be measured
        // against the file.
        if (type == kElfNoBits)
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
        // Leaves room for the terminating zero as well. An entry whose name runs past the name
        // table is skipped, not treated as an error.
        if (nameOffset + wantedLength + 1 > names.size)
            continue;
        const char* name = reinterpret_cast<const char*>(&f[names.offset + nameOffset]);
        // Comparing the terminator too keeps a longer name that merely starts with the wanted one
        // from matching.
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

bool isElf(const std::vector<uint8_t>& f)
{
    // The literal is split because a hex escape takes every hex digit that follows, and the E
    // would be read as part of it.
    return f.size() >= 4 && std::memcmp(f.data(),
                                        "\x7f"
                                        "ELF",
                                        4) == 0;
}

bool isPe(const std::vector<uint8_t>& f)
{
    // The 64-byte minimum also covers the four-byte PE header pointer at 0x3C. The PE signature
    // itself is checked later, in findPeSection.
    return f.size() >= kDosHeaderSize && f[0] == 'M' && f[1] == 'Z';
}

bool checkElf(const std::vector<uint8_t>& f, const std::string& path, std::string& error)
{
    // The length test comes first because the class and data bytes are read below. Sixteen bytes
    // are enough, so writeHeaderStamp can pass just the start of a file.
    if (f.size() < kElfIdentSize || !isElf(f)) {
        error = path + " is not an ELF file";
        return false;
    }
    if (f[kElfData] != kElfLittleEndian || (f[kElfClass] != kElfClass64 && f[kElfClass] != kElfClass32)) {
        error = path + " is not a little-endian ELF file";
        return false;
    }
    return true;
}

// The named section's file data in a PE file; its size is the section's size in memory, which the raw data
// (rounded up to the file alignment) must hold.
std::optional<Section> findPeSection(const std::vector<uint8_t>& f, const char* wanted, std::string& error)
{
    // Held in 64 bits so that the sums below cannot wrap.
    uint64_t pe = le32(&f[kPeHeaderPointer]);
    if (pe > f.size() || f.size() - pe < kCoffHeaderSize || std::memcmp(&f[pe], "PE\0\0", 4) != 0) {
        error = "the PE header lies outside the file";
        return std::nullopt;
    }
    uint16_t count = le16(&f[pe + 6]);
    uint16_t optionalSize = le16(&f[pe + 20]);
    // The optional header's size varies, so the table's place is computed: a PE header at 128 with
    // 240 optional bytes puts it at 128 + 24 + 240 = 392.
    uint64_t table = pe + kCoffHeaderSize + optionalSize;
    if (table > f.size() || uint64_t{count} * kPeSectionSize > f.size() - table) {
        error = "the section table lies outside the file";
        return std::nullopt;
    }
    size_t wantedLength = std::strlen(wanted);
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* h = &f[table + uint64_t{i} * kPeSectionSize];
        // Eight name bytes, zero-padded; a name of eight has no terminator.
        if (wantedLength > 8 || std::memcmp(h, wanted, wantedLength) != 0 || (wantedLength < 8 && h[wantedLength]))
            continue;
        Section s;
        s.size = le32(h + 8);
        uint64_t rawSize = le32(h + 16);
        s.offset = le32(h + 20);
        // A section of 12 bytes padded to 512 in the file passes and is reported as 12, which lets
        // the caller compare the exact record size.
        if (s.size > rawSize || s.offset > f.size() || s.size > f.size() - s.offset) {
            error = std::string("section ") + wanted + " lies outside the file";
            return std::nullopt;
        }
        return s;
    }
    return std::nullopt;
}

} // namespace

bool readModuleFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    // Opened at the end so that tellg gives the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    auto size = static_cast<size_t>(in.tellg());
    // A failed tellg returns -1, which becomes the largest size_t and is refused here as well.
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
    ModuleIdentity id;
    id.windows = isPe(f);
    // checkElf words its message for ELF alone, so it is replaced when the file is neither format.
    // An ELF file of an unsupported class or byte order keeps the more precise message.
    if (!id.windows && !checkElf(f, path, error)) {
        if (!isElf(f))
            error = path + " is neither an ELF nor a PE file";
        return std::nullopt;
    }
    const size_t stamp = id.windows ? kPeStampOffset : kStampOffset;
    id.libId = le16(&f[stamp]);
    id.version = le16(&f[stamp + 2]);
    id.kind = le16(&f[stamp + 4]);
    if (id.windows) {
        const char* name = reinterpret_cast<const char*>(&f[kPeNameOffset]);
        // The length is capped, so a name without a terminating zero cannot run on through the
        // header.
        id.name.assign(name, strnlen(name, kPeNameLength + 1));
    }
    // Kept apart from error so that an empty result without a message can be read as a module that
    // has no record.
    std::string sectionError;
    auto section = id.windows ? findPeSection(f, kPeModuleRecordSection, sectionError)
                              : findElfSection(f, kModuleRecordSection, sectionError);
    if (!sectionError.empty()) {
        error = path + ": " + sectionError;
        return std::nullopt;
    }
    if (section) {
        // A wrong size leaves the record empty and sets the flag, but the identity is still
        // returned with its header values. The fields below span twelve bytes.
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

// Overwrites only the stamp bytes of an existing file. The format and name length are checked
// before anything is written, so a refused call leaves the file as it was. For an ELF file the
// name is ignored.
bool writeHeaderStamp(const std::string& path, uint16_t libId, uint16_t version, uint16_t kind, const std::string& name,
                      std::string& error)
{
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> header(kDosHeaderSize);
    file.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
    header.resize(static_cast<size_t>(file.gcount()));
    // A file shorter than the buffer sets the end and fail flags, which would make the later seek
    // and write fail.
    file.clear();
    const bool windows = isPe(header);
    if (!windows && !checkElf(header, path, error))
        return false;
    if (windows && name.size() > kPeNameLength) {
        error = "the name \"" + name + "\" is too long for the header of " + path;
        return false;
    }
    std::vector<uint8_t> stamp;
    if (windows) {
        // For PE the name field and the stamp go out as one block. The zero fill pads the name up
        // to the stamp and wipes what a longer earlier name left there.
        stamp.assign(kPeStampOffset - kPeNameOffset, 0);
        std::copy(name.begin(), name.end(), stamp.begin());
    }
    // Low byte first, matching le16: 0x0102 is stored as 02 01. The order of the three values must
    // stay the one moduleIdentityOf reads.
    for (uint16_t value : {libId, version, kind}) {
        stamp.push_back(static_cast<uint8_t>(value));
        stamp.push_back(static_cast<uint8_t>(value >> 8));
    }
    // Seeking is also needed because a file stream must be repositioned between reading and
    // writing.
    file.seekp(static_cast<std::streamoff>(windows ? kPeNameOffset : kStampOffset));
    file.write(reinterpret_cast<const char*>(stamp.data()), static_cast<std::streamsize>(stamp.size()));
    // Flushed before the test so that an error in writing the buffered bytes is reported here.
    file.flush();
    if (!file) {
        error = "cannot write the header stamp of " + path;
        return false;
    }
    return true;
}

} // namespace kelmar
