#include "kernel/mapColumnPCell.h"

#include "kernel/CellSnapshot.h"
#include "kernel/Invariant.h"
#include "kernel/stTagData.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pellimor {

const _mapColumnPCell g_rowNotUsed(-1, std::string());

namespace {

// A row that goes its own way from rows sharing its block mostly changes a cell or two.
constexpr std::size_t kRoomWhenSplit = 2;
// A row without a block below grows by a quarter (at least this many cells) rather than doubling: rows grow a few
// cells at a time while they are built and most never change again, so a doubled block would stay half empty for
// the rest of the run. A block over another grows by a few cells at a time.
constexpr std::size_t kGrowthCells = 16;
constexpr std::size_t kGrowthCellsOver = 4;

// Debug builds move the cells to a new block on every change, so that an iterator kept across a change is caught by
// the address sanitizer instead of quietly reading the cell that moved into its place.
#ifdef NDEBUG
constexpr bool kMoveOnEveryChange = false;
#else
constexpr bool kMoveOnEveryChange = true;
#endif

} // namespace

// ---- reading ----

template <class Tag> _mapColumnPCell::Place _mapColumnPCell::locate(const Tag& text) const
{
    const TagKey tag(text);
    const std::uint32_t mark = tag.mark;
    CellBlock* owner = nullptr;
    bool exclusive = true;
    for (CellBlock* b = m_cells; b; b = b->base()) {
        if (!owner)
            exclusive = exclusive && !b->shared();
        if (b->mayHold(mark)) {
            if (RowCell* cell = b->findOwn(tag)) {
                if (cell->second.isTombstone())
                    return {};
                return {cell, owner, owner && exclusive};
            }
        }
        if (!owner && b->link() == CellBlock::Link::Snapshot)
            owner = b;
    }
    return {};
}

void _mapColumnPCell::adoptHandle(CellRef& value)
{
    assert(!value.isDirect() && "share another row's cell through its shareCell");
    g_lstCellValues->giveSlot(value);
}

_mapColumnPCell::const_iterator _mapColumnPCell::begin() const
{
    return const_iterator(m_cells, m_cells ? nextVisible(m_cells, std::nullopt, true) : nullptr);
}

_mapColumnPCell::const_iterator _mapColumnPCell::lower_bound(std::string_view tag) const
{
    return const_iterator(m_cells, m_cells ? nextVisible(m_cells, tag, true) : nullptr);
}

_mapColumnPCell::const_iterator _mapColumnPCell::lower_bound(const RowTag& tag) const
{
    return lower_bound(std::string_view(tag));
}

_mapColumnPCell::const_iterator _mapColumnPCell::find(std::string_view tag) const
{
    return const_iterator(m_cells, seenCell(m_cells, tag));
}

_mapColumnPCell::const_iterator _mapColumnPCell::find(const RowTag& tag) const
{
    return const_iterator(m_cells, seenCell(m_cells, tag));
}

const Variant* _mapColumnPCell::at(std::string_view tag) const
{
    const const_iterator it = find(tag);
    if (it == end())
        throw std::out_of_range("row " + std::to_string(m_nRow) + " has no cell " + std::string(tag));
    return it->second.get();
}

// ---- changes ----

CellBlock& _mapColumnPCell::ownBlock()
{
    if (!m_cells) {
        m_cells = CellBlock::create(kGrowthCells);
        return *m_cells;
    }
    if (m_cells->shared()) {
        if (m_cells->depth() + 1 > CellBlock::kMaxDepth) {
            flatten();
            return *m_cells;
        }
        // The rows sharing the block keep it; this one sees it through a block of its own.
        CellBlock* own = CellBlock::create(kRoomWhenSplit, m_cells, CellBlock::Link::Live);
        CellBlock::release(m_cells);
        m_cells = own;
        return *m_cells;
    }
    if (kMoveOnEveryChange)
        m_cells = CellBlock::moved(m_cells, m_cells->capacity());
    return *m_cells;
}

const RowCell* _mapColumnPCell::addOwn(const RowTag& tag, CellRef value)
{
    CellBlock* block = m_cells;
    const std::size_t index = block->lowerBound(tag);
    if (block->size() == block->capacity()) {
        const std::size_t size = block->size();
        const std::size_t growth = block->base() ? kGrowthCellsOver : std::max(kGrowthCells, size / 4);
        m_cells = block = CellBlock::moved(block, size + growth);
    }
    block->insert(index, RowCell{tag, value});
    return block->data() + index;
}

template <class Tag> _mapColumnPCell::const_iterator _mapColumnPCell::addCell(const Tag& tag, CellRef value)
{
    const RowTag handle(tag);
    CellBlock& block = ownBlock();
    const RowCell* cell;
    if (RowCell* own = block.findOwn(handle)) { // a tombstone: the tag dropped from over a block that holds it
        own->second = value;
        cell = own;
    } else {
        cell = addOwn(handle, value);
    }
    m_cells->setVisible(m_cells->visible() + 1);
    return const_iterator(m_cells, cell);
}

void _mapColumnPCell::takeOver(CellBlock* owner, bool exclusive, const RowCell& cell, CellRef value)
{
    const RowTag tag = cell.first;
    if (owner == m_cells && exclusive)
        addOwn(tag, value);
    else
        owner->append(RowCell{tag, value}, exclusive);
}

template <class Tag>
std::pair<_mapColumnPCell::const_iterator, bool> _mapColumnPCell::emplaceTag(const Tag& tag, CellRef value)
{
    if (RowCell* cell = seenCell(m_cells, tag))
        return {const_iterator(m_cells, cell), false};
    adoptHandle(value);
    return {addCell(tag, value), true};
}

template <class Tag> void _mapColumnPCell::insertOrAssignTag(const Tag& tag, CellRef value)
{
    adoptHandle(value);
    const bool seen = seenCell(m_cells, tag) != nullptr;
    const RowTag handle(tag);
    CellBlock& block = ownBlock();
    if (RowCell* own = block.findOwn(handle)) {
        own->second = value; // a cell of its own, or a tombstone
        if (!seen)
            m_cells->setVisible(m_cells->visible() + 1);
        return;
    }
    addOwn(handle, value);
    if (!seen)
        m_cells->setVisible(m_cells->visible() + 1);
}

template <class Tag> void _mapColumnPCell::setValueTag(const Tag& tag, Variant value)
{
    const Place place = locate(tag);
    if (place.cell) {
        if (!place.owner) {
            // Where the cell is: every row that reaches it sees the new value, and a direct handle may change.
            g_lstCellValues->write(place.cell->second, std::move(value));
            return;
        }
        // A cell of a deep copy's snapshot: the deep copy gets a value of its own.
        takeOver(place.owner, place.exclusive, *place.cell, g_lstCellValues->appendDirect(std::move(value)));
        return;
    }
    if (std::string_view(tag).empty())
        return;
    assert(g_lstCellValues && "the cell-value store exists from start-up to exit");
    addCell(tag, g_lstCellValues->append(std::move(value)));
}

std::pair<_mapColumnPCell::const_iterator, bool> _mapColumnPCell::emplace(std::string_view tag, CellRef value)
{
    return emplaceTag(tag, value);
}

std::pair<_mapColumnPCell::const_iterator, bool> _mapColumnPCell::emplace(const RowTag& tag, CellRef value)
{
    return emplaceTag(tag, value);
}

void _mapColumnPCell::insert_or_assign(std::string_view tag, CellRef value)
{
    insertOrAssignTag(tag, value);
}

void _mapColumnPCell::insert_or_assign(const RowTag& tag, CellRef value)
{
    insertOrAssignTag(tag, value);
}

void _mapColumnPCell::setValue(std::string_view tag, Variant value)
{
    setValueTag(tag, std::move(value));
}

void _mapColumnPCell::setValue(const RowTag& tag, Variant value)
{
    setValueTag(tag, std::move(value));
}

CellRef _mapColumnPCell::shareCell(std::string_view tag)
{
    const Place place = locate(tag);
    if (!place.cell)
        return nullptr;
    if (!place.owner) {
        // Where the cell is: the rows that reach it keep reaching the value as this one does.
        g_lstCellValues->giveSlot(place.cell->second);
        return place.cell->second;
    }
    const CellRef slot = g_lstCellValues->slotSharing(place.cell->second);
    takeOver(place.owner, place.exclusive, *place.cell, slot);
    return slot;
}

std::size_t _mapColumnPCell::erase(std::string_view tag)
{
    if (!seenCell(m_cells, tag))
        return 0;
    const RowTag handle(tag);
    CellBlock& block = ownBlock();
    const auto seenBelow = [&block, &handle] {
        for (CellBlock* b = block.base(); b; b = b->base())
            if (const RowCell* cell = b->findOwn(handle))
                return !cell->second.isTombstone();
        return false;
    };
    RowCell* own = block.findOwn(handle);
    const RowCell* sortedEnd = block.data() + block.size();
    if (own && own >= block.data() && own < sortedEnd && !seenBelow())
        block.erase(static_cast<std::size_t>(own - block.data()));
    else if (own)
        own->second = CellRef::tombstone();
    else
        addOwn(handle, CellRef::tombstone());
    m_cells->setVisible(m_cells->visible() - 1);
    return 1;
}

_mapColumnPCell::const_iterator _mapColumnPCell::erase(const_iterator cell)
{
    const RowTag tag = cell->first;
    erase(std::string_view(tag));
    return lower_bound(tag);
}

// ---- whole rows ----

std::string _mapColumnPCell::getText(std::string_view tag) const
{
    const auto it = find(tag);
    if (it == end())
        return {};
    return it->second->text();
}

std::string _mapColumnPCell::getTagText(const stTagData& tag) const
{
    return getText(tag.name);
}

_mapColumnPCell _mapColumnPCell::emptyCopy() const
{
    return _mapColumnPCell(m_nRow, m_strSheet);
}

_mapColumnPCell _mapColumnPCell::deepCopy() const
{
    _mapColumnPCell copy(m_nRow, m_strSheet);
    if (!empty())
        copy.m_cells = deepCopyBlocks(m_cells, size());
    return copy;
}

void _mapColumnPCell::flatten()
{
    std::vector<RowTag> tags;
    tags.reserve(size());
    for (const RowCell* cell = nextVisible(m_cells, std::nullopt, true); cell;
         cell = nextVisible(m_cells, std::string_view(cell->first), false))
        tags.push_back(cell->first);
    CellBlock* flat = CellBlock::create(tags.size() + kRoomWhenSplit);
    for (const RowTag& tag : tags) {
        // Each cell stays the one the rows sharing these blocks reach: through a slot, made where the cell is (or,
        // for a deep copy's cell still in its snapshot, made the deep copy's own).
        const CellRef slot = shareCell(tag);
        flat->insert(flat->size(), RowCell{tag, slot});
    }
    flat->setVisible(tags.size());
    CellBlock::release(m_cells);
    m_cells = flat;
}

// ---- invariants ----

#ifndef NDEBUG
namespace {

// What is broken in a block, the blocks below it and the snapshots they keep, or empty; `checked` holds the blocks
// already looked at.
std::string verifyBlocks(const CellBlock* top, std::vector<const CellBlock*>& checked)
{
    for (const CellBlock* b = top; b; b = b->base()) {
        if (std::find(checked.begin(), checked.end(), b) != checked.end())
            return {};
        checked.push_back(b);
        if (std::string seen = b->verify(); !seen.empty())
            return seen;
        if (b->isSnapshot())
            if (std::string seen = verifySnapshot(*b); !seen.empty())
                return seen;
        if (const CellBlock* kept = b->keptSnapshot()) {
            if (std::string seen = verifySnapshot(*kept); !seen.empty())
                return seen;
            if (std::string seen = verifyBlocks(kept, checked); !seen.empty())
                return seen;
        }
    }
    return {};
}

} // namespace
#endif

std::string _mapColumnPCell::verify() const
{
#ifdef NDEBUG
    return {};
#else
    const auto broken = [](int number, const std::string& seen) { return invariantBroken("row", number, seen); };
    if (!m_cells)
        return {};
    if (m_cells->isSnapshot())
        return broken(1, "the row's own block is a snapshot");
    // What the row sees, in order and each tag once, is what its block counts (the block's invariants).
    const std::size_t deepest = CellBlock::kMaxDepth + (m_cells->link() == CellBlock::Link::Snapshot ? 1 : 0);
    if (m_cells->depth() > deepest)
        return broken(3, "the row stands on " + std::to_string(m_cells->depth()) + " blocks");
    std::vector<const CellBlock*> checked;
    return verifyBlocks(m_cells, checked);
#endif
}

bool isTextVariant(const Variant& value)
{
    return value.convertsToText();
}

std::optional<std::string> heldText(const Variant& value)
{
    std::optional<std::string> text = value.toText();
    if (!text || text->empty() || *text == "NULL")
        return std::nullopt;
    return text;
}

} // namespace pellimor
