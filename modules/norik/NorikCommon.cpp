/*
 * Reads numbers from configuration texts and prepares such texts for the trace.
 */
#include "NorikCommon.h"

#include "platform/text/Text.h"

namespace norik {

uint32_t leadingNumber(const std::string& text)
{
    uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + static_cast<uint64_t>(c - '0');
        // Tested after each digit, so the 64-bit sum cannot overflow: "4294967296" gives
        // 4294967295.
        if (number > UINT32_MAX)
            return UINT32_MAX;
    }
    return static_cast<uint32_t>(number);
}

std::string traceText(const std::string& text)
{
    if (text.size() <= kTraceTextLimit)
        return platform::text::fromCp1251(text);
    // The cut precedes the conversion, while each character is one byte, so none is split.
    return platform::text::fromCp1251(std::string_view(text).substr(0, kTraceTextLimit)) + "...";
}

} // namespace norik
