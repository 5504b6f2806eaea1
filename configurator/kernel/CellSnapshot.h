// Snapshots of a row's cells, and the deep copy made over one. A deep copy holds only what it changes, over a
// snapshot of its row's cells taken when it was made: a block that shows every cell the row sees at that moment and
// never changes. Every value a snapshot shows is marked copy-on-write where it is (CellValueStore::copyOnWrite), so
// that a write through the row or through the copy gives the writer a value of its own and the snapshot keeps
// showing the old one. A block keeps the snapshot last taken of it, so that the next deep copy of an unchanged row
// takes no new one. A deep copy of a row that is itself a deep copy with few cells of its own starts with those cells
// over the snapshot that row stands on, so that copies of copies do not stand on ever more blocks.
//
// Invariants of a snapshot (verifySnapshot() checks them in debug builds):
//   1. It never changes once sealed: it has no extensions, and each of its entries is a tombstone or a direct handle
//      marked shared, so that no write lands in a value it shows.
//   2. Its base, if it has one, is a snapshot, reached as CellBlock::Link::Snapshot.
//   3. The snapshot a block keeps is a snapshot.
#pragma once

#include "kernel/CellBlock.h"

#include <cstddef>
#include <string>

namespace pellimor {

// A snapshot of what a row over `block` sees, held once for the caller: the one the block keeps when the block still
// shows it, else a new one (kept by the block when the block has no extensions).
CellBlock* takeSnapshot(CellBlock* block);

// The block of a deep copy of a row over `top` that sees `visible` cells (at least one), held once for the caller:
// it shares no value with the row that either of them may overwrite in place.
CellBlock* deepCopyBlocks(CellBlock* top, std::size_t visible);

// What is broken of the invariants above in `snapshot`, or empty; debug builds only (release builds check nothing).
std::string verifySnapshot(const CellBlock& snapshot);

} // namespace pellimor
