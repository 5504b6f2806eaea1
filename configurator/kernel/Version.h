// The program's version text, shown in the About window and written into every controller's tables.
#pragma once

#include <string>

namespace pellimor {

inline std::string getVersionText()
{
    constexpr int major = 5, minor = 5, build = 226;
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
}

} // namespace pellimor
