#include "vocabulary/SpecialTags.h"

#include <cstdint>
#include <deque>
#include <iterator>
#include <string_view>
#include <vector>

namespace pellimor::special {

#define SPECIAL_TAG(name, text, number) const stTagData* name = nullptr;
#include "vocabulary/SpecialTags.def"

} // namespace pellimor::special

namespace pellimor {

namespace {

struct SpecialTag {
    std::string_view name;
    std::int16_t number;
    const stTagData** ref;
};

// In the order they are built.
constexpr SpecialTag kSpecialTags[] = {
#define SPECIAL_TAG(name, text, number) {text, number, &special::name},
#include "vocabulary/SpecialTags.def"
};

struct Storage {
    std::deque<stTagData> tags;
    std::vector<const stTagData*> order;
};

// Made and freed only by the start-up and exit steps; a plain pointer, so that nothing here is torn down by the
// end of the program behind the exit step's back.
Storage* s_storage = nullptr;

} // namespace

std::span<const stTagData* const> specialTags()
{
    if (!s_storage)
        return {};
    return s_storage->order;
}

void buildSpecialTags()
{
    if (s_storage)
        return;
    s_storage = new Storage();
    s_storage->order.reserve(std::size(kSpecialTags));
    for (const SpecialTag& tag : kSpecialTags) {
        const stTagData* made = &s_storage->tags.emplace_back(stTagData::withNumber(tag.name, tag.number));
        *tag.ref = made;
        s_storage->order.push_back(made);
    }
}

void destroySpecialTags()
{
    if (!s_storage)
        return;
    for (const SpecialTag& tag : kSpecialTags)
        *tag.ref = nullptr;
    delete s_storage;
    s_storage = nullptr;
}

} // namespace pellimor
