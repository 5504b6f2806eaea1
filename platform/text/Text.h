// UTF-8 text as the whole program keeps it: code points, UTF-16 at the few borders that count in UTF-16 units,
// Windows-1251 where a file or buffer is in the ANSI code page, case mapping and trimming that do not depend on
// the process locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

// ---- UTF-8 ------------------------------------------------------------------------------------------------------

// Code points of a UTF-8 text. A malformed byte sequence yields U+FFFD for each byte that cannot start or
// continue a character, so that no input is ever dropped silently.
std::u32string toUtf32(std::string_view utf8);
std::string fromUtf32(std::u32string_view text);
void appendUtf8(std::string& out, char32_t cp);

// Number of code points.
std::size_t length(std::string_view utf8);
// True when the text is well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

// UTF-16 (Windows' wide strings, Windows-style file names, WM_COPYDATA payloads).
std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view text);

// ---- Windows-1251 (the ANSI code page of the target systems) -----------------------------------------------------

// A character outside the code page becomes '?'. The table is exact: every one of the 256 bytes maps both ways
// (0x98, unassigned in the code page, becomes U+0098 on the way in and back again).
std::string toCp1251(std::string_view utf8);
std::string fromCp1251(std::string_view ansi);
// What the code page keeps of a text, as UTF-8: fromCp1251(toCp1251(utf8)), made in one pass without the bytes of the
// code page in between.
std::string throughCp1251(std::string_view utf8);
// Same conversion for one code point: the byte, or '?' when the code point is not in the code page.
char toCp1251Char(char32_t cp);
char32_t fromCp1251Char(unsigned char byte);
// True when every character of the text is in the code page (nothing would become '?').
bool fitsCp1251(std::string_view utf8);

// ---- case -------------------------------------------------------------------------------------------------------

// Latin A-Z, Cyrillic U+0400-U+045F (Ё/ё and the other Cyrillic letters of the code page included) and the
// Latin-1 letters are mapped; every other character stays as it is. Independent of the process locale.
char32_t toUpper(char32_t cp);
char32_t toLower(char32_t cp);
std::string toUpper(std::string_view utf8);
std::string toLower(std::string_view utf8);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// <0, 0, >0 comparing code points after lower-casing.
int compareIgnoreCase(std::string_view a, std::string_view b);
// Find `needle` in `haystack` ignoring case; byte offset in `haystack` or npos.
std::size_t findIgnoreCase(std::string_view haystack, std::string_view needle, std::size_t from = 0);

// Functor for std::map / std::set keyed case-insensitively (registry key names, sheet codes).
struct LessIgnoreCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return compareIgnoreCase(a, b) < 0; }
};

// ---- trimming ---------------------------------------------------------------------------------------------------

// Blanks and control characters (code points up to U+0020) are removed from the ends.
std::string trim(std::string_view utf8);
std::string trimLeft(std::string_view utf8);
std::string trimRight(std::string_view utf8);
std::string_view trimView(std::string_view utf8);

// ---- small helpers used all over ----------------------------------------------------------------------------------

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix);
// Replaces every occurrence of `from` (non-empty) with `to`.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

} // namespace platform::text
