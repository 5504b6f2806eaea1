// One kind of saved data in its two numbered parameter files: the two in-memory images the objects write into, the
// write of a changed image to the copy it belongs to, and the restore of the newest valid copy at start.
#pragma once

#include "platform/kelmar/Kelmar.h"

#include <cstdint>
#include <string>
#include <vector>

namespace norik {

class IMainClass;

class ParamsSaver {
public:
    // Hands one restored record (in the current layout) to the main class; 1 when it was stored.
    using Store = int (IMainClass::*)(const uint8_t* record);
    // How the versions of a kind read: the record size of a version (0: unsupported) and the conversion into the
    // current layout (null: the version is the current one).
    using SizeOf = std::size_t (*)(uint16_t version);
    using Convert = void (*)(uint16_t version, const uint8_t* older, uint8_t* current);

    ParamsSaver(uint16_t id, uint16_t ver, uint32_t recordSize, Store store, SizeOf sizeOf = nullptr,
                Convert convert = nullptr);

    struct ScanResult {
        int copy = 0;
        std::string path;
        uint32_t counter = 0;
        uint16_t ver = 0;
        uint16_t id = 0;
        bool isValid = false;
        std::vector<uint8_t> content;
    };

    // The folder of the parameter files: $QOR_ARCHIVE_DIR when set, else "/mnt/user/QorArchive".
    static std::string archiveFolder();
    std::string path(int copy) const;

    ScanResult scanExFile(int copy) const;
    bool restoreNewest(IMainClass& main);
    bool restoreFile(const ScanResult& scan, IMainClass& main);

    // Sizes both images for `records` records, zero-filled; the first write goes to the copy that was not restored.
    void allocate(uint32_t records, const TTime& now);
    // The record at `index` in the current image, or null past the end.
    uint8_t* record(uint32_t index);
    // The tact hook of this kind: compare, wait out 10 s since the last write, write, flip.
    void dumpIfChanged(const TTime& now);
    bool dumpData(const TTime& now);

    uint32_t writeCounter = 0;
    const uint16_t ver;
    const uint16_t id;
    const uint32_t recordSize;
    uint32_t count = 0;
    std::vector<uint8_t> buffer0;
    std::vector<uint8_t> buffer1;
    int current = 0; // 0: buffer0 (goes to copy 0), 1: buffer1 (copy 1)
    bool changed = false;
    TTime lastDumpTime{0, 0};
    int restoredCopy = -1;

private:
    void removeLeftovers() const;

    Store m_store;
    SizeOf m_sizeOf;
    Convert m_convert;
};

} // namespace norik
