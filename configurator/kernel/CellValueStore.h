// The cell-value store: the one list of the process that holds every value a row's cell refers to, and the handles
// by which cells reach them. Rows hold handles, not values, so that a copy of a row shares its values; a value
// written through one row is seen by every row sharing it.
//
// Where a cell's value lives. A value is stored once. A cell reaches it either through a slot of the store, which
// every row sharing the cell points at (plain copies of a row share their cells and see every value written through
// them), or, in a deep copy, directly: a deep copy starts with its row's stored values and takes a value of its own
// only when one of the two rows writes it (copy on write). A deep copy thus costs its block of cells and nothing per
// value; its cells get slots only when a plain copy of it goes its own way. The values that many cells hold alike
// (numbers, flags, short texts) are stored once for as long as they keep coming: a cell given such a value reaches
// the one stored, marked shared, so that a write through any cell makes it a value of its own.
//
// Values and slots sit in chunks of many, so a run's millions of cells cost a few thousand allocations, not one
// each; handles name them by number. Nothing is removed one at a time: the store only grows during a run and is
// emptied at its end (and again by the decoder's reset). Rows may outlive that (a model kept until the process ends,
// the decoder's row maps until its reset), but from then on they only let go of their cells: no value is read or
// written after the store is emptied. The store is used as rows are, by one thread at a time (see mapColumnPCell.h).
//
// Invariants (verify() checks them in debug builds):
//   1. A value or a slot, once stored, stays where it is until the store is emptied: both sit in chunks of
//      kChunkItems that never move, exactly as many chunks as the numbers given out need.
//   2. Every slot points at a value of the store.
//   3. Each entry of the table of values alike names a value stored alike (Empty, Null, a number, a flag, a text of
//      up to kAlikeTextBytes bytes) whose hash puts it at that entry, beside the upper half of that hash.
//   4. A value of the table of values alike is never overwritten in place: every slot and every direct handle on it
//      is marked shared.
//   5. Numbers hold in the 30 bits a handle keeps for them; the store refuses more.
//   6. In debug builds the numbers of a fill follow on from those of the fill before (from 0 again only past half
//      of all numbers), so a handle kept from before the store was emptied reaches no value, and using it stops the
//      program.
#pragma once

#include "kernel/Invariant.h"

#include "platform/text/Variant.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pellimor {

using Variant = platform::text::Variant;

// A slot of the store: the number of the value the cells sharing the slot reach.
class CellSlot {
public:
    // The value's number in the store.
    std::uint32_t value() const { return m_bits >> 1; }
    // True when nothing else points at the value: it may be overwritten in place.
    bool exclusive() const { return (m_bits & kShared) == 0; }
    void point(std::uint32_t value, bool exclusive) { m_bits = value << 1 | (exclusive ? 0 : kShared); }

private:
    static constexpr std::uint32_t kShared = 1;
    std::uint32_t m_bits = 0; // the value's number, shifted, with the low bit set when the value is shared
};
static_assert(sizeof(CellSlot) == 4);

// A cell's handle on its value, read like a pointer to it (*cell, cell->text()); writes go through the row
// (setValue). Handles compare equal when they reach the value the same way (the same slot). Thirty-two bits, so that
// a cell with its tag takes eight bytes.
class CellRef {
public:
    CellRef() = default;
    CellRef(std::nullptr_t) {}

    const Variant& operator*() const { return *get(); }
    const Variant* operator->() const { return get(); }
    // The value, or nullptr for a handle on nothing.
    inline const Variant* get() const;
    explicit operator bool() const { return m_bits != 0; }

    friend bool operator==(CellRef a, CellRef b) { return a.m_bits == b.m_bits; }

    // The mark a block keeps for a tag its row dropped while a block below holds it; rows never hand one out.
    static CellRef tombstone()
    {
        CellRef ref;
        ref.m_bits = kTombstone;
        return ref;
    }
    bool isTombstone() const { return m_bits == kTombstone; }
    // True for a handle that reaches its value without a slot (a deep copy's cell): another row cannot share it.
    bool isDirect() const { return (m_bits & kDirect) != 0; }

private:
    friend class CellValueStore;
    friend struct KernelTestPeer;

    // A slot's handle holds the slot's number plus one, shifted past the two mark bits; a direct handle (a deep
    // copy's cell, no slot) holds the value's number and the marks.
    static constexpr std::uint32_t kDirect = 1, kShared = 2;
    // The mark of a tag dropped from a row whose block stands over one that holds it (no slot's handle and no
    // direct handle has these bits).
    static constexpr std::uint32_t kTombstone = kShared;
    bool isSlot() const { return m_bits != 0 && m_bits != kTombstone && !isDirect(); }
    std::uint32_t slotIndex() const { return (m_bits >> 2) - 1; }
    std::uint32_t directValue() const { return m_bits >> 2; }
    bool directExclusive() const { return (m_bits & kShared) == 0; }
    static CellRef toSlot(std::uint32_t slot)
    {
        CellRef ref;
        ref.m_bits = (slot + 1) << 2;
        return ref;
    }
    static CellRef directTo(std::uint32_t value, bool exclusive)
    {
        CellRef ref;
        ref.m_bits = value << 2 | kDirect | (exclusive ? 0 : kShared);
        return ref;
    }

    std::uint32_t m_bits = 0;
};
static_assert(sizeof(CellRef) == 4);

class CellValueStore {
public:
    // Stores a value in a slot of its own; the slot lives until the store is emptied.
    CellRef append(Variant value);
    // Stores a value for a cell that reaches it directly (no slot).
    CellRef appendDirect(Variant value);
    // A direct handle on the value of `cell` for a copy of it: from now on neither handle overwrites that value in
    // place (`cell` is marked so where it is), and a write through either gives the writer a value of its own.
    CellRef copyOnWrite(CellRef& cell);
    // Gives a direct handle a slot (in place): rows that share the cell from now on share the slot.
    void giveSlot(CellRef& cell);
    // Writes the cell's value: in place when nothing else points at it, else into a value of its own (a slot is
    // pointed at it, a direct handle changed in place).
    void write(CellRef& cell, Variant value);
    // A slot of its own pointing at the value a direct handle reaches; the value is left unwritten by both.
    CellRef slotSharing(CellRef direct);
    // The number of the value a handle reaches (direct or through its slot); 0 for a handle on nothing.
    std::uint32_t valueNumber(CellRef cell);
    // True when a write through the handle overwrites its value in place (nothing else points at the value).
    bool writesInPlace(CellRef cell) const
    {
        return cell.isDirect() ? cell.directExclusive() : cell.isSlot() && m_slots[cell.slotIndex()].exclusive();
    }
    // Drops every value and slot and gives the memory back.
    void clear();
    // How many slots the store holds.
    std::size_t slotCount() const { return m_slots.size(); }
    // How many values the store holds (deep copies share theirs until written).
    std::size_t valueCount() const { return m_values.size(); }

    Variant& valueAt(std::uint32_t index) { return m_values[index]; }
    CellSlot& slotAt(std::uint32_t index) { return m_slots[index]; }

    // What is broken of the invariants above, or empty; debug builds only (release builds check nothing).
    std::string verify() const;
    // The same for one handle held by a cell: it reaches a value of this fill, marked shared when the value is one of
    // the table of values alike (invariants 4 and 6); a tombstone and a handle on nothing pass.
    std::string verifyHandle(CellRef cell) const;

    // Texts up to this length are stored once however many cells hold them: codes, numbers as text, short names.
    static constexpr std::size_t kAlikeTextBytes = 48;
    // Values and slots per chunk.
    static constexpr unsigned kChunkBits = 12;
    static constexpr std::size_t kChunkItems = std::size_t(1) << kChunkBits;

private:
    // The invariant tests reach, through it, the state that no operation of the store can break.
    friend struct KernelTestPeer;

    // Items numbered from the first of the fill, in chunks that never move.
    template <class T> class Chunks {
    public:
        // A new item and its number; std::length_error past the numbers a handle can hold.
        std::uint32_t append();
        T& operator[](std::uint32_t number) { return item(number); }
        const T& operator[](std::uint32_t number) const { return item(number); }
        // True when the number is one of this fill.
        bool given(std::uint32_t number) const { return number >= first() && number - first() < m_size; }
        // The number of the first item of this fill; 0 in release builds, which number every fill from 0.
        std::uint32_t first() const { return kVerifyInvariants ? m_first : 0; }
        void clear();
        std::size_t size() const { return m_size; }
        std::size_t chunks() const { return m_chunks.size(); }

    private:
        friend struct KernelTestPeer;

        T& item(std::uint32_t number) const
        {
            assert(given(number) && "a cell of a run used after the store was emptied");
            const std::size_t at = number - first();
            return m_chunks[at >> kChunkBits][at & (kChunkItems - 1)];
        }

        std::vector<std::unique_ptr<T[]>> m_chunks;
        std::size_t m_size = 0;    // items of this fill
        std::uint32_t m_first = 0; // debug builds only: numbers of the fills before
    };

    // The value's number, stored anew or, for a value many cells hold alike, the one stored before (then
    // `exclusive` is false: no cell may overwrite it in place).
    std::uint32_t store(Variant&& value, bool& exclusive);
    // True when the value of that number is the one the table of values alike names for it.
    bool inAlikeTable(std::uint32_t value) const;

    Chunks<Variant> m_values;
    Chunks<CellSlot> m_slots;
    // The values alike at hand, by their hash: the hash's upper half beside the value's number plus one (0 = free).
    std::vector<std::uint64_t> m_alike;
};

// The store of the process; created at start-up with the tag vocabulary, emptied at the end of every run.
extern CellValueStore* g_lstCellValues;

inline const Variant* CellRef::get() const
{
    if (isDirect())
        return &g_lstCellValues->valueAt(directValue());
    if (!m_bits)
        return nullptr;
    return &g_lstCellValues->valueAt(g_lstCellValues->slotAt(slotIndex()).value());
}

} // namespace pellimor
