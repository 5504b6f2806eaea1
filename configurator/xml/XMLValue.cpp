/*
 * Converts attribute texts to integers and booleans, and prepares texts for writing. Booleans fall
 * back on the integer conversion and integers on the real one; a text that fails them all gives
 * nullopt, leaving the reaction to the caller.
 */
#include "xml/XMLValue.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <cmath>

namespace xmlvalue {

std::optional<std::int64_t> toInteger(std::string_view text)
{
    // Tried first because a double holds integers exactly only up to 2^53; longer ones would lose
    // their last digits.
    if (const auto integer = platform::text::parseInt64(text))
        return integer;
    const auto real = platform::text::parseDouble(text);
    if (!real)
        return std::nullopt;
    const double rounded = std::nearbyint(*real); // the default rounding mode: halves to even
    // Casting a double outside the 64-bit range is undefined, so the limits stay just inside 2^63,
    // about 9.223e18.
    if (!std::isfinite(rounded) || rounded < -9.2e18 || rounded > 9.2e18)
        return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

std::optional<bool> toBoolean(std::string_view text)
{
    const std::string_view word = platform::text::trimView(text);
    if (platform::text::equalsIgnoreCase(word, "true"))
        return true;
    if (platform::text::equalsIgnoreCase(word, "false"))
        return false;
    // Rounding comes before the test: "0.4" becomes 0 and so false, "0.6" becomes 1 and so true.
    if (const auto number = toInteger(word))
        return *number != 0;
    return std::nullopt;
}

std::string fromInteger(std::int64_t value)
{
    return std::to_string(value);
}

namespace {

bool allowedInXml(char32_t cp)
{
    if (cp < 0x20)
        return cp == 0x09 || cp == 0x0A || cp == 0x0D;
    return cp != 0xFFFE && cp != 0xFFFF;
}

bool needsCleaning(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && !allowedInXml(byte))
            return true;
        // Other characters from U+F000 up start with this byte too; they merely take the slower
        // path and come out unchanged.
        if (byte == 0xEF) // may begin U+FFFE or U+FFFF
            return true;
    }
    return !platform::text::isValidUtf8(text);
}

} // namespace

std::string safeText(std::string_view text)
{
    if (!needsCleaning(text))
        return std::string(text);
    std::u32string characters = platform::text::toUtf32(text);
    for (char32_t& cp : characters) {
        if (!allowedInXml(cp))
            cp = U'?';
    }
    return platform::text::fromUtf32(characters);
}

} // namespace xmlvalue
