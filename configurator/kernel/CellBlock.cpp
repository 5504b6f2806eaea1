/*
 * Allocates, fills, searches and checks the reference-counted blocks that rows share. A block is a
 * header with its cells right behind it in one piece of memory, so room never grows in place:
 * moved() builds a larger block and hands the contents over. The holder count decides which
 * changes are allowed: insert() and erase() shift cells and need a sole holder, while append()
 * falls back to extensions that leave existing cells where they are. nextVisible() merges a chain
 * of blocks in tag order, and verify() recomputes in debug builds what the other methods maintain
 * step by step.
 */
#include "kernel/CellBlock.h"

#include "kernel/BlockMemory.h"
#include "kernel/Invariant.h"

#include <cassert>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace pellimor {

namespace {

std::size_t blockBytes(std::size_t capacity)
{
    // Must give the same size when taking and giving back: room for 2 cells is 32 + 2 * 8 = 48
    // bytes.
    return sizeof(CellBlock) + capacity * sizeof(RowCell);
}

std::size_t extensionBytes(std::uint32_t capacity)
{
    return sizeof(CellBlock::Extension) + capacity * sizeof(RowCell);
}

} // namespace

CellBlock::CellBlock(std::uint16_t capacity, CellBlock* base, Link link)
    : m_capacity(capacity), m_flags(static_cast<std::uint8_t>(base ? link : Link::None)),
      m_depth(static_cast<std::uint8_t>(base ? base->m_depth + 1 : 0)), m_base(base)
{
    // A block with no entries yet shows what its base shows. Later changes to the count are left
    // to the caller through setVisible().
    if (base)
        m_visible = base->m_visible;
}

CellBlock* CellBlock::create(std::size_t capacity, CellBlock* base, Link link)
{
    // Checked before the cast to 16 bits below, which would turn 65536 into a capacity of 0.
    if (capacity > kMaxCells)
        throw std::length_error("too many cells in a row");
    void* memory = blockmemory::take(blockBytes(capacity));
    // The new block takes a hold of its own on the base, so a caller that holds the base still has
    // to release its own hold.
    retain(base);
    return new (memory) CellBlock(static_cast<std::uint16_t>(capacity), base, link);
}

void CellBlock::release(CellBlock* block)
{
    // Iterative along the base chain: a block freed may free the one below it.
    while (block && --block->m_refs == 0) {
        CellBlock* base = block->m_base;
        if (Aux* aux = block->m_aux) {
            // The kept snapshot goes through a nested call, whereas the base is handled by the
            // next turn of the loop, which drops the hold this block had on it.
            release(aux->snapshot);
            for (Extension* e = aux->extensions; e;) {
                Extension* next = e->next;
                blockmemory::give(e, extensionBytes(e->capacity));
                e = next;
            }
            aux->~Aux();
            blockmemory::give(aux, sizeof(Aux));
        }
        // Read before the destructor runs, since the size to give back depends on it.
        const std::size_t capacity = block->capacity();
        block->~CellBlock();
        blockmemory::give(block, blockBytes(capacity));
        block = base;
    }
}

CellBlock* CellBlock::moved(CellBlock* from, std::size_t capacity)
{
    CellBlock* to = create(capacity);
    // Takes the base and extensions out of `from`, so `from` must have no other holder: a row
    // still on it would lose sight of the cells below.
    to->assignFrom(*from);
    release(from);
    return to;
}

CellBlock::Aux& CellBlock::aux()
{
    if (!m_aux)
        m_aux = new (blockmemory::take(sizeof(Aux))) Aux;
    return *m_aux;
}

void CellBlock::keepSnapshot(CellBlock* snapshot)
{
    // Retained before the old one is released, so that keeping the snapshot already kept cannot
    // free it in between.
    retain(snapshot);
    Aux& a = aux();
    release(a.snapshot);
    a.snapshot = snapshot;
}

void CellBlock::assignFrom(CellBlock& from)
{
    assert(m_size == 0 && !m_base && !m_aux && from.m_size <= m_capacity);
    if (from.m_size)
        std::memcpy(static_cast<void*>(data()), from.data(), from.m_size * sizeof(RowCell));
    m_size = from.m_size;
    m_visible = from.m_visible;
    m_flags = from.m_flags;
    m_tags = from.m_tags;
    m_depth = from.m_depth;
    // The holds move along with the pointers, so no count changes. Clearing them in `from` keeps
    // its release from dropping the base or freeing the extensions now owned here.
    m_base = std::exchange(from.m_base, nullptr);
    m_aux = std::exchange(from.m_aux, nullptr);
}

void CellBlock::insert(std::size_t index, const RowCell& cell)
{
    // `index` must come from lowerBound() for the cell's tag, and the tag must not be held yet, or
    // the order breaks. `cell` must not refer to an entry that the shift below moves.
    assert(m_size < m_capacity && index <= m_size && !shared() && !isSnapshot());
    RowCell* cells = data();
    std::memmove(static_cast<void*>(cells + index + 1), cells + index, (m_size - index) * sizeof(RowCell));
    cells[index] = cell;
    ++m_size;
    m_tags |= tagMark(cell.first);
}

void CellBlock::erase(std::size_t index)
{
    assert(index < m_size && !shared() && !isSnapshot());
    RowCell* cells = data();
    std::memmove(static_cast<void*>(cells + index), cells + index + 1, (m_size - index - 1) * sizeof(RowCell));
    // The marks stay as they are, because another entry may share the dropped tag's bit. A
    // leftover bit costs at most a needless search.
    --m_size;
}

void CellBlock::append(const RowCell& cell, bool exclusive)
{
    assert(!isSnapshot());
    if (exclusive && m_size < m_capacity) {
        insert(lowerBound(cell.first), cell);
        return;
    }
    Aux& a = aux();
    Extension* e = a.extensions;
    // New extensions go to the front of the list, so only the first can have room left.
    if (!e || e->size == e->capacity) {
        void* memory = blockmemory::take(extensionBytes(kExtensionCells));
        e = new (memory) Extension{a.extensions, 0, kExtensionCells};
        a.extensions = e;
    }
    e->data()[e->size++] = cell;
    m_tags |= tagMark(cell.first);
    m_flags |= kExtended;
}

template <class Block>
auto nextVisible(Block* top, std::optional<std::string_view> after, bool inclusive) -> decltype(top->data())
{
    using Cell = decltype(top->data());
    for (;;) {
        Cell best = nullptr;
        const auto consider = [&best](Cell cell) {
            // Strictly less, so at equal tags the entry met first wins, and that is the one in the
            // topmost block.
            if (!best || compareTags(cell->first, best->first) < 0)
                best = cell;
        };
        const std::optional<TagKey> key = after ? std::optional<TagKey>(TagKey(*after)) : std::nullopt;
        for (Block* b = top; b; b = b->base()) {
            std::size_t at = key ? b->lowerBound(*key) : 0;
            if (key && !inclusive && at < b->size() && compareTags(b->data()[at].first, *key) == 0)
                ++at;
            if (at < b->size())
                consider(b->data() + at);
            // Extension entries are in order of arrival, so each one is compared instead of
            // searched for.
            for (auto* e = b->extensions(); e; e = e->next)
                for (Cell cell = e->data(); cell != e->data() + e->size; ++cell) {
                    const int order = key ? compareTags(cell->first, *key) : 1;
                    if (order > 0 || (order == 0 && inclusive))
                        consider(cell);
                }
        }
        if (!best || !best->second.isTombstone())
            return best;
        // A tombstone hides its tag in the blocks below, so the search restarts just past it. With
        // a tombstone of b over a base holding a, b and c, the search after a meets the tombstone
        // first, then returns c.
        after = std::string_view(best->first);
        inclusive = false;
    }
}

// The template's body is visible only here, so the two forms callers may use are instantiated
// explicitly.
template RowCell* nextVisible(CellBlock*, std::optional<std::string_view>, bool);
template const RowCell* nextVisible(const CellBlock*, std::optional<std::string_view>, bool);

// ---- invariants ----

std::string CellBlock::verify() const
{
#ifdef NDEBUG
    return {};
#else
    const auto broken = [](int number, const std::string& seen) { return invariantBroken("cell block", number, seen); };
    std::size_t entries = m_size;
    for (const Extension* e = extensions(); e; e = e->next)
        entries += e->size;
    // Numbers the sorted entries first, then those of the extensions. `i` must be below `entries`,
    // as the walk has no end check.
    const auto entry = [this](std::size_t i) -> const RowCell& {
        if (i < m_size)
            return data()[i];
        i -= m_size;
        for (const Extension* e = extensions();; e = e->next) {
            if (i < e->size)
                return e->data()[i];
            i -= e->size;
        }
    };

    for (std::size_t i = 1; i < m_size; ++i)
        if (compareTags(data()[i - 1].first, data()[i].first) >= 0)
            return broken(1, "sorted entries out of order at " + std::to_string(i) + " (" +
                                 std::string(data()[i].first) + ")");
    for (std::size_t i = m_size; i < entries; ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (entry(i).first == entry(j).first)
                return broken(1, "the tag " + std::string(entry(i).first) + " is held twice");

    if (m_size > m_capacity)
        return broken(2, "more entries than room");
    const bool extended = (m_flags & kExtended) != 0;
    if (extended && (!m_aux || !m_aux->extensions))
        return broken(2, "marked extended without extensions");
    if (!extended && m_aux && m_aux->extensions)
        return broken(2, "extensions without the mark");
    for (const Extension* e = extensions(); e; e = e->next)
        if (e->size > e->capacity)
            return broken(2, "an extension holds more than its room");
    if (extended && link() != Link::Snapshot)
        return broken(2, "extensions in a block over no snapshot");

    for (std::size_t i = 0; i < entries; ++i) {
        const RowCell& cell = entry(i);
        if (const std::string seen = TagKey(cell.first).verify(); !seen.empty())
            return broken(3, std::string(cell.first) + ": " + seen);
        if (!mayHold(tagMark(cell.first)))
            return broken(3, "the marks lack the tag " + std::string(cell.first));
        if (!cell.second)
            return broken(4, "the tag " + std::string(cell.first) + " holds a handle on nothing");
        if (const std::string seen = g_lstCellValues->verifyHandle(cell.second); !seen.empty())
            return broken(4, std::string(cell.first) + ": " + seen);
        if (cell.second.isTombstone() && !m_base)
            return broken(4, "a tombstone of " + std::string(cell.first) + " in a block over nothing");
    }

    if ((link() == Link::None) != (m_base == nullptr))
        return broken(5, "the link does not match the base");
    if (m_base && link() == Link::Snapshot && !m_base->isSnapshot())
        return broken(5, "a snapshot link over a block that is no snapshot");
    if (m_base && link() == Link::Live && m_base->isSnapshot())
        return broken(5, "a live link over a snapshot");
    if (m_depth != (m_base ? m_base->depth() + 1 : 0))
        return broken(5, "depth " + std::to_string(m_depth) + " over a base of depth " +
                             (m_base ? std::to_string(m_base->depth()) : std::string("none")));

    // What a row sees below, give or take this block's own entries (the base's count is checked with the base).
    std::size_t seen = m_base ? m_base->visible() : 0;
    // Over a base showing 3 cells, a tombstone of one of them, a replacement of another and a new
    // tag give 3 - 1 + 0 + 1 = 3.
    for (std::size_t i = 0; i < entries; ++i) {
        const RowCell& cell = entry(i);
        const bool below = m_base && seenCell(static_cast<const CellBlock*>(m_base), cell.first);
        if (cell.second.isTombstone())
            seen -= below ? 1 : 0;
        else
            seen += below ? 0 : 1;
    }
    if (seen != m_visible)
        return broken(6, "counts " + std::to_string(m_visible) + " cells, a row sees " + std::to_string(seen));
    return {};
#endif
}

} // namespace pellimor
