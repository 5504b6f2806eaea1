#include "app/DirsFile.h"

#include "platform/text/Text.h"
#include "platform/win/Folders.h"

#include <algorithm>

namespace pellimor {

namespace {
// Four paths of at most a few thousand bytes each; a larger file is not ours.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

// A path with a control character (a line break, above all) cannot be kept one a line: it would come back as parts
// of other paths.
bool keepable(std::string_view path)
{
    return std::none_of(path.begin(), path.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}
} // namespace

std::optional<std::vector<std::string>> readDirsFile(const std::string& path)
{
    const std::optional<std::string> content = platform::win::readFile(path, kMaxFileBytes);
    if (!content)
        return std::nullopt;

    // A file in the ANSI code page holds no valid UTF-8 beyond plain ASCII (a Cyrillic letter there is a lone byte
    // of 0xC0 or more), so the two read apart.
    const bool utf8 = platform::text::isValidUtf8(*content);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content->size() && lines.size() < 4) {
        std::size_t end = content->find('\n', start);
        if (end == std::string::npos)
            end = content->size();
        std::string line = content->substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(!keepable(line) ? std::string() : utf8 ? line : platform::text::fromCp1251(line));
        start = end + 1;
    }
    return lines;
}

std::array<std::string, 4> designPaths()
{
    return {"C:\\Program Files\\QOR\\Pellimor\\Новая ПС.xls",
            (platform::win::userDataFolder() / "Pellimor" / "Проект").string(), "", ""};
}

std::array<std::string, 4> startPaths(const std::string& path)
{
    const auto lines = readDirsFile(path);
    if (!lines)
        return designPaths();
    std::array<std::string, 4> paths;
    for (std::size_t k = 0; k < lines->size() && k < paths.size(); ++k)
        paths[k] = (*lines)[k];
    return paths;
}

bool writeDirsFile(const std::string& path, const std::array<std::string, 4>& paths)
{
    // The ANSI code page as long as it holds every path; a path beyond it is kept as the system gives it (UTF-8), so
    // that it names the same file at the next start.
    const bool ansi = std::all_of(paths.begin(), paths.end(),
                                  [](const std::string& p) { return !keepable(p) || platform::text::fitsCp1251(p); });
    std::string content;
    for (const std::string& p : paths) {
        const std::string kept = keepable(p) ? p : std::string();
        content += (ansi ? platform::text::toCp1251(kept) : kept) + "\r\n";
    }
    return platform::win::writeFileAtomically(path, content, platform::win::FileAccess::Private).ok();
}

} // namespace pellimor
