/*
 * Splits and joins path texts that use either separator, and attaches names from outside to a base
 * folder without letting them leave it. The text helpers work on characters alone, while
 * staysUnder also asks the file system about links. joinComponent and joinRelative check each name
 * with isSingleComponent before appending it, then pass the whole result to staysUnder; a refusal
 * at either step gives nullopt.
 */
#include "platform/win/Paths.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace platform::win {

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool hasDrive(std::string_view text)
{
    return text.size() >= 2 && text[1] == ':' &&
           ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// Position of the first character of the last component.
std::size_t lastComponentStart(std::string_view text)
{
    // i stands one past the tested character, so the unsigned index stops at 0 without wrapping;
    // "a/b\c" gives 4.
    for (std::size_t i = text.size(); i > 0; --i)
        if (isSeparator(text[i - 1]))
            return i;
    return hasDrive(text) ? 2 : 0;
}

// Lexical containment: every component of `base` starts `path` (a trailing empty component does not count).
bool lexicallyUnder(const fs::path& base, const fs::path& path)
{
    std::vector<fs::path> b(base.begin(), base.end());
    std::vector<fs::path> p(path.begin(), path.end());
    // Iterating "/data/" yields "/", "data" and an empty component, which would keep "/data/x"
    // from matching.
    if (!b.empty() && b.back().empty())
        b.pop_back();
    if (!p.empty() && p.back().empty())
        p.pop_back();
    if (p.size() < b.size())
        return false;
    if (!std::equal(b.begin(), b.end(), p.begin()))
        return false;
    return std::none_of(p.begin() + static_cast<std::ptrdiff_t>(b.size()), p.end(),
                        [](const fs::path& c) { return c == ".."; });
}

} // namespace

fs::path toPath(std::string_view text)
{
    std::string s(text);
    std::replace(s.begin(), s.end(), '\\', '/');
    return fs::path(s);
}

fs::path joinPath(std::string_view base, std::string_view rest)
{
    if (base.empty())
        return toPath(rest);
    if (rest.empty())
        return toPath(base);
    std::size_t end = base.size();
    // One character is left over, so a base of "/" keeps its root and joined.back() below has
    // something to read.
    while (end > 1 && isSeparator(base[end - 1]))
        --end;
    std::size_t start = 0;
    while (start < rest.size() && isSeparator(rest[start]))
        ++start;
    std::string joined(base.substr(0, end));
    if (!isSeparator(joined.back()))
        joined.push_back('/');
    joined.append(rest.substr(start));
    return toPath(joined);
}

std::string fileNameOf(std::string_view text)
{
    return std::string(text.substr(lastComponentStart(text)));
}

std::string folderOf(std::string_view text)
{
    std::size_t start = lastComponentStart(text);
    if (start == 0)
        return {};
    // One separator is dropped, but a leading one stays as the root: "a\b\c" gives "a\b", while
    // "/x" gives "/".
    if (isSeparator(text[start - 1]) && start > 1)
        --start;
    return std::string(text.substr(0, start));
}

bool isSingleComponent(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    if (hasDrive(name))
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return isSeparator(c) || c == '\0'; });
}

bool isPortableName(std::string_view name)
{
    constexpr std::size_t kMaxNameBytes = 255;
    if (!isSingleComponent(name) || name.size() > kMaxNameBytes)
        return false;
    const auto forbidden = [](char c) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
        // would count as control characters.
        return static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
    };
    if (std::any_of(name.begin(), name.end(), forbidden) || name.back() == ' ' || name.back() == '.')
        return false;
    // Windows reserves its device names whatever the extension and the letter case.
    std::string stem(name.substr(0, name.find('.')));
    // The cut at the first dot turns "con .txt" into "con ", which must still match "CON".
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const std::set<std::string, std::less<>> devices = {
        "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
        "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    return !devices.contains(stem);
}

bool staysUnder(const fs::path& base, const fs::path& path)
{
    if (base.empty() || path.empty())
        return false;
    std::error_code ec;
    const fs::path absBase = fs::absolute(base, ec).lexically_normal();
    if (ec)
        return false;
    const fs::path absPath = fs::absolute(path, ec).lexically_normal();
    if (ec || !lexicallyUnder(absBase, absPath))
        return false;
    // A symbolic link inside the base may point outside it.
    const fs::path realBase = fs::weakly_canonical(absBase, ec);
    if (ec)
        return false;
    // weakly_canonical resolves the part that exists and appends the rest, so a path still to be
    // created can be checked. The base is resolved as well, since it may itself be reached through
    // a link.
    const fs::path realPath = fs::weakly_canonical(absPath, ec);
    if (ec)
        return false;
    return lexicallyUnder(realBase, realPath);
}

std::optional<fs::path> joinComponent(const fs::path& base, std::string_view name)
{
    // The check comes before the join because `/` with an absolute right side would discard the
    // base.
    if (!isSingleComponent(name))
        return std::nullopt;
    fs::path result = base / fs::path(std::string(name));
    if (!staysUnder(base, result))
        return std::nullopt;
    return result;
}

std::optional<fs::path> joinRelative(const fs::path& base, std::string_view relative)
{
    if (relative.empty() || isSeparator(relative.front()) || hasDrive(relative))
        return std::nullopt;
    fs::path result = base;
    std::size_t pos = 0;
    bool any = false;
    // The end of the text also ends a part: "a/b" gives "a" at 0 and "b" at 2, then pos becomes 4
    // and the loop stops.
    while (pos <= relative.size()) {
        std::size_t end = pos;
        while (end < relative.size() && !isSeparator(relative[end]))
            ++end;
        const std::string_view part = relative.substr(pos, end - pos);
        if (!part.empty()) {
            // A ".." is refused wherever it stands, so "a/../b" fails even though it would end
            // inside the base.
            if (!isSingleComponent(part))
                return std::nullopt;
            result /= fs::path(std::string(part));
            any = true;
        }
        pos = end + 1;
    }
    if (!any || !staysUnder(base, result))
        return std::nullopt;
    return result;
}

} // namespace platform::win
