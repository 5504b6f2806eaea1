// Value conversions between the panel and the SVG view: colours (TColor, red in the low byte, and ARGB), cursors
// (the VCL cursor numbers and names, and Qt cursor shapes), and which element properties are colours.
#pragma once

#include "svgpanel/qorSvgTypes.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace pellimor::svgpanel {

using TColor = std::int32_t;
using TCursor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;
// System colours: the top byte set, the low byte the system colour's number.
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);

inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crNoChange = -64;

// The RGB value of a colour, system colours resolved to the colours this program shows them in.
TColor ColorToRGB(TColor color);
// TColor to ARGB with alpha 255; ARGB to TColor, alpha dropped.
std::uint32_t ColorToQColor(TColor color);
TColor QColorToColor(std::uint32_t value);
// VCL cursor to Qt cursor shape (101: no change; 0 for a cursor without a shape) and back (low 7 bits).
std::int32_t CursorToQtCursor(TCursor cursor);
TCursor QtCursorToCursor(std::int32_t value);
// A cursor's name ("crHandPoint") or its number as text; nullopt for neither.
std::optional<TCursor> CursorFromText(std::string_view text);
bool IsQtColorTypeProperty(TqorSvgTypeProperty type);

} // namespace pellimor::svgpanel
