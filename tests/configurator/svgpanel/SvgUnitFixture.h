// What the SVG panel's tests share: the SVG unit started once for the test program under the offscreen Qt
// application, fixture documents written by tests/fixtures/svg/make_svg_fixtures.py, and the library's call log
// filtered by call name.
#pragma once

#include "QtTestApp.h"
#include "TestSupport.h"

#include "svgpanel/qorSvg.h"

#include "platform/svgview/SvgCallLog.h"
#include "platform/svgview/SvgViewTesting.h"
#include "platform/win/Folders.h"

#include <filesystem>
#include <string>
#include <vector>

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

// Writes the named fixture documents (all of them when none is named) into `folder`.
inline void writeSvgFixtures(const std::filesystem::path& folder, const std::vector<std::string>& names = {})
{
    std::vector<std::string> args{folder.string()};
    args.insert(args.end(), names.begin(), names.end());
    testsupport::runFixtureScript("svg/make_svg_fixtures.py", args);
}

// The lines of the call log that begin with `prefix` ("setSvgFileName(").
inline std::vector<std::string> calls(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : platform::svgview::callLog())
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

// "v<N>": how the call log names a panel's view.
inline std::string viewName(void* view)
{
    return "v" + std::to_string(platform::svgview::testing::viewNumber(view));
}

} // namespace svgtest
