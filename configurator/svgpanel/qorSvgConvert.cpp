/*
 * Converts colours and cursors between the VCL's numbers and Qt's by scanning small constant
 * tables. The functions share no changing state, so they can be called in any order. ColorToQColor
 * first resolves system colours through ColorToRGB and then reorders the bytes, so QColorToColor
 * gives back a plain colour. Each cursor direction has its own table, because several cursors
 * share one shape.
 */
#include "svgpanel/qorSvgConvert.h"

#include <charconv>

namespace pellimor::svgpanel {

namespace {

struct CursorPair {
    TCursor vcl;
    std::int32_t qt;
};
constexpr CursorPair kToQt[] = {
    {crSizeAll, 9},  {crHandPoint, 13}, {crHelp, 15},    {crAppStart, 16}, {crNo, 14},     {crSQLWait, 3},
    {crVSplit, 12},  {crHSplit, 11},    {crNoDrop, 14},  {crHourGlass, 3}, {crUpArrow, 1}, {crSizeWE, 6},
    {crSizeNWSE, 8}, {crSizeNS, 5},     {crSizeNESW, 7}, {crIBeam, 4},     {crCross, 2},   {crNoChange, 101},
};
// One cursor per shape, so a round trip may change the cursor: crNo goes to 14 and returns as
// crNoDrop, crSQLWait goes to 3 and returns as crHourGlass.
constexpr CursorPair kFromQt[] = {
    {crArrow, 0},      {crUpArrow, 1},  {crCross, 2},    {crHourGlass, 3}, {crIBeam, 4},      {crSizeNS, 5},
    {crSizeWE, 6},     {crSizeNESW, 7}, {crSizeNWSE, 8}, {crSizeAll, 9},   {crHSplit, 11},    {crVSplit, 12},
    {crHandPoint, 13}, {crNoDrop, 14},  {crHelp, 15},    {crAppStart, 16}, {crHandPoint, 17},
};

struct CursorName {
    const char* name;
    TCursor value;
};
constexpr CursorName kCursorNames[] = {
    {"crDefault", crDefault},
    {"crNone", -1},
    {"crArrow", crArrow},
    {"crCross", crCross},
    {"crIBeam", crIBeam},
    {"crSize", -22},
    {"crSizeNESW", crSizeNESW},
    {"crSizeNS", crSizeNS},
    {"crSizeNWSE", crSizeNWSE},
    {"crSizeWE", crSizeWE},
    {"crUpArrow", crUpArrow},
    {"crHourGlass", crHourGlass},
    {"crDrag", -12},
    {"crNoDrop", crNoDrop},
    {"crHSplit", crHSplit},
    {"crVSplit", crVSplit},
    {"crMultiDrag", -16},
    {"crSQLWait", crSQLWait},
    {"crNo", crNo},
    {"crAppStart", crAppStart},
    {"crHelp", crHelp},
    {"crHandPoint", crHandPoint},
    {"crSizeAll", crSizeAll},
    {"crNoChange", crNoChange},
};

// The colours the system colours stand for here (the classic window scheme).
struct SystemColor {
    std::uint8_t index;
    // Blue is in the high byte: 0xC8D0D4 is red D4, green D0, blue C8.
    TColor rgb;
};
constexpr SystemColor kSystemColors[] = {
    {0, 0xC8D0D4},  {1, 0xA56E3A},  {2, 0x6A240A},  {3, 0x808080},  {4, 0xC8D0D4},  {5, clWhite},   {6, 0x000000},
    {7, 0x000000},  {8, 0x000000},  {9, clWhite},   {10, 0xC8D0D4}, {11, 0xC8D0D4}, {12, 0x808080}, {13, 0x6A240A},
    {14, clWhite},  {15, 0xC8D0D4}, {16, 0x808080}, {17, 0x808080}, {18, 0x000000}, {19, 0xC8D0D4}, {20, clWhite},
    {21, 0x404040}, {22, 0xC8D0D4}, {23, 0x000000}, {24, 0xE1FFFF},
};

} // namespace

TColor ColorToRGB(TColor color)
{
    // A system colour has its top bit set and is therefore negative; clBtnFace gives index 15
    // below, hence 0xC8D0D4.
    if (color >= 0)
        return color;
    const auto index = static_cast<std::uint8_t>(color & 0xFF);
    for (const SystemColor& c : kSystemColors)
        if (c.index == index)
            return c.rgb;
    // An index outside the table becomes black.
    return 0;
}

std::uint32_t ColorToQColor(TColor color)
{
    const auto rgb = static_cast<std::uint32_t>(ColorToRGB(color));
    const std::uint32_t red = rgb & 0xFF;
    const std::uint32_t green = (rgb >> 8) & 0xFF;
    const std::uint32_t blue = (rgb >> 16) & 0xFF;
    // Red and blue change places: clRed, 0x0000FF, becomes 0xFFFF0000.
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

TColor QColorToColor(std::uint32_t value)
{
    const std::uint32_t red = (value >> 16) & 0xFF;
    const std::uint32_t green = (value >> 8) & 0xFF;
    const std::uint32_t blue = value & 0xFF;
    return static_cast<TColor>((blue << 16) + (green << 8) + red);
}

std::int32_t CursorToQtCursor(TCursor cursor)
{
    for (const CursorPair& p : kToQt)
        if (p.vcl == cursor)
            return p.qt;
    // crDefault and crArrow are not in the table and get their shape 0 here.
    return 0;
}

TCursor QtCursorToCursor(std::int32_t value)
{
    // Higher bits are dropped before the lookup: 141 is read as 13, crHandPoint.
    const std::int32_t shape = value & 0x7F;
    for (const CursorPair& p : kFromQt)
        if (p.qt == shape)
            return p.vcl;
    return crDefault;
}

std::optional<TCursor> CursorFromText(std::string_view text)
{
    for (const CursorName& c : kCursorNames)
        if (text == c.name)
            return c.value;
    TCursor value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "-21" is accepted, while "12px", an empty text or an
    // overflowing number gives nullopt.
    if (ec == std::errc() && end == text.data() + text.size())
        return value;
    return std::nullopt;
}

bool IsQtColorTypeProperty(TqorSvgTypeProperty type)
{
    return type == tpPenColor || type == tpBrushColor || type == tpTextFontColor || type == tpBrushGradientColor;
}

} // namespace pellimor::svgpanel
