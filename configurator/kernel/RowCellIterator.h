// The walk over a row's cells in tag order, as the row sees them through its blocks: read-only; any change goes
// through the row. An iterator is valid until the next change to the cells of its row; debug builds check each read
// of its cell (* and ->) against the cell the row sees for its tag, not a step (++) or a compare.
#pragma once

#include "kernel/CellBlock.h"

#include <cassert>
#include <cstddef>
#include <iterator>

namespace pellimor {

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

    // True when the cell is still the one the row sees for its tag.
    bool seen() const;

private:
    const CellBlock* m_top = nullptr;
    const RowCell* m_cell = nullptr; // nullptr at the end
};

} // namespace pellimor
