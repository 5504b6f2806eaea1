// A signal-text file read into memory: the texts of one signal kind, found by signal number. The files are written
// by another program; their bytes are passed on unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class SignalTexts {
public:
    // 0 when loaded; -1 (and an empty table) when the file is missing, empty, unreadable, of another version or
    // holds no record. A last record that claims more bytes than remain is left out.
    int load(const std::string& path);
    // The length of the number's text (0 when it has none); copies the text when `destination` is given.
    uint32_t find(uint32_t number, uint8_t* destination) const;
    bool empty() const { return m_rows.empty(); }

private:
    struct Row {
        uint32_t number;
        uint32_t length;
        const uint8_t* text;
    };
    std::unique_ptr<uint8_t[]> m_buffer;
    std::vector<Row> m_rows;
};

} // namespace tessaly
