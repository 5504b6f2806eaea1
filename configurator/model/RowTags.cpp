/*
 * Tests, copies or erases the cells of a row by a list of tags, and reads a single cell as trimmed
 * text with a fallback.
 */
#include "model/RowTags.h"

#include "platform/text/Text.h"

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
        // A tag can be absent, have a null cell or hold no filled value; in each case the copy
        // gets no cell at all.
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

std::string getTrimmedCellText(const _mapColumnPCell& row, std::string_view tag, std::string_view fallback)
{
    // Trimming comes before the test, so a cell of blanks also gives the fallback.
    std::string text = platform::text::trim(row.getText(tag));
    return text.empty() ? std::string(fallback) : text;
}

} // namespace pellimor
