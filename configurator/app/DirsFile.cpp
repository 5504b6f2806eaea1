#include "app/DirsFile.h"

#include "platform/text/Text.h"
#include "platform/win/Folders.h"

namespace pellimor {

namespace {
// Four paths of at most a few hundred characters each; a larger file is not ours.
constexpr std::size_t kMaxFileBytes = 64 * 1024;
} // namespace

std::optional<std::vector<std::string>> readDirsFile(const std::string& path)
{
    const std::optional<std::string> content = platform::win::readFile(path, kMaxFileBytes);
    if (!content)
        return std::nullopt;

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content->size() && lines.size() < 4) {
        std::size_t end = content->find('\n', start);
        if (end == std::string::npos)
            end = content->size();
        std::string line = content->substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(platform::text::fromCp1251(line));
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
    std::string content;
    for (const std::string& p : paths)
        content += platform::text::toCp1251(p) + "\r\n";
    return platform::win::writeFileAtomically(path, content, platform::win::FileAccess::Private).ok();
}

} // namespace pellimor
