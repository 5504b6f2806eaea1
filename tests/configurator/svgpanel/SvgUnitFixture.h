// What the SVG panel's tests share beyond the SVG view library's test helpers (fixture documents, the call log, view
// names): the SVG unit started once for the test program under the offscreen Qt application.
#pragma once

#include "../../platform/svgview/SvgViewFixture.h"

#include "svgpanel/qorSvg.h"

#include "platform/win/Folders.h"

namespace svgtest {

inline void startSvgUnit()
{
    testsupport::qtApp();
    static const bool started = [] {
        pellimor::svgpanel::SvgUnitStartUp({}, platform::win::programFolder());
        return true;
    }();
    (void)started;
}

} // namespace svgtest
