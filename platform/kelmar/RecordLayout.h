// The layout of a configuration record as fixture files write it: a list of typed fields, packed little-endian,
// e.g. "u16 key, char[32] text". Types:
//   u8 u16 u32 u64, i8 i16 i32 i64   integers (decimal, 0x hex, negative for i*)
//   f32 f64                          floating point ("1.5")
//   char[N]                          text as written (UTF-8), zero-padded; exactly N bytes leaves no terminator
//   cp1251[N]                        text converted to Windows-1251 (characters outside it become '?')
//   bytes[N]                         hex digits, blanks allowed ("01 02 ff"); missing bytes are 0
//   pad[N]                           N zero bytes that take no value in a row
// A name may follow the type ("u16 key"); it only documents the field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelmar {

// An integer written in decimal or with 0x in hex, optionally negative; nullopt when the text is anything else.
std::optional<int64_t> parseInteger(const std::string& text);

struct FieldValue {
    std::string text;
    bool quoted = false;
};

class RecordLayout {
public:
    struct Field {
        enum class Type { Unsigned, Signed, Float, Text, Cp1251, Bytes, Pad } type;
        uint32_t size = 0;
        std::string name;
    };

    // Nullopt with `error` set when the text is not a layout.
    static std::optional<RecordLayout> parse(const std::string& text, std::string& error);

    uint32_t size() const { return m_size; }
    // The number of values a row gives (every field but padding).
    size_t valueCount() const;
    // Packs one row; false with `error` set when a value does not fit its field.
    bool pack(const std::vector<FieldValue>& values, std::vector<uint8_t>& record, std::string& error) const;

private:
    std::vector<Field> m_fields;
    uint32_t m_size = 0;
};

} // namespace kelmar
