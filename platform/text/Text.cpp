#include "platform/text/Text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace platform::text {

// ---- UTF-8 ------------------------------------------------------------------------------------------------------

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `pos`; advances `pos`. Malformed input gives U+FFFD and consumes one byte.
char32_t decodeNext(std::string_view s, std::size_t& pos)
{
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    if (pos + static_cast<std::size_t>(extra) >= s.size()) {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// decodeNext with the forms nearly every text consists of (ASCII and well-formed two-byte sequences, which hold
// Cyrillic) decoded in line; anything else goes the long way.
[[gnu::always_inline]] inline char32_t decodeQuick(std::string_view s, std::size_t& pos)
{
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF && pos + 1 < s.size()) {
        const auto b1 = static_cast<unsigned char>(s[pos + 1]);
        if ((b1 & 0xC0) == 0x80) {
            pos += 2;
            return static_cast<char32_t>((b0 & 0x1F) << 6 | (b1 & 0x3F));
        }
    }
    return decodeNext(s, pos);
}

template <typename F> void forEachCodePoint(std::string_view s, F&& f)
{
    std::size_t pos = 0;
    while (pos < s.size())
        f(decodeQuick(s, pos));
}

// Bytes below 0x80 from `pos` on, eight at a time; advances `pos` past them. Called at an ASCII byte.
[[gnu::always_inline]] inline std::size_t skipAscii(std::string_view s, std::size_t& pos)
{
    const std::size_t start = pos;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    while (pos + 8 <= s.size()) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + pos, 8);
        if (word & kHighBits)
            break;
        pos += 8;
    }
    while (pos < s.size() && static_cast<unsigned char>(s[pos]) < 0x80)
        ++pos;
    return pos - start;
}

} // namespace

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::u32string toUtf32(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    forEachCodePoint(utf8, [&](char32_t cp) { out.push_back(cp); });
    return out;
}

std::string fromUtf32(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text)
        appendUtf8(out, cp);
    return out;
}

namespace {

// Counts the characters of the well-formed text of ASCII and two-byte sequences (which holds Cyrillic) that starts
// at `pos`, eight bytes at a time: there each character has exactly one byte that is not a continuation byte.
// Stops at the first character boundary before a word that holds anything else; advances `pos` and `count`.
void countPlainWords(std::string_view s, std::size_t& pos, std::size_t& count)
{
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    constexpr std::uint64_t kSevens = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kOverlongBits = 0x1E1E1E1E1E1E1E1Eull;
    std::uint64_t leadBefore = 0; // a lead byte ending the word before, at the first byte's top bit
    for (; pos + 8 <= s.size(); pos += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + pos, 8);
        // Each byte's top bit, and its bits 6 and 5 moved there.
        const std::uint64_t top = word & kHigh;
        const std::uint64_t six = (word << 1) & kHigh;
        const std::uint64_t five = (word << 2) & kHigh;
        const std::uint64_t continuation = top & ~six; // 10xxxxxx
        const std::uint64_t lead = top & six;          // 11xxxxxx
        // Leads of two bytes (110xxxxx) but the overlong C0 and C1, each followed by one continuation byte.
        const std::uint64_t notOverlong = ((word & kOverlongBits) + kSevens) & kHigh;
        if ((lead & five) != 0 || (lead & ~notOverlong) != 0 || continuation != ((lead << 8) | leadBefore))
            break;
        // One bit a byte at the bottom; the multiplication adds them up in the top byte (a popcount that needs no
        // instruction the target machine may lack).
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        count += 8 - static_cast<std::size_t>(((continuation >> 7) * kOnes) >> 56);
        leadBefore = (lead >> 56) & 0x80;
    }
    if (leadBefore != 0) { // the last word ended inside a character: stop before it
        --pos;
        --count;
    }
}

} // namespace

std::size_t length(std::string_view utf8)
{
    std::size_t n = 0;
    std::size_t pos = 0;
    countPlainWords(utf8, pos, n);
    while (pos < utf8.size()) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
            n += skipAscii(utf8, pos);
            continue;
        }
        decodeQuick(utf8, pos);
        ++n;
    }
    return n;
}

bool isValidUtf8(std::string_view bytes)
{
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t start = pos;
        const char32_t cp = decodeNext(bytes, pos);
        if (cp == kReplacement && pos == start + 1 && static_cast<unsigned char>(bytes[start]) >= 0x80)
            return false;
    }
    return true;
}

std::u16string toUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    forEachCodePoint(utf8, [&](char32_t cp) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    });
    return out;
}

std::string fromUtf16(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        appendUtf8(out, cp);
    }
    return out;
}

// ---- Windows-1251 -----------------------------------------------------------------------------------------------

namespace {

// Code points of bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
constexpr std::array<char16_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

} // namespace

char32_t fromCp1251Char(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    if (byte >= 0xC0)
        return 0x0410 + (byte - 0xC0);
    return kCp1251High[byte - 0x80];
}

char toCp1251Char(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<char>(cp);
    if (cp >= 0x0410 && cp <= 0x044F)
        return static_cast<char>(0xC0 + (cp - 0x0410));
    for (std::size_t i = 0; i < kCp1251High.size(); ++i)
        if (kCp1251High[i] == cp)
            return static_cast<char>(0x80 + i);
    return '?';
}

namespace {

// The code page's byte of every code point below U+0800 (all that two bytes of UTF-8 carry), made once.
const std::array<char, 0x800>& cp1251BelowU800()
{
    static const std::array<char, 0x800> table = [] {
        std::array<char, 0x800> made{};
        for (char32_t cp = 0; cp < 0x800; ++cp)
            made[cp] = toCp1251Char(cp);
        return made;
    }();
    return table;
}

// Writes a text to `to` as the code page takes it: runs of ASCII copied as they are, every other character handed
// to `put` as its byte of the code page ('?' for one it lacks), which writes what stands for it and returns where
// the output goes on. Returns where the output ends.
template <typename Put> char* putCp1251(std::string_view utf8, char* to, Put put)
{
    const auto& belowU800 = cp1251BelowU800();
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
            const std::size_t start = pos;
            const std::size_t ascii = skipAscii(utf8, pos);
            std::memcpy(to, utf8.data() + start, ascii);
            to += ascii;
            continue;
        }
        const char32_t cp = decodeQuick(utf8, pos);
        to = put(to, static_cast<unsigned char>(cp < 0x800 ? belowU800[cp] : toCp1251Char(cp)));
    }
    return to;
}

} // namespace

std::string toCp1251(std::string_view utf8)
{
    // Every character takes at least one byte of UTF-8 and gives exactly one byte here.
    std::string out(utf8.size(), '\0');
    char* const end = putCp1251(utf8, out.data(), [](char* to, unsigned char byte) {
        *to = static_cast<char>(byte);
        return to + 1;
    });
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

namespace {

// The UTF-8 form of every byte of the code page, made once from the table above: at most three bytes each.
struct Utf8OfByte {
    char bytes[3];
    unsigned char size;
};

const std::array<Utf8OfByte, 256>& utf8OfCp1251()
{
    static const std::array<Utf8OfByte, 256> table = [] {
        std::array<Utf8OfByte, 256> made{};
        for (int b = 0; b < 256; ++b) {
            std::string one;
            appendUtf8(one, fromCp1251Char(static_cast<unsigned char>(b)));
            std::memcpy(made[b].bytes, one.data(), one.size());
            made[b].size = static_cast<unsigned char>(one.size());
        }
        return made;
    }();
    return table;
}

} // namespace

std::string fromCp1251(std::string_view ansi)
{
    const auto& table = utf8OfCp1251();
    std::size_t size = 0;
    for (char c : ansi)
        size += table[static_cast<unsigned char>(c)].size;
    // Three bytes are copied for each character, whatever its size: room for the last one's spare bytes.
    std::string out(size + 2, '\0');
    char* to = out.data();
    for (char c : ansi) {
        const Utf8OfByte& utf8 = table[static_cast<unsigned char>(c)];
        std::memcpy(to, utf8.bytes, 3);
        to += utf8.size;
    }
    out.resize(size);
    return out;
}

std::string throughCp1251(std::string_view utf8)
{
    const auto& back = utf8OfCp1251();
    // A character comes back in no more bytes than it came in (one the code page lacks as "?"); three bytes are copied
    // for each, whatever its size: room for the last one's spare bytes.
    std::string out(utf8.size() + 2, '\0');
    char* const end = putCp1251(utf8, out.data(), [&back](char* to, unsigned char byte) {
        std::memcpy(to, back[byte].bytes, 3);
        return to + back[byte].size;
    });
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

bool fitsCp1251(std::string_view utf8)
{
    bool fits = true;
    forEachCodePoint(utf8, [&](char32_t cp) {
        if (cp != '?' && toCp1251Char(cp) == '?')
            fits = false;
    });
    return fits;
}

// ---- case -------------------------------------------------------------------------------------------------------

char32_t toUpper(char32_t cp)
{
    if (cp >= 'a' && cp <= 'z')
        return cp - 32;
    if (cp < 0x80)
        return cp;
    if ((cp >= 0xE0 && cp <= 0xFE && cp != 0xF7))
        return cp - 0x20;
    if (cp == 0xFF)
        return 0x178;
    if (cp >= 0x0430 && cp <= 0x044F)
        return cp - 0x20;
    if (cp >= 0x0450 && cp <= 0x045F)
        return cp - 0x50;
    if (cp == 0x0491)
        return 0x0490;
    return cp;
}

char32_t toLower(char32_t cp)
{
    if (cp >= 'A' && cp <= 'Z')
        return cp + 32;
    if (cp < 0x80)
        return cp;
    if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7))
        return cp + 0x20;
    if (cp == 0x178)
        return 0xFF;
    if (cp >= 0x0410 && cp <= 0x042F)
        return cp + 0x20;
    if (cp >= 0x0400 && cp <= 0x040F)
        return cp + 0x50;
    if (cp == 0x0490)
        return 0x0491;
    return cp;
}

namespace {

template <char32_t (*Map)(char32_t)> std::string mapCase(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[pos]);
        if (b < 0x80) { // fast path for ASCII
            out.push_back(static_cast<char>(Map(b)));
            ++pos;
            continue;
        }
        appendUtf8(out, Map(decodeQuick(utf8, pos)));
    }
    return out;
}

} // namespace

std::string toUpper(std::string_view utf8)
{
    return mapCase<static_cast<char32_t (*)(char32_t)>(toUpper)>(utf8);
}
std::string toLower(std::string_view utf8)
{
    return mapCase<static_cast<char32_t (*)(char32_t)>(toLower)>(utf8);
}

int compareIgnoreCase(std::string_view a, std::string_view b)
{
    std::size_t pa = 0;
    std::size_t pb = 0;
    while (pa < a.size() && pb < b.size()) {
        const char32_t ca = toLower(decodeQuick(a, pa));
        const char32_t cb = toLower(decodeQuick(b, pb));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (pa < a.size())
        return 1;
    if (pb < b.size())
        return -1;
    return 0;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a == b) // the same bytes decode to the same characters
        return true;
    return compareIgnoreCase(a, b) == 0;
}

std::size_t findIgnoreCase(std::string_view haystack, std::string_view needle, std::size_t from)
{
    if (needle.empty())
        return from <= haystack.size() ? from : std::string_view::npos;
    const std::string lowHay = toLower(haystack);
    const std::string lowNeedle = toLower(needle);
    // Every pair this layer maps has the same UTF-8 length, so offsets carry over; only malformed input (which
    // decodes to U+FFFD) changes the length, and then the slow search keeps the offsets right.
    if (lowHay.size() != haystack.size()) {
        for (std::size_t pos = from; pos < haystack.size(); ++pos)
            if (startsWithIgnoreCase(haystack.substr(pos), needle))
                return pos;
        return std::string_view::npos;
    }
    return lowHay.find(lowNeedle, from);
}

// ---- trimming ---------------------------------------------------------------------------------------------------

namespace {
// Every code point up to U+0020 is a single byte in UTF-8, so trimming can work on bytes.
bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}
} // namespace

std::string_view trimView(std::string_view s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string trim(std::string_view s)
{
    return std::string(trimView(s));
}

std::string trimLeft(std::string_view s)
{
    std::size_t b = 0;
    while (b < s.size() && isBlank(s[b]))
        ++b;
    return std::string(s.substr(b));
}

std::string trimRight(std::string_view s)
{
    std::size_t e = s.size();
    while (e > 0 && isBlank(s[e - 1]))
        --e;
    return std::string(s.substr(0, e));
}

// ---- small helpers ------------------------------------------------------------------------------------------------

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    std::size_t pt = 0;
    std::size_t pp = 0;
    while (pp < prefix.size()) {
        if (pt >= text.size())
            return false;
        if (toLower(decodeQuick(text, pt)) != toLower(decodeQuick(prefix, pp)))
            return false;
    }
    return true;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
}

} // namespace platform::text
