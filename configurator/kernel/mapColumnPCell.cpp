#include "kernel/mapColumnPCell.h"

#include "kernel/stTagData.h"

#include "platform/memory/Allocator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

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

namespace {

// Texts up to this length are stored once however many cells hold them: codes, numbers as text, short names.
constexpr std::size_t kAlikeTextBytes = 48;
// How many values alike the store keeps at hand, one for each place its hash may take. Cells get the same values
// over and over (flags, kinds, list numbers) or within a few rows (a signal's number and name in the rows made of
// it); a value met again after many others is stored anew.
constexpr std::size_t kAlikeSlots = std::size_t(1) << 16;

bool storedAlike(const Variant& value)
{
    switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
    case Variant::Type::Integer:
    case Variant::Type::Floating:
    case Variant::Type::Boolean:
        return true;
    case Variant::Type::Text:
        return value.asText().size() <= kAlikeTextBytes;
    default:
        return false;
    }
}

std::uint64_t mix(std::uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

std::uint64_t hashOf(const Variant& value)
{
    const auto type = static_cast<std::uint64_t>(value.type());
    switch (value.type()) {
    case Variant::Type::Integer:
        return mix(static_cast<std::uint64_t>(value.asInteger()) ^ type << 56);
    case Variant::Type::Floating:
        return mix(std::bit_cast<std::uint64_t>(value.asFloating()) ^ type << 56);
    case Variant::Type::Boolean:
        return mix((value.asBoolean() ? 1u : 0u) ^ type << 56);
    case Variant::Type::Text:
        return mix(std::hash<std::string_view>{}(value.asText()) ^ type << 56);
    default:
        return mix(type << 56);
    }
}

// The same value to the bit: an integer and a floating value never stand for each other, nor 0.0 and -0.0.
bool sameValue(const Variant& a, const Variant& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Variant::Type::Integer:
        return a.asInteger() == b.asInteger();
    case Variant::Type::Floating:
        return std::bit_cast<std::uint64_t>(a.asFloating()) == std::bit_cast<std::uint64_t>(b.asFloating());
    case Variant::Type::Boolean:
        return a.asBoolean() == b.asBoolean();
    case Variant::Type::Text:
        return a.asText() == b.asText();
    default:
        return true;
    }
}

} // namespace

std::uint32_t CellValueStore::store(Variant&& value, bool& exclusive)
{
    if (!storedAlike(value)) {
        exclusive = true;
        const std::uint32_t stored = m_values.append();
        m_values[stored] = std::move(value);
        return stored;
    }
    exclusive = false;
    if (m_alike.empty())
        m_alike.assign(kAlikeSlots, 0);
    const std::uint64_t hash = hashOf(value);
    const std::uint64_t upper = hash & 0xffffffff00000000ULL;
    std::uint64_t& entry = m_alike[hash & (kAlikeSlots - 1)];
    if (entry && (entry & 0xffffffff00000000ULL) == upper &&
        sameValue(m_values[static_cast<std::uint32_t>(entry) - 1], value))
        return static_cast<std::uint32_t>(entry) - 1;
    // A value not met lately: stored anew, and the one it displaces is not offered again.
    const std::uint32_t stored = m_values.append();
    m_values[stored] = std::move(value);
    entry = upper | (static_cast<std::uint64_t>(stored) + 1);
    return stored;
}

CellRef CellValueStore::append(Variant value)
{
    bool exclusive = true;
    const std::uint32_t stored = store(std::move(value), exclusive);
    const std::uint32_t slot = m_slots.append();
    m_slots[slot].point(stored, exclusive);
    return CellRef::toSlot(slot);
}

CellRef CellValueStore::appendDirect(Variant value)
{
    bool exclusive = true;
    const std::uint32_t stored = store(std::move(value), exclusive);
    return CellRef::directTo(stored, exclusive);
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
    bool exclusive = true;
    if (cell.isSlot()) {
        CellSlot& slot = m_slots[cell.slotIndex()];
        if (slot.exclusive()) {
            m_values[slot.value()] = std::move(value);
            return;
        }
        const std::uint32_t stored = store(std::move(value), exclusive);
        slot.point(stored, exclusive);
        return;
    }
    if (cell.directExclusive()) {
        m_values[cell.directValue()] = std::move(value);
        return;
    }
    const std::uint32_t stored = store(std::move(value), exclusive);
    cell = CellRef::directTo(stored, exclusive);
}

CellRef CellValueStore::slotSharing(CellRef direct)
{
    const std::uint32_t slot = m_slots.append();
    m_slots[slot].point(direct.directValue(), false);
    return CellRef::toSlot(slot);
}

std::uint32_t CellValueStore::valueNumber(CellRef cell)
{
    if (cell.isDirect())
        return cell.directValue();
    if (cell.isSlot())
        return m_slots[cell.slotIndex()].value();
    return 0;
}

void CellValueStore::clear()
{
    m_values.clear();
    m_slots.clear();
    std::vector<std::uint64_t>().swap(m_alike);
}

namespace {

// A deep copy mostly writes a few values of its own and adds a few tags: room for them up front.
constexpr std::size_t kRoomForOwnTags = 4;
// A row that goes its own way from rows sharing its block mostly changes a cell or two.
constexpr std::size_t kRoomWhenSplit = 2;
// A row without a block below grows by a quarter (at least this many cells) rather than doubling: rows grow a few
// cells at a time while they are built and most never change again, so a doubled block would stay half empty for
// the rest of the run. A block over another grows by a few cells at a time.
constexpr std::size_t kGrowthCells = 16;
constexpr std::size_t kGrowthCellsOver = 4;
// A row sees through at most this many blocks below its own; past it, its cells are gathered into one block.
constexpr std::size_t kMaxDepth = 6;
constexpr std::size_t kMaxCells = UINT16_MAX;
// An extension of a shared block holds this many entries.
constexpr std::uint32_t kExtensionCells = 4;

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

// Orders an interned text against the text of a search: by their first 24 bytes as words, then by the rest.
int compareTags(const rowtag::Entry& a, const rowtag::Order& order, std::string_view text)
{
    for (int i = 0; i < 3; ++i) {
        if (a.order.words[i] != order.words[i])
            return a.order.words[i] < order.words[i] ? -1 : 1;
    }
    // The first `common` bytes are alike; what follows decides (a text that ends sooner is before).
    const std::size_t common = std::min<std::size_t>({24, a.size, text.size()});
    return compareTags(std::string_view(a.data + common, a.size - common), text.substr(common));
}

// Handles of different tags hold different texts, so equal handles need no look at the texts.
int compareTags(const RowCell& cell, const TagKey& tag)
{
    return cell.first.id() == tag.id ? 0 : compareTags(cell.first.entry(), tag.order, tag.text);
}

int compareTags(const RowCell& cell, const RowTag& tag)
{
    return compareTags(cell, TagKey(tag));
}

// The sorted entry of the tag, or nullptr: a binary search that stops at the cell it meets (a block holds a tag
// once).
RowCell* findSorted(RowCell* first, RowCell* last, const TagKey& tag)
{
    while (first < last) {
        RowCell* middle = first + (last - first) / 2;
        const int order = compareTags(*middle, tag);
        if (order == 0)
            return middle;
        if (order < 0)
            first = middle + 1;
        else
            last = middle;
    }
    return nullptr;
}

// Blocks, their extensions and side records are small and made by the million: they come from slabs in sizes of 16
// bytes, without the allocator's header and rounding (a fifth of a small block), and go back to a list of their size
// for the next block of that size, in this run or the next. Builds that check memory use (sanitizers, debug builds)
// take each from the allocator, so that every use of a block let go is caught.
#if defined(PLATFORM_OWN_ALLOCATOR) || !defined(NDEBUG)
struct BlockMemory {
    static void* take(std::size_t bytes) { return ::operator new(bytes); }
    static void give(void* memory, std::size_t) { ::operator delete(memory); }
};
#else
class BlockMemory {
public:
    static void* take(std::size_t bytes)
    {
        const std::size_t grains = (bytes + kGrain - 1) / kGrain;
        if (grains > kSizes)
            return ::operator new(bytes);
        BlockMemory& pool = instance();
        const Lock lock(pool.m_busy);
        if (Free* free = pool.m_free[grains - 1]) {
            pool.m_free[grains - 1] = free->next;
            return free;
        }
        const std::size_t size = grains * kGrain;
        if (pool.m_left < size) {
            // The rest of the slab (less than the largest size) is left unused.
            pool.m_next = static_cast<std::byte*>(::operator new(kSlabBytes, std::align_val_t(kGrain)));
            pool.m_left = kSlabBytes;
        }
        void* memory = pool.m_next;
        pool.m_next += size;
        pool.m_left -= size;
        return memory;
    }

    static void give(void* memory, std::size_t bytes)
    {
        const std::size_t grains = (bytes + kGrain - 1) / kGrain;
        if (grains > kSizes) {
            ::operator delete(memory);
            return;
        }
        BlockMemory& pool = instance();
        const Lock lock(pool.m_busy);
        Free* free = static_cast<Free*>(memory);
        free->next = pool.m_free[grains - 1];
        pool.m_free[grains - 1] = free;
    }

private:
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kSizes = 32; // blocks of up to 512 bytes
    static constexpr std::size_t kSlabBytes = std::size_t(1) << 20;

    struct Free {
        Free* next;
    };
    // Rows are built on one thread at a time, so the lock is all but never waited for.
    class Lock {
    public:
        explicit Lock(std::atomic_flag& busy) : m_busy(busy)
        {
            while (m_busy.test_and_set(std::memory_order_acquire))
                std::this_thread::yield();
        }
        ~Lock() { m_busy.clear(std::memory_order_release); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        std::atomic_flag& m_busy;
    };

    // Never destroyed: rows may be let go while the program ends.
    static BlockMemory& instance()
    {
        static BlockMemory* pool = new BlockMemory;
        return *pool;
    }

    std::atomic_flag m_busy;
    Free* m_free[kSizes] = {};
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
};
#endif

std::size_t blockBytes(std::size_t capacity)
{
    return sizeof(CellBlock) + capacity * sizeof(RowCell);
}

std::size_t extensionBytes(std::uint32_t capacity)
{
    return sizeof(CellBlock::Extension) + capacity * sizeof(RowCell);
}

} // namespace

// ---- blocks ----

CellBlock::CellBlock(std::uint16_t capacity, CellBlock* base, Link link)
    : m_capacity(capacity), m_flags(static_cast<std::uint8_t>(base ? link : Link::None)),
      m_depth(static_cast<std::uint8_t>(base ? base->m_depth + 1 : 0)), m_base(base)
{
    if (base)
        m_visible = base->m_visible;
}

CellBlock* CellBlock::create(std::size_t capacity, CellBlock* base, Link link)
{
    if (capacity > kMaxCells)
        throw std::length_error("too many cells in a row");
    void* memory = BlockMemory::take(blockBytes(capacity));
    retain(base);
    return new (memory) CellBlock(static_cast<std::uint16_t>(capacity), base, link);
}

void CellBlock::release(CellBlock* block)
{
    // Iterative along the base chain: a block freed may free the one below it.
    while (block && block->m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        CellBlock* base = block->m_base;
        if (Aux* aux = block->m_aux) {
            release(aux->snapshot);
            for (Extension* e = aux->extensions; e;) {
                Extension* next = e->next;
                BlockMemory::give(e, extensionBytes(e->capacity));
                e = next;
            }
            aux->~Aux();
            BlockMemory::give(aux, sizeof(Aux));
        }
        const std::size_t capacity = block->capacity();
        block->~CellBlock();
        BlockMemory::give(block, blockBytes(capacity));
        block = base;
    }
}

CellBlock::Aux& CellBlock::aux()
{
    if (!m_aux)
        m_aux = new (BlockMemory::take(sizeof(Aux))) Aux;
    return *m_aux;
}

void CellBlock::keepPicture(CellBlock* picture)
{
    retain(picture);
    Aux& a = aux();
    release(a.snapshot);
    a.snapshot = picture;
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
    m_base = std::exchange(from.m_base, nullptr);
    m_aux = std::exchange(from.m_aux, nullptr);
}

RowCell* CellBlock::findOwn(const TagKey& tag)
{
    if (RowCell* cell = findSorted(data(), data() + m_size, tag))
        return cell;
    for (Extension* e = extensions(); e; e = e->next)
        for (RowCell* cell = e->data(); cell != e->data() + e->size; ++cell)
            if (compareTags(*cell, tag) == 0)
                return cell;
    return nullptr;
}

std::size_t CellBlock::lowerBound(const TagKey& tag) const
{
    const RowCell* cells = data();
    return static_cast<std::size_t>(
        std::lower_bound(cells, cells + m_size, tag,
                         [](const RowCell& cell, const TagKey& t) { return compareTags(cell, t) < 0; }) -
        cells);
}

void CellBlock::insert(std::size_t index, const RowCell& cell)
{
    assert(m_size < m_capacity && index <= m_size && !shared() && !isPicture());
    RowCell* cells = data();
    std::memmove(static_cast<void*>(cells + index + 1), cells + index, (m_size - index) * sizeof(RowCell));
    cells[index] = cell;
    ++m_size;
    m_tags |= tagMark(cell.first);
}

void CellBlock::erase(std::size_t index)
{
    assert(index < m_size && !shared() && !isPicture());
    RowCell* cells = data();
    std::memmove(static_cast<void*>(cells + index), cells + index + 1, (m_size - index - 1) * sizeof(RowCell));
    --m_size;
}

void CellBlock::append(const RowCell& cell, bool exclusive)
{
    assert(!isPicture());
    if (exclusive && m_size < m_capacity) {
        insert(lowerBound(cell.first), cell);
        return;
    }
    Aux& a = aux();
    Extension* e = a.extensions;
    if (!e || e->size == e->capacity) {
        void* memory = BlockMemory::take(extensionBytes(kExtensionCells));
        e = new (memory) Extension{a.extensions, 0, kExtensionCells};
        a.extensions = e;
    }
    e->data()[e->size++] = cell;
    m_tags |= tagMark(cell.first);
    m_flags |= kExtended;
}

namespace {

// The first cell a row over `top` sees after `after` (at or after it when `inclusive`; from the first when `after`
// is null), or nullptr. The topmost block holding a tag decides whether the row sees it.
const RowCell* nextVisible(const CellBlock* top, std::optional<std::string_view> after, bool inclusive)
{
    for (;;) {
        const RowCell* best = nullptr;
        const auto consider = [&best](const RowCell* cell) {
            if (!best || compareTags(*cell, best->first) < 0)
                best = cell;
        };
        const std::optional<TagKey> key = after ? std::optional<TagKey>(TagKey(*after)) : std::nullopt;
        for (const CellBlock* b = top; b; b = b->base()) {
            std::size_t at = key ? b->lowerBound(*key) : 0;
            if (key && !inclusive && at < b->size() && compareTags(b->data()[at], *key) == 0)
                ++at;
            if (at < b->size())
                consider(b->data() + at);
            for (auto* e = b->extensions(); e; e = e->next)
                for (const RowCell* cell = e->data(); cell != e->data() + e->size; ++cell) {
                    const int order = key ? compareTags(*cell, *key) : 1;
                    if (order > 0 || (order == 0 && inclusive))
                        consider(cell);
                }
        }
        if (!best || !best->second.isTombstone())
            return best;
        after = std::string_view(best->first);
        inclusive = false;
    }
}

} // namespace

bool RowCellIterator::seen() const
{
    if (!m_cell)
        return false;
    for (const CellBlock* b = m_top; b; b = b->base())
        if (const RowCell* cell = const_cast<CellBlock*>(b)->findOwn(m_cell->first))
            return cell == m_cell;
    return false;
}

RowCellIterator& RowCellIterator::operator++()
{
    m_cell = nextVisible(m_top, std::string_view(m_cell->first), false);
    return *this;
}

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
        if (!owner && b->link() == CellBlock::Link::Frozen)
            owner = b;
    }
    return {};
}

namespace {

// The cell a row over `top` sees for the tag, or nullptr: the topmost block holding the tag decides.
template <class Tag> RowCell* seenCell(CellBlock* top, const Tag& text)
{
    const TagKey tag(text);
    const std::uint32_t mark = tag.mark;
    for (CellBlock* b = top; b; b = b->base()) {
        if (b->mayHold(mark)) {
            if (RowCell* cell = b->findOwn(tag))
                return cell->second.isTombstone() ? nullptr : cell;
        }
    }
    return nullptr;
}

} // namespace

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

namespace {

// A block held by one row, with the entries and base of `from` (which loses them) and room for `capacity`.
CellBlock* moveBlock(CellBlock* from, std::size_t capacity);

} // namespace

CellBlock& _mapColumnPCell::ownBlock()
{
    if (!m_cells) {
        m_cells = CellBlock::create(kGrowthCells);
        return *m_cells;
    }
    if (m_cells->shared()) {
        if (m_cells->depth() + 1 > kMaxDepth) {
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
        m_cells = moveBlock(m_cells, m_cells->capacity());
    return *m_cells;
}

const RowCell* _mapColumnPCell::addOwn(const RowTag& tag, CellRef value)
{
    CellBlock* block = m_cells;
    const std::size_t index = block->lowerBound(tag);
    if (block->size() == block->capacity()) {
        const std::size_t size = block->size();
        const std::size_t growth = block->base() ? kGrowthCellsOver : std::max(kGrowthCells, size / 4);
        m_cells = block = moveBlock(block, size + growth);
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
    ++m_cells->m_visible;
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
            ++m_cells->m_visible;
        return;
    }
    addOwn(handle, value);
    if (!seen)
        ++m_cells->m_visible;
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
        // A cell of a deep copy's frozen picture: the deep copy gets a value of its own.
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
    --m_cells->m_visible;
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

namespace {

CellBlock* moveBlock(CellBlock* from, std::size_t capacity)
{
    CellBlock* to = CellBlock::create(capacity);
    to->assignFrom(*from);
    CellBlock::release(from);
    return to;
}

// The entries of a block in tag order, its extensions' among them.
std::vector<RowCell*> sortedEntries(CellBlock& block)
{
    std::vector<RowCell*> entries;
    entries.reserve(block.size());
    for (RowCell* cell = block.data(); cell != block.data() + block.size(); ++cell)
        entries.push_back(cell);
    bool extended = false;
    for (auto* e = block.extensions(); e; e = e->next) {
        for (RowCell* cell = e->data(); cell != e->data() + e->size; ++cell)
            entries.push_back(cell);
        extended = true;
    }
    if (extended)
        std::sort(entries.begin(), entries.end(),
                  [](const RowCell* a, const RowCell* b) { return compareTags(*a, b->first) < 0; });
    return entries;
}

// True when `picture` still shows what `block` shows: its entries reach the same values, over the same picture of
// what lies below.
bool pictureHolds(CellBlock& block, const CellBlock& picture);

// A frozen picture of what a row over `block` sees, held once for the caller. Every value it shows is left
// unwritten from now on where it is (writes make new values), so the picture never changes.
CellBlock* freeze(CellBlock* block)
{
    if (block->isPicture()) {
        CellBlock::retain(block);
        return block;
    }
    if (CellBlock* kept = block->keptPicture(); kept && pictureHolds(*block, *kept)) {
        CellBlock::retain(kept);
        return kept;
    }
    if (block->size() == 0 && !block->extensions() && block->base()) {
        // Nothing of its own: the picture of what lies below shows all it shows.
        if (block->link() == CellBlock::Link::Frozen) {
            CellBlock::retain(block->base());
            return block->base();
        }
        return freeze(block->base());
    }
    CellBlock* below = nullptr;
    if (CellBlock* base = block->base()) {
        if (block->link() == CellBlock::Link::Frozen) {
            below = base;
            CellBlock::retain(below);
        } else {
            below = freeze(base);
        }
    }
    const std::vector<RowCell*> entries = sortedEntries(*block);
    CellBlock* picture;
    if (below && below->depth() + 1 > kMaxDepth) {
        // Too deep to look through: one block with every cell the row sees.
        std::vector<RowCell*> cells;
        cells.reserve(block->visible());
        for (const RowCell* cell = nextVisible(block, std::nullopt, true); cell;
             cell = nextVisible(block, std::string_view(cell->first), false))
            cells.push_back(const_cast<RowCell*>(cell)); // the cell where it is, to be marked in place
        picture = CellBlock::create(cells.size());
        for (RowCell* cell : cells)
            picture->pushPicture(RowCell{cell->first, g_lstCellValues->copyOf(cell->second)});
        CellBlock::release(below);
        picture->makePicture(block->visible());
        return picture; // not kept: a later copy would have to compare every cell
    }
    picture = CellBlock::create(entries.size(), below, CellBlock::Link::Frozen);
    CellBlock::release(below);
    for (RowCell* entry : entries)
        picture->pushPicture(RowCell{
            entry->first, entry->second.isTombstone() ? CellRef::tombstone() : g_lstCellValues->copyOf(entry->second)});
    picture->makePicture(block->visible());
    if (!block->extensions())
        block->keepPicture(picture);
    return picture;
}

bool pictureHolds(CellBlock& block, const CellBlock& picture)
{
    if (block.extensions() || picture.size() != block.size())
        return false;
    CellBlock* base = block.base();
    if (!base) {
        if (picture.base())
            return false;
    } else if (block.link() == CellBlock::Link::Frozen) {
        if (picture.base() != base)
            return false;
    } else {
        CellBlock* kept = base->isPicture() ? base : base->keptPicture();
        if (!kept || picture.base() != kept || (kept != base && !pictureHolds(*base, *kept)))
            return false;
    }
    for (std::size_t i = 0; i < block.size(); ++i) {
        const RowCell& now = block.data()[i];
        const RowCell& then = picture.data()[i];
        if (!(now.first == then.first))
            return false;
        if (now.second.isTombstone() || then.second.isTombstone() || !now.second || !then.second) {
            if (!(now.second == then.second))
                return false;
        } else if (g_lstCellValues->valueNumber(now.second) != g_lstCellValues->valueNumber(then.second)) {
            return false;
        }
    }
    return true;
}

} // namespace

namespace {

// A deep copy of a row made of a deep copy gathers what the row holds over its first frozen picture into a block of
// its own over that picture when there is at most this much of it: the copy then searches two blocks, not one for
// each generation of copies its row stands at the end of.
constexpr std::size_t kMaxGathered = 24;

// What a row holds over its first frozen picture: the topmost entry of each tag, tombstones among them, in tag order.
struct Gathered {
    std::array<RowCell*, kMaxGathered> cells;
    std::size_t size = 0;
    CellBlock* picture = nullptr; // the base of the first block below that reaches its base frozen
};

// What a row over `top` holds over its first frozen picture; nothing when that is more than kMaxGathered entries or
// no block reaches a frozen picture.
std::optional<Gathered> gatherOverPicture(CellBlock* top)
{
    struct Entry {
        RowCell* cell;
        std::size_t level; // 0 for the top block
    };
    std::array<Entry, kMaxGathered> all;
    std::size_t count = 0;
    const auto take = [&all, &count](RowCell* first, std::size_t size, std::size_t level) {
        if (count + size > kMaxGathered)
            return false;
        for (std::size_t i = 0; i < size; ++i)
            all[count++] = {first + i, level};
        return true;
    };
    std::size_t level = 0;
    CellBlock* b = top;
    for (;; b = b->base(), ++level) {
        if (!b)
            return std::nullopt;
        if (!take(b->data(), b->size(), level))
            return std::nullopt;
        for (auto* e = b->extensions(); e; e = e->next)
            if (!take(e->data(), e->size, level))
                return std::nullopt;
        if (b->link() == CellBlock::Link::Frozen)
            break;
    }
    std::sort(all.begin(), all.begin() + count, [](const Entry& x, const Entry& y) {
        const int order = compareTags(*x.cell, y.cell->first);
        return order < 0 || (order == 0 && x.level < y.level);
    });
    Gathered gathered;
    gathered.picture = b->base();
    for (std::size_t i = 0; i < count; ++i)
        if (gathered.size == 0 || !(gathered.cells[gathered.size - 1]->first == all[i].cell->first))
            gathered.cells[gathered.size++] = all[i].cell;
    return gathered;
}

} // namespace

_mapColumnPCell _mapColumnPCell::deepCopy() const
{
    _mapColumnPCell copy(m_nRow, m_strSheet);
    if (empty())
        return copy;
    if (const std::optional<Gathered> gathered = gatherOverPicture(m_cells)) {
        CellBlock* block =
            CellBlock::create(gathered->size + kRoomForOwnTags, gathered->picture, CellBlock::Link::Frozen);
        for (std::size_t i = 0; i < gathered->size; ++i) {
            RowCell* entry = gathered->cells[i];
            const CellRef ref =
                entry->second.isTombstone() ? CellRef::tombstone() : g_lstCellValues->copyOf(entry->second);
            block->insert(block->size(), RowCell{entry->first, ref});
        }
        block->m_visible = static_cast<std::uint16_t>(size());
        copy.m_cells = block;
        return copy;
    }
    CellBlock* picture = freeze(m_cells);
    copy.m_cells = CellBlock::create(kRoomForOwnTags, picture, CellBlock::Link::Frozen);
    CellBlock::release(picture);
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
        // for a deep copy's cell still in its picture, made the deep copy's own).
        const CellRef slot = shareCell(tag);
        flat->insert(flat->size(), RowCell{tag, slot});
    }
    flat->m_visible = static_cast<std::uint16_t>(tags.size());
    CellBlock::release(m_cells);
    m_cells = flat;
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
