/*
 * Makes tags by kind, by fixed number, or as the "src_" companion of another tag.
 */
#include "kernel/stTagData.h"

#include "platform/text/Text.h"

#include <boost/make_shared.hpp>

namespace pellimor {

stTagData stTagData::withKind(std::string_view name, std::int32_t kind)
{
    stTagData tag;
    tag.name = platform::text::toLower(name);
    tag.column = -1;
    tag.kind = kind;
    // Other kinds keep a null pointer, so check before using the list.
    if (kind == tagkind::valueList)
        tag.valueList = boost::make_shared<TagValueList>();
    return tag;
}

stTagData stTagData::withNumber(std::string_view name, std::int16_t number)
{
    stTagData tag;
    tag.name = platform::text::toLower(name);
    tag.column = number;
    return tag;
}

stTagData makeSourceTag(const stTagData& tag)
{
    stTagData source;
    // No lower-casing is needed, as tag.name already is: "type" gives "src_type".
    source.name = "src_" + tag.name;
    source.column = tag.column;
    return source;
}

} // namespace pellimor
