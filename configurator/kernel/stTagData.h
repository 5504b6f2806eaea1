// One workbook column code or special tag: the lower-case name under which rows hold its cell, the column the
// header matching found for it (or a special tag's fixed number), its kind, and for kind 1 a value list that every
// copy of the tag shares.
#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace pellimor {

// Kinds of a tag, as the workbook reader treats its column.
namespace tagkind {
inline constexpr std::int32_t ordinary = 0;   // taken into rows; reported when the sheet lacks it
inline constexpr std::int32_t valueList = 1;  // has a value list
inline constexpr std::int32_t withSource = 2; // also keeps the untranslated value under "src_" + code
inline constexpr std::int32_t ownHandler = 3; // left to the sheet's own handler; never reported as missing
inline constexpr std::int32_t optional = 4;   // taken into rows; never reported as missing
} // namespace tagkind

// Value text -> code, of a column with a value list.
using TagValueList = std::map<std::string, std::int16_t, std::less<>>;

struct stTagData {
    std::string name;         // always lower-case
    std::int16_t column = -1; // 1-based header column, -1 until matched; a special tag's fixed number
    std::int32_t kind = tagkind::ordinary;
    boost::shared_ptr<TagValueList> valueList; // only kind 1 has one

    stTagData() = default;

    // A column code: the name lower-cased, column -1, the given kind; kind 1 gets a fresh, empty value list.
    static stTagData withKind(std::string_view name, std::int32_t kind);
    // A tag with a fixed number in the column field: the name lower-cased, kind 0, no value list.
    static stTagData withNumber(std::string_view name, std::int16_t number);
};

// The tag of the untranslated copy of a kind-2 cell: "src_" and the entry's name, the entry's column, kind 0.
stTagData makeSourceTag(const stTagData& tag);

} // namespace pellimor
