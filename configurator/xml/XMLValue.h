// Conversions between attribute texts and typed values, as every binding getter and setter applies them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xmlvalue {

// Text to integer: a decimal integer with an optional sign and blanks around it; failing that, a decimal real
// number ("1,5" or "1.5", optional exponent) rounded to the nearest integer, halves to even. Hexadecimal forms,
// empty texts and numbers beyond 64 bits fail.
std::optional<std::int64_t> toInteger(std::string_view text);

// Text to boolean: "true" and "false" in any letter case (blanks around allowed), or a number as toInteger reads
// it (0 false, anything else true). Everything else ("yes", "") fails.
std::optional<bool> toBoolean(std::string_view text);

// How setters write values.
inline std::string fromBoolean(bool value)
{
    return value ? "true" : "false";
}
std::string fromInteger(std::int64_t value);

// A text that can stand in an XML 1.0 document: characters XML does not allow (control characters other than
// tab, line feed and carriage return; U+FFFE, U+FFFF) become '?', bytes that are not UTF-8 become U+FFFD.
std::string safeText(std::string_view text);

} // namespace xmlvalue
