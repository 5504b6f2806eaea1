// One workbook row (or a row the program builds for itself): cells named by column tag, plus the number and the
// sheet of the row it stands for. The values live in the process-wide cell-value store (CellValueStore.h), which
// never moves a value; a row holds handles into it, so a copy of a row shares its values. The cells of a row sit in
// copy-on-write blocks (CellBlock.h) that rows share: a copy of a row shares its block, and a row that adds, drops or
// re-points a cell while others hold its block gets a small block of its own over the shared one. A deep copy holds
// only what it changes, over a snapshot of its row's cells taken when it was made (CellSnapshot.h).
//
// When a run ends the store is emptied while rows of the run may still be alive (a model kept until the process
// ends, the decoder's row maps until its reset): from then on no cell of those rows is read or written, they are only
// let go. Debug builds stop a program that reads one (CellValueStore.h, invariant 6).
//
// Threads. Rows, their blocks, the block memory and the cell-value store are used by one thread at a time, and
// nothing of them is locked or atomic: the run's worker thread makes, copies, changes and lets go of rows while the
// run lasts. Rows cross threads only where the threads are ordered by a thread's start or join: rows made at
// start-up on the main thread (the not-used row, the empty row) are read by worker threads started later; a run's
// thread is joined before the next one starts; a model kept until the process ends is never let go. A window that
// closes while its run is still busy ends the process without tearing anything down. Tag handles are the one
// exception: any thread may make one (RowTag.h).
//
// Invariants of a row (verify() checks 1 and 3, 2 through the invariant 4 of the row's blocks, and the invariants of
// the row's blocks and of the snapshots below them, in debug builds; 4 is kept by the changes below, and the tests
// guard it):
//   1. The row's own block is never a snapshot; the row sees each tag once, in tag order, and size() is the number of
//      cells it sees.
//   2. Every cell the row sees holds a handle on a value of the store's present fill (until the store is emptied;
//      after that the row is only let go).
//   3. The row's block has at most CellBlock::kMaxDepth blocks below it, one more when it is a deep copy's block over
//      its snapshot.
//   4. A row changes which cells a block holds (adds, drops, moves or re-points one) only while it holds that block
//      alone: where others hold it, the row first gets a block of its own over it, and a value a deep copy takes over
//      from its snapshot goes into an extension of the deep copy's block unless the row holds every block down to
//      that one alone (locate's `exclusive`). The rows sharing a block thus keep seeing every cell they saw, and an
//      iterator of theirs stays valid unless its own cell is written.
#pragma once

#include "kernel/CellBlock.h"
#include "kernel/CellValueStore.h"
#include "kernel/RowCellIterator.h"
#include "kernel/RowTag.h"
#include "platform/text/Variant.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pellimor {

struct stTagData;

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
    // one of the two rows writes it). No cell this row sees changes, though its blocks do: the values both rows now
    // hold are marked copy-on-write where they are, and the row's blocks keep the snapshots taken of them. Those
    // marks and snapshots belong to the blocks this row shares with its copies, as a shared pointer's count does,
    // so a const row changes them.
    _mapColumnPCell deepCopy() const;

    // What is broken of the invariants above, in this row, its blocks and the snapshots below them, or empty; debug
    // builds only (release builds check nothing).
    std::string verify() const;

    // ---- numeric reads (they never throw; a value that is not a number is a row error of this row) ----

    // A copy of the value behind a cell; an empty value for nullptr.
    static Variant cellValue(CellRef cell);
    // The cell as a number; an absent cell reads as 0 without error. A value that is not a number gives 0, sets
    // *ok to false (it is set true on entry) and records "Некорректное число = <...>." against the row.
    double getNumber(std::string_view tag, bool* ok = nullptr) const;
    // The cell as getNumber reads it, for an int: numbers a row gives for addresses and counts. A fraction or a
    // value past the range of int (or not finite) is no number for it, as getInt32 says below: it is never cut to
    // its whole part or held at an end of the range, where it would read as a number the workbook does not hold.
    int getInteger(std::string_view tag, bool* ok = nullptr) const;
    // The cell as getInteger reads it, but nullopt for a number no int holds: a look-up by such a number (a device
    // by its address) finds nothing, and a check skips the messages that would quote it. Silent for that number
    // unless `report` is set (then it is recorded as getInteger records it), since one reader of the cell reports
    // it and the others only look. A text that is no number is reported and reads as 0, as getNumber has it.
    std::optional<int> lookupInteger(std::string_view tag, bool report = false) const;
    // The cell as an integer field of [lowest, highest] takes it: getNumber's value when it is a whole number (an
    // absent cell reads as 0). A value the field cannot hold (a fraction, past its range, or not finite) is no
    // number for it: recorded as "Некорректное число = <...>." against the row like a text that is no number, *ok
    // set to false, nothing. Where nothing may be written that a field would cut, round or wrap.
    std::optional<std::int64_t> getWholeNumber(std::string_view tag, std::int64_t lowest, std::int64_t highest,
                                               bool* ok = nullptr) const;
    // The same for a signed and an unsigned 32-bit field, 0 for a value the field cannot hold.
    std::int32_t getInt32(std::string_view tag, bool* ok = nullptr) const;
    std::uint32_t getUInt32(std::string_view tag, bool* ok = nullptr) const;
    // The cell as a quantity of whole units whose fraction the rules cut off (a period in whole seconds):
    // getNumber's value truncated toward zero. A value no int holds is refused as getInt32 refuses it.
    std::int32_t getTruncatedInt32(std::string_view tag, bool* ok = nullptr) const;
    // The cell as a number; `fallback` for an absent cell (silently) or one that is not a number (with the error).
    double getNumberOr(std::string_view tag, double fallback) const;
    // True when the cell is present, its text is not empty and it converts to a number; a cell that does not
    // convert is recorded as a row error only when `report` is set.
    bool isNumber(std::string_view tag, bool report) const;
    // The same for a cell of this row already found (end() for an absent one).
    bool isNumber(const_iterator cell, bool report) const;
    // A cell of this row already found (end() for an absent one), as a field of a written table takes it: nullopt,
    // silently, for an absent or empty cell; for one that holds no finite number, or (heldWholeNumber) no whole
    // number of [lowest, highest], nullopt after "Некорректное число = <...>." is recorded against the row.
    std::optional<double> heldNumber(const_iterator cell) const;
    std::optional<std::int64_t> heldWholeNumber(const_iterator cell, std::int64_t lowest, std::int64_t highest) const;

    std::int32_t m_nRow = -1; // 1-based sheet row; -1 for no sheet row
    RowTag m_strSheet;        // the sheet's name in the workbook (kept once, as tags are); empty for no sheet row

private:
    // The invariant tests reach, through it, the state that no operation of the row can break.
    friend struct KernelTestPeer;

    // Where a tag's cell is, as the row sees it.
    struct Place {
        RowCell* cell = nullptr;    // the entry; nullptr when the row lacks the tag
        CellBlock* owner = nullptr; // for a cell of a snapshot: the deep copy's block over it, which would own
                                    // the cell's value once written; nullptr for a cell written where it is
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
    // Makes `cell` of a snapshot a cell of `owner`, with `value`.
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
