// Checks of the names a device gives to files and connections: the characters a file name may not hold.
#pragma once

#include <string>
#include <string_view>

namespace pellimor {

// The first of \ / : * ? " < > | (tested in that order) that the text holds, or 0 when it holds none of them.
char findInvalidNameChar(std::string_view text);
// The one-character text of the character.
std::string charToText(char character);

} // namespace pellimor
