/*
 * Searches a text for forbidden name characters, in list order rather than text order, and makes
 * one-character texts.
 */
#include "devices/DeviceNames.h"

namespace pellimor {

char findInvalidNameChar(std::string_view text)
{
    for (const char c : std::string_view("\\/:*?\"<>|")) {
        if (text.find(c) != std::string_view::npos)
            return c;
    }
    return 0;
}

std::string charToText(char character)
{
    return std::string(1, character);
}

} // namespace pellimor
