// Memory for the blocks of row cells, their extensions and side records. They are small, made by the million and let
// go of one at a time: they come from slabs in sizes of whole grains of 16 bytes, without the allocator's header and
// rounding (a fifth of a small block), and go back to a list of their size for the next piece of that size, in this
// run or the next. Builds that check memory use (sanitizers, debug builds) take each from the allocator instead, so
// that every use of a block let go is caught. Like the rows it serves, it is used by one thread at a time (see
// mapColumnPCell.h): nothing is locked.
//
// Invariants of a slab pool (verify() checks them in debug builds):
//   1. Every slab is kSlabBytes long and aligned to a grain; the pool keeps each one until it is destroyed.
//   2. The rest of the current slab is its end: it begins a whole number of grains into the slab and reaches its
//      last byte.
//   3. Every free piece lies within a slab, a whole number of grains from its start, and is on the list of its own
//      size only, once.
//   4. No two free pieces overlap, and none overlaps the rest of the current slab.
#pragma once

#include "platform/memory/Allocator.h"

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace pellimor {

class SlabPool {
public:
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kSizes = 32; // pieces of up to 512 bytes; larger ones come from the allocator
    static constexpr std::size_t kSlabBytes = std::size_t(1) << 20;
    static_assert(kGrain * kSizes == 512, "the largest piece of a slab is 512 bytes");

    SlabPool() = default;
    SlabPool(const SlabPool&) = delete;
    SlabPool& operator=(const SlabPool&) = delete;
    ~SlabPool();

    void* take(std::size_t bytes)
    {
        const std::size_t grains = (bytes + kGrain - 1) / kGrain;
        if (grains > kSizes)
            return ::operator new(bytes);
        if (Free* free = m_free[grains - 1]) {
            m_free[grains - 1] = free->next;
            return free;
        }
        const std::size_t size = grains * kGrain;
        if (m_left < size)
            newSlab(); // the rest of the slab (less than the largest size) is left unused
        void* memory = m_next;
        m_next += size;
        m_left -= size;
        return memory;
    }

    // `bytes` is what the piece was taken for.
    void give(void* memory, std::size_t bytes)
    {
        const std::size_t grains = (bytes + kGrain - 1) / kGrain;
        if (grains > kSizes) {
            ::operator delete(memory);
            return;
        }
        Free* free = static_cast<Free*>(memory);
        free->next = m_free[grains - 1];
        m_free[grains - 1] = free;
    }

    // What is broken of the invariants above, or empty; debug builds only (release builds check nothing).
    std::string verify() const;

private:
    // The invariant tests reach, through it, the state that no operation of the pool can break.
    friend struct KernelTestPeer;

    struct Free {
        Free* next;
    };
    void newSlab();

    Free* m_free[kSizes] = {};
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
    std::vector<std::byte*> m_slabs;
};

// The memory of the process's blocks: a slab pool, or the allocator itself where memory use is checked.
namespace blockmemory {

#if defined(PLATFORM_OWN_ALLOCATOR) || !defined(NDEBUG)
inline void* take(std::size_t bytes)
{
    return ::operator new(bytes);
}
inline void give(void* memory, std::size_t)
{
    ::operator delete(memory);
}
#else
// Never destroyed: rows may be let go while the program ends.
inline SlabPool& pool()
{
    static SlabPool* const pool = new SlabPool;
    return *pool;
}
inline void* take(std::size_t bytes)
{
    return pool().take(bytes);
}
inline void give(void* memory, std::size_t bytes)
{
    pool().give(memory, bytes);
}
#endif

} // namespace blockmemory

} // namespace pellimor
