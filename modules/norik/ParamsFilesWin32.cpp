// The parameter files of Windows, which the runtime keeps: a copy is opened by its number, read and written with
// the C library's descriptor calls and closed again through the runtime.
#ifdef _WIN32
#include "ParamsFiles.h"

#include "platform/kelmar/Kelmar.h"

#include <algorithm>
#include <cerrno>
#include <io.h>

namespace norik {

namespace {

constexpr uint32_t kLibId = 0x8522;
constexpr uint32_t kRead = 1;
constexpr uint32_t kWrite = 2;

int lastError()
{
    return errno != 0 ? errno : EIO;
}

} // namespace

ParamsFileRead readParamsFile(uint16_t fileNumber, const std::string&, std::size_t limit)
{
    ParamsFileRead read;
    errno = 0;
    const int fd = ExFileOpen(kLibId, fileNumber, kRead, nullptr);
    if (fd == 0) {
        read.error = lastError();
        return read;
    }
    char chunk[65536];
    while (read.bytes.size() < limit) {
        const std::size_t want = std::min(sizeof chunk, limit - read.bytes.size());
        const int n = ::_read(fd, chunk, static_cast<unsigned>(want));
        if (n < 0)
            read.error = lastError();
        if (n <= 0)
            break;
        read.bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ExFileClose(fd);
    return read;
}

int writeParamsFile(uint16_t fileNumber, const std::string&, const std::string& content)
{
    errno = 0;
    int fd = ExFileOpen(kLibId, fileNumber, kWrite, nullptr);
    if (fd == 0)
        fd = ExFileCreate(kLibId, fileNumber, kRead, nullptr);
    if (fd == 0)
        return lastError();
    int error = 0;
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0 && error == 0) {
        const int n = ::_write(fd, p, static_cast<unsigned>(std::min<std::size_t>(left, 1u << 30)));
        if (n <= 0) {
            error = lastError();
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // An older copy that was longer must not keep its tail.
    if (error == 0 && ::_chsize_s(fd, static_cast<long long>(content.size())) != 0)
        error = lastError();
    ExFileClose(fd);
    return error;
}

void removeParamsLeftovers(const std::string&, const std::string&)
{
    // Copies are written in place: no write leaves anything beside them.
}

} // namespace norik

#endif
