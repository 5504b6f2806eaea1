// The module's code-page converters: UTF-8 read from XML files into windows-1251 (the code page of every text the
// module writes), and windows-1251 Cyrillic into the DOS code page 866 for report file names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mailnotify {

// Converts until the input or the output count reaches 0, decreasing both as bytes are used. The number of bytes
// written, or -1 when an argument is missing or a count is 0 at the start.
int convertUnicodeToWin(const char* in, std::size_t* inLeft, char* out, std::size_t* outLeft);
// Converts a NUL-terminated windows-1251 text in place; returns its terminating NUL (null for no text).
char* convertWinToDos(char* text);

// The lookup tables, as built at load: the windows-1251 byte of a UTF-8 sequence read as a big-endian number (0
// when there is none), and the code page 866 byte of a windows-1251 byte (0: kept).
uint8_t utf8ToWinEntry(uint32_t sequence);
uint8_t winToDosEntry(uint8_t byte);

} // namespace mailnotify
