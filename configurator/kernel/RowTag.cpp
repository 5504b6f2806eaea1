#include "kernel/RowTag.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>

namespace pellimor {

namespace {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// The interned texts and their handles. A node container: a text never moves once interned, so the chunks point at
// the container's own copies. Readers share the lock; only a tag seen for the first time takes it alone. Never
// destroyed, so that rows held by other static objects stay readable at exit.
class TagTable {
public:
    TagTable() { intern({}); } // the empty text is handle 0

    std::uint32_t intern(std::string_view text)
    {
        {
            std::shared_lock lock(m_mutex);
            if (const auto it = m_ids.find(text); it != m_ids.end())
                return it->second;
        }
        std::unique_lock lock(m_mutex);
        if (const auto it = m_ids.find(text); it != m_ids.end())
            return it->second;
        const std::size_t id = m_ids.size();
        if (id >= rowtag::kChunks * rowtag::kChunkSize)
            throw std::length_error("too many distinct cell tags");
        const auto chunk = id >> rowtag::kChunkBits;
        rowtag::Entry* entries = m_chunks[chunk];
        if (!entries) {
            entries = m_chunks[chunk] = new rowtag::Entry[rowtag::kChunkSize]();
            rowtag::g_chunks[chunk].store(entries, std::memory_order_release);
        }
        const auto inserted = m_ids.emplace(std::string(text), static_cast<std::uint32_t>(id)).first;
        const std::string& kept = inserted->first;
        entries[id & (rowtag::kChunkSize - 1)] = {rowtag::orderOf(kept), kept.data(),
                                                  static_cast<std::uint32_t>(kept.size()), rowtag::markOf(kept), &kept};
        return inserted->second;
    }

private:
    std::shared_mutex m_mutex;
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> m_ids;
    rowtag::Entry* m_chunks[rowtag::kChunks] = {}; // the writable side of rowtag::g_chunks
};

TagTable& tagTable()
{
    static TagTable* const table = new TagTable;
    return *table;
}

// The texts this thread made handles of lately, by where the text lies: most handles are made from the same few texts
// the program keeps (literals, the vocabulary's names), whose handle is then found without the lock and the hash. A
// place that now holds another text is told apart by the text itself.
struct RecentTag {
    const char* data = nullptr;
    std::size_t size = 0;
    std::uint32_t id = 0;
};
constexpr std::size_t kRecentTags = 256;
thread_local RecentTag t_recentTags[kRecentTags];

} // namespace

namespace rowtag {
std::atomic<const Entry*> g_chunks[kChunks] = {};
} // namespace rowtag

RowTag::RowTag()
{
    static const std::uint32_t empty = tagTable().intern({}); // 0, once the table holds it
    m_id = empty;
}

RowTag::RowTag(std::string_view text)
{
    const std::uintptr_t place = reinterpret_cast<std::uintptr_t>(text.data());
    RecentTag& recent = t_recentTags[((place >> 3) ^ text.size()) % kRecentTags];
    if (recent.data == text.data() && recent.size == text.size() && rowtag::text(recent.id) == text) {
        m_id = recent.id;
        return;
    }
    m_id = tagTable().intern(text);
    recent = {text.data(), text.size(), m_id};
}

} // namespace pellimor
