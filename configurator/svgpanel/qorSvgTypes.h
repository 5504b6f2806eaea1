// The enumerations the panel passes to the SVG view by value: element properties, animation, rendering, options,
// load mode and mouse buttons.
#pragma once

#include <cstdint>
#include <set>

namespace pellimor::svgpanel {

enum TqorSvgTypeProperty : std::uint8_t {
#define SVG_PROPERTY(member, number, name, kind) member = number,
#include "platform/svgview/SvgProperties.def"
};

enum TqorSvgAnimationSpeed : std::uint8_t { asNone = 0, asLow = 1, asMedium = 2, asHigh = 3 };
enum TqorSvgAnimationDirection : std::uint8_t { dRight = 0, dLeft = 1, dDown = 2, dUp = 3 };
enum TqorSvgTypeRendering : std::uint8_t { trNative = 0, trOpenGL = 1 };
using TqorSvgWOption = std::uint16_t;
inline constexpr TqorSvgWOption kOptionBlur = 1;
inline constexpr TqorSvgWOption kOptionFontAntialiasing = 3;
inline constexpr TqorSvgWOption kOptionPosterActions = 401;

enum TqorSvgLoadMode { lmFromFile, lmFromMem };

// Members travel as the flag of the same value; 10 stands for the flags 2 and 8 together.
enum TqorSvgMouseButton : std::uint8_t { mb1 = 1, mb2 = 2, mb4 = 4, mb8 = 8, mb10 = 10 };
using TqorSvgMouseButtons = std::set<TqorSvgMouseButton>;

} // namespace pellimor::svgpanel
