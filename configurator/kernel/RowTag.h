// The tag of a row cell: a handle (a 32-bit number) to the one copy of the tag's text the process keeps. Tags are a
// small set (the vocabulary's codes and the few the program makes), so rows, which are copied by the million, copy a
// number instead of the text. A handle reads like the text it stands for (conversions to std::string and
// std::string_view, the usual read-only string members, comparisons with any text); handles order as their texts do,
// case-sensitively.
#pragma once

#include <atomic>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace pellimor {

namespace rowtag {
// What a search by tag reads of a text: its first 24 bytes as three big-endian words (zero past its end). Texts
// whose words differ order as their words do; only texts that begin with the same 24 bytes compare the rest.
struct Order {
    std::uint64_t words[3];
};
inline Order orderOf(std::string_view text)
{
    std::uint64_t words[3] = {0, 0, 0};
    std::memcpy(words, text.data(), text.size() < 24 ? text.size() : 24);
    Order order;
    for (int i = 0; i < 3; ++i) {
        if constexpr (std::endian::native == std::endian::little)
            words[i] = __builtin_bswap64(words[i]);
        order.words[i] = words[i];
    }
    return order;
}
// The mark of a text among the tags of a block of cells (one bit of 32, chosen by the text): a block whose marks
// lack it holds no cell of the text.
inline std::uint32_t markOf(std::string_view tag)
{
    std::uint64_t x = tag.size() * 0x9e3779b97f4a7c15ULL;
    if (tag.size() >= 8) {
        std::uint64_t head;
        std::uint64_t tail;
        std::memcpy(&head, tag.data(), 8);
        std::memcpy(&tail, tag.data() + tag.size() - 8, 8);
        x ^= head * 0xc2b2ae3d27d4eb4fULL ^ tail * 0x165667b19e3779f9ULL;
    } else {
        for (const char c : tag)
            x = (x ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return 1u << ((x * 0xff51afd7ed558ccdULL) >> 59);
}

// An interned text with what searches read of it, side by side.
struct Entry {
    Order order;
    const char* data;
    std::uint32_t size;
    std::uint32_t mark;
    const std::string* text;
};

// The interned texts by handle, in chunks that never move: a handle is read without a lock. A chunk is published
// (release) before any handle in it is handed out.
inline constexpr unsigned kChunkBits = 12;
inline constexpr std::size_t kChunkSize = std::size_t(1) << kChunkBits;
inline constexpr std::size_t kChunks = 4096;
extern std::atomic<const Entry*> g_chunks[kChunks];
inline const Entry& entry(std::uint32_t id)
{
    return g_chunks[id >> kChunkBits].load(std::memory_order_acquire)[id & (kChunkSize - 1)];
}
inline const std::string& text(std::uint32_t id)
{
    return *entry(id).text;
}
} // namespace rowtag

class RowTag {
public:
    // The empty tag.
    RowTag();
    // The handle of `text`, interned on first use; safe to call from any thread.
    explicit RowTag(std::string_view text);

    const std::string& str() const { return rowtag::text(m_id); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }

    std::size_t size() const { return str().size(); }
    std::size_t length() const { return str().size(); }
    bool empty() const { return str().empty(); }
    const char* c_str() const { return str().c_str(); }
    const char* data() const { return str().data(); }
    char operator[](std::size_t i) const { return str()[i]; }
    std::string::const_iterator begin() const { return str().begin(); }
    std::string::const_iterator end() const { return str().end(); }
    std::string substr(std::size_t pos, std::size_t count = std::string::npos) const
    {
        return str().substr(pos, count);
    }
    std::size_t find(std::string_view what, std::size_t pos = 0) const { return str().find(what, pos); }
    std::size_t find(char what, std::size_t pos = 0) const { return str().find(what, pos); }
    std::size_t rfind(std::string_view what, std::size_t pos = std::string::npos) const
    {
        return str().rfind(what, pos);
    }
    std::size_t rfind(char what, std::size_t pos = std::string::npos) const { return str().rfind(what, pos); }
    bool starts_with(std::string_view prefix) const { return str().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const { return str().ends_with(suffix); }
    int compare(std::string_view other) const { return str().compare(other); }

    // The handle's number, and what searches read of its text.
    std::uint32_t id() const { return m_id; }
    const rowtag::Entry& entry() const { return rowtag::entry(m_id); }

    // Interned texts are unique, so equal handles hold the same number.
    friend bool operator==(const RowTag& a, const RowTag& b) { return a.m_id == b.m_id; }
    friend std::strong_ordering operator<=>(const RowTag& a, const RowTag& b)
    {
        return a.m_id == b.m_id ? std::strong_ordering::equal : a.str().compare(b.str()) <=> 0;
    }
    friend bool operator==(const RowTag& a, std::string_view b) { return std::string_view(a.str()) == b; }
    friend std::strong_ordering operator<=>(const RowTag& a, std::string_view b)
    {
        return std::string_view(a.str()).compare(b) <=> 0;
    }
    friend bool operator==(const RowTag& a, const char* b) { return std::string_view(a.str()) == b; }
    friend std::strong_ordering operator<=>(const RowTag& a, const char* b)
    {
        return std::string_view(a.str()).compare(b) <=> 0;
    }
    friend bool operator==(const RowTag& a, const std::string& b) { return a.str() == b; }
    friend std::strong_ordering operator<=>(const RowTag& a, const std::string& b) { return a.str().compare(b) <=> 0; }

    friend std::string operator+(const RowTag& a, std::string_view b) { return std::string(a.str()).append(b); }
    friend std::string operator+(std::string_view a, const RowTag& b) { return std::string(a).append(b.str()); }
    friend std::string operator+(const RowTag& a, char b) { return std::string(a.str()) + b; }
    friend std::string operator+(char a, const RowTag& b) { return a + b.str(); }

private:
    std::uint32_t m_id; // the text's place among the interned texts; the empty text is 0
};

} // namespace pellimor
