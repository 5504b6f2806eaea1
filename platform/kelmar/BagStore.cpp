/*
 * Keeps BAG contents in a map by component and number, and the open handles in a set. A handle
 * carries only the key, so reads look the BAG up afresh and fail once it is erased, while the
 * handle itself stays open until closed.
 */
#include "platform/kelmar/BagStore.h"

#include <cstdlib>
#include <cstring>

struct KelmarBag {
    TASKID component = 0;
    uint32_t bag = 0;
};

namespace kelmar {

// Frees the handles that were never closed; their pointers are invalid from here on.
BagStore::~BagStore()
{
    for (KelmarBag* bag : m_open)
        delete bag;
}

void BagStore::add(TASKID component, uint32_t bag, uint32_t recordSize, std::vector<uint8_t> bytes)
{
    // An existing BAG under the same key is replaced, and handles already open on it then read the
    // new bytes and record size.
    m_bags[{component, bag}] = Bag{recordSize, std::move(bytes)};
}

bool BagStore::exists(TASKID component, uint32_t bag) const
{
    return m_bags.count({component, bag}) != 0;
}

bool BagStore::erase(TASKID component, uint32_t bag)
{
    return m_bags.erase({component, bag}) != 0;
}

HBAG BagStore::open(TASKID component, uint32_t bag, uint32_t* recordSize, uint32_t* count)
{
    auto it = m_bags.find({component, bag});
    if (it == m_bags.end())
        return nullptr;
    uint32_t size = it->second.recordSize;
    if (recordSize)
        *recordSize = size;
    // An incomplete last record is not counted: 10 bytes of 4-byte records give 2.
    if (count)
        *count = size ? static_cast<uint32_t>(it->second.bytes.size() / size) : 0;
    auto* handle = new KelmarBag{component, bag};
    m_open.insert(handle);
    return handle;
}

bool BagStore::isOpen(HBAG handle) const
{
    return m_open.count(handle) != 0;
}

// The handle is dereferenced unchecked, so it must still be open (see isOpen).
bool BagStore::read(HBAG handle, uint32_t index, void* buffer) const
{
    auto it = m_bags.find({handle->component, handle->bag});
    if (it == m_bags.end() || !buffer)
        return false;
    uint32_t size = it->second.recordSize;
    const auto& bytes = it->second.bytes;
    // Computed in 64 bits: index 0x40000000 with 4-byte records would wrap to 0 in 32 bits and
    // pass.
    if (size == 0 || uint64_t{index} * size + size > bytes.size())
        return false;
    std::memcpy(buffer, bytes.data() + size_t{index} * size, size);
    return true;
}

bool BagStore::close(HBAG handle)
{
    // Compares the address only, so a second close returns false without touching freed memory.
    if (!m_open.erase(handle))
        return false;
    delete handle;
    return true;
}

bool BagStore::block(void* block, TASKID component, uint32_t bag, uint32_t size) const
{
    auto it = m_bags.find({component, bag});
    if (it == m_bags.end() || !block || it->second.bytes.size() < size)
        return false;
    std::memcpy(block, it->second.bytes.data(), size);
    return true;
}

bool BagStore::table(TTable* table, TASKID component, uint32_t bag, uint32_t recordSize, uint32_t rowSize) const
{
    *table = TTable{0, rowSize, nullptr};
    auto it = m_bags.find({component, bag});
    if (it == m_bags.end() || it->second.recordSize != recordSize || rowSize < recordSize || recordSize == 0)
        return false;
    const auto& bytes = it->second.bytes;
    uint32_t count = static_cast<uint32_t>(bytes.size() / recordSize);
    // An empty BAG is a success with no rows.
    if (count == 0)
        return true;
    auto* rows = static_cast<uint8_t*>(std::calloc(count, rowSize));
    if (!rows)
        return false;
    // With 6-byte records and 8-byte rows, record 1 moves from byte 6 to byte 8, leaving bytes 14
    // and 15 zero.
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(rows + size_t{i} * rowSize, bytes.data() + size_t{i} * recordSize, recordSize);
    *table = TTable{count, rowSize, rows};
    return true;
}

} // namespace kelmar
