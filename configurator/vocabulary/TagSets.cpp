#include "vocabulary/TagSets.h"

#include "kernel/SheetKeys.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <iterator>

#define TAG_SET(ns, sheetKey, table)                                                                                   \
    namespace pellimor::codes::ns {                                                                                    \
    _mapCodeTag* tagSet = nullptr;
#define TAG(name, code, kind) stTagData* name = nullptr;
#define END_TAG_SET(ns) }
#include "vocabulary/TagSets.def"

// Each set's insertions, in their order, as pellimor::codes::<set>::kCodes (constant, so local to this file).
#define TAG_SET(ns, sheetKey, table)                                                                                   \
    namespace pellimor::codes::ns {                                                                                    \
    constexpr TagSetCode kCodes[] = {
#define TAG(name, code, kind) {code, tagkind::kind, &name},
// clang-format off
#define END_TAG_SET(ns) }; }
// clang-format on
#include "vocabulary/TagSets.def"

namespace pellimor {

namespace {

// The text of the error column's code: the name of the special tag "#error".
[[maybe_unused]] constexpr std::string_view kErrorCode = "#error";

constexpr TagSetDescription kTagSets[] = {
#define TAG_SET(ns, sheetKey, table) {sheetkey::sheetKey, table, &codes::ns::tagSet, codes::ns::kCodes},
#include "vocabulary/TagSets.def"
};

// The sets themselves; the named references and the sets' pointers point into them. Made and freed only by the
// start-up and exit steps; a plain pointer, so that nothing here is torn down by the end of the program behind the
// exit step's back.
std::array<_mapCodeTag, std::size(kTagSets)>* s_tagSets = nullptr;

} // namespace

std::span<const TagSetDescription> tagSetDescriptions()
{
    return kTagSets;
}

void buildTagSets()
{
    if (s_tagSets)
        return;
    assert(special::error && special::error->name == kErrorCode && "the special tags are built first");
    s_tagSets = new std::array<_mapCodeTag, std::size(kTagSets)>();
    for (std::size_t i = 0; i < std::size(kTagSets); ++i) {
        const TagSetDescription& set = kTagSets[i];
        _mapCodeTag* tags = &(*s_tagSets)[i];
        *set.tagSet = tags;
        for (const TagSetCode& code : set.codes) {
            std::string key = platform::text::toLower(code.code);
            // A code inserted twice keeps its first entry; both references then name that entry.
            const auto entry = tags->try_emplace(key, stTagData::withKind(key, code.kind)).first;
            *code.ref = &entry->second;
        }
    }
}

void destroyTagSets()
{
    if (!s_tagSets)
        return;
    for (const TagSetDescription& set : kTagSets) {
        for (const TagSetCode& code : set.codes)
            *code.ref = nullptr;
        *set.tagSet = nullptr;
    }
    delete s_tagSets;
    s_tagSets = nullptr;
}

} // namespace pellimor
