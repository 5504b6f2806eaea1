#include "model/RowTags.h"

namespace pellimor {

bool rowHasAnyTag(const _mapColumnPCell& row, const std::vector<stTagData>& tags)
{
    for (const stTagData& tag : tags) {
        if (row.contains(tag.name))
            return true;
    }
    return false;
}

_mapColumnPCell copyRowTags(const _mapColumnPCell& row, const std::vector<stTagData>& tags)
{
    _mapColumnPCell copy = row.emptyCopy();
    for (const stTagData& tag : tags) {
        const auto it = row.find(tag.name);
        if (it == row.end() || !it->second || !heldText(*it->second))
            continue;
        copy.setValue(tag.name, *it->second);
    }
    return copy;
}

void removeRowTags(_mapColumnPCell& row, const std::vector<stTagData>& tags)
{
    for (const stTagData& tag : tags)
        row.erase(tag.name);
}

} // namespace pellimor
