#include "kernel/CellSnapshot.h"

#include "kernel/Invariant.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace pellimor {

namespace {

// A deep copy mostly writes a value or two of its own: room for them up front (most copies are kept to the end of the
// run, and room they never use is a large share of their memory).
constexpr std::size_t kRoomForOwnTags = 2;
// A deep copy of a row made of a deep copy gathers what the row holds over its first snapshot into a block of its own
// over that snapshot when there is at most this much of it: the copy then searches two blocks, not one for each
// generation of copies its row stands at the end of.
constexpr std::size_t kMaxGathered = 24;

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
                  [](const RowCell* a, const RowCell* b) { return compareTags(a->first, b->first) < 0; });
    return entries;
}

// True when `snapshot` still shows what `block` shows: its entries reach the same values, over the same snapshot of
// what lies below.
bool snapshotHolds(CellBlock& block, const CellBlock& snapshot)
{
    if (block.extensions() || snapshot.size() != block.size())
        return false;
    CellBlock* base = block.base();
    if (!base) {
        if (snapshot.base())
            return false;
    } else if (block.link() == CellBlock::Link::Snapshot) {
        if (snapshot.base() != base)
            return false;
    } else {
        CellBlock* kept = base->isSnapshot() ? base : base->keptSnapshot();
        if (!kept || snapshot.base() != kept || (kept != base && !snapshotHolds(*base, *kept)))
            return false;
    }
    for (std::size_t i = 0; i < block.size(); ++i) {
        const RowCell& now = block.data()[i];
        const RowCell& then = snapshot.data()[i];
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

// What a row holds over its first snapshot: the topmost entry of each tag, tombstones among them, in tag order.
struct Gathered {
    std::array<RowCell*, kMaxGathered> cells;
    std::size_t size = 0;
    CellBlock* snapshot = nullptr; // the base of the first block below that stands over a snapshot
};

// What a row over `top` holds over its first snapshot; nothing when that is more than kMaxGathered entries or no
// block stands over a snapshot.
std::optional<Gathered> gatherOverSnapshot(CellBlock* top)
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
        if (b->link() == CellBlock::Link::Snapshot)
            break;
    }
    std::sort(all.begin(), all.begin() + count, [](const Entry& x, const Entry& y) {
        const int order = compareTags(x.cell->first, y.cell->first);
        return order < 0 || (order == 0 && x.level < y.level);
    });
    Gathered gathered;
    gathered.snapshot = b->base();
    for (std::size_t i = 0; i < count; ++i)
        if (gathered.size == 0 || !(gathered.cells[gathered.size - 1]->first == all[i].cell->first))
            gathered.cells[gathered.size++] = all[i].cell;
    return gathered;
}

} // namespace

// Every value the snapshot shows is marked copy-on-write where it is (writes make new values), so the snapshot never
// changes.
CellBlock* takeSnapshot(CellBlock* block)
{
    if (block->isSnapshot()) {
        CellBlock::retain(block);
        return block;
    }
    if (CellBlock* kept = block->keptSnapshot(); kept && snapshotHolds(*block, *kept)) {
        CellBlock::retain(kept);
        return kept;
    }
    if (block->size() == 0 && !block->extensions() && block->base()) {
        // Nothing of its own: the snapshot of what lies below shows all it shows.
        if (block->link() == CellBlock::Link::Snapshot) {
            CellBlock::retain(block->base());
            return block->base();
        }
        return takeSnapshot(block->base());
    }
    CellBlock* below = nullptr;
    if (CellBlock* base = block->base()) {
        if (block->link() == CellBlock::Link::Snapshot) {
            below = base;
            CellBlock::retain(below);
        } else {
            below = takeSnapshot(base);
        }
    }
    const std::vector<RowCell*> entries = sortedEntries(*block);
    CellBlock* snapshot;
    if (below && below->depth() + 1 > CellBlock::kMaxDepth) {
        // Too deep to look through: one block with every cell the row sees.
        std::vector<RowCell*> cells;
        cells.reserve(block->visible());
        for (RowCell* cell = nextVisible(block, std::nullopt, true); cell;
             cell = nextVisible(block, std::string_view(cell->first), false))
            cells.push_back(cell); // the cell where it is, to be marked in place
        snapshot = CellBlock::create(cells.size());
        for (RowCell* cell : cells)
            snapshot->pushSnapshot(RowCell{cell->first, g_lstCellValues->copyOnWrite(cell->second)});
        CellBlock::release(below);
        snapshot->sealSnapshot(block->visible());
        return snapshot; // not kept: a later copy would have to compare every cell
    }
    snapshot = CellBlock::create(entries.size(), below, CellBlock::Link::Snapshot);
    CellBlock::release(below);
    for (RowCell* entry : entries)
        snapshot->pushSnapshot(RowCell{entry->first, entry->second.isTombstone()
                                                         ? CellRef::tombstone()
                                                         : g_lstCellValues->copyOnWrite(entry->second)});
    snapshot->sealSnapshot(block->visible());
    if (!block->extensions())
        block->keepSnapshot(snapshot);
    return snapshot;
}

CellBlock* deepCopyBlocks(CellBlock* top, std::size_t visible)
{
    if (const std::optional<Gathered> gathered = gatherOverSnapshot(top)) {
        CellBlock* block =
            CellBlock::create(gathered->size + kRoomForOwnTags, gathered->snapshot, CellBlock::Link::Snapshot);
        for (std::size_t i = 0; i < gathered->size; ++i) {
            RowCell* entry = gathered->cells[i];
            const CellRef ref =
                entry->second.isTombstone() ? CellRef::tombstone() : g_lstCellValues->copyOnWrite(entry->second);
            block->insert(block->size(), RowCell{entry->first, ref});
        }
        block->setVisible(visible);
        return block;
    }
    CellBlock* snapshot = takeSnapshot(top);
    CellBlock* block = CellBlock::create(kRoomForOwnTags, snapshot, CellBlock::Link::Snapshot);
    CellBlock::release(snapshot);
    return block;
}

std::string verifySnapshot(const CellBlock& snapshot)
{
#ifdef NDEBUG
    (void)snapshot;
    return {};
#else
    const auto broken = [](int number, const std::string& seen) { return invariantBroken("snapshot", number, seen); };
    if (!snapshot.isSnapshot())
        return broken(3, "a block taken for a snapshot is none");
    if (snapshot.extensions())
        return broken(1, "a snapshot has extensions");
    for (const RowCell* cell = snapshot.data(); cell != snapshot.data() + snapshot.size(); ++cell)
        if (!cell->second.isTombstone() && (!cell->second.isDirect() || g_lstCellValues->writesInPlace(cell->second)))
            return broken(1, "a write through " + std::string(cell->first) + " would land in the snapshot");
    if (const CellBlock* base = snapshot.base();
        base && (!base->isSnapshot() || snapshot.link() != CellBlock::Link::Snapshot))
        return broken(2, "a snapshot over a block that is none");
    return {};
#endif
}

} // namespace pellimor
