/*
 * Wraps the Linux file calls the module needs: synced writes, renames that never replace, bounded
 * reads, folder listings and a folder watch. Failures come back as errno values, either as the
 * result, where 0 means success, or through an error argument. writeNewFileSynced builds on
 * renameNoReplace and syncFolder to publish a file only when it is whole. A FolderWatch must be
 * started successfully before wait is called.
 */
#include "modules/mailnotify/MailOs.h"

#include "modules/mailnotify/MailUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mailnotify {

// The bytes are synced before the rename, so the final name never stands for a half-written file.
// An existing file under that name is kept and EEXIST returned.
int writeNewFileSynced(const std::string& path, const std::string& bytes)
{
    // Only this process writes the temporary name, one file at a time; one left by a stopped run is replaced.
    const std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    // Takes the error as an argument, so it is read before close and unlink can change errno.
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return error;
    };
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // write may accept fewer bytes than asked, so the loop goes on with the rest. A result of
        // 0 counts as EIO, or the loop might never end.
        ssize_t n = ::write(fd, p, left);
        if (n <= 0)
            return fail(n < 0 ? errno : EIO);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    // Not handled through fail, because the descriptor is gone even when close reports an error
    // and must not be closed twice.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    if (int error = renameNoReplace(temporary, path)) {
        ::unlink(temporary.c_str());
        return error;
    }
    // Syncing the folder puts the new name itself on disk, not just the file's content.
    const std::size_t slash = path.rfind('/');
    syncFolder(slash == std::string::npos ? "." : path.substr(0, slash));
    return 0;
}

// The kernel tests and renames in one step, so no other process can create the target in between;
// an existing target gives EEXIST.
int renameNoReplace(const std::string& from, const std::string& to)
{
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

void syncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Reads at most limit bytes. A longer file still returns true with its beginning only: 5000 bytes
// with a limit of 4096 give 4096.
bool readFileBounded(const std::string& path, std::size_t limit, std::string& bytes, int& error)
{
    bytes.clear();
    // Not blocking: a pipe planted under the name must not hold the reader.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // The structure starts zeroed, so a mode of 0 means fstat itself failed; otherwise the
        // file is of the wrong kind.
        error = st.st_mode == 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return false;
    }
    char chunk[4096];
    while (bytes.size() < limit) {
        ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, limit - bytes.size()));
        if (n <= 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    error = 0;
    return true;
}

// Fails if the name exists in any form, even as a link. The caller owns the stream and must close
// it; on null, errno holds the reason.
std::FILE* createNewFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

int removeFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int removeEmptyFolder(const std::string& path)
{
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

// Links are listed but not marked as regular files, since lstat looks at the link itself. When it
// returns false, entries may hold part of the listing.
bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries, int& error)
{
    entries.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        error = errno;
        return false;
    }
    bool ok = true;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        struct stat st {};
        if (::lstat((folder + "/" + e->d_name).c_str(), &st) != 0) {
            if (errno == EACCES)
                continue;
            error = errno;
            ok = false;
            break;
        }
        entries.push_back({e->d_name, S_ISREG(st.st_mode)});
    }
    ::closedir(dir);
    return ok;
}

std::string makeTemporaryFolder(const std::string& prefix, int& error)
{
    // mkdtemp overwrites the six X characters in place, so the string must be writable and then
    // holds the real name.
    std::string name = prefix + "XXXXXX";
    if (!::mkdtemp(name.data())) {
        error = errno;
        return {};
    }
    error = 0;
    return name;
}

FolderWatch::~FolderWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// On failure, stage names the call that went wrong, for the caller's message.
int FolderWatch::start(const std::string& folder, const char*& stage)
{
    stage = "inotify_init";
    m_fd = ::inotify_init1(IN_CLOEXEC);
    if (m_fd < 0)
        return errno;
    stage = "inotify_add_watch";
    // Reports files closed after writing and files moved in; merely creating a file does not wake
    // the watcher.
    m_watch = ::inotify_add_watch(m_fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    return m_watch < 0 ? errno : 0;
}

// False with error 0 means the wait ended without events; false with another value means the read
// failed.
bool FolderWatch::wait(std::vector<std::string>& names, int& bytes, int& error)
{
    names.clear();
    bytes = 0;
    error = 0;
    if (waitSocket(m_fd, false, -1) <= 0)
        return false;
    // Room for 16 events with the longest names. It must hold at least one, or read fails.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n < 0) {
        error = errno;
        return false;
    }
    bytes = static_cast<int>(n);
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // An event without a name is passed on as an empty string, so callers must expect one.
        names.emplace_back(event->len ? event->name : "");
        // len counts the padding after the name too, so this step lands exactly on the next event.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    return true;
}

} // namespace mailnotify
