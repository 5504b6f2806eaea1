#include "kernel/mapColumnPCell.h"

#include "kernel/stTagData.h"

#include <cassert>

namespace pellimor {

const _mapColumnPCell g_rowNotUsed(-1, std::string());

void CellValueStore::clear()
{
    m_values.clear();
    m_values.shrink_to_fit();
}

void _mapColumnPCell::setValue(std::string tag, Variant value)
{
    const auto it = lower_bound(tag);
    if (it != end() && it->first == tag) {
        *it->second = std::move(value);
        return;
    }
    if (tag.empty())
        return;
    assert(g_lstCellValues && "the cell-value store exists from start-up to exit");
    emplace_hint(it, std::move(tag), g_lstCellValues->append(std::move(value)));
}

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

_mapColumnPCell _mapColumnPCell::deepCopy() const
{
    _mapColumnPCell copy(m_nRow, m_strSheet);
    for (const auto& [tag, value] : *this)
        copy.emplace_hint(copy.end(), tag, g_lstCellValues->append(*value));
    return copy;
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
