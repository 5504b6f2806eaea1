#include "kernel/RowTag.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_set>

namespace pellimor {

namespace {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// The interned texts. A node container: a text never moves once interned, so handles stay valid while other threads
// add tags. Readers share the lock; only a tag seen for the first time takes it alone. Never destroyed, so that rows
// held by other static objects stay readable at exit.
class TagTable {
public:
    const std::string* intern(std::string_view text)
    {
        {
            std::shared_lock lock(m_mutex);
            if (const auto it = m_texts.find(text); it != m_texts.end())
                return &*it;
        }
        std::unique_lock lock(m_mutex);
        return &*m_texts.emplace(text).first;
    }

private:
    std::shared_mutex m_mutex;
    std::unordered_set<std::string, TextHash, std::equal_to<>> m_texts;
};

TagTable& tagTable()
{
    static TagTable* const table = new TagTable;
    return *table;
}

const std::string* emptyText()
{
    static const std::string* const text = tagTable().intern({});
    return text;
}

} // namespace

RowTag::RowTag() : m_text(emptyText()) {}

RowTag::RowTag(std::string_view text) : m_text(tagTable().intern(text)) {}

} // namespace pellimor
