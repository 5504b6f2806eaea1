// The folders and files of this system (POSIX); FoldersWin32.cpp holds the Windows form.
#ifndef _WIN32
#include "platform/win/Folders.h"

#include "platform/win/Descriptors.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::win {

namespace {

// The process's umask, read without changing it (umask(2) can only be read by setting it, which races with other
// threads creating files).
mode_t currentUmask()
{
    // Read once, at the first call; a later change of the umask is not noticed.
    static const mode_t mask = [] {
        std::FILE* f = std::fopen("/proc/self/status", "re");
        // The usual umask stands in when the file cannot be opened or has no such line.
        mode_t value = 022;
        if (!f)
            return value;
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "Umask:", 6) == 0) {
                // The number is octal and strtoul skips the blanks before it: "Umask:\t0022" gives
                // 022, which is 18 in decimal.
                value = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
                break;
            }
        }
        std::fclose(f);
        return value;
    }();
    return mask;
}

// write(2) may take fewer bytes than offered, so the loop moves on by what was taken until nothing
// is left. After false, errno still belongs to the failed write; callers build their message from
// it and must read it before any other system call. Part of the data may have been written by
// then.
bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Opens a regular file for reading; `st` describes it. The open does not block, so that a fifo or a device planted
// under the name is refused instead of holding the program until some writer comes; the reads then block again.
Status openForReading(const fs::path& path, UniqueFd& fd, struct stat& st)
{
    fd.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return Status::systemFailure(errno, "open " + path.string());
    // Asked of the descriptor and not of the path, so the file examined is the one that will be
    // read even if the name is given to another file meanwhile.
    if (::fstat(fd.get(), &st) != 0)
        return Status::systemFailure(errno, "stat " + path.string());
    if (!S_ISREG(st.st_mode))
        return Status::failure(path.string() + " is not a regular file (" + fileKindOf(st.st_mode) + ")");
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Status::systemFailure(errno, "fcntl " + path.string());
    return {};
}

// Reads `fd` to its end, handing each chunk to `sink`; a failure of the sink stops the reading.
Status readChunks(int fd, const fs::path& path, const std::function<Status(std::string_view)>& sink)
{
    // Reused for every chunk: the view handed to the sink holds good only during that call, so a
    // sink must copy what it wants to keep.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::systemFailure(errno, "read " + path.string());
        }
        if (n == 0)
            return {};
        if (Status s = sink(std::string_view(buffer, static_cast<std::size_t>(n))); !s)
            return s;
    }
}

// A rename changes the folder, not the file, so syncing the file alone does not make its new name
// survive a power failure; the folder needs its own fsync.
Status syncFolder(const fs::path& folder)
{
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::fsync(dir.get()) != 0)
        return Status::systemFailure(errno, "fsync " + folder.string());
    return {};
}

// A temporary file beside the target that becomes the target on commit(); removed when not committed.
class ReplacementFile {
public:
    explicit ReplacementFile(fs::path target) : m_target(std::move(target)) {}
    ~ReplacementFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_placed && !m_tempPath.empty())
            ::unlink(m_tempPath.c_str());
    }

    Status open(mode_t mode)
    {
        // The temporary file lies in the target's own folder because rename(2) cannot cross file
        // systems. For "data/a.txt" the pattern is "data/.a.txt.XXXXXX";
        // removeInterruptedReplacements relies on this form to recognise leftovers.
        std::string pattern = (folder() / ("." + m_target.filename().string() + ".XXXXXX")).string();
        // mkostemp creates the file exclusively with mode 0600, so nothing planted under the name is followed.
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return Status::systemFailure(errno, "create a temporary file in " + folder().string());
        // Both members are set before fchmod can fail, so that the destructor closes and unlinks
        // the file on that path too.
        m_fd = fd;
        m_tempPath = pattern;
        // Unlike the mode given to open(2), the one given to fchmod is not reduced by the umask;
        // callers that want the umask applied have already done so.
        if (::fchmod(m_fd, mode) != 0)
            return Status::systemFailure(errno, "chmod " + m_tempPath.string());
        return {};
    }

    int fd() const { return m_fd; }
    const fs::path& target() const { return m_target; }
    // A bare file name has an empty parent path, which neither open(2) nor the messages could use,
    // so "." stands for it.
    fs::path folder() const { return m_target.has_parent_path() ? m_target.parent_path() : fs::path("."); }

    // What was written is on the disk, and the file closed.
    Status finish()
    {
        // The local owner closes the descriptor on success and failure alike; m_fd is cleared so
        // that the destructor does not close the same number again, which by then might belong to
        // another file.
        const UniqueFd file(m_fd);
        m_fd = -1;
        // Must come before the rename: otherwise a crash could leave the target's name on a file
        // whose content never reached the disk.
        if (::fsync(file.get()) != 0)
            return Status::systemFailure(errno, "fsync " + m_tempPath.string());
        return {};
    }

    // Renames the finished file into place; the folder is not synced.
    Status place()
    {
        // Asked last, so that a file made read-only while the new content was written is still left alone.
        if (Status s = mayReplaceFile(m_target); !s)
            return s;
        if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
            return Status::systemFailure(errno, "rename to " + m_target.string());
        // From here the temporary name no longer exists, and the destructor must not unlink it.
        m_placed = true;
        return {};
    }

    // The order is content to disk, rename, folder to disk. A failure in the first two steps
    // leaves the old target as it was; a failure of the last is reported although the target
    // already has the new content.
    Status commit()
    {
        if (Status s = finish(); !s)
            return s;
        if (Status s = place(); !s)
            return s;
        return syncFolder(folder());
    }

    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

private:
    fs::path m_target;
    fs::path m_tempPath;
    int m_fd = -1;
    bool m_placed = false;
};

// The permissions a new file for `path` gets.
mode_t modeFor(const fs::path& path, FileAccess access)
{
    struct stat st {};
    // With Keep and KeepOrShared an existing file passes on its permission bits, setuid, setgid
    // and sticky included. If there is none, Keep falls through to 0600 and KeepOrShared to the
    // shared mode: under umask 022 that is 0666 & ~022 = 0644.
    const bool keep = access == FileAccess::Keep || access == FileAccess::KeepOrShared;
    if (keep && ::stat(path.c_str(), &st) == 0)
        return st.st_mode & 07777;
    if (access == FileAccess::Shared || access == FileAccess::KeepOrShared)
        return 0666 & ~currentUmask();
    return 0600;
}

// A folder marked read-only (no write permission bit) is left alone, even by a process that may write every folder.
Status mayWriteInto(const fs::path& folder)
{
    struct stat st {};
    // A folder of mode 0555 is refused, one of 0755 passes whoever owns it. One that cannot be
    // examined passes as well, and the operation that follows reports the reason.
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return Status::systemFailure(EACCES, "write into the read-only folder " + folder.string());
    return {};
}

// A failure that lies with the folder rather than with the file: no right to write into it, or no folder at all.
bool folderFailure(int code)
{
    // A full disk, an exhausted quota, a size limit and an I/O error are put down to the file; any
    // other code is put down to the folder. FileStaging chooses by this which path its failure
    // names.
    return code != ENOSPC && code != EDQUOT && code != EFBIG && code != EIO;
}

// Looks at type and owner, not at the permission bits: ensurePrivateFolder tightens those itself,
// and privateTempFolder creates a subfolder of its own in the folder it tests.
bool isOwnPrivateFolder(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

} // namespace

// rename(2) needs write permission on the folder, not on the file it replaces, so without this
// question a read-only target would be overwritten. It is asked before a staged file is opened and
// again right before the rename. A symbolic link passes, since the rename replaces the link and
// not what it points to.
Status mayReplaceFile(const fs::path& path)
{
    struct stat st {};
    // What cannot be looked at is left to the replacement, which fails with its own reason.
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return {};
    // The bits are tested on their own because faccessat grants a superuser write access even to a
    // file of mode 0444.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return Status::systemFailure(EACCES, "replace the read-only file " + path.string());
    // A program being run refuses writes into it (ETXTBSY), not a replacement beside it.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ETXTBSY && errno != ENOENT)
        return Status::systemFailure(errno, "replace " + path.string());
    return {};
}

std::string systemErrorText(int code)
{
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not be in `buffer`.
    const char* text = ::strerror_r(code, buffer, sizeof buffer);
    return text ? std::string(text) : "error " + std::to_string(code);
}

Status Status::systemFailure(int code, const std::string& what)
{
    // The number is kept beside the text so that callers can still tell causes apart: ENOENT with
    // "open x" gives code 2 and "open x: No such file or directory".
    return {code, what + ": " + systemErrorText(code)};
}

Status ensurePrivateFolder(const fs::path& folder)
{
    // An existing entry is no failure yet; the steps below find out whether it is a folder and
    // whose it is.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Status::systemFailure(errno, "mkdir " + folder.string());
    // O_NOFOLLOW: a symbolic link planted under the name is refused, not followed.
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.get() < 0)
        return Status::systemFailure(errno, "open " + folder.string());
    // Owner and mode are read and changed through the open descriptor, so a rename under the path
    // cannot make the check and the chmod concern different folders.
    struct stat st {};
    if (::fstat(dir.get(), &st) != 0)
        return Status::systemFailure(errno, "stat " + folder.string());
    if (!isOwnPrivateFolder(st))
        return Status::failure(folder.string() + " belongs to another user");
    // A folder of mode 0750 has 0750 & 077 = 050 left for others and becomes 0700; one that is
    // already 0700 is not touched.
    if ((st.st_mode & 077) != 0 && ::fchmod(dir.get(), 0700) != 0)
        return Status::systemFailure(errno, "chmod " + folder.string());
    return {};
}

std::optional<fs::path> privateTempFolder(Status* status)
{
    fs::path folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // The runtime folder counts only if its path is absolute and it is an existing folder of the
    // effective user; otherwise the choice falls to TMPDIR or /tmp.
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && isOwnPrivateFolder(st)) {
        folder = fs::path(runtime) / "qor";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        const fs::path base = (tmp && tmp[0] == '/') ? fs::path(tmp) : fs::path("/tmp");
        // The temporary folder is shared between users, so the user id keeps their folders apart:
        // uid 1000 gets "/tmp/qor-1000".
        folder = base / ("qor-" + std::to_string(::geteuid()));
    }
    Status result = ensurePrivateFolder(folder);
    // Filled on success too, so a caller's earlier failure does not linger in it.
    if (status)
        *status = result;
    if (!result)
        return std::nullopt;
    return folder;
}

fs::path programFolder()
{
    std::error_code ec;
    // The link names the running executable wherever it was started from. If it cannot be read,
    // the current folder serves instead, and the result is empty if that fails as well.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : exe.parent_path();
}

fs::path homeFolder()
{
    // A relative HOME is passed over, since its meaning would change with the current folder; the
    // user database is asked next.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r returns 0 with a null `found` when the user has no entry, so both are tested.
    // pw_dir points into the local buffer and is copied into the returned path before the buffer
    // goes.
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

fs::path userDataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    return (data && data[0] == '/') ? fs::path(data) : homeFolder() / ".local" / "share";
}

// Returns 0 or the errno value. The current folder belongs to the whole process, so relative paths
// used by other threads change their meaning too.
int setCurrentFolder(const fs::path& folder)
{
    return ::chdir(folder.c_str()) == 0 ? 0 : errno;
}

std::optional<std::int64_t> lastWriteTime(const fs::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    // Nanoseconds since 1970: 1 s and 500000000 ns give 1500000000. The cast comes before the
    // multiplication so that it is done in 64 bits, which last until the year 2262.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::optional<std::string> readFile(const fs::path& path, std::size_t maxBytes, Status* status)
{
    const auto tooLarge = [&] {
        return Status::failure(path.string() + " is larger than " + std::to_string(maxBytes) + " bytes");
    };
    std::string content;
    UniqueFd file;
    struct stat st {};
    Status result = openForReading(path, file, st);
    // Refuses a file that is too large before reading or reserving anything; one of exactly
    // maxBytes is accepted.
    if (result && static_cast<std::size_t>(st.st_size) > maxBytes)
        result = tooLarge();
    if (result) {
        content.reserve(static_cast<std::size_t>(st.st_size));
        result = readChunks(file.get(), path, [&](std::string_view chunk) {
            // The file may grow while it is read.
            if (content.size() + chunk.size() > maxBytes)
                return tooLarge();
            content.append(chunk);
            return Status();
        });
    }
    if (status)
        *status = result;
    if (!result)
        return std::nullopt;
    return content;
}

// Files in `files` are written, synced and closed but still bear their temporary names. Once
// `failure` is set, no further file is opened and commit() starts no further rename.
struct FileStaging::Impl {
    std::vector<std::unique_ptr<ReplacementFile>> files;
    std::vector<fs::path> madeFolders; // in the order made
    std::optional<Failure> failure;

    // Keeps the first failure, since later ones are often its consequences. The result is false in
    // either case, so callers can return it directly.
    bool fail(fs::path place, bool folder, Status status)
    {
        if (!failure)
            failure = Failure{std::move(place), folder, std::move(status)};
        return false;
    }

    // A temporary file for `path`, opened with `mode`; null after a failure, which is kept.
    std::unique_ptr<ReplacementFile> open(const fs::path& path, mode_t mode)
    {
        if (failure)
            return nullptr;
        auto file = std::make_unique<ReplacementFile>(path);
        struct stat st {};
        // A folder under the target's name would make the rename fail at commit(); found here, it
        // stops the work before any content is written.
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            fail(path, false, Status::systemFailure(EISDIR, "replace " + path.string()));
        } else if (Status s = mayReplaceFile(path); !s) {
            fail(path, false, s);
        } else if (Status s = mayWriteInto(file->folder()); !s) {
            fail(file->folder(), true, s);
        } else if (Status s = file->open(mode); !s) {
            // A missing or unwritable folder is reported under the folder's path, a full disk
            // under the file's.
            const bool folder = folderFailure(s.code);
            fail(folder ? file->folder() : path, folder, s);
        }
        // Destroying the object removes a temporary file that was created but could not be given
        // its mode.
        if (failure)
            file.reset();
        return file;
    }

    // Syncing and closing happen now, so a disk error shows before any target is replaced, and
    // staged files do not each hold a descriptor until commit().
    bool finish(std::unique_ptr<ReplacementFile> file)
    {
        if (Status s = file->finish(); !s)
            return fail(file->target(), false, s);
        files.push_back(std::move(file));
        return true;
    }

    // Takes away every file not placed and every made folder that is empty.
    void drop()
    {
        // The files go first, because their destructors unlink the temporary files that would keep
        // the folders from being empty. The folders follow in reverse, children before parents;
        // rmdir refuses one that has content, which therefore stays.
        files.clear();
        for (auto folder = madeFolders.rbegin(); folder != madeFolders.rend(); ++folder)
            ::rmdir(folder->c_str());
        madeFolders.clear();
    }
};

FileStaging::FileStaging() : m_impl(new Impl) {}

// Without a commit(), the staged files and made folders vanish here; after one, both lists are
// already empty.
FileStaging::~FileStaging()
{
    m_impl->drop();
}

bool FileStaging::createFolders(const fs::path& folder)
{
    Impl& impl = *m_impl;
    if (impl.failure)
        return false;
    std::vector<fs::path> missing;
    std::error_code ec;
    // Climbs to the nearest existing ancestor: for "a/b/c" where only "a" exists, `missing`
    // becomes "a/b/c", "a/b", and the reversed loop below makes "a/b" first.
    for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        // The root is its own parent, so the climb would not end without this test.
        if (p == p.parent_path())
            break;
    }
    for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
        const fs::path parent = p->has_parent_path() ? p->parent_path() : fs::path(".");
        if (Status s = mayWriteInto(parent); !s)
            return impl.fail(parent, true, s);
        if (::mkdir(p->c_str(), 0777) != 0) {
            // Saved at once, since the calls that build the paths and the message may change
            // errno.
            const int code = errno;
            // A lack of permission or a read-only file system lies with the parent, so the parent
            // is named; other codes name the folder itself.
            const bool parentsFault = code == EACCES || code == EPERM || code == EROFS;
            return impl.fail(parentsFault ? parent : *p, true, Status::systemFailure(code, "mkdir " + p->string()));
        }
        // Noted one by one, so that if a deeper folder fails, drop() still removes those made
        // before it.
        impl.madeFolders.push_back(*p);
    }
    // Reached with nothing made when the name already belongs to something other than a folder.
    if (!fs::is_directory(folder, ec))
        return impl.fail(folder, true, Status::systemFailure(ENOTDIR, "mkdir " + folder.string()));
    return true;
}

// The target keeps its old content until commit(). On a failed write the local `file` removes its
// temporary file on return, and the recorded failure blocks the whole staging.
bool FileStaging::stage(const fs::path& path, std::string_view content, FileAccess access)
{
    std::unique_ptr<ReplacementFile> file = m_impl->open(path, modeFor(path, access));
    if (!file)
        return false;
    if (!writeAll(file->fd(), content.data(), content.size()))
        return m_impl->fail(path, false, Status::systemFailure(errno, "write " + path.string()));
    return m_impl->finish(std::move(file));
}

bool FileStaging::stageCopy(const fs::path& from, const fs::path& to)
{
    if (m_impl->failure)
        return false;
    UniqueFd source;
    struct stat st {};
    if (Status s = openForReading(from, source, st); !s)
        return m_impl->fail(from, false, s);
    // The copy takes the source's permissions without setuid, setgid and sticky bits and less the
    // umask: 04777 under umask 022 becomes 0755.
    std::unique_ptr<ReplacementFile> file = m_impl->open(to, st.st_mode & 0777 & ~currentUmask());
    if (!file)
        return false;
    // readChunks returns reading and writing failures alike; this flag tells which side failed,
    // and so whether `from` or `to` is named.
    bool written = true;
    const Status copied = readChunks(source.get(), from, [&](std::string_view chunk) {
        written = writeAll(file->fd(), chunk.data(), chunk.size());
        return written ? Status() : Status::systemFailure(errno, "write " + to.string());
    });
    if (!copied)
        return m_impl->fail(written ? from : to, false, copied);
    return m_impl->finish(std::move(file));
}

// Lets a caller record a failure of its own, after which commit() places nothing. An earlier
// failure is not replaced.
void FileStaging::fail(Failure failure)
{
    m_impl->fail(std::move(failure.place), failure.folder, std::move(failure.status));
}

const std::optional<FileStaging::Failure>& FileStaging::failure() const
{
    return m_impl->failure;
}

// Tells of staged files and made folders, not of failure: it can be true while failure() holds a
// value.
bool FileStaging::empty() const
{
    return m_impl->files.empty() && m_impl->madeFolders.empty();
}

bool FileStaging::commit()
{
    Impl& impl = *m_impl;
    // All targets are asked before the first rename, so one read-only file leaves the whole set
    // unplaced. If a rename fails later on, the files already placed stay, and the rest are
    // dropped below.
    if (!impl.failure) {
        for (const auto& file : impl.files) {
            if (Status s = mayReplaceFile(file->target()); !s) {
                impl.fail(file->target(), false, s);
                break;
            }
        }
    }
    std::vector<fs::path> folders;
    for (const auto& file : impl.files) {
        if (impl.failure)
            break;
        if (Status s = file->place(); !s)
            impl.fail(file->target(), false, s);
        else if (std::find(folders.begin(), folders.end(), file->folder()) == folders.end())
            folders.push_back(file->folder());
    }
    // Done after the renames, once per folder, so that ten files in one folder cost one sync.
    // Folders that received files before a failure are synced too.
    for (const fs::path& folder : folders)
        syncFolder(folder);
    // Otherwise drop() would also take away a made folder into which no file was staged.
    if (!impl.failure)
        impl.madeFolders.clear(); // they hold the files now
    impl.drop();
    return !impl.failure;
}

// Forgets the failure as well, so the object can be used for a new set of files.
void FileStaging::discard()
{
    m_impl->drop();
    m_impl->failure.reset();
}

// What a replacement collects before it goes to the file: a document written item by item comes in pieces of a
// hundred bytes, each of which would otherwise be a system call.
constexpr std::size_t kReplacementBuffer = std::size_t{1} << 18;

// `failure` tests true while all is well, so `!failure` means that something went wrong. `staging`
// is null for a replacement that stands alone; otherwise it is borrowed and must outlive the
// writing.
struct FileReplacement::Impl {
    fs::path path;
    FileAccess access;
    FileStaging* staging;
    std::unique_ptr<ReplacementFile> file;
    bool opened = false;
    Status failure;
    std::string pending;

    Status fail(Status status)
    {
        if (staging)
            staging->m_impl->fail(path, false, status);
        return failure = std::move(status);
    }

    // The pending bytes, then `content`, to the file.
    Status flush(std::string_view content)
    {
        // The buffered bytes precede the new ones, which keeps the order of the writes. If the
        // first piece fails, `failure` keeps the second from being written after a gap.
        for (const std::string_view piece : {std::string_view(pending), content}) {
            if (failure && !piece.empty() && !writeAll(file->fd(), piece.data(), piece.size()))
                fail(Status::systemFailure(errno, "write " + path.string()));
        }
        pending.clear();
        return failure;
    }
};

FileReplacement::FileReplacement(fs::path path, FileAccess access)
    : m_impl(new Impl{std::move(path), access, nullptr, nullptr, false, {}, {}})
{
}

FileReplacement::FileReplacement(FileStaging& staging, fs::path path, FileAccess access)
    : m_impl(new Impl{std::move(path), access, &staging, nullptr, false, {}, {}})
{
}

FileReplacement::~FileReplacement() = default;

Status FileReplacement::write(std::string_view content)
{
    Impl& impl = *m_impl;
    // A failure sticks: later writes and commit() return it again without touching the file.
    if (!impl.failure)
        return impl.failure;
    // The temporary file is created at the first write and not in the constructor, so an unused
    // replacement leaves no trace on the disk.
    if (!impl.opened) {
        impl.opened = true;
        const mode_t mode = modeFor(impl.path, impl.access);
        if (impl.staging) {
            impl.file = impl.staging->m_impl->open(impl.path, mode);
            if (!impl.file)
                return impl.failure = impl.staging->failure()->status;
        } else {
            impl.file = std::make_unique<ReplacementFile>(impl.path);
            if (Status s = impl.file->open(mode); !s)
                return impl.failure = s;
        }
    }
    // With 262000 bytes pending, 100 more make 262100, below 262144, and are only appended;
    // another 100 would make 262200, so the pending bytes and the new ones go to the file. A large
    // piece is thus written without being copied into the buffer.
    if (impl.pending.size() + content.size() < kReplacementBuffer) {
        impl.pending.append(content);
        return impl.failure;
    }
    return impl.flush(content);
}

Status FileReplacement::commit()
{
    // Opens the file if nothing was written so far, so committing without content yields an empty
    // file.
    if (Status s = write({}); !s)
        return s;
    if (Status s = m_impl->flush({}); !s)
        return s;
    if (!m_impl->staging)
        return m_impl->failure = m_impl->file->commit();
    // With a staging the target is not replaced yet: the finished file passes to the staging,
    // whose commit() renames it. `file` is null from then on, so nothing may be written
    // afterwards.
    if (!m_impl->staging->m_impl->finish(std::move(m_impl->file)))
        return m_impl->failure = m_impl->staging->failure()->status;
    return {};
}

void removeInterruptedReplacements(const fs::path& folder, const std::function<bool(const std::string& name)>& replaced)
{
    // ReplacementFile's temporary names: "." + the file's name + "." + the six characters mkostemp chose.
    constexpr std::size_t kTail = 7;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // ".a.txt.Ab3xYz" has 13 characters: the dot stands at 13 - 7 = 6, six alphanumerics
        // follow, and substr(1, 5) gives "a.txt". The shortest name that qualifies has 9
        // characters, which leaves one for the file's own name.
        if (name.size() <= kTail + 1 || name[0] != '.' || name[name.size() - kTail] != '.' ||
            !std::all_of(name.end() - 6, name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            continue;
        std::error_code kindError;
        // The pattern cannot tell a leftover from a file still being written, so `replaced` should
        // accept just names that nobody is replacing at the moment.
        if (replaced(name.substr(1, name.size() - kTail - 1)) && it->is_regular_file(kindError))
            ::unlink(it->path().c_str());
    }
}

// `to` keeps its old content until the copy is complete and synced; on an earlier return the
// destructor of `target` removes the partial file.
Status copyFile(const fs::path& from, const fs::path& to)
{
    UniqueFd source;
    struct stat st {};
    if (Status s = openForReading(from, source, st); !s)
        return s;
    ReplacementFile target(to);
    if (Status s = target.open(st.st_mode & 0777 & ~currentUmask()); !s)
        return s;
    const Status copied = readChunks(source.get(), from, [&](std::string_view chunk) {
        return writeAll(target.fd(), chunk.data(), chunk.size()) ? Status()
                                                                 : Status::systemFailure(errno, "write " + to.string());
    });
    if (!copied)
        return copied;
    return target.commit();
}

Status appendToFile(const fs::path& path, std::string_view content)
{
    // O_APPEND makes each write go to the current end, even if another process has appended
    // meanwhile. O_NOFOLLOW refuses a symbolic link as the last component. Content goes straight
    // into the file, so a failed write may leave part of it there.
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return Status::systemFailure(errno, "open " + path.string());
    if (!writeAll(file.get(), content.data(), content.size()))
        return Status::systemFailure(errno, "write " + path.string());
    return {};
}

Status deleteFile(const fs::path& path)
{
    // A file that is already gone counts as deleted.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return Status::systemFailure(errno, "delete " + path.string());
    return {};
}

} // namespace platform::win

#endif
