/*
 * Reads the text of a registry export into a list of keys with their values, answers questions
 * about it, changes it and writes it out again. parse decodes the bytes, cuts them into lines and
 * walks them once: a key line selects the current key, and the value lines after it go there.
 * Entries take effect in file order, so a later value replaces an earlier one and a deletion
 * affects just what was read before it. Lookups compare key paths component by component without
 * regard to case, and m_keys keeps the order in which keys were first added.
 */
#include "platform/win/RegFile.h"

#include "platform/text/Text.h"

#include <algorithm>

namespace platform::win {

namespace text = platform::text;

namespace {

constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";

// The parts are views into `path`, so its text must outlive them. Empty parts are dropped:
// "\A\\B\" gives "A" and "B".
std::vector<std::string_view> components(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('\\', pos);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > pos)
            parts.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

// When `path` lies strictly below `parent`, the number of components of `parent`; otherwise 0.
std::size_t depthBelow(const std::vector<std::string_view>& path, const std::vector<std::string_view>& parent)
{
    // An empty parent has nothing below it, so keyExists and subkeys find nothing for an empty
    // path.
    if (parent.empty() || path.size() <= parent.size())
        return 0;
    for (std::size_t i = 0; i < parent.size(); ++i)
        if (!text::equalsIgnoreCase(path[i], parent[i]))
            return 0;
    // The count doubles as the index of the child's name: for A\B\C\D below A\B it is 2, and
    // path[2] is "C".
    return parent.size();
}

bool samePath(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](std::string_view x, std::string_view y) { return text::equalsIgnoreCase(x, y); });
}

std::string decode(std::string_view bytes)
{
    // FF FE marks UTF-16 with the low byte first.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string units;
        units.reserve(bytes.size() / 2);
        // The loop starts after the mark and drops an odd last byte. The casts keep a byte such as
        // 0xE9 from being sign-extended into the high half of the unit.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        return text::fromUtf16(units);
    }
    // A mark left in place would become part of the first line, which then would not equal either
    // header.
    if (text::startsWith(bytes, "\xEF\xBB\xBF"))
        return std::string(bytes.substr(3));
    if (!text::isValidUtf8(bytes))
        return text::fromCp1251(bytes); // a REGEDIT4 file in the ANSI code page
    return std::string(bytes);
}

// Reads a quoted text starting at s[pos] == '"'; `pos` ends after the closing quote. Only \\ and \" are escapes;
// a backslash before anything else stands for itself, as hand-written files expect.
bool readQuoted(std::string_view s, std::size_t& pos, std::string& out)
{
    // On failure `pos` stays where it was and `out` holds the text read so far, so callers use
    // neither.
    out.clear();
    for (std::size_t i = pos + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        // Both characters of an escape are taken together, so in "a\\" the last quote closes the
        // text instead of counting as escaped.
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out.push_back(s[++i]);
            continue;
        }
        out.push_back(c);
    }
    return false;
}

// The counterpart of readQuoted: C:\a becomes "C:\\a", which reads back as C:\a.
std::string regQuoted(std::string_view value)
{
    std::string out = "\"";
    for (char c : value) {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Tests the prefix alone; the digits after it are not examined. "hex(" covers the forms that carry
// a type number, such as hex(2):.
bool isTypedValue(std::string_view data)
{
    return text::startsWithIgnoreCase(data, "dword:") || text::startsWithIgnoreCase(data, "hex:") ||
           text::startsWithIgnoreCase(data, "hex(");
}

void setValue(RegKey& key, RegValue value)
{
    // Names are unique in a key without regard to case, and a replaced value keeps its place in
    // the list.
    for (auto& v : key.values) {
        if (text::equalsIgnoreCase(v.name, value.name)) {
            value.name = std::move(v.name); // the name keeps the spelling it was created with
            v = std::move(value);
            return;
        }
    }
    key.values.push_back(std::move(value));
}

void removeValue(RegKey& key, std::string_view name)
{
    std::erase_if(key.values, [&](const RegValue& v) { return text::equalsIgnoreCase(v.name, name); });
}

} // namespace

// An empty name finds the default value, which parse stores without a name when it reads "@". The
// pointer goes into `values` and holds until that list changes.
const RegValue* RegKey::findValue(std::string_view name) const
{
    for (const auto& v : values)
        if (text::equalsIgnoreCase(v.name, name))
            return &v;
    return nullptr;
}

// Drops leading, trailing and doubled backslashes but keeps the letter case as given.
std::string RegFile::normalKeyPath(std::string_view path)
{
    std::string out;
    for (std::string_view part : components(path)) {
        if (!out.empty())
            out.push_back('\\');
        out.append(part);
    }
    return out;
}

// Reading does not stop at a bad line: it is reported in `problems`, when given, and skipped. The
// result holds whatever could be read.
RegFile RegFile::parse(std::string_view bytes, std::vector<std::string>* problems)
{
    RegFile file;
    // `lines` holds views into this text, so it must stay unchanged until the loop below is done.
    const std::string content = decode(bytes);
    std::vector<std::string_view> lines;
    for (std::size_t pos = 0; pos < content.size();) {
        std::size_t end = content.find('\n', pos);
        if (end == std::string::npos)
            end = content.size();
        std::string_view line(content.data() + pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        pos = end + 1;
    }

    auto problem = [&](std::size_t index, const std::string& what) {
        if (problems)
            problems->push_back("line " + std::to_string(index + 1) + ": " + what);
    };

    bool headerSeen = false;
    RegKey* current = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = text::trimView(lines[i]);
        if (line.empty() || line.front() == ';')
            continue;
        // The header is looked for once, on the first line that is neither blank nor a comment.
        // When it is missing, that line is reported and then still read as a key or value.
        if (!headerSeen) {
            headerSeen = true;
            if (line == kHeader5 || line == kHeader4)
                continue;
            problem(i, "the file does not start with \"" + std::string(kHeader5) + "\"");
        }

        if (line.front() == '[') {
            // Cleared first because a deletion can remove or move the key it points to. Values
            // after a deleted or malformed key line are then reported instead of landing in the
            // previous key.
            current = nullptr;
            // The last ']' closes the key, so a path may contain one: "[A\b]c]" gives "A\b]c".
            const std::size_t close = line.rfind(']');
            if (close == std::string_view::npos) {
                problem(i, "a key without its closing ']'");
                continue;
            }
            std::string_view inner = line.substr(1, close - 1);
            if (inner.starts_with('-')) {
                file.removeKeyTree(inner.substr(1));
                continue;
            }
            const std::string path = normalKeyPath(inner);
            if (path.empty()) {
                problem(i, "an empty key path");
                continue;
            }
            // A key that appears twice in the file is continued, not started anew.
            current = &file.ensureKey(path);
            continue;
        }

        RegValue value;
        std::size_t pos = 0;
        if (line.front() == '@') {
            pos = 1;
        } else if (line.front() != '"' || !readQuoted(line, pos, value.name)) {
            problem(i, "neither a key nor a value");
            continue;
        }
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        if (pos >= line.size() || line[pos] != '=') {
            problem(i, "a value without '='");
            continue;
        }
        std::string_view data = text::trimView(line.substr(pos + 1));
        std::string raw;
        if (!data.empty() && data.front() != '"' && data != "-") {
            // A typed value may go on over lines that end with a backslash; it is kept as written.
            raw = std::string(data);
            // Advancing i here keeps the outer loop from reading the continuation lines as
            // entries. This happens before the check for a current key, so a rejected value takes
            // its continuation lines with it. "hex:01,\" followed by "02" is kept as both lines
            // with the backslash and the break.
            while (!raw.empty() && raw.back() == '\\' && i + 1 < lines.size())
                raw += "\n" + std::string(lines[++i]);
        }
        if (!current) {
            problem(i, "a value outside any key");
            continue;
        }
        if (data == "-") {
            removeValue(*current, value.name);
            continue;
        }
        if (!data.empty() && data.front() == '"') {
            std::size_t end = 0;
            // `end` has to reach the end of the data, so "a" followed by more text is refused.
            if (!readQuoted(data, end, value.data) || end != data.size()) {
                problem(i, "a text value that is not one quoted text");
                continue;
            }
            setValue(*current, std::move(value));
            continue;
        }
        // A value with nothing after '=' arrives here with an empty `raw` and is refused as well.
        if (!isTypedValue(raw)) {
            problem(i, "a value of unknown form");
            continue;
        }
        value.isText = false;
        value.data = std::move(raw);
        setValue(*current, std::move(value));
    }
    return file;
}

// The output starts with the version 5 header whichever header was read. Typed data goes out
// exactly as stored, including its continuation lines, while names and text values are escaped
// again.
std::string RegFile::text() const
{
    std::string out(kHeader5);
    out += "\n\n";
    for (const auto& key : m_keys) {
        out += "[" + key.path + "]\n";
        for (const auto& v : key.values) {
            out += v.name.empty() ? std::string("@") : regQuoted(v.name);
            out += "=";
            out += v.isText ? regQuoted(v.data) : v.data;
            out += "\n";
        }
        out += "\n";
    }
    return out;
}

std::size_t RegFile::indexOf(std::string_view path) const
{
    const auto wanted = components(path);
    if (wanted.empty())
        return npos;
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        if (samePath(components(m_keys[i].path), wanted))
            return i;
    return npos;
}

const RegKey* RegFile::findKey(std::string_view path) const
{
    const std::size_t index = indexOf(path);
    return index == npos ? nullptr : &m_keys[index];
}

// A key also exists when it is just implied by a deeper one: with A\B\C alone stored, "A" exists
// although findKey("A") gives null.
bool RegFile::keyExists(std::string_view path) const
{
    if (findKey(path))
        return true;
    const auto parent = components(path);
    return std::any_of(m_keys.begin(), m_keys.end(),
                       [&](const RegKey& key) { return depthBelow(components(key.path), parent) > 0; });
}

std::vector<std::string> RegFile::subkeys(std::string_view path) const
{
    const auto parent = components(path);
    std::vector<std::string> names;
    for (const auto& key : m_keys) {
        const auto parts = components(key.path);
        const std::size_t depth = depthBelow(parts, parent);
        if (depth == 0)
            continue;
        const std::string_view name = parts[depth];
        // Several stored keys can share a child: A\B\C and A\b\D give "B" once for A, in the
        // spelling met first.
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& n) { return text::equalsIgnoreCase(n, name); }))
            names.emplace_back(name);
    }
    return names;
}

void RegFile::setText(std::string_view path, std::string_view name, std::string_view value)
{
    setValue(ensureKey(path), RegValue{std::string(name), true, std::string(value)});
}

// The reference points into m_keys, so use it before keys are added or removed.
RegKey& RegFile::ensureKey(std::string_view path)
{
    if (const std::size_t index = indexOf(path); index != npos)
        return m_keys[index];
    m_keys.push_back(RegKey{normalKeyPath(path), {}});
    return m_keys.back();
}

void RegFile::removeKeyTree(std::string_view path)
{
    // These views point into `path`, which therefore must not be the text of a stored key, since
    // erasing moves the keys while the views are still read.
    const auto root = components(path);
    std::erase_if(m_keys, [&](const RegKey& key) {
        const auto parts = components(key.path);
        return depthBelow(parts, root) > 0 || samePath(parts, root);
    });
}

} // namespace platform::win
