// What the tests of the error write-back, the Base64 conversion and the embedded-files sheet share: reproducible
// bytes that do not compress, and what openpyxl reads from a saved workbook.
#pragma once

#include "TestSupport.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>

namespace writebacktest {

inline std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// "key" -> the JSON text of its value, from a fixture script that prints "key<TAB>json" lines about a workbook.
inline std::map<std::string, std::string> inspect(const std::string& script, const std::filesystem::path& workbook)
{
    const auto result = testsupport::runFixtureScript(script, {"inspect", workbook.string()});
    std::map<std::string, std::string> values;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (const auto tab = line.find('\t'); tab != std::string::npos)
            values[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return values;
}

// A text as a JSON string (for texts without characters JSON escapes).
inline std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The text of a JSON string without escapes.
inline std::string unquoted(const std::string& json)
{
    return json.size() >= 2 && json.front() == '"' && json.back() == '"' ? json.substr(1, json.size() - 2) : json;
}

} // namespace writebacktest
