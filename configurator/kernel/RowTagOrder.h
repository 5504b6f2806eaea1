// The order of row tags and the key a search by tag carries. Tags order as their texts do, byte by byte with bytes
// unsigned (as std::string_view compares), case-sensitively. Rows are searched by tag millions of times, and tags are
// short texts with long common beginnings ("#signal_"): a search compares the words of their first 24 bytes that
// every interned text keeps (rowtag::Entry), then what follows eight bytes at a time, and a handle against the same
// handle without a look at the texts.
//
// Invariants of a key (verify() checks them in debug builds):
//   1. Its order words and its mark are those of its text (rowtag::orderOf, rowtag::markOf).
//   2. Made from a handle, it carries the handle's number and the handle's text; made from a text, kNoHandle.
#pragma once

#include "kernel/RowTag.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace pellimor {

// A tag searched for among the cells of blocks: its text, the words that order it, its mark and, searched for by
// handle, the handle's number (a cell of the same handle is the tag without a look at the texts).
struct TagKey {
    static constexpr std::uint32_t kNoHandle = 0xffffffffU;
    explicit TagKey(std::string_view tag) : text(tag), order(rowtag::orderOf(tag)), mark(rowtag::markOf(tag)) {}
    explicit TagKey(const RowTag& tag) : TagKey(tag.entry(), tag.id()) {}
    TagKey(const rowtag::Entry& entry, std::uint32_t handle)
        : text(entry.data, entry.size), order(entry.order), mark(entry.mark), id(handle)
    {
    }

    // What is broken of the invariants above, or empty; debug builds only (release builds check nothing).
    std::string verify() const;

    std::string_view text;
    rowtag::Order order;
    std::uint32_t mark;
    std::uint32_t id = kNoHandle;
};

// Orders two texts (bytes unsigned), eight bytes at a time and without a call.
inline int compareTags(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t at = 0;
    for (; at + 8 <= common; at += 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a.data() + at, 8);
        std::memcpy(&y, b.data() + at, 8);
        if (x != y) {
            if constexpr (std::endian::native == std::endian::little) {
                x = __builtin_bswap64(x);
                y = __builtin_bswap64(y);
            }
            return x < y ? -1 : 1;
        }
    }
    for (; at < common; ++at) {
        const auto p = static_cast<unsigned char>(a[at]);
        const auto q = static_cast<unsigned char>(b[at]);
        if (p != q)
            return p < q ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Orders an interned text against the text of a search: by their first 24 bytes as words, then by the rest. Made
// part of every search that calls it: a call of its own would cost a search more than the compare.
[[gnu::always_inline]] inline int compareTags(const rowtag::Entry& a, const rowtag::Order& order, std::string_view text)
{
    for (int i = 0; i < 3; ++i) {
        if (a.order.words[i] != order.words[i])
            return a.order.words[i] < order.words[i] ? -1 : 1;
    }
    // The first `common` bytes are alike; what follows decides (a text that ends sooner is before).
    const std::size_t common = std::min<std::size_t>({24, a.size, text.size()});
    return compareTags(std::string_view(a.data + common, a.size - common), text.substr(common));
}

// Orders a tag against a key: handles of different tags hold different texts, so equal handles need no look at the
// texts. Made part of the searches that call it, as the compare of texts above is.
[[gnu::always_inline]] inline int compareTags(const RowTag& tag, const TagKey& key)
{
    return tag.id() == key.id ? 0 : compareTags(tag.entry(), key.order, key.text);
}

inline int compareTags(const RowTag& a, const RowTag& b)
{
    return compareTags(a, TagKey(b));
}

} // namespace pellimor
