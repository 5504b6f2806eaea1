/*
 * Hands an existing file or folder to the desktop's opener program as a detached process, refusing
 * other paths before anything is started and returning the status of the start.
 */
#include "platform/win/Shell.h"

#include "platform/win/Folders.h"
#include "platform/win/Process.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace platform::win {

std::string desktopOpener()
{
    const char* opener = std::getenv("QOR_OPENER");
    // An empty QOR_OPENER counts as unset.
    return opener && *opener ? opener : "xdg-open";
}

Status shellOpen(const fs::path& path)
{
    if (!folderExists(path) && !fileExists(path))
        return Status::failure(path.string() + " is neither a folder nor a file");
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec)
        return Status::systemFailure(ec.value(), path.string());
    return startDetached({desktopOpener(), absolute.lexically_normal().string()});
}

} // namespace platform::win
