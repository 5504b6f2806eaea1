/*
 * Climbs the parent links, starting with the class itself, until a name matches; a null or
 * nameless wanted class gives false.
 */
#include "svgpanel/qorCommon.h"

#include <string_view>

namespace pellimor::svgpanel {

bool InheritsFromClassName(const TClass* controlClass, const TClass* aClass)
{
    if (!aClass || !aClass->name)
        return false;
    const std::string_view wanted = aClass->name;
    for (const TClass* c = controlClass; c; c = c->parent)
        if (c->name && wanted == c->name)
            return true;
    return false;
}

} // namespace pellimor::svgpanel
