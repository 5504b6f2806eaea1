// The folder questions that the standard library answers alike on every system, and what each system's own file
// replacement does alike for a file written whole.
#include "platform/win/Folders.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace platform::win {

fs::path currentFolder()
{
    std::error_code ec;
    fs::path folder = fs::current_path(ec);
    return ec ? fs::path() : folder;
}

fs::path startFolder()
{
    static const fs::path folder = currentFolder();
    return folder;
}

namespace {
// Taken while the program starts, before anything makes another folder current.
[[maybe_unused]] const bool s_startFolderTaken = (static_cast<void>(startFolder()), true);
} // namespace

std::optional<fs::path> privateTempSubfolder(std::string_view name, FolderFailure& failure)
{
    Status status;
    const auto temp = privateTempFolder(&status);
    if (!temp) {
        // Without the private folder its own path and reason are the ones to name.
        failure = {std::string(name), status.text};
        return std::nullopt;
    }
    const fs::path folder = *temp / name;
    status = ensurePrivateFolder(folder);
    if (!status) {
        failure = {folder.string(), status.code != 0 ? systemErrorText(status.code) : status.text};
        return std::nullopt;
    }
    return folder;
}

bool createFolderChain(const fs::path& folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

bool fileExists(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool folderExists(const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::vector<std::string> folderEntries(const fs::path& folder, std::string_view suffix)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < suffix.size())
            continue;
        const std::string_view tail = std::string_view(name).substr(name.size() - suffix.size());
        if (std::equal(tail.begin(), tail.end(), suffix.begin(), suffix.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Status writeFileAtomically(const fs::path& path, std::string_view content, FileAccess access)
{
    FileReplacement file(path, access);
    if (Status s = file.write(content); !s)
        return s;
    return file.commit();
}

} // namespace platform::win
