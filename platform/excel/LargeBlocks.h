// Memory for large blocks: a sheet's cells and rows, a workbook file's bytes, parts inflated ahead. It is mapped
// whole and backed by huge pages where the system offers them, because faulting such memory in one small page at
// a time costs more than filling it. Smaller requests go to the heap.
#pragma once

#include <cstddef>
#include <memory_resource>

namespace platform::excel {

std::pmr::memory_resource* largeBlocks();

// A buffer of bytes from largeBlocks(), not cleared: it is about to be filled.
class ByteBlock {
public:
    ByteBlock() = default;
    explicit ByteBlock(std::size_t size);
    ~ByteBlock();
    ByteBlock(ByteBlock&& other) noexcept;
    ByteBlock& operator=(ByteBlock&& other) noexcept;

    char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace platform::excel
