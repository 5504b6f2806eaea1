#include "ParamsSaver.h"

#include "ParamsFiles.h"
#include "mainClass.h"

#include "platform/win/Status.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace norik {

namespace {

constexpr uint32_t kLibId = 0x8522;
constexpr uint32_t kHeaderSize = 8;
constexpr std::size_t kFileHead = 20;     // counter, ver, id, header size, record size, count
constexpr std::size_t kFileOverhead = 24; // the head and the second counter
constexpr uint32_t kMaxRecords = 65535;   // more records than any node has: the header is not trusted
constexpr uint32_t kDumpPauseSeconds = 9; // a changed kind waits until more than this has passed since its write

uint16_t u16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t u32(const uint8_t* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void put(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

ParamsSaver::ParamsSaver(uint16_t kindId, uint16_t version, uint32_t size, Store store, SizeOf sizeOf, Convert convert)
    : ver(version), id(kindId), recordSize(size), m_store(store), m_sizeOf(sizeOf), m_convert(convert)
{
}

std::string ParamsSaver::archiveFolder()
{
    const char* folder = std::getenv("QOR_ARCHIVE_DIR");
    return folder && *folder ? folder : "/mnt/user/QorArchive";
}

std::string ParamsSaver::path(int copy) const
{
    char name[64];
    std::snprintf(name, sizeof name, "/%08X%04X.arx", kLibId, static_cast<unsigned>(id + copy));
    return archiveFolder() + name;
}

// A copy is valid when the file holds exactly its head, `count` records and the second counter, the two counters
// agree and the id is this kind's. The whole file is read at once: a file cut short anywhere is invalid.
ParamsSaver::ScanResult ParamsSaver::scanExFile(int copy) const
{
    ScanResult scan;
    scan.copy = copy;
    scan.path = path(copy);
    // One byte more than the largest copy, so that a longer file is seen as one.
    const ParamsFileRead read =
        readParamsFile(static_cast<uint16_t>(id + copy), scan.path, kFileOverhead + std::size_t{kMaxRecords} * 64 + 1);
    if (read.error != 0) {
        if (read.notAFile)
            TracePrintf("ParamsSaver::scanExFile: not a regular file (%s) = %s\n", read.notAFile, scan.path.c_str());
        if (read.error != ENOENT)
            TracePrintf("ParamsSaver::scanExFile:ERR fd(%d, %s) = %s\n", read.error,
                        platform::win::systemErrorText(read.error).c_str(), scan.path.c_str());
        return scan;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(read.bytes.data());
    const std::size_t size = read.bytes.size();
    uint32_t first = 0xFFFFFFFF;
    uint32_t second = 0;
    uint32_t records = 0;
    uint32_t fileRecordSize = 0;
    if (size >= kFileHead) {
        first = u32(bytes);
        scan.ver = u16(bytes + 4);
        scan.id = u16(bytes + 6);
        fileRecordSize = u32(bytes + 12);
        records = u32(bytes + 16);
        const uint64_t expected = kFileOverhead + uint64_t{records} * fileRecordSize;
        if (records <= kMaxRecords && expected == size)
            second = u32(bytes + size - 4);
    }
    if (size >= kFileHead && first == second && scan.id == id) {
        scan.counter = first;
        scan.isValid = true;
        scan.content.assign(bytes, bytes + size);
        return scan;
    }
    TracePrintf("%s, stHeader(cnt:%u, sz:%u)\n", "scanExFile", records, fileRecordSize);
    TracePrintf("%s, ID(%u), wc1(%u), wc2(%u)\n", "scanExFile", scan.id, first, second);
    return scan;
}

// A write that was cut off by a stop of the process may leave its temporary file beside the copy; the copies
// themselves are never torn by it, and the leftovers are removed before the copies are read.
void ParamsSaver::removeLeftovers() const
{
    removeParamsLeftovers(path(0), path(1));
}

bool ParamsSaver::restoreNewest(IMainClass& main)
{
    removeLeftovers();
    const ScanResult copies[2] = {scanExFile(0), scanExFile(1)};
    if (!copies[0].isValid)
        TracePrintf("info1(%d) = isValid(%d), ver(%d), wc(%d)\n", id, 0, copies[0].ver, 0);
    if (!copies[1].isValid)
        TracePrintf("info2(%d) = isValid(%d), ver(%d), wc(%d)\n", id + 1, 0, copies[1].ver, 0);
    // Later writes continue above every counter on disk, so that a new copy always wins over an older one.
    for (const ScanResult& copy : copies) {
        if (copy.isValid && copy.counter > writeCounter)
            writeCounter = copy.counter;
    }
    const ScanResult* chosen = nullptr;
    if (copies[0].isValid && copies[1].isValid) {
        const bool second =
            copies[1].ver != copies[0].ver ? copies[1].ver > copies[0].ver : copies[1].counter > copies[0].counter;
        chosen = &copies[second ? 1 : 0];
    } else if (copies[0].isValid || copies[1].isValid) {
        chosen = &copies[copies[0].isValid ? 0 : 1];
    }
    if (!chosen)
        return false;
    if (restoreFile(*chosen, main))
        return true;
    // The sound choice when the newest copy cannot be read: the other valid copy.
    const ScanResult& other = copies[1 - chosen->copy];
    return other.isValid && restoreFile(other, main);
}

bool ParamsSaver::restoreFile(const ScanResult& scan, IMainClass& main)
{
    const uint8_t* bytes = scan.content.data();
    const uint32_t fileRecordSize = u32(bytes + 12);
    const uint32_t records = u32(bytes + 16);
    const std::size_t versionSize = m_sizeOf ? m_sizeOf(scan.ver) : (scan.ver == ver ? recordSize : 0);
    if (versionSize == 0) {
        TracePrintf("ParamsSaver::scanExFile: UNSUPPORTED Version(%d\n)", scan.ver);
        return false;
    }
    if (fileRecordSize != versionSize) {
        TracePrintf("ParamsSaver::restoreFile:  vi.size(%d) != tmpHeader.recordSize(%d)\n",
                    static_cast<int>(versionSize), static_cast<int>(fileRecordSize));
        return false;
    }
    std::vector<uint8_t> converted(recordSize);
    for (uint32_t i = 0; i < records; ++i) {
        const uint8_t* record = bytes + kFileHead + std::size_t{i} * fileRecordSize;
        if (m_convert) {
            m_convert(scan.ver, record, converted.data());
            record = converted.data();
        }
        (main.*m_store)(record);
    }
    restoredCopy = scan.copy;
    return true;
}

void ParamsSaver::allocate(uint32_t records, const TTime& now)
{
    count = records;
    buffer0.assign(std::size_t{count} * recordSize, 0);
    buffer1.assign(std::size_t{count} * recordSize, 0);
    // Never overwrite the copy that was just restored: it may be the only valid one.
    current = restoredCopy == 0 ? 1 : 0;
    changed = false;
    lastDumpTime = now;
}

uint8_t* ParamsSaver::record(uint32_t index)
{
    if (index >= count)
        return nullptr;
    return (current == 0 ? buffer0 : buffer1).data() + std::size_t{index} * recordSize;
}

void ParamsSaver::dumpIfChanged(const TTime& now)
{
    if (!changed) {
        if (buffer0 == buffer1)
            return;
        changed = true;
    }
    const int64_t since = int64_t{now.s} - int64_t{lastDumpTime.s};
    if ((since < 0 ? -since : since) <= kDumpPauseSeconds)
        return;
    if (dumpData(now))
        current = 1 - current;
}

// A failed write keeps the kind changed and is tried again.
bool ParamsSaver::dumpData(const TTime& now)
{
    const std::string target = path(current);
    const std::vector<uint8_t>& image = current == 0 ? buffer0 : buffer1;
    const uint32_t counter = writeCounter + 1;
    std::string content;
    content.reserve(kFileOverhead + image.size());
    put(content, counter, 4);
    put(content, ver, 2);
    put(content, id, 2);
    put(content, kHeaderSize, 4);
    put(content, recordSize, 4);
    put(content, count, 4);
    content.append(reinterpret_cast<const char*>(image.data()), image.size());
    put(content, counter, 4);
    if (const int error = writeParamsFile(static_cast<uint16_t>(id + current), target, content)) {
        TracePrintf("ParamsSaver::dumpData:ERR fd(%d, %s) = %s\n", error, platform::win::systemErrorText(error).c_str(),
                    target.c_str());
        return false;
    }
    writeCounter = counter;
    lastDumpTime = now;
    changed = false;
    return true;
}

} // namespace norik
