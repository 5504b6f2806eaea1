// Chunked Base64 of attachment files into a mail: the standard alphabet, lines of 72 characters that run on across
// chunk borders, the last line without a line break unless it is full.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

namespace mailnotify {

class Base64Convertor {
public:
    // Encodes the whole file into `out`. 0 on success; -1 without a path or stream, -2 when the file cannot be
    // opened, -3 without a chunk buffer, -4 when the file cannot be read or the output cannot be written.
    int convertFileToStream(const char* fileName, std::FILE* out);
    // Encodes `count` bytes (a multiple of 3 except for the last chunk) and writes them to the stream.
    // False when the output could not be written whole.
    bool convertChunk(const unsigned char* data, std::size_t count);

    void setStream(std::FILE* out) { m_out = out; }
    void resetLine() { m_linePos = 0; }

private:
    std::vector<char> m_buffer;
    int m_linePos = 0;
    std::FILE* m_out = nullptr;
};

} // namespace mailnotify
