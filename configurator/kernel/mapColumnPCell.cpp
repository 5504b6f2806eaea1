#include "kernel/mapColumnPCell.h"

#include "kernel/stTagData.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

namespace pellimor {

const _mapColumnPCell g_rowNotUsed(-1, std::string());

template <class T> std::uint32_t CellValueStore::Blocks<T>::append()
{
    // Handles keep 30 bits of a number (two are marks).
    if (m_size >= (std::size_t(1) << 30) - 1)
        throw std::length_error("the cell-value store is full");
    const std::size_t inBlock = m_size % kBlockItems;
    if (inBlock == 0)
        m_blocks.push_back(std::make_unique<T[]>(kBlockItems));
    return static_cast<std::uint32_t>(m_size++);
}

CellRef CellValueStore::append(Variant value)
{
    const std::uint32_t stored = m_values.append();
    m_values[stored] = std::move(value);
    const std::uint32_t slot = m_slots.append();
    m_slots[slot].point(stored, true);
    return CellRef::toSlot(slot);
}

CellRef CellValueStore::copyOf(CellRef& cell)
{
    if (!cell)
        return nullptr;
    if (cell.isSlot()) {
        CellSlot& slot = m_slots[cell.slotIndex()];
        slot.point(slot.value(), false);
        return CellRef::directTo(slot.value(), false);
    }
    cell = CellRef::directTo(cell.directValue(), false);
    return cell;
}

void CellValueStore::giveSlot(CellRef& cell)
{
    if (!cell.isDirect())
        return;
    const std::uint32_t slot = m_slots.append();
    m_slots[slot].point(cell.directValue(), cell.directExclusive());
    cell = CellRef::toSlot(slot);
}

void CellValueStore::write(CellRef& cell, Variant value)
{
    if (cell.isSlot()) {
        CellSlot& slot = m_slots[cell.slotIndex()];
        if (!slot.exclusive())
            slot.point(m_values.append(), true);
        m_values[slot.value()] = std::move(value);
        return;
    }
    if (!cell.directExclusive())
        cell = CellRef::directTo(m_values.append(), true);
    m_values[cell.directValue()] = std::move(value);
}

void CellValueStore::clear()
{
    m_values.clear();
    m_slots.clear();
}

namespace {

// A copy that changes its cells mostly adds a few tags of its own: room for them up front spares the doubling of
// the block.
constexpr std::size_t kRoomForOwnTags = 8;
// A full block grows by a quarter (at least this many cells) rather than doubling: rows grow a few cells at a time
// while they are built and most never change again, so a doubled block would stay half empty for the rest of the run.
constexpr std::size_t kGrowthCells = 16;

// Debug builds move the cells to a new block on every change, so that an iterator kept across a change is caught by
// the address sanitizer instead of quietly reading the cell that moved into its place.
#ifdef NDEBUG
constexpr bool kMoveOnEveryChange = false;
#else
constexpr bool kMoveOnEveryChange = true;
#endif

// Orders two tags as their texts order (bytes unsigned, as std::string_view compares), eight bytes at a time and
// without a call: rows are searched by tag millions of times, and tags are short texts that share long beginnings
// ("#signal_").
int compareTags(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t at = 0;
    for (; at + 8 <= common; at += 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a.data() + at, 8);
        std::memcpy(&y, b.data() + at, 8);
        if (x != y) {
            if constexpr (std::endian::native == std::endian::little) {
                x = __builtin_bswap64(x);
                y = __builtin_bswap64(y);
            }
            return x < y ? -1 : 1;
        }
    }
    for (; at < common; ++at) {
        const auto p = static_cast<unsigned char>(a[at]);
        const auto q = static_cast<unsigned char>(b[at]);
        if (p != q)
            return p < q ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int compareTags(const RowCell& cell, std::string_view tag)
{
    return compareTags(std::string_view(cell.first), tag);
}

// Handles of different tags hold different texts, so equal handles need no look at the texts.
int compareTags(const RowCell& cell, const RowTag& tag, std::string_view text)
{
    return cell.first == tag ? 0 : compareTags(std::string_view(cell.first), text);
}

int compareTags(const RowCell& cell, const RowTag& tag)
{
    return compareTags(cell, tag, tag);
}

// The cell of the tag, or nullptr: a binary search that stops at the cell it meets (a row holds a tag once).
template <class... Tag> const RowCell* findCell(const RowCell* first, const RowCell* last, const Tag&... tag)
{
    while (first < last) {
        const RowCell* middle = first + (last - first) / 2;
        const int order = compareTags(*middle, tag...);
        if (order == 0)
            return middle;
        if (order < 0)
            first = middle + 1;
        else
            last = middle;
    }
    return nullptr;
}

} // namespace

void _mapColumnPCell::adoptHandle(CellRef& value)
{
    assert(!value.isDirect() && "share another row's cell through its shareCell");
    g_lstCellValues->giveSlot(value);
}

_mapColumnPCell::const_iterator _mapColumnPCell::lower_bound(std::string_view tag) const
{
    return std::lower_bound(begin(), end(), tag,
                            [](const RowCell& cell, std::string_view t) { return compareTags(cell, t) < 0; });
}

_mapColumnPCell::const_iterator _mapColumnPCell::lower_bound(const RowTag& tag) const
{
    return std::lower_bound(begin(), end(), tag,
                            [](const RowCell& cell, const RowTag& t) { return compareTags(cell, t) < 0; });
}

_mapColumnPCell::const_iterator _mapColumnPCell::find(std::string_view tag) const
{
    const RowCell* cell = findCell(begin(), end(), tag);
    return cell ? cell : end();
}

_mapColumnPCell::const_iterator _mapColumnPCell::find(const RowTag& tag) const
{
    const RowCell* cell = findCell(begin(), end(), tag, std::string_view(tag));
    return cell ? cell : end();
}

const Variant* _mapColumnPCell::at(std::string_view tag) const
{
    const const_iterator it = find(tag);
    if (it == end())
        throw std::out_of_range("row " + std::to_string(m_nRow) + " has no cell " + std::string(tag));
    return it->second.get();
}

CellBlock* CellBlock::create(std::size_t capacity)
{
    if (capacity > UINT32_MAX)
        throw std::length_error("too many cells in a row");
    void* memory = ::operator new(sizeof(CellBlock) + capacity * sizeof(RowCell));
    return new (memory) CellBlock(static_cast<std::uint32_t>(capacity));
}

void CellBlock::release(CellBlock* block)
{
    if (block && block->m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~CellBlock();
        ::operator delete(block);
    }
}

void CellBlock::insert(std::size_t index, const RowCell& cell)
{
    assert(m_size < m_capacity && index <= m_size && !shared());
    RowCell* cells = data();
    std::memmove(static_cast<void*>(cells + index + 1), cells + index, (m_size - index) * sizeof(RowCell));
    cells[index] = cell;
    ++m_size;
}

void CellBlock::assign(const RowCell* cells, std::size_t count)
{
    assert(m_size == 0 && count <= m_capacity);
    if (count)
        std::memcpy(static_cast<void*>(data()), cells, count * sizeof(RowCell));
    m_size = static_cast<std::uint32_t>(count);
}

void CellBlock::erase(std::size_t index)
{
    assert(index < m_size && !shared());
    RowCell* cells = data();
    std::memmove(static_cast<void*>(cells + index), cells + index + 1, (m_size - index - 1) * sizeof(RowCell));
    --m_size;
}

CellBlock& _mapColumnPCell::ownCells(std::size_t room)
{
    const std::size_t size = this->size();
    const bool shared = m_cells && m_cells->shared();
    if (m_cells && !shared && !kMoveOnEveryChange && size + room <= m_cells->capacity())
        return *m_cells;
    // The rows sharing this block go their own ways: a value they reach directly gets a slot first, in the shared
    // block, so that every one of them still sees what another writes into it.
    if (shared)
        for (RowCell& cell : *m_cells)
            g_lstCellValues->giveSlot(cell.second);
    // A row that grows grows by a quarter; a copy that goes its own way gets room for a few tags of its own.
    std::size_t capacity = std::max(room, kGrowthCells);
    if (shared)
        capacity = size + std::max(room, kRoomForOwnTags);
    else if (m_cells)
        capacity = std::max(m_cells->capacity(), size + std::max(room, std::max(kGrowthCells, size / 4)));
    CellBlock* own = CellBlock::create(capacity);
    own->assign(begin(), size);
    CellBlock::release(m_cells);
    m_cells = own;
    return *m_cells;
}

_mapColumnPCell::const_iterator _mapColumnPCell::insertAt(std::size_t index, const RowTag& tag, CellRef value)
{
    ownCells(1).insert(index, RowCell{tag, value});
    return begin() + index;
}

template <class Tag>
std::pair<_mapColumnPCell::const_iterator, bool> _mapColumnPCell::emplaceTag(const Tag& tag, CellRef value)
{
    const const_iterator it = lower_bound(tag);
    if (it != end() && it->first == tag)
        return {it, false};
    adoptHandle(value);
    return {insertAt(static_cast<std::size_t>(it - begin()), RowTag(tag), value), true};
}

template <class Tag> void _mapColumnPCell::insertOrAssignTag(const Tag& tag, CellRef value)
{
    const const_iterator it = lower_bound(tag);
    const auto index = static_cast<std::size_t>(it - begin());
    adoptHandle(value);
    if (it != end() && it->first == tag)
        ownCells().data()[index].second = value;
    else
        insertAt(index, RowTag(tag), value);
}

template <class Tag> void _mapColumnPCell::setValueTag(const Tag& tag, Variant value)
{
    const const_iterator it = lower_bound(tag);
    if (it != end() && it->first == tag) {
        // In the block itself: the rows sharing it see the new value, and a direct handle may change.
        g_lstCellValues->write(m_cells->data()[it - begin()].second, std::move(value));
        return;
    }
    if (std::string_view(tag).empty())
        return;
    assert(g_lstCellValues && "the cell-value store exists from start-up to exit");
    insertAt(static_cast<std::size_t>(it - begin()), RowTag(tag), g_lstCellValues->append(std::move(value)));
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
    const const_iterator it = find(tag);
    if (it == end())
        return nullptr;
    CellRef& cell = m_cells->data()[it - begin()].second;
    g_lstCellValues->giveSlot(cell); // in the block: the rows sharing it keep reaching the value as this one does
    return cell;
}

std::size_t _mapColumnPCell::erase(std::string_view tag)
{
    const const_iterator it = find(tag);
    if (it == end())
        return 0;
    erase(it);
    return 1;
}

_mapColumnPCell::const_iterator _mapColumnPCell::erase(const_iterator cell)
{
    const auto index = static_cast<std::size_t>(cell - begin());
    ownCells().erase(index);
    return begin() + index;
}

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
    if (empty())
        return copy;
    copy.m_cells = CellBlock::create(size() + kRoomForOwnTags);
    for (RowCell& cell : *m_cells) // marks this row's values shared, in place
        copy.m_cells->push_back(RowCell{cell.first, g_lstCellValues->copyOf(cell.second)});
    return copy;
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
