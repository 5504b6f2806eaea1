/*
 * Asks the SVG view library for the posters of a folder and turns its parallel arrays of names and
 * indexes into a vector of stPoster. The arrays belong to the caller once the library returns
 * them, so a local guard object receives them and frees them on return as well as on an exception.
 */
#include "svgpanel/TqorSvgPosterSource.h"

#include "platform/svgview/qorsvgproxy.h"
#include "platform/text/Text.h"
#include "platform/win/TaskMemory.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pellimor::svgpanel {

namespace {

// Frees what the library allocated, whatever happens while its list is read.
struct PosterListMemory {
    char16_t** names = nullptr;
    std::int32_t* indexes = nullptr;
    std::int32_t count = 0;

    ~PosterListMemory()
    {
        if (count <= 0)
            return;
        // The names are separate allocations and have to go before the array that points to them.
        for (std::int32_t i = 0; names && i < count; ++i)
            platform::win::CoTaskMemFree(names[i]);
        platform::win::CoTaskMemFree(names);
        platform::win::CoTaskMemFree(indexes);
    }
};

} // namespace

std::vector<stPoster> TqorSvgPosterSource::list(const std::string& svgFolder)
{
    const std::u16string folder = platform::text::toUtf16(svgFolder);
    PosterListMemory memory;
    getPostersList2(folder.c_str(), &memory.names, &memory.indexes, &memory.count);
    std::vector<stPoster> posters;
    // A positive count promises both arrays. If one is missing the guard still frees the other
    // while the exception leaves.
    if (memory.count > 0 && (!memory.names || !memory.indexes))
        throw std::runtime_error("poster list without its arrays");
    for (std::int32_t i = 0; i < memory.count; ++i) {
        // A poster without a name stays in the list with an empty one, so its index is not lost.
        const char16_t* name = memory.names[i] ? memory.names[i] : u"";
        posters.push_back({platform::text::fromUtf16(name), memory.indexes[i]});
    }
    return posters;
}

} // namespace pellimor::svgpanel
