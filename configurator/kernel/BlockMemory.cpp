/*
 * Obtains slabs for the pool, frees them together at the end, and checks the pool's bookkeeping.
 * take() comes to newSlab() when its size's free list is empty and the current slab's rest is too
 * short. verify() works on addresses as integers: it sorts the slabs, places the rest and each
 * free piece in one, then looks for overlaps.
 */
#include "kernel/BlockMemory.h"

#include "kernel/Invariant.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>

namespace pellimor {

SlabPool::~SlabPool()
{
    // Pieces still in use die with their slab; the alignment must match the one newSlab()
    // allocates with.
    for (std::byte* slab : m_slabs)
        ::operator delete(slab, std::align_val_t(kGrain));
}

void SlabPool::newSlab()
{
    // Room is reserved first, so that push_back cannot throw and lose the new slab; a failed
    // allocation leaves m_next and m_left as they were.
    m_slabs.reserve(m_slabs.size() + 1);
    m_next = static_cast<std::byte*>(::operator new(kSlabBytes, std::align_val_t(kGrain)));
    m_left = kSlabBytes;
    m_slabs.push_back(m_next);
}

std::string SlabPool::verify() const
{
#ifdef NDEBUG
    return {};
#else
    // The number is that of the broken invariant in the header's list.
    const auto broken = [](int number, const std::string& seen) { return invariantBroken("slab pool", number, seen); };
    const auto address = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    std::vector<std::uintptr_t> slabs;
    for (const std::byte* slab : m_slabs) {
        if (address(slab) % kGrain != 0)
            return broken(1, "a slab is not aligned to a grain");
        slabs.push_back(address(slab));
    }
    // Both adjacent_find and the binary search in slabOf need this order.
    std::sort(slabs.begin(), slabs.end());
    if (std::adjacent_find(slabs.begin(), slabs.end()) != slabs.end())
        return broken(1, "a slab is kept twice");
    // The slab that holds [at, at + bytes), or nothing.
    const auto slabOf = [&slabs](std::uintptr_t at, std::size_t bytes) -> std::optional<std::uintptr_t> {
        const auto after = std::upper_bound(slabs.begin(), slabs.end(), at);
        if (after == slabs.begin())
            return std::nullopt;
        const std::uintptr_t slab = *std::prev(after);
        if (at + bytes > slab + kSlabBytes)
            return std::nullopt;
        return slab;
    };

    // Pieces known to be free or unused, as [begin, end), to find overlaps.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> pieces;
    if (m_next || m_left) {
        const auto slab = slabOf(address(m_next), m_left);
        if (m_slabs.empty() || !slab || *slab != address(m_slabs.back()) ||
            address(m_next) + m_left != *slab + kSlabBytes || (address(m_next) - *slab) % kGrain != 0)
            return broken(2, "the rest of the current slab is not its end");
        if (m_left)
            pieces.emplace_back(address(m_next), address(m_next) + m_left);
    }
    for (std::size_t size = 0; size < kSizes; ++size) {
        // List 0 holds pieces of 16 bytes, list 31 those of 512.
        const std::size_t bytes = (size + 1) * kGrain;
        for (const Free* free = m_free[size]; free; free = free->next) {
            const auto slab = slabOf(address(free), bytes);
            // Checked before free->next is read, so a stray pointer ends the walk instead of being
            // followed.
            if (!slab || (address(free) - *slab) % kGrain != 0)
                return broken(3, "a free piece of " + std::to_string(bytes) + " bytes lies in no slab");
            pieces.emplace_back(address(free), address(free) + bytes);
        }
    }
    // Sorted by start, any overlap shows between neighbours: [0, 48) and [32, 64) fail because 32
    // < 48.
    std::sort(pieces.begin(), pieces.end());
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (pieces[i].first == pieces[i - 1].first)
            return broken(3, "a free piece is listed twice");
        if (pieces[i].first < pieces[i - 1].second)
            return broken(4, "two free pieces overlap");
    }
    return {};
#endif
}

} // namespace pellimor
