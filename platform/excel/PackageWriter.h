// Writing a workbook file again: a new package with some parts replaced or left out, every other part copied from
// the file as read, exactly as it was stored (compressed bytes included), written to a temporary file in the folder of
// the file (the target of a symbolic link), synced, and renamed over the file only when the file on disk still
// holds the bytes that were read.
#pragma once

#include "platform/excel/Package.h"
#include "platform/excel/WorkbookData.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace platform::excel {

struct PartContent {
    std::string bytes;
    std::FILE* file = nullptr; // when set, the content (from its start); closed by the writer
    // The file holds the content deflated already (by a PartDeflater): that many bytes, of a content of `size` bytes
    // with checksum `crc`.
    bool deflated = false;
    std::uint64_t deflatedBytes = 0, size = 0;
    std::uint32_t crc = 0;
};

// What a save wrote: the package as the file now holds it and the file's identity after the rename.
struct WrittenPackage {
    std::shared_ptr<Package> package;
    FileIdentity identity;
};

// Throws AutomationError (the file is left as it was) when it cannot write, or when the file on disk is no longer
// the one identified by `expected`.
WrittenPackage writePackage(const Package& original, std::map<std::string, PartContent>& replaced,
                            const std::set<std::string>& removed, const std::filesystem::path& target,
                            const FileIdentity& expected);

// How every message of a failed save begins: "Книга <fullName> не сохранена: ".
std::string notSavedPrefix(const std::string& fullName);
// The message when the file changed on disk since it was read.
std::string changedOnDiskMessage(const std::string& fullName);

} // namespace platform::excel
