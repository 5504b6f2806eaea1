// The texts of a workbook's cells in one arena: the shared strings first (index = their number in the shared-string
// table), then inline strings, formula string results and error values as the sheets are read. Each text is a run
// of bytes in large blocks, found by its index; a sheet of millions of texts costs a few allocations, not one each.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform::excel {

class StringTable {
public:
    std::size_t size() const { return m_texts.size(); }
    bool empty() const { return m_texts.empty(); }
    // The text of an index below size(); it stays where it is while texts are added.
    std::string_view operator[](std::size_t index) const
    {
        const Text& t = m_texts[index];
        return {m_blocks[t.block].get() + t.offset, t.length};
    }
    // Appends a text; its index is the size before.
    void push_back(std::string_view text);
    void emplace_back(std::string_view text = {}) { push_back(text); }

private:
    static constexpr std::size_t kBlock = std::size_t(1) << 20;
    struct Text {
        std::uint32_t block, offset, length;
    };
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<Text> m_texts;
    std::size_t m_used = kBlock; // bytes taken in the last block
    std::size_t m_room = 0;      // its size
};

} // namespace platform::excel
