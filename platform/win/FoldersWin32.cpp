// The folders and files of Windows: the per-user temporary folder, the program's folder, and files replaced through
// a temporary file beside them, flushed to the disk and moved over the old one, so that a file that holds state is
// either the old one or the new one. Failures carry errno values here as well, mapped from the system's codes.
#ifdef _WIN32
#include "platform/win/Folders.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fs = std::filesystem;

namespace platform::win {

namespace {

// The errno value of a system error code, as callers compare them (ENOENT for a missing file above all).
int errnoOf(DWORD code)
{
    // Several system codes share one errno value, so callers compare a single value for each kind
    // of trouble: a missing file, folder or drive gives ENOENT, and a file another process holds
    // open gives EACCES just as a refused right does. A code not listed here becomes EIO.
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return EINVAL;
    default:
        return EIO;
    }
}

// Takes the code from the thread's last-error value, which a later system call may overwrite, so
// it belongs right behind the call that failed.
Status lastFailure(const std::string& what)
{
    return Status::systemFailure(errnoOf(::GetLastError()), what);
}

// Owns one file handle and closes it on every way out of a function. It tests against
// INVALID_HANDLE_VALUE because that, and not null, is what CreateFileW returns on failure. Copying
// is deleted, since two owners would close the same handle twice.
class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle()
    {
        if (valid())
            ::CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

bool writeAll(HANDLE file, std::string_view content)
{
    while (!content.empty()) {
        // WriteFile takes a 32-bit count, so a larger size must be split before the cast: 2.5 GiB
        // goes out as 1 GiB, 1 GiB and 0.5 GiB. Empty content makes no call and succeeds.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, content.data(), chunk, &written, nullptr) || written == 0)
            return false;
        content.remove_prefix(written);
    }
    return true;
}

fs::path environmentFolder(const char* name, const fs::path& otherwise)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as missing, otherwise the result would be an empty
    // path.
    return value && value[0] ? fs::path(value) : otherwise;
}

} // namespace

std::string systemErrorText(int code)
{
    char buffer[256];
    return ::strerror_s(buffer, sizeof buffer, code) == 0 ? std::string(buffer) : "error " + std::to_string(code);
}

Status Status::systemFailure(int code, const std::string& what)
{
    return {code, what + ": " + systemErrorText(code)};
}

Status ensurePrivateFolder(const fs::path& folder)
{
    // A folder under the user's own profile inherits its owner-only rights.
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return lastFailure("create " + folder.string());
    // ERROR_ALREADY_EXISTS is also reported when a file has the name, so what is really there is
    // looked at. A reparse point (a link or junction) is refused because it would lead the
    // contents elsewhere.
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return Status::failure(folder.string() + " is not a folder of its own");
    return {};
}

std::optional<fs::path> privateTempFolder(Status* status)
{
    wchar_t buffer[MAX_PATH + 1];
    // The length returned leaves out the terminating null; a path that does not fit gives the size
    // needed instead, hence the test against MAX_PATH before the buffer is used.
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    Status result;
    fs::path folder;
    if (length == 0 || length > MAX_PATH)
        result = lastFailure("the temporary folder");
    else
        result = ensurePrivateFolder(folder = fs::path(std::wstring(buffer, length)) / "qor");
    // Written on success too, so a caller's earlier failure does not linger in it.
    if (status)
        *status = result;
    if (!result)
        return std::nullopt;
    return folder;
}

fs::path programFolder()
{
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return currentFolder();
        // A path that does not fit is cut and the full buffer size returned, so only a smaller
        // length proves the name whole. Otherwise the buffer doubles, from 260 characters to 520
        // and so on, and the call is repeated.
        if (length < name.size()) {
            name.resize(length);
            return fs::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

fs::path homeFolder()
{
    return environmentFolder("USERPROFILE", "C:\\");
}

fs::path userDataFolder()
{
    return environmentFolder("APPDATA", homeFolder() / "AppData" / "Roaming");
}

int setCurrentFolder(const fs::path& folder)
{
    return ::SetCurrentDirectoryW(folder.c_str()) ? 0 : errnoOf(::GetLastError());
}

std::optional<std::int64_t> lastWriteTime(const fs::path& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    // 100-nanosecond steps since 1601.
    const std::int64_t ticks =
        static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    // Moves the start from 1601 to 1970, then turns 100-nanosecond steps into nanoseconds:
    // 116444736000000010 ticks are 10 steps after the start of 1970, giving 1000.
    return (ticks - 116444736000000000LL) * 100;
}

std::optional<std::string> readFile(const fs::path& path, std::size_t maxBytes, Status* status)
{
    Status result;
    std::string content;
    // Sharing everything lets other processes go on writing, renaming or deleting the file while
    // it is read; a narrower mode would also make the open fail when a writer already has it.
    Handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        result = lastFailure("open " + path.string());
    else if (::GetFileType(file.get()) != FILE_TYPE_DISK) // a pipe or a device would be waited on
        result = Status::failure(path.string() + " is not a file");
    char buffer[65536];
    // Runs only while nothing has failed, so a failed open or a wrong kind of file skips it. The
    // limit is checked on the bytes really read, before they are appended: with a limit of 100000,
    // reads of 65536 and 34464 bytes pass, and one byte more is refused.
    while (result) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) {
            result = lastFailure("read " + path.string());
        } else if (n == 0) {
            break;
        } else if (content.size() + n > maxBytes) {
            result = Status::failure(path.string() + " is larger than " + std::to_string(maxBytes) + " bytes");
        } else {
            content.append(buffer, n);
        }
    }
    if (status)
        *status = result;
    if (!result)
        return std::nullopt;
    return content;
}

Status mayReplaceFile(const fs::path& path)
{
    // Windows refuses to move a file over one marked read-only too; asked first, for the same reason on every system.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so it must be ruled out before the read-only bit
    // is tested; a path with nothing there then passes. A link passes even when marked read-only,
    // as the link itself is what gets replaced.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return Status::systemFailure(EACCES, "replace the read-only file " + path.string());
    return {};
}

struct FileReplacement::Impl {
    fs::path path;
    fs::path temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    // Stays true after the handle is closed: it says that the temporary file was created by this
    // object, so that the destructor deletes no file it did not make.
    bool opened = false;
    bool committed = false;
    // The first failure is kept here, and write() and commit() return it from then on.
    Status failure;

    void close()
    {
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
    }
};

FileReplacement::FileReplacement(fs::path path, FileAccess)
    : m_impl(new Impl{std::move(path), {}, INVALID_HANDLE_VALUE, false, false, {}})
{
}

FileReplacement::~FileReplacement()
{
    // The temporary file is opened without any sharing, so it could not be deleted while this
    // handle is open.
    m_impl->close();
    if (m_impl->opened && !m_impl->committed)
        ::DeleteFileW(m_impl->temporary.c_str());
}

Status FileReplacement::write(std::string_view content)
{
    Impl& impl = *m_impl;
    if (!impl.failure)
        return impl.failure;
    if (!impl.opened) {
        // One counter for the whole process, so that two replacements of the same file running at
        // once get different names; the process id keeps other processes apart. Process 1234
        // replacing "state.txt" first makes ".state.txt.1234.0". removeInterruptedReplacements
        // takes this form apart again, so both must change together.
        static std::atomic<unsigned> counter{0};
        // The temporary file lies in the target's own folder, which keeps the final move a rename
        // within one volume.
        const fs::path folder = impl.path.has_parent_path() ? impl.path.parent_path() : fs::path(".");
        impl.temporary = folder / ("." + impl.path.filename().string() + "." + std::to_string(::GetCurrentProcessId()) +
                                   "." + std::to_string(counter++));
        // CREATE_NEW: nothing planted under the temporary name is written through.
        impl.file = ::CreateFileW(impl.temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (impl.file == INVALID_HANDLE_VALUE)
            return impl.failure = lastFailure("create a temporary file in " + folder.string());
        impl.opened = true;
    }
    if (!writeAll(impl.file, content))
        impl.failure = lastFailure("write " + impl.path.string());
    return impl.failure;
}

Status FileReplacement::commit()
{
    Impl& impl = *m_impl;
    // The empty write creates the temporary file when nothing was written before, which gives an
    // empty file, and hands back any earlier failure before the target is touched.
    if (Status s = write({}); !s)
        return s;
    // The content must reach the disk before the name does; in the other order a power loss could
    // leave the new name on incomplete data.
    if (!::FlushFileBuffers(impl.file))
        return impl.failure = lastFailure("flush " + impl.temporary.string());
    // An open handle without sharing would make the move below fail.
    impl.close();
    if (Status s = mayReplaceFile(impl.path); !s)
        return impl.failure = s;
    if (!::MoveFileExW(impl.temporary.c_str(), impl.path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return impl.failure = lastFailure("rename to " + impl.path.string());
    // Set only after the move. Each earlier return leaves it false, and the destructor then
    // removes the temporary file.
    impl.committed = true;
    return {};
}

void removeInterruptedReplacements(const fs::path& folder, const std::function<bool(const std::string& name)>& replaced)
{
    // FileReplacement's temporary names: "." + the file's name + "." + a process id + "." + a counter.
    const auto digits = [](const std::string& t) {
        return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t counter = name.rfind('.');
        // Searching from the end keeps dots in the file's own name intact: in ".state.txt.1234.0"
        // the last dot is at 15 and the one before it at 10, so the name is the 9 characters from
        // 1, "state.txt". A last dot at 0 is excluded first, since counter - 1 would wrap around.
        const std::size_t process =
            counter == std::string::npos || counter == 0 ? std::string::npos : name.rfind('.', counter - 1);
        // A second dot at position 0, as in ".1234.0", leaves no room for a file name, so such an
        // entry is passed over.
        if (name.empty() || name[0] != '.' || process == std::string::npos || process == 0 ||
            !digits(name.substr(counter + 1)) || !digits(name.substr(process + 1, counter - process - 1)))
            continue;
        std::error_code kindError;
        if (replaced(name.substr(1, process - 1)) && it->is_regular_file(kindError))
            ::DeleteFileW(it->path().c_str());
    }
}

Status copyFile(const fs::path& from, const fs::path& to)
{
    Status status;
    // The source is held in memory whole, and one larger than 1 GiB is refused before the target
    // is touched.
    const auto content = readFile(from, static_cast<std::size_t>(1) << 30, &status);
    return content ? writeFileAtomically(to, *content) : status;
}

Status appendToFile(const fs::path& path, std::string_view content)
{
    // With append access alone, each write lands at the end of the file. Sharing only reading
    // keeps a second writer out meanwhile; its open fails with EACCES. The reparse flag opens a
    // link itself and not what it points to.
    Handle file(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid())
        return lastFailure("open " + path.string());
    if (!writeAll(file.get(), content))
        return lastFailure("write " + path.string());
    return {};
}

Status deleteFile(const fs::path& path)
{
    // The second code means that the folder is missing, in which case the file is gone as well.
    if (!::DeleteFileW(path.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND &&
        ::GetLastError() != ERROR_PATH_NOT_FOUND)
        return lastFailure("delete " + path.string());
    return {};
}

} // namespace platform::win

#endif
