// Small things the SVG unit shares: the kinds of mouse event the SVG view reports and the test of class ancestry
// by class name.
#pragma once

#include <cstdint>

namespace pellimor::svgpanel {

enum class TqorTypeEvent : std::uint8_t {
#define SVG_EVENT_KIND(member, number) member = number,
#include "platform/svgview/SvgEventKinds.def"
};

// A class of the control hierarchy as the unit sees it: its name and its parent class (none at the root).
struct TClass {
    const char* name;
    const TClass* parent;
};

// True when controlClass or one of its ancestors has exactly (case-sensitively) the name of aClass. Names are
// compared, not identities, so a same-named class from elsewhere counts.
bool InheritsFromClassName(const TClass* controlClass, const TClass* aClass);

} // namespace pellimor::svgpanel
