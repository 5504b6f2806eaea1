#include "kernel/BlockMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace pellimor;

// A piece given back is the next one taken of its size in grains (whatever bytes it was taken for), and of no other
// size; pieces past the largest size come from the allocator and go back to it.
TEST(SlabPool, APieceGivenBackIsTakenAgainForItsSizeOnly)
{
    SlabPool pool;
    void* piece = pool.take(40); // three grains
    void* other = pool.take(40);
    EXPECT_NE(piece, other);
    pool.give(piece, 40);
    EXPECT_NE(pool.take(16), piece) << "a piece of another size";
    EXPECT_EQ(pool.take(33), piece) << "three grains again";
    void* large = pool.take(SlabPool::kGrain * SlabPool::kSizes + 1);
    pool.give(large, SlabPool::kGrain * SlabPool::kSizes + 1);
    EXPECT_EQ(pool.verify(), "");
}

// Pieces of every size taken and given back in a random order, across several slabs: no piece handed out overlaps
// another (each keeps the bytes written into it) and the pool keeps its invariants after every step.
TEST(SlabPool, PiecesTakenAndGivenInAnyOrderNeverOverlap)
{
    struct Piece {
        unsigned char* memory;
        std::size_t bytes;
        unsigned char fill;
    };
    SlabPool pool;
    std::vector<Piece> held;
    unsigned seed = 4242u;
    const auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int step = 0; step < 8000; ++step) {
        if (held.empty() || next(5) != 0) {
            const std::size_t bytes = 1 + next(SlabPool::kGrain * SlabPool::kSizes + 64);
            auto* memory = static_cast<unsigned char*>(pool.take(bytes));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(memory) % alignof(std::max_align_t), 0u);
            const auto fill = static_cast<unsigned char>(step);
            std::memset(memory, fill, bytes);
            held.push_back({memory, bytes, fill});
        } else {
            const std::size_t at = next(static_cast<unsigned>(held.size()));
            pool.give(held[at].memory, held[at].bytes);
            held[at] = held.back();
            held.pop_back();
        }
        ASSERT_EQ(pool.verify(), "") << "after step " << step;
        if (step % 64 == 0)
            for (const Piece& piece : held) {
                unsigned char expected[SlabPool::kGrain * SlabPool::kSizes + 64];
                std::memset(expected, piece.fill, piece.bytes);
                ASSERT_EQ(std::memcmp(piece.memory, expected, piece.bytes), 0) << "a piece written over, step " << step;
            }
    }
    std::size_t fromSlabs = 0;
    for (const Piece& piece : held)
        fromSlabs += piece.bytes <= SlabPool::kGrain * SlabPool::kSizes ? piece.bytes : 0;
    EXPECT_GT(fromSlabs, SlabPool::kSlabBytes) << "the pieces held at the end take more than one slab";
    for (const Piece& piece : held)
        pool.give(piece.memory, piece.bytes);
    EXPECT_EQ(pool.verify(), "");
}
