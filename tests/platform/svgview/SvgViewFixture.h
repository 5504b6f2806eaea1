// What the SVG view library's tests share, and the SVG panel's tests with them: fixture documents written by
// tests/fixtures/svg/make_svg_fixtures.py, the library's call log filtered by call name and the name it gives a
// view, texts to and from the library's interface, and a view of the interface for the length of a scope.
#pragma once

#include "QtTestApp.h"
#include "TestSupport.h"

#include "platform/svgview/SvgCallLog.h"
#include "platform/svgview/SvgViewTesting.h"
#include "platform/svgview/qorsvgproxy.h"
#include "platform/text/Text.h"
#include "platform/win/TaskMemory.h"

#include <filesystem>
#include <string>
#include <vector>

namespace svgtest {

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

// "v<N>": how the call log names a view.
inline std::string viewName(void* view)
{
    return "v" + std::to_string(platform::svgview::testing::viewNumber(view));
}

inline std::u16string u16(const std::string& utf8)
{
    return platform::text::toUtf16(utf8);
}

// A text of the interface as UTF-8 (an absent text is empty).
inline std::string utf8(const char16_t* text)
{
    return text ? platform::text::fromUtf16(text) : std::string();
}

// A text the library handed over, as UTF-8; its task memory is freed.
inline std::string takeText(char16_t* text)
{
    std::string copy = utf8(text);
    platform::win::CoTaskMemFree(text);
    return copy;
}

// One view of the library, made as a panel makes it (no parent, native rendering) under the offscreen Qt
// application, so that it has its widget; destroyed with the scope.
class View {
public:
    View() : m_handle((testsupport::qtApp(), createQorSvgPanel(nullptr, 0))) {}
    ~View() { destroyQorSvgPanel(m_handle); }
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void* handle() const { return m_handle; }
    void load(const std::filesystem::path& file) const { setSvgFileName(m_handle, u16(file.string()).c_str()); }

private:
    void* m_handle;
};

} // namespace svgtest
