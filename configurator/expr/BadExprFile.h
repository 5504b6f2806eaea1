// "bad_expr.txt": expressions that passed every character check but did not end as one tree, kept for the
// developer. One expression per line, in Windows-1251 with CR LF line ends, in the per-user work folder; the file
// starts over when a record would take it beyond its size limit, so it never grows without bound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace pellimor::expr {

inline constexpr std::uintmax_t kBadExpressionFileLimit = 1024 * 1024;

// The folder that holds the file; by default the work folder "Pellimor" in the per-user private folder.
void setBadExpressionFolder(const std::filesystem::path& folder);
// The file's path; empty when no folder can be had.
std::filesystem::path badExpressionFile();

// Appends one record. A file that cannot be written is skipped without a message.
void appendBadExpression(std::string_view expression);

} // namespace pellimor::expr
