#include "modules/historian/SignalTexts.h"

#include "platform/kelmar/Kelmar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace tessaly {

namespace {

constexpr uint32_t kVersion = 2;
// Larger files are no text files of a node; reading them would only exhaust memory.
constexpr long kMaxFileSize = 256L << 20;

uint32_t readU32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

int SignalTexts::load(const std::string& path)
{
    m_rows.clear();
    m_buffer.reset();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        TracePrintf("Error open file %s\n", path.c_str());
        return -1;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size <= 0 || size > kMaxFileSize) {
        std::fclose(file);
        return -1;
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1]);
    if (!buffer || std::fread(buffer.get(), 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) {
        std::fclose(file);
        TracePrintf("Error read file %s\n", path.c_str());
        return -1;
    }
    std::fclose(file);
    buffer[static_cast<size_t>(size)] = 0;
    if (size < 4 || readU32(buffer.get()) != kVersion) {
        TracePrintf("Error version = %d, file %s\n", size < 4 ? 0 : static_cast<int>(readU32(buffer.get())),
                    path.c_str());
        return -1;
    }
    // Lengths are compared with what remains, in 64 bits: a length near 2^32 must not wrap past the check.
    size_t at = 4;
    size_t end = static_cast<size_t>(size);
    std::vector<Row> rows;
    while (end - at > 8) {
        uint64_t length = readU32(buffer.get() + at + 4);
        if (length > end - at - 8)
            break;
        rows.push_back(Row{readU32(buffer.get() + at), static_cast<uint32_t>(length), buffer.get() + at + 8});
        at += 8 + static_cast<size_t>(length);
    }
    if (rows.empty())
        return -1;
    // Each text ends in place: the byte after it is the next record's first, already read, or the extra byte.
    for (const Row& row : rows)
        const_cast<uint8_t*>(row.text)[row.length] = 0;
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.number < b.number; });
    m_rows = std::move(rows);
    m_buffer = std::move(buffer);
    return 0;
}

uint32_t SignalTexts::find(uint32_t number, uint8_t* destination) const
{
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), number,
                               [](const Row& row, uint32_t key) { return row.number < key; });
    if (it == m_rows.end() || it->number != number)
        return 0;
    if (destination)
        std::memcpy(destination, it->text, it->length);
    return it->length;
}

} // namespace tessaly
