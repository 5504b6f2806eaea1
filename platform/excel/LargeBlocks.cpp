/*
 * Provides large byte buffers from one process-wide memory resource. Requests under 2 MiB go to
 * the ordinary heap, larger ones get their own mapping aligned for huge pages. ByteBlock owns one
 * buffer and must return it with the size it asked for, because that size alone decides how it is
 * released.
 */
#include "platform/excel/LargeBlocks.h"

#include <cstdint>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace platform::excel {

namespace {

class LargeBlocks : public std::pmr::memory_resource {
    static constexpr std::size_t kHugePage = 2u << 20;

    // Needs a power of two: 2 MiB stays 2 MiB, one byte more gives 4 MiB.
    static std::size_t roundedUp(std::size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

    void* do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        if (bytes < kHugePage)
            return std::pmr::new_delete_resource()->allocate(bytes, alignment);
        // Huge pages only back whole, aligned 2 MiB stretches: map a little more and keep an aligned block, its
        // size rounded up to whole huge pages.
        bytes = roundedUp(bytes);
        // mmap aligns only to ordinary pages. A 3 MiB request maps 6 MiB and keeps 4.
        const std::size_t mapped = bytes + kHugePage;
        void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kHugePage - 1) & ~static_cast<std::uintptr_t>(kHugePage - 1);
        if (aligned > start)
            ::munmap(raw, aligned - start);
        // If raw lies 0.5 MiB past a boundary, the head cut is 1.5 MiB and this tail 0.5.
        if (const std::size_t tail = start + mapped - (aligned + bytes); tail > 0)
            ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
        void* p = reinterpret_cast<void*>(aligned);
        ::madvise(p, bytes, MADV_HUGEPAGE);
        return p;
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override
    {
        // Same threshold and rounding as do_allocate, so the whole kept block is unmapped.
        if (bytes < kHugePage)
            std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
        else
            ::munmap(p, roundedUp(bytes));
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

} // namespace

std::pmr::memory_resource* largeBlocks()
{
    // Never destroyed: workbooks held by process-wide objects give their memory back to it at exit.
    static LargeBlocks* const blocks = new LargeBlocks;
    return blocks;
}

// Size 0 still takes one byte, so null marks only a moved-from block.
ByteBlock::ByteBlock(std::size_t size)
    : m_data(static_cast<char*>(largeBlocks()->allocate(size == 0 ? 1 : size, 1))), m_size(size)
{
}

ByteBlock::~ByteBlock()
{
    if (m_data)
        largeBlocks()->deallocate(m_data, m_size == 0 ? 1 : m_size, 1);
}

ByteBlock::ByteBlock(ByteBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

ByteBlock& ByteBlock::operator=(ByteBlock&& other) noexcept
{
    // A self-move would otherwise free the block's own buffer through gone.
    if (this != &other) {
        ByteBlock gone(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

} // namespace platform::excel
