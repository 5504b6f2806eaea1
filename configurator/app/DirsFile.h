// "Dirs.txt": the four paths of the main window (workbook, project folder, OPC-model folder, operator-workstation
// project folder) kept between program starts, one a line, in the ANSI code page with CR LF line ends; in UTF-8,
// as the system gives paths, when a path has a character beyond the code page. A path that holds a control
// character is not kept (its line stays empty). It lives in the per-user private temporary folder; it is written
// 0600 and never read or written through a symbolic link.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace pellimor {

inline constexpr const char* kDirsFileName = "Dirs.txt";

// The paths the main window shows when "Dirs.txt" cannot be read: its design texts, the project folder in the
// user's data folder ("Pellimor/Проект") rather than a drive path, which here would be a folder relative to
// wherever the program works.
std::array<std::string, 4> designPaths();

// The four paths as the window starts with them: the lines of the file (a missing line gives an empty path), or the
// design texts when the file cannot be read.
std::array<std::string, 4> startPaths(const std::string& path);

// The lines of the file (UTF-8), at most four; nullopt when the file cannot be read at all.
std::optional<std::vector<std::string>> readDirsFile(const std::string& path);

// Replaces the file with the four texts; false when it could not be written (the caller ignores it).
bool writeDirsFile(const std::string& path, const std::array<std::string, 4>& paths);

} // namespace pellimor
