// The texts of result codes (errorCodes.xml), read once at start.
#pragma once

#include <cstdint>
#include <string>

namespace mailnotify {

inline constexpr const char* kErrorCodesPath = "/mnt/mtd/KELMAR/DirRAM/DirCfgFiles/errorCodes.xml";

void parseErrorCodes();
// The text of a result code: its comment followed by " [Код n]", or "Код ошибки n" (windows-1251).
std::string errorText(uint16_t code);

} // namespace mailnotify
