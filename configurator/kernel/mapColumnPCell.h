// One workbook row (or a row the program builds for itself): cells named by column tag, plus the number and the
// sheet of the row it stands for. The values live in the process-wide cell-value store, which never moves an
// element; a row holds handles into it, so a copy of a row shares its values. The cells of a row (tag and handle,
// sorted by tag; the tag a handle to the process's one copy of its text) sit in blocks that rows share: a copy of a
// row shares its block, and a row that adds, drops or re-points a cell while others hold its block gets a small block
// of its own over the shared one. A deep copy holds only what it changes, over a frozen picture of its row's cells
// taken when it was made. The store is emptied when a run ends, so no row outlives its run.
#pragma once

#include "kernel/RowTag.h"
#include "platform/text/Variant.h"

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellimor {

using Variant = platform::text::Variant;
struct stTagData;

// Where a cell's value lives. A value is stored once in the cell-value store; a cell reaches it either through a
// slot of the store, which every row sharing the cell points at (plain copies of a row share their cells and see
// every value written through them), or, in a deep copy, directly: a deep copy starts with its row's stored values
// and takes a value of its own only when one of the two rows writes it (copy on write). A deep copy thus costs its
// block of cells and nothing per value; its cells get slots only when a plain copy of it goes its own way.
class CellSlot {
public:
    // The value's number in the store.
    std::uint32_t value() const { return m_bits >> 1; }
    // True when nothing else points at the value: it may be overwritten in place.
    bool exclusive() const { return (m_bits & kShared) == 0; }
    void point(std::uint32_t value, bool exclusive) { m_bits = value << 1 | (exclusive ? 0 : kShared); }

private:
    friend class CellRef;
    static constexpr std::uint32_t kShared = 1;
    std::uint32_t m_bits = 0; // the value's number, shifted, with the low bit set when the value is shared
};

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

private:
    friend class CellValueStore;
    friend class CellBlock;
    friend class _mapColumnPCell;

    // A slot's handle holds the slot's number plus one, shifted past the two mark bits; a direct handle (a deep
    // copy's cell, no slot) holds the value's number and the marks.
    static constexpr std::uint32_t kDirect = 1, kShared = 2;
    // The mark of a tag dropped from a row whose block stands over one that holds it (no slot's handle and no
    // direct handle has these bits).
    static constexpr std::uint32_t kTombstone = kShared;
    bool isDirect() const { return (m_bits & kDirect) != 0; }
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

// The cell-value store: appends never move what is already there; values and slots are only dropped all at once.
// Both sit in blocks of many, so a run's millions of cells cost a few thousand allocations, not one each; cells name
// them by number. The values that many cells hold alike (numbers, flags, short texts) are stored once for as long as
// they keep coming: a cell given such a value reaches the one stored, marked shared, so that a write through any
// cell makes it a value of its own.
class CellValueStore {
public:
    // Stores a value in a slot of its own; the slot lives until the store is emptied.
    CellRef append(Variant value);
    // Stores a value for a cell that reaches it directly (no slot).
    CellRef appendDirect(Variant value);
    // A direct handle on the value of `cell` for a deep copy; neither handle overwrites that value from now on
    // (`cell` is marked so in place).
    CellRef copyOf(CellRef& cell);
    // Gives a direct handle a slot (in place): rows that share the cell from now on share the slot.
    void giveSlot(CellRef& cell);
    // Writes the cell's value: in place when nothing else points at it, else into a value of its own (a slot is
    // pointed at it, a direct handle changed in place).
    void write(CellRef& cell, Variant value);
    // A slot of its own pointing at the value a direct handle reaches; the value is left unwritten by both.
    CellRef slotSharing(CellRef direct);
    // The number of the value a handle reaches (direct or through its slot); 0 for a handle on nothing.
    std::uint32_t valueNumber(CellRef cell);
    // Drops every value and slot and gives the memory back.
    void clear();
    // How many slots the store holds.
    std::size_t size() const { return m_slots.size(); }
    // How many values the store holds (deep copies share theirs until written).
    std::size_t values() const { return m_values.size(); }

    Variant& valueAt(std::uint32_t index) { return m_values[index]; }
    CellSlot& slotAt(std::uint32_t index) { return m_slots[index]; }

private:
    template <class T> class Blocks {
    public:
        // A new item and its number; std::length_error past the numbers a handle can hold.
        std::uint32_t append();
        T& operator[](std::uint32_t index) { return m_blocks[index >> kBlockBits][index & (kBlockItems - 1)]; }
        void clear()
        {
            m_blocks.clear();
            m_blocks.shrink_to_fit();
            m_size = 0;
        }
        std::size_t size() const { return m_size; }

    private:
        static constexpr unsigned kBlockBits = 12;
        static constexpr std::size_t kBlockItems = std::size_t(1) << kBlockBits;
        std::vector<std::unique_ptr<T[]>> m_blocks;
        std::size_t m_size = 0;
    };

    // The value's number, stored anew or, for a value many cells hold alike, the one stored before (then
    // `exclusive` is false: no cell may overwrite it in place).
    std::uint32_t store(Variant&& value, bool& exclusive);

    Blocks<Variant> m_values;
    Blocks<CellSlot> m_slots;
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

// One cell of a row: its tag and where its value lives. Named like a map's element, so that rows read like the
// maps they used to be (it->first, it->second, structured bindings).
struct RowCell {
    RowTag first;   // the tag
    CellRef second; // the value in the cell-value store
};

// A tag searched for among the cells of blocks: its text, the words that order it, its mark and, searched for by
// handle, the handle's number (a cell of the same handle is the tag without a look at the texts).
struct TagKey {
    static constexpr std::uint32_t kNoHandle = 0xffffffffU;
    explicit TagKey(std::string_view tag) : text(tag), order(rowtag::orderOf(tag)), mark(rowtag::markOf(tag)) {}
    explicit TagKey(const RowTag& tag) : TagKey(tag.entry(), tag.id()) {}
    TagKey(const rowtag::Entry& entry, std::uint32_t handle)
        : text(entry.data, entry.size), order(entry.order), mark(entry.mark), id(handle)
    {
    }
    std::string_view text;
    rowtag::Order order;
    std::uint32_t mark;
    std::uint32_t id = kNoHandle;
};

// The cells of a row in one allocation, with their count and the number of rows and blocks that hold them.
//
// A block may stand over another one, its base, and then holds only what differs from it: cells of its own (which
// hide the base's cells of the same tags) and the marks of tags dropped (tombstones). A row sees the cells of its
// block and, through it, of every block below. The base is reached one of two ways:
// - live: the block was made for a row that went its own way from rows sharing the base (it added, dropped or
//   re-pointed a cell). The base's cells are still the row's cells: a value written into one of them is written in
//   the base, where every row sharing it sees it.
// - frozen: the block is a deep copy, and its base a frozen picture of the copied row's cells at that moment, which
//   never changes. A value the deep copy writes into one of those cells becomes a cell of the deep copy's block, so
//   that the deep copy and the rows sharing its block see it, and nothing else does. A deep copy of a row that is
//   itself a deep copy with few cells of its own starts with those cells (their values left unwritten by both rows
//   from then on) over the picture that row stands on, so that copies of copies do not stand on ever more blocks.
// Blocks are shared until a row changes its cells while others hold its block. A block that is shared, or is the
// base of another, never has its cells moved or dropped: a cell it must gain then (a deep copy's own value, written
// by one of the rows sharing it) goes into an extension that never moves either, so that every pointer into a
// block stays good while any row holds it.
class CellBlock {
public:
    enum class Link : std::uint8_t { None, Live, Frozen };

    // A block of no cells with room for `capacity`, held by one row, over `base` (held from now on) or over nothing.
    static CellBlock* create(std::size_t capacity, CellBlock* base = nullptr, Link link = Link::None);
    // One more row or block holds the block.
    static void retain(CellBlock* block)
    {
        if (block)
            block->m_refs.fetch_add(1, std::memory_order_relaxed);
    }
    // One less holds the block; the last one frees it, and lets go of its base.
    static void release(CellBlock* block);

    RowCell* data() { return reinterpret_cast<RowCell*>(this + 1); }
    const RowCell* data() const { return reinterpret_cast<const RowCell*>(this + 1); }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    // True when others hold the block too (rows, or blocks standing over it).
    bool shared() const { return m_refs.load(std::memory_order_acquire) > 1; }
    CellBlock* base() const { return m_base; }
    Link link() const { return static_cast<Link>(m_flags & kLinkBits); }
    // How many blocks lie below this one.
    std::size_t depth() const { return m_depth; }
    // How many cells a row holding this block sees.
    std::size_t visible() const { return m_visible; }

    // This block's own entry for the tag (a cell or a tombstone), or nullptr.
    RowCell* findOwn(const TagKey& tag);
    RowCell* findOwn(const RowTag& tag) { return findOwn(TagKey(tag)); }
    // The place of the first own sorted entry not before `tag`.
    std::size_t lowerBound(const TagKey& tag) const;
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

    // ---- frozen pictures ----
    bool isPicture() const { return (m_flags & kPicture) != 0; }
    // The picture last taken of this block, if any.
    CellBlock* keptPicture() const { return m_aux ? m_aux->snapshot : nullptr; }
    // Keeps `picture` as the one last taken of this block (held from now on).
    void keepPicture(CellBlock* picture);
    // While a picture is made: its next entry, in tag order.
    void pushPicture(const RowCell& cell)
    {
        data()[m_size++] = cell;
        m_tags |= tagMark(cell.first);
    }
    // The picture is complete and shows `visible` cells; it never changes again.
    void makePicture(std::size_t visible)
    {
        m_visible = static_cast<std::uint16_t>(visible);
        m_flags |= kPicture;
    }
    // Takes the entries, base and extensions of `from`, a block held once, which keeps none of them; this block
    // is new and has room for them.
    void assignFrom(CellBlock& from);

private:
    friend class _mapColumnPCell;
    // What only some blocks need: the frozen picture last taken of the block, and its extensions.
    struct Aux {
        CellBlock* snapshot = nullptr;
        Extension* extensions = nullptr;
    };

    CellBlock(std::uint16_t capacity, CellBlock* base, Link link);

    // For a block held once, within its capacity.
    void insert(std::size_t index, const RowCell& cell);
    void erase(std::size_t index);
    // Adds an entry that moves no other: into the sorted cells when the block is held by the calling row alone
    // (and has room), else into an extension.
    void append(const RowCell& cell, bool exclusive);
    Aux& aux();

    std::atomic<std::uint32_t> m_refs{1};
    std::uint16_t m_size = 0;
    std::uint16_t m_capacity;
    std::uint16_t m_visible = 0;
    // How the base is reached, and whether the block is a frozen picture of a row's cells (never changed) and has
    // extensions.
    static constexpr std::uint8_t kLinkBits = 3, kPicture = 4, kExtended = 8;
    std::uint8_t m_flags;
    std::uint8_t m_depth;
    std::uint32_t m_tags = 0; // the marks of the tags of its entries
    CellBlock* m_base;
    Aux* m_aux = nullptr; // rounds the header to 32 bytes, where the cells follow
};

// A row's cells in tag order, as the row sees them through its blocks: read-only; any change goes through the row.
class RowCellIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = RowCell;
    using difference_type = std::ptrdiff_t;
    using pointer = const RowCell*;
    using reference = const RowCell&;

    RowCellIterator() = default;
    RowCellIterator(const CellBlock* top, const RowCell* cell) : m_top(top), m_cell(cell) {}

    reference operator*() const
    {
        assert(seen() && "an iterator kept across a change to the cells it walks");
        return *m_cell;
    }
    pointer operator->() const
    {
        assert(seen() && "an iterator kept across a change to the cells it walks");
        return m_cell;
    }
    RowCellIterator& operator++();
    RowCellIterator operator++(int)
    {
        RowCellIterator before = *this;
        ++*this;
        return before;
    }
    // Iterators of one row compare by the cell they stand at; every end compares equal.
    friend bool operator==(const RowCellIterator& a, const RowCellIterator& b) { return a.m_cell == b.m_cell; }

private:
    // True when the cell is still the one the row sees for its tag (debug builds check every use).
    bool seen() const;

    const CellBlock* m_top = nullptr;
    const RowCell* m_cell = nullptr; // nullptr at the end
};

// Tags compare as exact text (case-sensitive); the vocabulary's codes are lower-case. The map-like interface walks
// the cells in tag order; iterators are read-only, and any change to the cells or their values goes through the
// members below. An iterator or reference is valid until the next change to the cells of this row.
class _mapColumnPCell {
public:
    using const_iterator = RowCellIterator;
    using iterator = const_iterator;
    using value_type = RowCell;
    using size_type = std::size_t;

    // A row without cells that stands for no sheet row (row number -1, no sheet name).
    _mapColumnPCell() = default;
    // A row without cells for the given sheet row.
    _mapColumnPCell(std::int32_t row, std::string_view sheet) : m_nRow(row), m_strSheet(sheet) {}
    _mapColumnPCell(std::int32_t row, RowTag sheet) : m_nRow(row), m_strSheet(sheet) {}
    // A copy shares the cells (see the file comment).
    _mapColumnPCell(const _mapColumnPCell& other)
        : m_nRow(other.m_nRow), m_strSheet(other.m_strSheet), m_cells(other.m_cells)
    {
        CellBlock::retain(m_cells);
    }
    _mapColumnPCell(_mapColumnPCell&& other) noexcept
        : m_nRow(other.m_nRow), m_strSheet(other.m_strSheet), m_cells(std::exchange(other.m_cells, nullptr))
    {
    }
    _mapColumnPCell& operator=(const _mapColumnPCell& other)
    {
        CellBlock::retain(other.m_cells);
        CellBlock::release(m_cells);
        m_nRow = other.m_nRow;
        m_strSheet = other.m_strSheet;
        m_cells = other.m_cells;
        return *this;
    }
    _mapColumnPCell& operator=(_mapColumnPCell&& other) noexcept
    {
        if (this != &other) {
            CellBlock::release(m_cells);
            m_nRow = other.m_nRow;
            m_strSheet = other.m_strSheet;
            m_cells = std::exchange(other.m_cells, nullptr);
        }
        return *this;
    }
    ~_mapColumnPCell() { CellBlock::release(m_cells); }

    // ---- the cells, in tag order ----

    const_iterator begin() const;
    const_iterator end() const { return const_iterator(m_cells, nullptr); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    std::size_t size() const { return m_cells ? m_cells->visible() : 0; }
    bool empty() const { return size() == 0; }
    // The tag's cell, or end().
    const_iterator find(std::string_view tag) const;
    const_iterator find(const RowTag& tag) const;
    // The first cell whose tag is not before `tag`.
    const_iterator lower_bound(std::string_view tag) const;
    const_iterator lower_bound(const RowTag& tag) const;
    std::size_t count(std::string_view tag) const { return find(tag) != end() ? 1 : 0; }
    bool contains(std::string_view tag) const { return find(tag) != end(); }
    // The tag's value; std::out_of_range for a tag the row lacks.
    const Variant* at(std::string_view tag) const;

    // ---- changes to the cells of this row only (copies keep theirs) ----

    // `value` is a handle from the store's append or from a row's shareCell; the rows then share the value. A handle
    // read straight off another row's cell may reach its value without a slot and cannot be shared: debug builds
    // stop on it; elsewhere it gets a slot of its own, which the two rows do not keep in step.
    // Adds the cell sharing `value` unless the row has the tag already; the cell and whether it was added.
    std::pair<const_iterator, bool> emplace(std::string_view tag, CellRef value);
    std::pair<const_iterator, bool> emplace(const RowTag& tag, CellRef value);
    // Points the tag's cell at `value`, adding the cell when the row lacks it.
    void insert_or_assign(std::string_view tag, CellRef value);
    void insert_or_assign(const RowTag& tag, CellRef value);
    // Drops the tag's cell; how many were dropped (0 or 1).
    std::size_t erase(std::string_view tag);
    // Drops the cell and returns the one after it.
    const_iterator erase(const_iterator cell);
    void clear()
    {
        CellBlock::release(m_cells);
        m_cells = nullptr;
    }

    // The tag's cell as a handle another row may take (emplace, insert_or_assign) to share the value with this row
    // and its copies; null for a tag the row lacks.
    CellRef shareCell(std::string_view tag);

    // Overwrites the tag's value in place (every row sharing it sees the change) or, for a tag the row lacks,
    // appends the value to the store and adds the cell. An empty tag is ignored.
    void setValue(std::string_view tag, Variant value);
    void setValue(const RowTag& tag, Variant value);

    // The cell's value as text; empty text for a tag the row lacks. A value without a text form (Null, an error
    // value) raises platform::text::VariantConversionError: test values you did not write with isTextVariant.
    std::string getText(std::string_view tag) const;
    // The same, keyed by the tag's name (its column number plays no part).
    std::string getTagText(const stTagData& tag) const;

    // Same row number and sheet, no cells.
    _mapColumnPCell emptyCopy() const;
    // Same row number and sheet, with every value of this row: shares nothing with it (a value is copied only when
    // one of the two rows writes it).
    _mapColumnPCell deepCopy() const;

    // ---- numeric reads (they never throw; a value that is not a number is a row error of this row) ----

    // A copy of the value behind a cell; an empty value for nullptr.
    static Variant cellValue(CellRef cell);
    // The cell as a number; an absent cell reads as 0 without error. A value that is not a number gives 0, sets
    // *ok to false (it is set true on entry) and records "Некорректное число = <...>." against the row.
    double getNumber(std::string_view tag, bool* ok = nullptr) const;
    // The cell as getNumber reads it, truncated toward zero and held to the range of int (a value past it reads as
    // the nearest end, one that is not finite as 0): numbers a row gives for addresses and counts, however large.
    int getInteger(std::string_view tag, bool* ok = nullptr) const;
    // The cell as an integer field of [lowest, highest] takes it: getNumber's value truncated toward zero (an
    // absent cell reads as 0). A value the field cannot hold (past its range, or not finite) is no number for it:
    // recorded as "Некорректное число = <...>." against the row like a text that is no number, *ok set to false,
    // nothing. Where nothing may be written that a field would cut or wrap.
    std::optional<std::int64_t> getWholeNumber(std::string_view tag, std::int64_t lowest, std::int64_t highest,
                                               bool* ok = nullptr) const;
    // The same for a signed and an unsigned 32-bit field, 0 for a value the field cannot hold.
    std::int32_t getInt32(std::string_view tag, bool* ok = nullptr) const;
    std::uint32_t getUInt32(std::string_view tag, bool* ok = nullptr) const;
    // The cell as a number; `fallback` for an absent cell (silently) or one that is not a number (with the error).
    double getNumberOr(std::string_view tag, double fallback) const;
    // True when the cell is present, its text is not empty and it converts to a number; a cell that does not
    // convert is recorded as a row error only when `report` is set.
    bool isNumber(std::string_view tag, bool report) const;
    // The same for a cell of this row already found (end() for an absent one).
    bool isNumber(const_iterator cell, bool report) const;

    std::int32_t m_nRow = -1; // 1-based sheet row; -1 for no sheet row
    RowTag m_strSheet;        // the sheet's name in the workbook (kept once, as tags are); empty for no sheet row

private:
    friend class RowCellIterator;
    // Where a tag's cell is, as the row sees it.
    struct Place {
        RowCell* cell = nullptr;    // the entry; nullptr when the row lacks the tag
        CellBlock* owner = nullptr; // for a cell of a frozen picture: the deep copy's block that would own the
                                    // cell's value once written; nullptr for a cell written where it is
        bool exclusive = false;     // nothing but this row reaches `owner`
    };
    template <class Tag> Place locate(const Tag& tag) const;
    // The row's block, held by this row alone: a shared one gets a block of this row's own over it first.
    CellBlock& ownBlock();
    // Adds a cell of this row's own block, in tag order; the tag is not among its own entries.
    const RowCell* addOwn(const RowTag& tag, CellRef value);
    // Gives the row a new value for a tag it lacks.
    template <class Tag> const_iterator addCell(const Tag& tag, CellRef value);
    template <class Tag> std::pair<const_iterator, bool> emplaceTag(const Tag& tag, CellRef value);
    template <class Tag> void insertOrAssignTag(const Tag& tag, CellRef value);
    template <class Tag> void setValueTag(const Tag& tag, Variant value);
    // Makes `cell` of a frozen picture a cell of `owner`, with `value`.
    void takeOver(CellBlock* owner, bool exclusive, const RowCell& cell, CellRef value);
    // Replaces the row's blocks by one block holding every cell it sees, each reaching its value as before (through
    // a slot where other rows reach it too).
    void flatten();
    void reportBadNumber(const Variant& value) const;
    // A handle another row's cell gave emplace or insert_or_assign, made fit to be held by a cell of this row.
    static void adoptHandle(CellRef& value);

    CellBlock* m_cells = nullptr; // null for a row without cells
};

// True when the value has a text form (Empty and texts do; Null and error values do not).
bool isTextVariant(const Variant& value);
// The text of a cell that holds a value: one with a text form that is neither empty nor exactly "NULL"; nullopt for
// any other cell (Empty, Null, an error value, "", "NULL"). The value is converted once.
std::optional<std::string> heldText(const Variant& value);

// The row that stands for a sheet row marked not used; readers recognise it by address, not by content.
extern const _mapColumnPCell g_rowNotUsed;

} // namespace pellimor
