// Folders and files as the program uses them: the per-user private folder that stands in for the Windows
// temporary folder, the program's own folder, folder chains, existence tests, last-write times, copying, deleting,
// and replacing a file atomically (temporary file in the same folder, fsync, rename, fsync of the folder), so that
// a file that holds state is either the old one or the new one, never a half-written mix.
#pragma once

#include "platform/win/Status.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win {

// The per-user private folder: "$XDG_RUNTIME_DIR/qor" when XDG_RUNTIME_DIR names a folder of this user, else
// "$TMPDIR/qor-<uid>" (TMPDIR defaulting to /tmp). It is created when missing, must be a real folder (never a
// symbolic link) owned by this user, and is made 0700. Named mutexes and window endpoints live in it too.
// nullopt (with the reason in `status`) when no such folder can be had.
std::optional<std::filesystem::path> privateTempFolder(Status* status = nullptr);

// Makes sure `folder` is a private folder of this user: creates it 0700 when missing (its parent must exist),
// refuses a symbolic link or a folder of another user, and takes group and other rights away from it.
Status ensurePrivateFolder(const std::filesystem::path& folder);

// What a private folder that could not be had is to be named by, and why it could not be had.
struct FolderFailure {
    std::string folder; // the folder's path, or only its name when there is no private temporary folder to hold it
    std::string reason; // in the system's words
};

// The folder `name` in the private temporary folder, made private in its turn (see ensurePrivateFolder); nullopt,
// with `failure` filled, when either folder cannot be had.
std::optional<std::filesystem::path> privateTempSubfolder(std::string_view name, FolderFailure& failure);

// The folder of the running program's executable.
std::filesystem::path programFolder();
// The process's current folder, where a relative path given by the user lies; empty when it cannot be had.
std::filesystem::path currentFolder();
// The folder the process was started in, as it was before the program made any folder current: where the paths
// the user gives relatively lie. Empty when it could not be had.
std::filesystem::path startFolder();
// The user's home folder ($HOME, else the password database's entry).
std::filesystem::path homeFolder();
// The user's data folder: $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path userDataFolder();

// Makes `folder` the process's current folder. 0 on success, else the system's error number.
int setCurrentFolder(const std::filesystem::path& folder);

// Creates `folder` with every missing parent. True when the folder exists afterwards (also when it existed
// already); false for an empty path or when a file of that name is in the way.
bool createFolderChain(const std::filesystem::path& folder);

// The names of the entries of `folder` (files and folders alike) whose names end with `suffix`, compared without
// regard to ASCII case as a Windows file pattern "*<suffix>" would match, sorted by name; empty when the folder
// cannot be listed.
std::vector<std::string> folderEntries(const std::filesystem::path& folder, std::string_view suffix);

// True for an existing regular file (symbolic links followed).
bool fileExists(const std::filesystem::path& path);
// True for an existing folder (symbolic links followed).
bool folderExists(const std::filesystem::path& path);

// The file's last-write time in nanoseconds since 1970, at the file system's full resolution; nullopt when the
// file cannot be queried. Only equality of two readings is meaningful.
std::optional<std::int64_t> lastWriteTime(const std::filesystem::path& path);

// The whole content of a file, refused (nullopt, reason in `status`) when it is larger than `maxBytes` or is no
// regular file (a folder, a fifo, a device): such a file is refused at once, never waited on.
std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t maxBytes, Status* status = nullptr);

// Who may read a file that is written.
enum class FileAccess {
    Private,      // 0600: files of the private folder, files that may hold secrets
    Shared,       // 0666 less the process's umask, as a newly created file
    Keep,         // the permissions of the file being replaced; Private for a new file
    KeepOrShared, // the permissions of the file being replaced; Shared for a new file
};

// Whether the file at `path` may be replaced: nothing is there yet (or only a symbolic link, which is what is
// replaced), or this process may write the file. A file it may not write (the system's access check says no), or one
// without any write permission bit (marked read-only, which holds even for a process that may write every file), is
// refused with the reason (EACCES or the system's own), so that whoever replaces it leaves it as it was. Every
// replacement below asks this just before its rename; a writer of its own that replaces a user's file asks it too.
Status mayReplaceFile(const std::filesystem::path& path);

// Replaces (or creates) `path` with `content` atomically. The folder must exist. A symbolic link at `path` is
// replaced, never followed. A file that mayReplaceFile refuses stays as it was.
Status writeFileAtomically(const std::filesystem::path& path, std::string_view content,
                           FileAccess access = FileAccess::Shared);

// writeFileAtomically in steps, for content too large to hold whole: the pieces go to a temporary file beside
// `path`, which replaces it on commit(). Until then the old file stays as it was; a replacement not committed is
// removed when this object goes.
class FileStaging;
class FileReplacement {
public:
    explicit FileReplacement(std::filesystem::path path, FileAccess access = FileAccess::Shared);
    // A replacement that commit() hands to `staging` whole instead of renaming it into place; what keeps it from
    // being written is kept as the staging's failure.
    FileReplacement(FileStaging& staging, std::filesystem::path path, FileAccess access = FileAccess::Shared);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Appends to the new content; the first call creates the temporary file. Small pieces are collected and go to
    // the file together, so a write error may show only at a later write or at commit(). After a failure nothing
    // more is written and commit() returns that failure.
    Status write(std::string_view content);
    // Makes what was written the file's content (an empty file when nothing was).
    Status commit();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Files put in place together (this system's form only): each is written whole to a temporary file beside its place
// when it is staged, and commit() renames them into place only once every one of them was written, so that a file
// that cannot be written, or a disk that fills up on the way, leaves every place as it was. The folders the files
// need are made when they are staged and taken away again, when still empty, if nothing is committed. The first
// failure ends the staging: nothing more is staged, and commit() puts nothing in place. A folder without any write
// permission bit is not written into, as mayReplaceFile leaves a file marked read-only alone.
class FileStaging {
public:
    // What could not be done: the file, or the folder that could not be made or written into, and the system's
    // reason.
    struct Failure {
        std::filesystem::path place;
        bool folder = false;
        Status status;
    };

    FileStaging();
    // Discards what was not committed.
    ~FileStaging();
    FileStaging(const FileStaging&) = delete;
    FileStaging& operator=(const FileStaging&) = delete;

    // Makes `folder` and its missing parents.
    bool createFolders(const std::filesystem::path& folder);
    // Writes `content`, or a copy of the file `from`, for `path`; the file at `path` stays as it is until commit().
    // A file that mayReplaceFile refuses is refused now, before anything is written for it.
    bool stage(const std::filesystem::path& path, std::string_view content, FileAccess access = FileAccess::Shared);
    bool stageCopy(const std::filesystem::path& from, const std::filesystem::path& to);
    // Keeps a failure its caller met on the way to a file of the staging (one that had to be made elsewhere first).
    void fail(Failure failure);
    const std::optional<Failure>& failure() const;
    bool empty() const;

    // Asks every place again whether it may be replaced, then renames every staged file into its place in the
    // order staged. False after a failure, the failure kept: nothing is renamed and every staged file and made folder
    // is taken away (a rename the system still refuses after every check passed leaves those renamed before it in
    // place). Nothing is staged afterwards either way.
    bool commit();
    // Removes every staged file and the folders made for them, and forgets the failure.
    void discard();

private:
    friend class FileReplacement;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Removes from `folder` what replacements (copyFile, writeFileAtomically, FileReplacement) that the end of their
// process cut off left there: the temporary files of those files whose names `replaced` accepts. Nothing else is
// touched.
void removeInterruptedReplacements(const std::filesystem::path& folder,
                                   const std::function<bool(const std::string& name)>& replaced);

// Copies `from` to `to`, replacing `to` atomically when it exists. The copy gets the source's permission bits
// less the umask. A source that is no regular file is refused as readFile refuses it.
Status copyFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Appends `content` to the end of `path`, creating it (0666 less the umask) when missing. A symbolic link at `path`
// is refused, never followed, so that a file planted under a well-known name in a shared folder is not written
// through.
Status appendToFile(const std::filesystem::path& path, std::string_view content);

// Deletes a file; a file that does not exist is no error.
Status deleteFile(const std::filesystem::path& path);

} // namespace platform::win
