// Opening a folder or a document the way the desktop does: with the opener program, the path as its one argument.
#pragma once

#include "platform/win/Status.h"

#include <filesystem>
#include <string>

namespace platform::win {

// The opener: the program named by $QOR_OPENER, else "xdg-open".
std::string desktopOpener();

// Opens an existing folder or regular file with the opener and does not wait for it. Anything else (a missing
// path, a device) is refused. The path is passed absolute, so that it can never read as an option.
Status shellOpen(const std::filesystem::path& path);

} // namespace platform::win
