// The older layouts of the saved parameter records, each a list of byte ranges of the older record and where they
// land in the current one; every byte not named stays 0.
#include "NorikCommon.h"

#include <cstring>
#include <initializer_list>

namespace norik {

namespace {

struct Range {
    std::size_t from; // first byte in the older record
    std::size_t to;   // first byte in the current record
    std::size_t size;
};

struct Layout {
    uint16_t version;
    std::size_t size;
    std::initializer_list<Range> ranges;
};

const Layout kDiscretLayouts[] = {
    {1, 42, {{0, 0, 34}, {34, 52, 2}, {36, 45, 6}}},
    {2, 45, {{0, 0, 34}, {34, 45, 6}, {41, 52, 4}}},
    {3, 47, {{0, 0, 34}, {34, 45, 6}, {41, 52, 6}}},
    {4, 54, {{0, 0, 41}, {41, 45, 6}, {48, 52, 6}}},
    {5, 58, {{0, 0, 58}}},
};

const Layout kAnalogLayouts[] = {
    {1, 51, {{0, 0, 20}, {20, 37, 2}, {22, 20, 9}, {31, 43, 20}}},
    {2, 54, {{0, 0, 29}, {30, 37, 4}, {34, 43, 20}}},
    {3, 56, {{0, 0, 29}, {30, 37, 26}}},
    {4, 63, {{0, 0, 63}}},
};

template <std::size_t N> const Layout* find(const Layout (&layouts)[N], uint16_t version)
{
    for (const Layout& layout : layouts) {
        if (layout.version == version)
            return &layout;
    }
    return nullptr;
}

template <typename Record, std::size_t N>
Record convert(const Layout (&layouts)[N], uint16_t version, const uint8_t* older)
{
    Record current;
    std::memset(&current, 0, sizeof current);
    const Layout* layout = find(layouts, version);
    if (!layout)
        return current;
    auto* bytes = reinterpret_cast<uint8_t*>(&current);
    for (const Range& range : layout->ranges)
        std::memcpy(bytes + range.to, older + range.from, range.size);
    return current;
}

} // namespace

std::size_t discretParamSize(uint16_t version)
{
    const Layout* layout = find(kDiscretLayouts, version);
    return layout ? layout->size : 0;
}

std::size_t analogParamSize(uint16_t version)
{
    const Layout* layout = find(kAnalogLayouts, version);
    return layout ? layout->size : 0;
}

TSaveDiscretParam convertDiscretParam(uint16_t version, const uint8_t* record)
{
    return convert<TSaveDiscretParam>(kDiscretLayouts, version, record);
}

TSaveAnalogParam convertAnalogParam(uint16_t version, const uint8_t* record)
{
    return convert<TSaveAnalogParam>(kAnalogLayouts, version, record);
}

} // namespace norik
