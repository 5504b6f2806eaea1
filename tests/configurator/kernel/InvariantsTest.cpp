// Every invariant that a verify() of the kernel checks, broken once: verify() names the structure and the invariant's
// number as Invariant.h writes them, with what it saw. The state is reached through the structure's own operations
// (misused) where they can reach it, through KernelTestPeer where no operation can. Debug builds only: release
// builds check nothing.
#include "kernel/BlockMemory.h"
#include "kernel/CellBlock.h"
#include "kernel/CellSnapshot.h"
#include "kernel/CellValueStore.h"
#include "kernel/Invariant.h"
#include "kernel/RowTag.h"
#include "kernel/RowTagOrder.h"
#include "kernel/mapColumnPCell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellimor {

// The state of the kernel's structures that no operation of theirs can break.
struct KernelTestPeer {
    // Both pool accessors return references, so a case can spoil the private field in place and
    // put it back through the same reference.
    static std::vector<std::byte*>& slabs(SlabPool& pool) { return pool.m_slabs; }
    static std::byte*& next(SlabPool& pool) { return pool.m_next; }

    // Adds room for kChunkItems values without giving out a number, so the chunks and the numbers
    // disagree while no value is touched.
    static void addValueChunk(CellValueStore& store)
    {
        store.m_values.m_chunks.push_back(std::make_unique<Variant[]>(CellValueStore::kChunkItems));
    }
    // Moves only the number at which the slots begin, so a case can reach the limit on numbers
    // without storing that many values.
    static void numberSlotsFrom(CellValueStore& store, std::uint32_t first) { store.m_slots.m_first = first; }
    static std::vector<std::uint64_t>& alike(CellValueStore& store) { return store.m_alike; }
    // Lets a case pair any value number with the exclusive flag, a combination that the append
    // operations need not give out.
    static CellRef directHandle(std::uint32_t value, bool exclusive) { return CellRef::directTo(value, exclusive); }

    static std::uint16_t& capacity(CellBlock& block) { return block.m_capacity; }
    static std::uint8_t& depth(CellBlock& block) { return block.m_depth; }
    // Changes the kExtended bit alone and keeps the other flags. The cast is there because | and &
    // promote the 8-bit flags to int.
    static void markExtended(CellBlock& block, bool extended)
    {
        block.m_flags = static_cast<std::uint8_t>(extended ? block.m_flags | CellBlock::kExtended
                                                           : block.m_flags & ~CellBlock::kExtended);
    }

    // Gives the row's own block pointer by reference, to reach the present block or to install
    // another. A case that installs a block does not release it, since its hold passes to the row.
    static CellBlock*& cells(_mapColumnPCell& row) { return row.m_cells; }
};

} // namespace pellimor

using namespace pellimor;
using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::StartsWith;

namespace {

// A case: what is broken, a run that breaks it and gives what verify() reports, and how the report begins and ends.
struct BrokenInvariant {
    const char* what;
    // Runs inside expectReported, not when the table is built, so whatever a case captures by
    // reference must outlive that call.
    std::function<std::string()> verifyBroken;
    std::string begins;
    // Set only where the middle of a report varies, such as a handle's number, so that the test
    // does not depend on it.
    std::string ends = "";
};

// Uses EXPECT_THAT and not an assertion that returns, so one case that reports the wrong text does
// not hide the results of those after it.
void expectReported(const std::vector<BrokenInvariant>& cases)
{
    for (const BrokenInvariant& c : cases) {
        // All cases fail at the same line below, so the trace is what tells which one it was.
        SCOPED_TRACE(c.what);
        EXPECT_THAT(c.verifyBroken(), AllOf(StartsWith(c.begins), EndsWith(c.ends)));
    }
}

RowCell storedCell(const char* tag)
{
    // The value goes into the shared store, not a local one, because a block's verify() checks its
    // handles against that store. The cell is therefore sound, and a case breaks only what it
    // means to break.
    return RowCell{RowTag(tag), g_lstCellValues->append(Variant(std::string("значение ") + tag))};
}

// A tag whose mark differs from the mark of `tag`.
RowTag tagOfAnotherMark(const RowTag& tag)
{
    // Tries #other_0, #other_1 and so on until the marks differ. The number it stops at depends on
    // the marks, so the report expected from its caller ends at "#other_".
    for (int i = 0;; ++i) {
        RowTag other("#other_" + std::to_string(i));
        if (CellBlock::tagMark(other) != CellBlock::tagMark(tag))
            return other;
    }
}

// A sealed snapshot of no cells over nothing, held once for the caller.
CellBlock* emptySnapshot()
{
    CellBlock* snapshot = CellBlock::create(0);
    // Sealing is what makes the block a snapshot; a block that was only created is reported as
    // none when it is linked or kept as one.
    snapshot->sealSnapshot(0);
    return snapshot;
}

// The block's report, before the block (and what it holds) is let go.
std::string verifiedAndReleased(CellBlock* block)
{
    // Suits only cases whose damage may stay until the release. Those that alter the room, the
    // depth or the extended mark call verify() themselves and restore the field before they
    // release the block.
    std::string seen = block->verify();
    CellBlock::release(block);
    return seen;
}

} // namespace

TEST(KernelInvariants, ABrokenTagKeyIsReported)
{
    // GTEST_SKIP returns from the test, so a build without checks never gets to break a structure
    // that it would not report.
    if (!kVerifyInvariants)
        GTEST_SKIP() << "release builds do not check";
    expectReported({
        {"order words of another text",
         [] {
             TagKey key(RowTag("#node_id"));
             // Flipping one bit makes the word differ from the right one whatever its value was.
             key.order.words[0] ^= 1;
             return key.verify();
         },
         "tag key invariant 1: the order words are not those of #node_id"},
        {"a mark of another text",
         [] {
             // This key is built from the text alone, without a RowTag, and its mark is still held
             // against that text.
             TagKey key(std::string_view("#node_id"));
             key.mark ^= 1;
             return key.verify();
         },
         "tag key invariant 1: the mark is not that of #node_id"},
        {"the handle of another text",
         [] {
             TagKey key(RowTag("#node_id"));
             // The handle is a valid one of another interned tag, so it can be looked up and only
             // the text it leads to is wrong.
             key.id = RowTag("#signal_name").id();
             return key.verify();
         },
         "tag key invariant 2: handle ", " holds another text than #node_id"},
    });
}

TEST(KernelInvariants, ABrokenSlabPoolIsReported)
{
    if (!kVerifyInvariants)
        GTEST_SKIP() << "release builds do not check";
    expectReported({
        {"a slab off the grain",
         [] {
             SlabPool pool;
             (void)pool.take(16);
             std::vector<std::byte*>& slabs = KernelTestPeer::slabs(pool);
             // The earlier take() made the pool allocate a slab, so front() exists. Eight bytes
             // past its aligned start is no multiple of the grain.
             slabs.push_back(slabs.front() + 8);
             std::string seen = pool.verify();
             // The false entry is removed before the pool goes out of scope, so that the pool is
             // destroyed with only the slabs it allocated itself.
             slabs.pop_back();
             return seen;
         },
         "slab pool invariant 1: a slab is not aligned to a grain"},
        {"a slab kept twice",
         [] {
             SlabPool pool;
             (void)pool.take(16);
             std::vector<std::byte*>& slabs = KernelTestPeer::slabs(pool);
             // The address is a properly aligned slab, so the alignment check passes and only the
             // repetition is left to report.
             slabs.push_back(slabs.front());
             std::string seen = pool.verify();
             slabs.pop_back();
             return seen;
         },
         "slab pool invariant 1: a slab is kept twice"},
        {"the rest of the slab short of its end",
         [] {
             SlabPool pool;
             (void)pool.take(16);
             // A step of one whole grain keeps the pointer aligned, but the rest of the slab no
             // longer ends where the slab does.
             KernelTestPeer::next(pool) += SlabPool::kGrain;
             std::string seen = pool.verify();
             // Undone before the pool is destroyed, like the false slabs above.
             KernelTestPeer::next(pool) -= SlabPool::kGrain;
             return seen;
         },
         "slab pool invariant 2: the rest of the current slab is not its end"},
        {"a piece given back that no slab holds",
         [] {
             SlabPool pool;
             (void)pool.take(16);
             // Aligned to the grain, so that only its place is wrong, and static, so that it
             // outlives the pool, which still lists it when destroyed.
             alignas(SlabPool::kGrain) static std::byte outside[64];
             pool.give(outside, sizeof outside);
             return pool.verify();
         },
         "slab pool invariant 3: a free piece of 64 bytes lies in no slab"},
        {"a piece given back for two sizes",
         [] {
             SlabPool pool;
             void* piece = pool.take(32);
             pool.give(piece, 16);
             // The same address is now free once as 16 bytes and once as 32. give() accepts both,
             // and only verify() finds the address listed twice.
             pool.give(piece, 32);
             return pool.verify();
         },
         "slab pool invariant 3: a free piece is listed twice"},
        {"a piece given back inside another",
         [] {
             SlabPool pool;
             auto* piece = static_cast<std::byte*>(pool.take(32));
             pool.give(piece, 32);
             // The second piece starts one grain into the first, so no address is listed twice.
             // Only the ranges clash: with the first at p, its 32 bytes contain the 16 that start
             // at p + kGrain.
             pool.give(piece + SlabPool::kGrain, 16);
             return pool.verify();
         },
         "slab pool invariant 4: two free pieces overlap"},
    });
}

TEST(KernelInvariants, ABrokenCellValueStoreIsReported)
{
    if (!kVerifyInvariants)
        GTEST_SKIP() << "release builds do not check";
    // One byte over kAlikeTextBytes keeps the text out of the table of values alike. It is
    // declared before the cases because one of them captures it by reference.
    const std::string alone(CellValueStore::kAlikeTextBytes + 1, 'x'); // a text no other cell holds alike
    expectReported({
        {"a chunk more than the values need",
         [] {
             CellValueStore store;
             // A new store has given out no numbers, so a single chunk is already one too many.
             KernelTestPeer::addValueChunk(store);
             return store.verify();
         },
         "cell-value store invariant 1: chunks do not match the numbers given out"},
        {"a slot pointed past the values",
         [] {
             CellValueStore store;
             (void)store.append(Variant("Н1"));
             // The store holds one value, number 0, so 7 lies past the end.
             store.slotAt(0).point(7, true);
             return store.verify();
         },
         "cell-value store invariant 2: slot 0 points at no value"},
        {"a table of values alike cut short",
         [] {
             CellValueStore store;
             (void)store.append(Variant(std::int64_t(1)));
             // An integer is entered in the table of values alike. Only the table is cut, the
             // value stays, and the report repeats the new size.
             KernelTestPeer::alike(store).resize(3);
             return store.verify();
         },
         "cell-value store invariant 3: the table of values alike has 3 entries"},
        {"an entry of the table naming no value",
         [] {
             CellValueStore store;
             (void)store.append(Variant(std::int64_t(1)));
             // Only value 0 exists, so 100 names none. It does not matter which entry the integer
             // was given, because entry 0 is wrong either way.
             KernelTestPeer::alike(store)[0] = 100;
             return store.verify();
         },
         "cell-value store invariant 3: entry 0 names no value"},
        {"a value alike overwritten under its entry",
         [] {
             CellValueStore store;
             (void)store.append(Variant(std::int64_t(1)));
             // Writes past the table: the entry made for 1 now leads to a 2, which does not belong
             // at that place. The place depends on the value, so the entry's number is left out of
             // the expected text.
             store.valueAt(0) = Variant(std::int64_t(2));
             return store.verify();
         },
         "cell-value store invariant 3: entry ", " names a value that does not belong there"},
        {"a slot that may overwrite a value alike",
         [] {
             CellValueStore store;
             (void)store.append(Variant(std::int64_t(1)));
             // The slot keeps its value and gains only the right to overwrite it. A write in place
             // would then change the value for every cell that shares it.
             store.slotAt(0).point(store.slotAt(0).value(), true);
             return store.verify();
         },
         "cell-value store invariant 4: slot 0 may overwrite a value alike in place"},
        {"a direct handle that may overwrite a value alike",
         [] {
             CellValueStore store;
             (void)store.append(Variant(std::int64_t(1)));
             // The store itself is sound and only the handle is wrong, so the check is
             // verifyHandle() and not verify().
             return store.verifyHandle(KernelTestPeer::directHandle(0, true));
         },
         "cell-value store invariant 4: a direct handle may overwrite a value alike in place"},
        {"numbers past what a handle holds",
         [] {
             CellValueStore store;
             // Begins the slot numbers at 2^30 = 1073741824, past the limit, with no slot added.
             KernelTestPeer::numberSlotsFrom(store, std::uint32_t(1) << 30);
             return store.verify();
         },
         "cell-value store invariant 5: more numbers than a handle holds"},
        {"a slot's handle kept from the fill before",
         [] {
             CellValueStore store;
             const CellRef cell = store.append(Variant("Н1"));
             // Emptying the store ends the fill, but the handle outside it still says slot 0,
             // which no longer exists.
             store.clear();
             return store.verifyHandle(cell);
         },
         "cell-value store invariant 6: a cell holds slot 0, not one of this fill"},
        {"a direct handle kept from the fill before",
         [&alone] {
             CellValueStore store;
             // A direct handle reaches its value without a slot, so the report speaks of value 0
             // where the case above speaks of slot 0.
             const CellRef cell = store.appendDirect(Variant(alone));
             store.clear();
             return store.verifyHandle(cell);
         },
         "cell-value store invariant 6: a cell reaches value 0, not one of this fill"},
    });
}

TEST(KernelInvariants, ABrokenCellBlockIsReported)
{
    if (!kVerifyInvariants)
        GTEST_SKIP() << "release builds do not check";
    expectReported({
        {"sorted entries out of order",
         [] {
             CellBlock* block = CellBlock::create(2);
             block->insert(0, storedCell("#b"));
             // insert() puts the cell at the index it is given and does not sort, so the caller
             // must find the right place. Here #a lands at 1, behind #b.
             block->insert(1, storedCell("#a"));
             return verifiedAndReleased(block);
         },
         "cell block invariant 1: sorted entries out of order at 1 (#a)"},
        {"a tag among the sorted entries and in an extension",
         [] {
             CellBlock* block = CellBlock::create(2);
             block->insert(0, storedCell("#a"));
             // insert() fills the sorted entries and append() an extension, and neither looks for
             // the tag in the other. The block is also extended over no snapshot, but invariant 1
             // is reported before 2.
             block->append(storedCell("#a"), false);
             return verifiedAndReleased(block);
         },
         "cell block invariant 1: the tag #a is held twice"},
        {"more entries than room",
         [] {
             CellBlock* block = CellBlock::create(2);
             block->insert(0, storedCell("#a"));
             block->insert(1, storedCell("#b"));
             KernelTestPeer::capacity(*block) = 1;
             std::string seen = block->verify();
             // The true room is put back so that release() meets the block as it was created.
             KernelTestPeer::capacity(*block) = 2;
             CellBlock::release(block);
             return seen;
         },
         "cell block invariant 2: more entries than room"},
        {"marked extended without an extension",
         [] {
             CellBlock* block = CellBlock::create(2);
             CellBlock* snapshot = emptySnapshot();
             // With a snapshot kept, the block may have extensions, so the mark without one is the
             // only fault. The block takes its own hold, and the caller's is released next.
             block->keepSnapshot(snapshot);
             CellBlock::release(snapshot);
             KernelTestPeer::markExtended(*block, true);
             std::string seen = block->verify();
             KernelTestPeer::markExtended(*block, false);
             CellBlock::release(block);
             return seen;
         },
         "cell block invariant 2: marked extended without extensions"},
        {"an extension without the mark",
         [] {
             CellBlock* block = CellBlock::create(2);
             block->append(storedCell("#a"), false);
             // append() made the extension and set the mark; clearing the mark leaves an extension
             // that the flags deny.
             KernelTestPeer::markExtended(*block, false);
             std::string seen = block->verify();
             KernelTestPeer::markExtended(*block, true);
             CellBlock::release(block);
             return seen;
         },
         "cell block invariant 2: extensions without the mark"},
        {"an extension fuller than its room",
         [] {
             CellBlock* snapshot = emptySnapshot();
             // Standing on a snapshot makes the extension itself legitimate, so only its room can
             // be reported.
             CellBlock* block = CellBlock::create(2, snapshot, CellBlock::Link::Snapshot);
             CellBlock::release(snapshot);
             block->append(storedCell("#a"), false);
             // One cell in a room of 0. The real room, kExtensionCells, is restored before the
             // release.
             block->extensions()->capacity = 0;
             std::string seen = block->verify();
             block->extensions()->capacity = CellBlock::kExtensionCells;
             CellBlock::release(block);
             return seen;
         },
         "cell block invariant 2: an extension holds more than its room"},
        {"an extension of a block over no snapshot",
         [] {
             CellBlock* block = CellBlock::create(2);
             // append() does not ask what the block stands on, so keeping extensions to blocks
             // over a snapshot is up to the caller.
             block->append(storedCell("#a"), false);
             return verifiedAndReleased(block);
         },
         "cell block invariant 2: extensions in a block over no snapshot"},
        {"marks without the mark of an entry's tag",
         [] {
             CellBlock* block = CellBlock::create(2);
             block->insert(0, storedCell("#a"));
             // Swaps the tag inside the entry, past insert(), so the marks still describe #a. With
             // a single entry the order cannot be at fault.
             block->data()[0].first = tagOfAnotherMark(RowTag("#a"));
             return verifiedAndReleased(block);
         },
         "cell block invariant 3: the marks lack the tag #other_"},
        {"an entry whose tag's key is broken",
         [] {
             CellBlock* block = CellBlock::create(2);
             // The interned entry is shared by every RowTag of this text, so the case spoils a tag
             // that no other case here uses.
             const RowTag tag("#key_probe");
             block->insert(0, storedCell("#key_probe"));
             // Makes the count of visible cells right, so that the block reports nothing once the
             // entry is restored. Cases that never expect a sound block can leave the count alone,
             // as it is checked last.
             block->setVisible(1);
             // The interned text's order words, which every key of the tag carries, are those of another text.
             auto& entry = const_cast<rowtag::Entry&>(tag.entry());
             entry.order.words[0] ^= 1;
             std::string seen = block->verify();
             // The same XOR again brings back the original word. It has to happen before the
             // second verify(), and before anything else compares this tag.
             entry.order.words[0] ^= 1;
             const std::string restored = verifiedAndReleased(block);
             // If the block still reports something after the repair, that text is returned
             // instead and fails the case, so damage left in the shared entry does not go
             // unnoticed.
             return restored.empty() ? seen : "restored, the block reports " + restored;
         },
         "cell block invariant 3: #key_probe: tag key invariant 1: the order words are not those of #key_probe"},
        {"a handle on nothing",
         [] {
             CellBlock* block = CellBlock::create(2);
             block->insert(0, RowCell{RowTag("#a"), CellRef()});
             return verifiedAndReleased(block);
         },
         "cell block invariant 4: the tag #a holds a handle on nothing"},
        {"a tombstone over nothing",
         [] {
             CellBlock* block = CellBlock::create(2);
             // A tombstone hides a cell of the block below, so without a base it has nothing to
             // hide.
             block->insert(0, RowCell{RowTag("#a"), CellRef::tombstone()});
             return verifiedAndReleased(block);
         },
         "cell block invariant 4: a tombstone of #a in a block over nothing"},
        {"a base reached by no link",
         [] {
             CellBlock* base = CellBlock::create(1);
             // The block takes its own hold on the base, which is why the caller's is released
             // straight after, here and in the cases below.
             CellBlock* block = CellBlock::create(1, base, CellBlock::Link::None);
             CellBlock::release(base);
             return verifiedAndReleased(block);
         },
         "cell block invariant 5: the link does not match the base"},
        {"a snapshot link over a block that is none",
         [] {
             CellBlock* base = CellBlock::create(1);
             // The base was never sealed, so it may still change, while a snapshot link promises
             // that it does not.
             CellBlock* block = CellBlock::create(1, base, CellBlock::Link::Snapshot);
             CellBlock::release(base);
             return verifiedAndReleased(block);
         },
         "cell block invariant 5: a snapshot link over a block that is no snapshot"},
        {"a live link over a snapshot",
         [] {
             CellBlock* snapshot = emptySnapshot();
             // The reverse of the case above: the base is sealed, but the link treats it as a
             // block that may change.
             CellBlock* block = CellBlock::create(1, snapshot, CellBlock::Link::Live);
             CellBlock::release(snapshot);
             return verifiedAndReleased(block);
         },
         "cell block invariant 5: a live link over a snapshot"},
        {"a depth that is not its base's plus one",
         [] {
             CellBlock* base = CellBlock::create(1);
             CellBlock* block = CellBlock::create(1, base, CellBlock::Link::Live);
             CellBlock::release(base);
             // The base has depth 0, so the right depth is 1, which is put back before the
             // release.
             KernelTestPeer::depth(*block) = 3;
             std::string seen = block->verify();
             KernelTestPeer::depth(*block) = 1;
             CellBlock::release(block);
             return seen;
         },
         "cell block invariant 5: depth 3 over a base of depth 0"},
        {"a count of cells that a row does not see",
         [] {
             CellBlock* block = CellBlock::create(2);
             block->insert(0, storedCell("#a"));
             // The block holds one cell and stands on nothing, so a row sees 1 and not 2.
             block->setVisible(2);
             return verifiedAndReleased(block);
         },
         "cell block invariant 6: counts 2 cells, a row sees 1"},
    });
}

TEST(KernelInvariants, ABrokenSnapshotIsReported)
{
    if (!kVerifyInvariants)
        GTEST_SKIP() << "release builds do not check";
    // Uses verifySnapshot(), which checks the rules of a snapshot on top of a block's own. It
    // takes over the caller's hold and releases it.
    const auto verifiedSnapshot = [](CellBlock* snapshot) {
        std::string seen = verifySnapshot(*snapshot);
        CellBlock::release(snapshot);
        return seen;
    };
    expectReported({
        {"a snapshot with an extension",
         [&verifiedSnapshot] {
             CellBlock* below = emptySnapshot();
             // Standing on a sealed snapshot keeps the link valid, which leaves the extension as
             // the only fault.
             CellBlock* snapshot = CellBlock::create(1, below, CellBlock::Link::Snapshot);
             CellBlock::release(below);
             snapshot->append(storedCell("#a"), false);
             snapshot->sealSnapshot(1);
             return verifiedSnapshot(snapshot);
         },
         "snapshot invariant 1: a snapshot has extensions"},
        {"a value a write would land in",
         [&verifiedSnapshot] {
             CellBlock* snapshot = CellBlock::create(1);
             // pushSnapshot() does not guard the value: the cell goes in with the handle that
             // append() returned, and a write through it would still reach the value that the
             // snapshot must keep.
             snapshot->pushSnapshot(storedCell("#a"));
             snapshot->sealSnapshot(1);
             return verifiedSnapshot(snapshot);
         },
         "snapshot invariant 1: a write through #a would land in the snapshot"},
        {"a snapshot over a block that is none",
         [&verifiedSnapshot] {
             CellBlock* base = CellBlock::create(1);
             // The live link suits the unsealed base, so the link is in order. What is wrong is
             // that a sealed block stands on one that may change.
             CellBlock* snapshot = CellBlock::create(0, base, CellBlock::Link::Live);
             CellBlock::release(base);
             snapshot->sealSnapshot(0);
             return verifiedSnapshot(snapshot);
         },
         "snapshot invariant 2: a snapshot over a block that is none"},
        {"a block kept as its snapshot that is none",
         [] {
             _mapColumnPCell row(1, "Сигналы");
             // Setting a value gives the row a block of its own, which the next lines need in
             // order to have something to keep the false snapshot.
             row.setValue("#a", Variant("Н1"));
             CellBlock* notSnapshot = CellBlock::create(1);
             KernelTestPeer::cells(row)->keepSnapshot(notSnapshot);
             CellBlock::release(notSnapshot);
             return row.verify();
         },
         "snapshot invariant 3: a block taken for a snapshot is none"},
    });
}

TEST(KernelInvariants, ABrokenRowIsReported)
{
    if (!kVerifyInvariants)
        GTEST_SKIP() << "release builds do not check";
    expectReported({
        {"a row whose own block is a snapshot",
         [] {
             _mapColumnPCell row(1, "Сигналы");
             // Writes to a row go into its own block, and a snapshot must not change. The row
             // takes over the one hold, so nothing is released here.
             KernelTestPeer::cells(row) = emptySnapshot();
             return row.verify();
         },
         "row invariant 1: the row's own block is a snapshot"},
        {"a row on more blocks than it may see through",
         [] {
             CellBlock* top = CellBlock::create(1);
             // Starts from one block and adds kMaxDepth + 1 more, two over the limit in all. The
             // expected 7 is therefore 1 + 6, for a limit of 5, and has to follow if the limit
             // changes.
             for (std::size_t depth = 1; depth <= CellBlock::kMaxDepth + 1; ++depth) {
                 CellBlock* over = CellBlock::create(1, top, CellBlock::Link::Live);
                 // The new block holds the one below, so after this release the whole chain hangs
                 // on the top block alone.
                 CellBlock::release(top);
                 top = over;
             }
             _mapColumnPCell row(1, "Сигналы");
             KernelTestPeer::cells(row) = top;
             return row.verify();
         },
         "row invariant 3: the row stands on 7 blocks"},
    });
}

// A row's cells reach values of the store's present fill (the row's invariant 2): its blocks check each handle
// (their invariant 4) against the store (its invariant 6). Emptying the store under a live row breaks it.
TEST(KernelInvariants, ARowReadAfterTheStoreIsEmptiedIsReportedByItsBlock)
{
    if (!kVerifyInvariants)
        GTEST_SKIP() << "release builds do not check";
    _mapColumnPCell row(1, "Сигналы");
    row.setValue("#node_id", Variant("Н1"));
    // Shows that the row was sound beforehand, so the report below can only come from emptying the
    // store.
    ASSERT_EQ(row.verify(), "");
    g_lstCellValues->clear();
    // The slot's number depends on what else the shared store was given before this test, so the
    // text is matched on both sides of it.
    EXPECT_THAT(row.verify(), AllOf(StartsWith("cell block invariant 4: #node_id: cell-value store invariant 6: a "
                                               "cell holds slot "),
                                    EndsWith(", not one of this fill")));
}
