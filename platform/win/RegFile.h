// The registry's text form, the format of Windows' registry export files: a header line ("Windows Registry Editor
// Version 5.00" or "REGEDIT4"), then "[HKEY_...\Key\Path]" sections with value lines: "Name"="text", @="text" for
// the default value, or a typed value (dword:, hex:, hex(n): ..., possibly continued over lines ending in '\').
// Key paths and value names compare ignoring case, as on Windows. Typed values are kept as written, so that a file
// read and written again loses nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win {

struct RegValue {
    std::string name; // "" for the default value (@)
    bool isText = true;
    std::string data; // the text of a text value; the typed value as written ("dword:00000001") otherwise
};

struct RegKey {
    std::string path; // full path with the root, components joined by '\': "HKEY_LOCAL_MACHINE\SOFTWARE\QOR"
    std::vector<RegValue> values;

    const RegValue* findValue(std::string_view name) const;
};

class RegFile {
public:
    // Reads the text (UTF-8, UTF-8 with a byte-order mark, UTF-16LE with its mark, or Windows-1251). Lines that
    // cannot be understood are skipped and described in `problems` ("line 7: ..."); the rest is kept.
    static RegFile parse(std::string_view bytes, std::vector<std::string>* problems = nullptr);
    // The file's text in UTF-8 with the version 5.00 header.
    std::string text() const;

    // The key path in its normal form: components separated by one '\', no leading or trailing separator.
    static std::string normalKeyPath(std::string_view path);

    const RegKey* findKey(std::string_view path) const;
    // True when the key has a section or is the parent of a key that has one.
    bool keyExists(std::string_view path) const;
    // The names of the key's direct subkeys, each once, in the order of first appearance.
    std::vector<std::string> subkeys(std::string_view path) const;
    // Sets a text value, creating the key when missing.
    void setText(std::string_view path, std::string_view name, std::string_view value);

    const std::vector<RegKey>& keys() const { return m_keys; }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t indexOf(std::string_view path) const;
    RegKey& ensureKey(std::string_view path);
    void removeKeyTree(std::string_view path);

    std::vector<RegKey> m_keys;
};

} // namespace platform::win
