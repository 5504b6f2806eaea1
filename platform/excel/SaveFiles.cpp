/*
 * Creates temporary files for saving, compares and labels finished ones, and clears away those
 * left by processes that have ended. The temporary names carry the shared prefix and the process
 * id, and removeStaleSaveFiles reads that id back to decide whether the owner still runs, so the
 * name format must change in both places together. Failures come back as empty results, false or
 * an error text, not as exceptions thrown here.
 */
#include "platform/excel/SaveFiles.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::excel {

namespace fs = std::filesystem;

std::optional<fs::path> fileBehind(const fs::path& path)
{
    std::error_code ec;
    // Resolves symbolic links, so a later replacement reaches the real file and not the link. A
    // missing file, a dangling link and a folder all give nullopt.
    const fs::path resolved = fs::canonical(path, ec);
    if (ec || !fs::is_regular_file(resolved, ec))
        return std::nullopt;
    return resolved;
}

fs::path createSaveFile(const fs::path& folder, std::string& error)
{
    std::string name = (folder / (std::string(kSaveFilePrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkstemp creates the file and writes the chosen name over the X's in place, so `name`
    // afterwards holds the real path. The file stays on disk, and the caller has to rename or
    // delete it.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return {};
    }
    ::close(fd);
    return name;
}

// The name is removed as soon as the file is open, so the space is freed when the stream is
// closed, even by a crash. The caller owns the stream.
std::FILE* createScratchFile(const fs::path& folder, std::string& error)
{
    std::string name = (folder / (std::string(kSaveFilePrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    ::unlink(name.c_str());
    std::FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
        // The reason is read before the descriptor is closed, as close may overwrite errno.
        error = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

// Best effort: a failure is not reported, and the file then keeps what it has. Ownership goes
// before the mode because chown may clear the set-id bits.
void keepOwnership(const fs::path& path, const struct stat& like)
{
    struct stat now;
    if (::stat(path.c_str(), &now) != 0)
        return;
    if (now.st_uid != like.st_uid || now.st_gid != like.st_gid) {
        // Only a privileged process gives a file away; a member of the group may still hand it to the group.
        if (::chown(path.c_str(), like.st_uid, like.st_gid) != 0 && now.st_gid != like.st_gid)
            static_cast<void>(::chown(path.c_str(), static_cast<uid_t>(-1), like.st_gid));
        // Read again to see which owner and group were really obtained; the mode below depends on
        // it.
        if (::stat(path.c_str(), &now) != 0)
            return;
    }
    // The set-id bits are kept only where the owner or group matches, so that a program does not
    // run with another account's rights: 04755 becomes 0755 if the owner could not be kept.
    mode_t mode = like.st_mode & 07777;
    if (now.st_uid != like.st_uid)
        mode &= ~static_cast<mode_t>(S_ISUID);
    if (now.st_gid != like.st_gid)
        mode &= ~static_cast<mode_t>(S_ISGID);
    ::chmod(path.c_str(), mode);
}

int removeStaleSaveFiles(const fs::path& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    const int folderFd = ::dirfd(dir);
    const pid_t self = ::getpid();
    const uid_t user = ::geteuid();
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with(kSaveFilePrefix))
            continue;
        const std::string_view rest = name.substr(kSaveFilePrefix.size());
        long long pid = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        // The name must continue with a positive number, a dash and something before the dash is
        // reached: "1234-ab" passes, while "1234", "-ab" and "0-ab" are left alone.
        if (ec != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != '-' || pid <= 0)
            continue;
        // A save still running, in this process or another, keeps its file.
        if (pid == self || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        // A link is examined itself and not followed, and only regular files of the current user
        // are removed.
        struct stat st;
        if (::fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != user)
            continue;
        if (::unlinkat(folderFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool fileHolds(const fs::path& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // A different size settles the answer without reading any content, and the 1 MiB buffer is
    // then not allocated.
    bool same = ::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) == bytes.size();
    std::string buffer(same ? std::size_t(1) << 20 : 0, '\0');
    std::size_t at = 0;
    while (same) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // The end of the file counts as a match only if all bytes were compared; a read error
            // or a file cut short meanwhile gives false.
            same = got == 0 && at == bytes.size();
            break;
        }
        const auto count = static_cast<std::size_t>(got);
        // The length is checked before memcmp, so a file that grows during the reading cannot lead
        // the comparison past the end of `bytes`.
        same = at + count <= bytes.size() && std::memcmp(buffer.data(), bytes.data() + at, count) == 0;
        at += count;
    }
    ::close(fd);
    return same;
}

} // namespace platform::excel
