// The parameter files of this system (POSIX); ParamsFilesWin32.cpp holds the Windows form.
#ifndef _WIN32
#include "ParamsFiles.h"

#include "platform/win/Descriptors.h"
#include "platform/win/Folders.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace norik {

ParamsFileRead readParamsFile(uint16_t, const std::string& path, std::size_t limit)
{
    ParamsFileRead read;
    // Not blocking: a pipe or a device planted under the name must not hold the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        read.error = errno;
        return read;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        read.error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        read.notAFile = platform::win::fileKindOf(st.st_mode);
        read.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else {
        char chunk[65536];
        while (read.bytes.size() < limit) {
            const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, limit - read.bytes.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                read.error = errno;
            if (n <= 0)
                break;
            read.bytes.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return read;
}

int writeParamsFile(uint16_t, const std::string& path, const std::string& content)
{
    // The file is replaced as a whole (a temporary file, flushed, renamed over the copy, the folder flushed), so an
    // interrupted write leaves the copy as it was.
    return platform::win::writeFileAtomically(path, content).code;
}

void removeParamsLeftovers(const std::string& path0, const std::string& path1)
{
    namespace fs = std::filesystem;
    const std::string name0 = fs::path(path0).filename().string();
    const std::string name1 = fs::path(path1).filename().string();
    platform::win::removeInterruptedReplacements(
        fs::path(path0).parent_path(), [&](const std::string& name) { return name == name0 || name == name1; });
}

} // namespace norik

#endif
