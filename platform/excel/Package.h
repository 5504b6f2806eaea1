// The zip package of a workbook, held in memory as the file's bytes so that unchanged parts can be copied into a
// saved file exactly as they were read. Every input is bounded: the file size, the number of parts, and what each
// part and all parts together may inflate to, so that a zip bomb or a damaged file is refused with an error.
#pragma once

#include "platform/excel/LargeBlocks.h"
#include "platform/excel/XmlScanner.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

typedef struct zip zip_t;

namespace platform::excel {

struct PackageLimits {
    std::uint64_t fileSize = 1ull << 30;       // the workbook file itself
    std::uint64_t entries = 65535;             // parts in the package
    std::uint64_t partSize = 2ull << 30;       // one streamed part (a worksheet, the shared strings)
    std::uint64_t smallPartSize = 64ull << 20; // one part read whole (workbook, styles, relationships)
    std::uint64_t totalSize = 8ull << 30;      // all parts together
    std::uint64_t ratio = 1000;                // inflated / compressed size of a part above 1 MiB
    std::uint64_t cells = 50'000'000;          // cells of all sheets together (about 16 bytes each in memory)
};

class Package {
public:
    // Reads and checks the file. Throws AutomationError with a message naming the file when it is missing,
    // unreadable, the binary .xls format, not a zip package, damaged, or beyond the limits.
    static std::shared_ptr<Package> load(const std::filesystem::path& path, const PackageLimits& limits = {});
    // The same for a file that messages call `displayName` (a save's temporary file, read before it is renamed).
    static std::shared_ptr<Package> load(const std::filesystem::path& path, const PackageLimits& limits,
                                         const std::string& displayName);
    // The same checks over bytes already in memory; `displayName` names the file in messages.
    static std::shared_ptr<Package> fromBytes(std::string bytes, const std::string& displayName,
                                              const PackageLimits& limits = {});

    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    const std::string& displayName() const { return m_displayName; }
    std::string_view bytes() const { return {m_bytes.data(), m_bytes.size()}; }
    const PackageLimits& limits() const { return m_limits; }

    // Part names in archive order, as stored (without a leading '/').
    const std::vector<std::string>& partNames() const { return m_names; }
    // Index of a part (OPC part names compare without regard to case), or -1.
    std::int64_t find(std::string_view partName) const;
    bool has(std::string_view partName) const { return find(partName) >= 0; }
    // A small part, read whole. Throws AutomationError when it is missing or beyond the small-part limit.
    std::string read(std::string_view partName) const;
    // A part as a stream, for the scanner; in UTF-8 whatever encoding the part declares (its declaration then says
    // UTF-8 too). read() gives the same text.
    std::unique_ptr<ByteSource> open(std::string_view partName) const;
    // The same, inflated ahead on a thread of its own while the caller scans what is already there. The package
    // must not be read otherwise until the stream is destroyed.
    std::unique_ptr<ByteSource> openInBackground(std::string_view partName) const;

    // The open archive over bytes(), for copying unchanged parts when saving.
    zip_t* archive() const { return m_zip; }

private:
    Package(ByteBlock bytes, std::string displayName, const PackageLimits& limits);
    void check();
    // The index of a part that must exist, and its inflated size.
    std::uint64_t requirePart(std::string_view partName, std::uint64_t& size) const;
    [[noreturn]] void fail(const std::string& what) const;
    // The part's bytes as stored, inflated.
    std::unique_ptr<ByteSource> openStored(std::string_view partName) const;

    ByteBlock m_bytes; // not cleared before the file is read into it: a workbook can be large
    std::string m_displayName;
    PackageLimits m_limits;
    zip_t* m_zip = nullptr;
    std::vector<std::string> m_names;
};

// Resolves a relationship target against the folder of the part that holds the relationship: "worksheets/a.xml"
// from "xl/workbook.xml" is "xl/worksheets/a.xml"; an absolute target "/xl/a.xml" is "xl/a.xml"; ".." climbs.
std::string resolvePartName(std::string_view sourcePart, std::string_view target);
// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
std::string relationshipsPartOf(std::string_view partName);

} // namespace platform::excel
