// Small things the SVG unit shares: the kinds of mouse event the SVG view reports and the test of class ancestry
// by class name.
#pragma once

#include <cstdint>

namespace pellimor::svgpanel {

enum class TqorTypeEvent : std::uint8_t {
    teNone = 0,
    teLeftClick = 1,
    teRightClick = 2,
    teLeftDblClick = 3,
    teRightDblClick = 4,
    teMidClick = 5,
    teMidDblClick = 6,
    teLeftDown = 7,
    teRightDown = 8,
    teMidDown = 9,
    teLeftUp = 10,
    teRightUp = 11,
    teMidUp = 12,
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
