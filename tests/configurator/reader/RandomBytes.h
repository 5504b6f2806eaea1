// Reproducible bytes that do not compress, for the Base64 and embedded-files tests.
#pragma once

#include <cstddef>
#include <random>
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

} // namespace writebacktest
