// Paths as the program composes them (with backslashes, as on Windows) and as outside input hands
// them over. Both '\' and '/' separate components on input; every path given to the file system uses '/'.
// Components taken from outside input (workbook cells, received texts) go through joinComponent/joinRelative, which
// refuse anything that could leave the base folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::win {

// The text as a file-system path: every '\' becomes '/'.
std::filesystem::path toPath(std::string_view text);

// `base`, one separator and `rest`, as the program concatenates paths with "\": separators at the seam collapse to
// one, whichever kind they are. An empty `base` gives `rest`; an empty `rest` gives `base`.
std::filesystem::path joinPath(std::string_view base, std::string_view rest);

// The last component: the text after the last '\' or '/', or after a drive's colon ("C:name" gives "name").
std::string fileNameOf(std::string_view text);
// The text before the last component, without the separator ("" when there is none).
std::string folderOf(std::string_view text);

// True when `name` can only name one entry inside a folder: not empty, not "." or "..", no '\' or '/', no drive
// ("C:"), no NUL.
bool isSingleComponent(std::string_view name);

// True when `name` can name a file or folder of a project that is carried between Linux and Windows: a single
// component (isSingleComponent) of at most 255 bytes, without control characters or any of <>:"|?*, not ending in
// a blank or a dot (Windows drops them), and not a device name of Windows ("CON", "prn.txt", "COM1", ...), which
// never names a file there.
bool isPortableName(std::string_view name);

// True when `path` is `base` or lies inside it, both lexically (after removing "." and "..") and after resolving
// the symbolic links of the parts that exist.
bool staysUnder(const std::filesystem::path& base, const std::filesystem::path& path);

// base / name, when `name` is one component (isSingleComponent) and the result stays under `base`.
std::optional<std::filesystem::path> joinComponent(const std::filesystem::path& base, std::string_view name);

// base / relative, where `relative` may hold several components separated by '\' or '/': each of them must be a
// single component (empty ones between doubled separators are skipped), `relative` must not start with a
// separator or a drive, and the result must stay under `base`.
std::optional<std::filesystem::path> joinRelative(const std::filesystem::path& base, std::string_view relative);

} // namespace platform::win
