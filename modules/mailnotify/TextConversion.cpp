#include "modules/mailnotify/TextConversion.h"

#include "platform/kelmar/Kelmar.h"
#include "platform/text/Text.h"

#include <array>
#include <string>
#include <vector>

namespace mailnotify {

namespace {

// The three ranges of UTF-8 sequences that hold the upper half of windows-1251: the Cyrillic block, general
// punctuation with the euro, numero and trade mark signs, and the Latin-1 symbols.
struct Range {
    uint32_t first;
    uint32_t last;
};
constexpr std::array<Range, 3> kRanges = {{{0xD081, 0xD291}, {0xE28093, 0xE284A2}, {0xC2A0, 0xC2BB}}};

struct Tables {
    std::array<std::vector<uint8_t>, 3> utf8; // per range, indexed by sequence - first
    std::array<uint8_t, 256> dos{};

    Tables()
    {
        for (std::size_t r = 0; r < kRanges.size(); ++r)
            utf8[r].assign(kRanges[r].last - kRanges[r].first + 1, 0);
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
            char32_t cp = platform::text::fromCp1251Char(static_cast<unsigned char>(byte));
            if (cp == 0 || cp == 0xFFFD || cp < 0x80)
                continue; // unassigned in windows-1251
            std::string utf8Bytes;
            platform::text::appendUtf8(utf8Bytes, cp);
            uint32_t key = 0;
            for (unsigned char c : utf8Bytes)
                key = (key << 8) | c;
            for (std::size_t r = 0; r < kRanges.size(); ++r)
                if (key >= kRanges[r].first && key <= kRanges[r].last)
                    utf8[r][key - kRanges[r].first] = static_cast<uint8_t>(byte);
        }
        for (unsigned b = 0xC0; b <= 0xDF; ++b)
            dos[b] = static_cast<uint8_t>(0x80 + (b - 0xC0));
        for (unsigned b = 0xE0; b <= 0xEF; ++b)
            dos[b] = static_cast<uint8_t>(0xA0 + (b - 0xE0));
        for (unsigned b = 0xF0; b <= 0xFF; ++b)
            dos[b] = static_cast<uint8_t>(0xE0 + (b - 0xF0));
        dos[0xA8] = 0xF0;
        dos[0xB8] = 0xF1;
        dos[0xB9] = 0xFC;
        dos[0xA0] = 0xFF;
    }
};

// Built when the module is loaded, before any task runs.
const Tables g_tables;

} // namespace

uint8_t utf8ToWinEntry(uint32_t sequence)
{
    for (std::size_t r = 0; r < kRanges.size(); ++r)
        if (sequence >= kRanges[r].first && sequence <= kRanges[r].last)
            return g_tables.utf8[r][sequence - kRanges[r].first];
    return 0;
}

uint8_t winToDosEntry(uint8_t byte)
{
    return g_tables.dos[byte];
}

int convertUnicodeToWin(const char* in, std::size_t* inLeft, char* out, std::size_t* outLeft)
{
    if (!in || !inLeft || !out || !outLeft || *inLeft == 0 || *outLeft == 0)
        return -1;
    int written = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    while (*inLeft > 0 && *outLeft > 0) {
        unsigned char first = *p;
        std::size_t k = 0;
        while (k < 8 && (first & (0x80u >> k)))
            ++k;
        if (k == 0) {
            *out++ = static_cast<char>(first);
            ++p, --*inLeft, --*outLeft, ++written;
            continue;
        }
        // A continuation byte where a sequence should begin, or a lead byte that announces more than four bytes, is
        // passed on as one byte: a malformed sequence must never make the copy below write past the output.
        if (k == 1 || k > 4) {
            TracePrintf("Bad UTF8 symbol (%d, %c)\n", first, first);
            *out++ = static_cast<char>(first);
            ++p, --*inLeft, --*outLeft, ++written;
            continue;
        }
        if (*inLeft < k) {
            TracePrintf("%s: no more data (in(%d), out(%d), k(%d))\n", "convertUnicodeToWin", static_cast<int>(*inLeft),
                        static_cast<int>(*outLeft), static_cast<int>(k));
            return written;
        }
        bool wellFormed = true;
        for (std::size_t i = 1; i < k; ++i)
            wellFormed = wellFormed && (p[i] & 0xC0) == 0x80;
        if (!wellFormed) {
            TracePrintf("Bad UTF8 symbol (%d, %c)\n", first, first);
            *out++ = static_cast<char>(first);
            ++p, --*inLeft, --*outLeft, ++written;
            continue;
        }
        uint32_t key = 0;
        for (std::size_t i = 0; i < k && i < 3; ++i)
            key = (key << 8) | p[i];
        uint8_t entry = k <= 3 ? utf8ToWinEntry(key) : 0;
        if (entry != 0) {
            *out++ = static_cast<char>(entry);
            --*outLeft, ++written;
        } else {
            if (*outLeft < k)
                return written;
            for (std::size_t i = 0; i < k; ++i)
                *out++ = static_cast<char>(p[i]);
            *outLeft -= k;
            written += static_cast<int>(k);
        }
        p += k;
        *inLeft -= k;
    }
    return written;
}

char* convertWinToDos(char* text)
{
    if (!text)
        return nullptr;
    char* p = text;
    for (; *p; ++p) {
        const uint8_t entry = winToDosEntry(static_cast<uint8_t>(*p));
        if (entry != 0)
            *p = static_cast<char>(entry);
    }
    return p;
}

} // namespace mailnotify
