// The cells of a row (tag and handle, sorted by tag) in one allocation, with their count and the number of rows and
// blocks that hold them: copy-on-write blocks that rows share.
//
// A block may stand over another one, its base, and then holds only what differs from it: cells of its own (which
// hide the base's cells of the same tags) and the marks of tags dropped (tombstones). A row sees the cells of its
// block and, through it, of every block below; the topmost block holding a tag decides. The base is reached one of
// two ways:
// - Live: the block was made for a row that went its own way from rows sharing the base (it added, dropped or
//   re-pointed a cell). The base's cells are still the row's cells: a value written into one of them is written in
//   the base, where every row sharing it sees it.
// - Snapshot: the block is a deep copy's, and its base a snapshot of the copied row's cells at that moment, which
//   never changes (CellSnapshot.h). A value the deep copy writes into one of those cells becomes a cell of the deep
//   copy's block, so that the deep copy and the rows sharing its block see it, and nothing else does.
// Blocks are shared until a row changes its cells while others hold its block. A block that is shared never has its
// cells moved or dropped: a cell it must gain then (a deep copy's own value, written by one of the rows sharing it)
// goes into an extension that never moves either, so that every pointer the other rows hold into the block stays
// good. Blocks are used by one thread at a time (see mapColumnPCell.h).
//
// Invariants (verify() checks 1 to 6 in debug builds; 7 holds by construction, 8 is kept by the rows that change
// blocks):
//   1. The sorted entries are in strictly increasing tag order, and a block holds a tag at most once (its sorted
//      entries and its extensions together).
//   2. size <= capacity <= kMaxCells, and an extension's size <= its capacity; a block is marked extended exactly
//      when it has extensions, and only a block over a snapshot has any.
//   3. The block's marks hold the mark of every entry's tag.
//   4. No entry holds a handle on nothing; each one reaches a value of the store or is a tombstone, and tombstones
//      stand only in a block over another.
//   5. The link is None exactly when there is no base; a Snapshot link stands over a snapshot, a Live one over a
//      block that is not one. The depth is the base's depth plus one (0 without a base).
//   6. visible() is the number of cells a row over the block sees.
//   7. A block is held by at least one row or block. release() frees a block with its last holder, so no block held
//      by nothing is left for verify() to look at.
//   8. Which cells a block holds changes only as a row's invariant 4 says (mapColumnPCell.h). Its handles change
//      only as the values they reach are written, shared or marked copy-on-write, which every row holding it is
//      meant to see.
#pragma once

#include "kernel/CellValueStore.h"
#include "kernel/RowTag.h"
#include "kernel/RowTagOrder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellimor {

// One cell of a row: its tag and where its value lives. Named like a map's element, so that rows read like the
// maps they used to be (it->first, it->second, structured bindings).
struct RowCell {
    RowTag first;   // the tag
    CellRef second; // the value in the cell-value store
};
static_assert(sizeof(RowCell) == 8, "a cell with its tag takes eight bytes");

class CellBlock {
public:
    enum class Link : std::uint8_t { None, Live, Snapshot };

    // A row sees through at most this many blocks below a block it makes over a shared one, and a snapshot stands
    // on at most this many; past it, the cells are gathered into one block. A deep copy's block stands on its
    // snapshot, one more.
    static constexpr std::size_t kMaxDepth = 6;
    static constexpr std::size_t kMaxCells = UINT16_MAX;
    // An extension of a shared block holds this many entries.
    static constexpr std::uint32_t kExtensionCells = 4;

    // A block of no cells with room for `capacity`, held by one row, over `base` (held from now on) or over nothing.
    static CellBlock* create(std::size_t capacity, CellBlock* base = nullptr, Link link = Link::None);
    // One more row or block holds the block.
    static void retain(CellBlock* block)
    {
        if (block)
            ++block->m_refs;
    }
    // One less holds the block; the last one frees it, and lets go of its base.
    static void release(CellBlock* block);
    // A block held by one row, with the entries, base and extensions of `from` (let go of here, keeping none of
    // them) and room for `capacity`.
    static CellBlock* moved(CellBlock* from, std::size_t capacity);

    RowCell* data() { return reinterpret_cast<RowCell*>(this + 1); }
    const RowCell* data() const { return reinterpret_cast<const RowCell*>(this + 1); }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    // True when others hold the block too (rows, or blocks standing over it).
    bool shared() const { return m_refs > 1; }
    CellBlock* base() const { return m_base; }
    Link link() const { return static_cast<Link>(m_flags & kLinkBits); }
    // How many blocks lie below this one.
    std::size_t depth() const { return m_depth; }
    // How many cells a row holding this block sees.
    std::size_t visible() const { return m_visible; }
    void setVisible(std::size_t visible) { m_visible = static_cast<std::uint16_t>(visible); }

    // This block's own entry for the tag (a cell or a tombstone), or nullptr.
    RowCell* findOwn(const TagKey& tag) { return ownEntry(*this, tag); }
    const RowCell* findOwn(const TagKey& tag) const { return ownEntry(*this, tag); }
    RowCell* findOwn(const RowTag& tag) { return findOwn(TagKey(tag)); }
    const RowCell* findOwn(const RowTag& tag) const { return findOwn(TagKey(tag)); }
    // The place of the first own sorted entry not before `tag`.
    inline std::size_t lowerBound(const TagKey& tag) const;
    std::size_t lowerBound(const RowTag& tag) const { return lowerBound(TagKey(tag)); }

    // Entries gained while the block was shared, in the order they came.
    struct Extension {
        Extension* next;
        std::uint32_t size;
        std::uint32_t capacity;
        RowCell* data() { return reinterpret_cast<RowCell*>(this + 1); }
        const RowCell* data() const { return reinterpret_cast<const RowCell*>(this + 1); }
    };
    Extension* extensions() const { return (m_flags & kExtended) ? m_aux->extensions : nullptr; }
    // The mark of a tag among those of a block (a bit chosen by the tag's text): a block whose marks lack it holds
    // no entry of the tag, and a search skips it without reading its cells.
    static std::uint32_t tagMark(const RowTag& tag) { return tag.entry().mark; }
    bool mayHold(std::uint32_t mark) const { return (m_tags & mark) != 0; }

    // For a block held by the calling row alone, within its capacity: an entry put at `index` of the sorted ones,
    // and the entry at `index` dropped.
    void insert(std::size_t index, const RowCell& cell);
    void erase(std::size_t index);
    // Adds an entry that moves no other: into the sorted cells when the block is held by the calling row alone
    // (and has room), else into an extension.
    void append(const RowCell& cell, bool exclusive);

    // ---- snapshots (CellSnapshot.h) ----
    bool isSnapshot() const { return (m_flags & kSnapshot) != 0; }
    // The snapshot last taken of this block, if any.
    CellBlock* keptSnapshot() const { return m_aux ? m_aux->snapshot : nullptr; }
    // Keeps `snapshot` as the one last taken of this block (held from now on).
    void keepSnapshot(CellBlock* snapshot);
    // While a snapshot is taken: its next entry, in tag order.
    void pushSnapshot(const RowCell& cell)
    {
        data()[m_size++] = cell;
        m_tags |= tagMark(cell.first);
    }
    // The snapshot is complete and shows `visible` cells; it never changes again.
    void sealSnapshot(std::size_t visible)
    {
        setVisible(visible);
        m_flags |= kSnapshot;
    }

    // What is broken of the invariants above in this block, or empty; debug builds only (release builds check
    // nothing). The blocks below are not looked at but for what the invariants about this one read of them.
    std::string verify() const;

private:
    // The invariant tests reach, through it, the state that no operation of the block can break.
    friend struct KernelTestPeer;

    // What only some blocks need: the snapshot last taken of the block, and its extensions.
    struct Aux {
        CellBlock* snapshot = nullptr;
        Extension* extensions = nullptr;
    };

    CellBlock(std::uint16_t capacity, CellBlock* base, Link link);
    template <class Block> static auto ownEntry(Block& block, const TagKey& tag) -> decltype(block.data());
    Aux& aux();
    // Takes the entries, base and extensions of `from`; this block is new and has room for them.
    void assignFrom(CellBlock& from);

    std::uint32_t m_refs = 1;
    std::uint16_t m_size = 0;
    std::uint16_t m_capacity;
    std::uint16_t m_visible = 0;
    // How the base is reached, and whether the block is a snapshot (never changed) and has extensions.
    static constexpr std::uint8_t kLinkBits = 3, kSnapshot = 4, kExtended = 8;
    std::uint8_t m_flags;
    std::uint8_t m_depth;
    std::uint32_t m_tags = 0; // the marks of the tags of its entries
    CellBlock* m_base;
    Aux* m_aux = nullptr; // made when the block first keeps a snapshot or gains an extension
};
static_assert(sizeof(CellBlock) == 32, "the cells follow a header of 32 bytes");
static_assert(sizeof(CellBlock::Extension) % alignof(RowCell) == 0);

// The sorted entry of the tag, or nullptr: a binary search that stops at the cell it meets (a block holds a tag
// once).
template <class Cell> Cell* findSorted(Cell* first, Cell* last, const TagKey& tag)
{
    while (first < last) {
        Cell* middle = first + (last - first) / 2;
        const int order = compareTags(middle->first, tag);
        if (order == 0)
            return middle;
        if (order < 0)
            first = middle + 1;
        else
            last = middle;
    }
    return nullptr;
}

template <class Block> auto CellBlock::ownEntry(Block& block, const TagKey& tag) -> decltype(block.data())
{
    if (auto* cell = findSorted(block.data(), block.data() + block.m_size, tag))
        return cell;
    for (Extension* e = block.extensions(); e; e = e->next)
        for (RowCell* cell = e->data(); cell != e->data() + e->size; ++cell)
            if (compareTags(cell->first, tag) == 0)
                return cell;
    return nullptr;
}

inline std::size_t CellBlock::lowerBound(const TagKey& tag) const
{
    const RowCell* cells = data();
    return static_cast<std::size_t>(
        std::lower_bound(cells, cells + m_size, tag,
                         [](const RowCell& cell, const TagKey& t) { return compareTags(cell.first, t) < 0; }) -
        cells);
}

// The cell a row over `top` sees for the tag, or nullptr: the topmost block holding the tag decides.
template <class Block, class Tag> auto seenCell(Block* top, const Tag& text) -> decltype(top->data())
{
    const TagKey tag(text);
    const std::uint32_t mark = tag.mark;
    for (Block* b = top; b; b = b->base()) {
        if (b->mayHold(mark)) {
            if (auto* cell = b->findOwn(tag))
                return cell->second.isTombstone() ? nullptr : cell;
        }
    }
    return nullptr;
}

// The first cell a row over `top` sees after `after` (at or after it when `inclusive`; from the first when `after`
// is nullopt), or nullptr; for a row's blocks held as they are (CellBlock) or only read (const CellBlock).
template <class Block>
auto nextVisible(Block* top, std::optional<std::string_view> after, bool inclusive) -> decltype(top->data());

} // namespace pellimor
