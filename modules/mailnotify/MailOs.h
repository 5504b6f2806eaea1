// The mail module's own operating-system unit for what the report side needs beyond sockets: files written whole and
// synced, folder listings that see links as links, private report folders and the watch on a folder's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mailnotify {

// Creates `path` anew (never through a link, never over an existing file: EEXIST) with mode 0600 holding `bytes`.
// The bytes go to "<path>.tmp" first, which is synced and then renamed to `path`, and the folder is synced: a stop
// of the process at any moment leaves either no file under `path` or the whole one. 0, or errno.
int writeNewFileSynced(const std::string& path, const std::string& bytes);
// Renames `from` to `to` unless `to` exists (EEXIST then). 0, or errno.
int renameNoReplace(const std::string& from, const std::string& to);
// Flushes a folder's entries (new, renamed and removed names) to disk.
void syncFolder(const std::string& folder);
// Reads at most `limit` bytes of a regular file; false when it cannot be opened or is no regular file (EISDIR for a
// folder, EINVAL for anything else). `error` holds errno then.
bool readFileBounded(const std::string& path, std::size_t limit, std::string& bytes, int& error);
// Opens a new file for writing (O_CREAT|O_EXCL|O_NOFOLLOW, 0600) as a stdio stream; null with errno on failure.
std::FILE* createNewFile(const std::string& path);
// 0, or errno.
int removeFile(const std::string& path);
int removeEmptyFolder(const std::string& path);

struct FolderEntry {
    std::string name;
    bool regular = false; // a regular file (not a link, not a folder)
};
// The entries of a folder other than "." and ".." (lstat of each). False with errno when it cannot be read; an entry
// that cannot be examined for lack of rights is skipped, any other failure ends the listing with false.
bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries, int& error);

// Creates a new private folder (0700) named `prefix` followed by six random characters; empty with errno on failure.
std::string makeTemporaryFolder(const std::string& prefix, int& error);

// A watch on the files of one folder: close-after-write and files moved in (a replacement by rename).
class FolderWatch {
public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // 0, or errno; `stage` names the call that failed.
    int start(const std::string& folder, const char*& stage);
    // Waits until events arrive or the runtime stops; the names of the files they concern (empty names for events
    // of the folder itself). False when reading failed or the runtime is stopping.
    bool wait(std::vector<std::string>& names, int& bytes, int& error);
    int watchDescriptor() const { return m_watch; }

private:
    int m_fd = -1;
    int m_watch = -1;
};

} // namespace mailnotify
