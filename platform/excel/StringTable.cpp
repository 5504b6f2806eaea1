/*
 * Packs each text behind the last one in the current block and records where it lies, so earlier
 * bytes never move.
 */
#include "platform/excel/StringTable.h"

#include <cstring>
#include <stdexcept>

namespace platform::excel {

void StringTable::push_back(std::string_view text)
{
    if (text.size() > UINT32_MAX)
        throw std::length_error("текст ячейки в 4 ГБ или больше");
    // What is left of the old block stays unused.
    if (m_blocks.empty() || m_used + text.size() > m_room) {
        // A text longer than a block gets a block of its own.
        m_room = std::max(kBlock, text.size());
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_room));
        m_used = 0;
    }
    // An empty view may carry a null pointer, which memcpy must not get.
    if (!text.empty())
        std::memcpy(m_blocks.back().get() + m_used, text.data(), text.size());
    m_texts.push_back({static_cast<std::uint32_t>(m_blocks.size() - 1), static_cast<std::uint32_t>(m_used),
                       static_cast<std::uint32_t>(text.size())});
    m_used += text.size();
}

} // namespace platform::excel
