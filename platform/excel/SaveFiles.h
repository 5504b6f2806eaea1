// The files a save works with: the file that a workbook's path names (a symbolic link followed to its target), the
// temporary file written beside it, the temporary files that killed saves left behind, and whether the file on
// disk still holds the bytes that were read.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace platform::excel {

// Every temporary file of a save is named "<prefix><process id>-<random>"; the writer library may add a suffix of
// its own. Hidden, and recognisable whatever the workbook is called.
inline constexpr std::string_view kSaveFilePrefix = ".~pellimor-save-";

// The regular file that `path` names, symbolic links followed; nullopt when there is none.
std::optional<std::filesystem::path> fileBehind(const std::filesystem::path& path);

// A temporary file of this process's save in `folder`, created empty and readable by the owner only; the path is
// empty (and `error` says why) when it cannot be created.
std::filesystem::path createSaveFile(const std::filesystem::path& folder, std::string& error);

// A scratch file of this process's save in `folder`, opened for writing and reading: created under a save file's
// name and unlinked at once, so that it goes with its last handle (a killed save leaves at most a named file that
// the next save removes). nullptr (and `error` says why) when it cannot be created.
std::FILE* createScratchFile(const std::filesystem::path& folder, std::string& error);

// Gives the file at `path` the owner, group and permission bits of `like` as far as the system lets this process:
// the owner when it may change owners, else the group when it is a member of it; the permission bits always (less
// set-user and set-group bits that a group it could not keep would make wrong).
void keepOwnership(const std::filesystem::path& path, const struct stat& like);

// Removes the temporary files of saves in `folder` that belong to this user and whose process has ended: a save
// that was killed leaves its file behind. Returns how many were removed.
int removeStaleSaveFiles(const std::filesystem::path& folder);

// True when the file at `path` holds exactly `bytes`.
bool fileHolds(const std::filesystem::path& path, std::string_view bytes);

} // namespace platform::excel
