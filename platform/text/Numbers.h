// Numbers as text: how the program shows a number (Russian regional settings: decimal comma) and how it reads
// one from a cell or a file (both "1,5" and "1.5" are accepted). The decimal separator is one setting, here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// The decimal separator used when numbers are shown. ',' by default; settable for tests and other locales.
char decimalSeparator();
void setDecimalSeparator(char separator);

// Whole-text parsing: leading and trailing blanks are allowed, anything else that is not part of the number
// makes the parse fail. Integers accept an optional sign; out-of-range values fail.
std::optional<std::int64_t> parseInt64(std::string_view text);
std::optional<std::int32_t> parseInt32(std::string_view text);
std::optional<std::uint32_t> parseUInt32(std::string_view text);
// Floating: optional sign, digits with either ',' or '.' as the decimal separator, optional exponent (E/e).
// "inf"/"nan" and hexadecimal forms are refused.
std::optional<double> parseDouble(std::string_view text);

// The platform's general number text: up to 15 significant digits, no trailing zeros, the decimal separator of
// the setting, exponent form ("1E20", "1,5E-7") for very large or very small magnitudes.
std::string formatDouble(double value);
std::string formatInt(std::int64_t value);

// A number read from a cell for an integer field of [lowest, highest]: the number itself when it is a whole number
// in the range, nothing for a fraction, a number not finite or one outside the range. Where a field cannot hold a
// value, the value is refused, never rounded, wrapped, cut or held at an end.
std::optional<std::int64_t> wholeInRange(double value, std::int64_t lowest, std::int64_t highest);

} // namespace platform::text
