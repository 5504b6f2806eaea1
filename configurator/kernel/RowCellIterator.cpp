/*
 * Steps through a row's cells across its chain of blocks, where the first block from the top that
 * holds a tag decides which cell is seen.
 */
#include "kernel/RowCellIterator.h"

#include <string_view>

namespace pellimor {

bool RowCellIterator::seen() const
{
    if (!m_cell)
        return false;
    for (const CellBlock* b = m_top; b; b = b->base())
        if (const RowCell* cell = b->findOwn(m_cell->first))
            return cell == m_cell;
    return false;
}

RowCellIterator& RowCellIterator::operator++()
{
    m_cell = nextVisible(m_top, std::string_view(m_cell->first), false);
    return *this;
}

} // namespace pellimor
