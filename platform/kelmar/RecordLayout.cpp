/*
 * Turns a textual layout into a list of typed fields, then packs rows of values into bytes by
 * walking that list. Parsing fixes each field's type and byte size, and packing relies on those
 * sizes to check ranges and to pad. The same integer parser reads array lengths in the layout and
 * integer values in the rows, so both accept decimal and 0x forms. A failed parse or pack reports
 * through its return value and an error text naming the item or field.
 */
#include "platform/kelmar/RecordLayout.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kelmar {

std::optional<int64_t> parseInteger(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    bool negative = text[0] == '-';
    std::string digits = negative ? text.substr(1) : text;
    // Requiring a digit here keeps out the leading blanks and second sign that strtoull would
    // accept. A letter such as "a" passes but fails in the decimal conversion below.
    if (digits.empty() || !std::isxdigit(static_cast<unsigned char>(digits[0])))
        return std::nullopt;
    // The base is fixed rather than detected, so "010" is ten, not octal eight.
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits = digits.substr(2);
    }
    errno = 0;
    char* end = nullptr;
    unsigned long long magnitude = std::strtoull(digits.c_str(), &end, base);
    if (errno != 0 || end == digits.c_str() || *end != '\0' || digits[0] == '-' || digits[0] == '+')
        return std::nullopt;
    // Both signs share this limit of 2^63 - 1, so the negation below cannot overflow.
    if (magnitude > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
    int64_t value = static_cast<int64_t>(magnitude);
    return negative ? -value : value;
}

namespace {

// "char[32]" -> ("char", 32); "u16" -> ("u16", 0)
bool splitType(const std::string& word, std::string& base, uint32_t& count)
{
    size_t open = word.find('[');
    if (open == std::string::npos) {
        base = word;
        count = 0;
        return true;
    }
    if (word.back() != ']')
        return false;
    base = word.substr(0, open);
    auto n = parseInteger(word.substr(open + 1, word.size() - open - 2));
    // Zero is refused because a count of 0 marks a type without brackets; the largest length
    // accepted is 1048576.
    if (!n || *n <= 0 || *n > 1 << 20)
        return false;
    count = static_cast<uint32_t>(*n);
    return true;
}

// Emits the low `size` bytes, lowest first, whatever the host's byte order: 0x1234 with size 2
// becomes 34 12.
void putLittleEndian(std::vector<uint8_t>& out, uint64_t value, uint32_t size)
{
    for (uint32_t i = 0; i < size; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

std::optional<RecordLayout> RecordLayout::parse(const std::string& text, std::string& error)
{
    RecordLayout layout;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item =
            platform::text::trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // Without a further comma, start moves past the end and the loop stops. After a trailing
        // comma it equals the text's size, so one more pass finds an empty item: "u8," is refused,
        // as is an empty layout.
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
        if (item.empty()) {
            error = "empty field in layout \"" + text + "\"";
            return std::nullopt;
        }
        // The type ends at the first blank, so "char [32]" is read as a bare "char" and refused
        // below.
        size_t blank = item.find_first_of(" \t");
        std::string word = item.substr(0, blank);
        Field field;
        field.name = blank == std::string::npos ? std::string() : platform::text::trim(item.substr(blank));
        std::string base;
        uint32_t count = 0;
        if (!splitType(word, base, count)) {
            error = "bad field type \"" + word + "\"";
            return std::nullopt;
        }
        static const struct {
            const char* name;
            Field::Type type;
            uint32_t size;
        } scalars[] = {{"u8", Field::Type::Unsigned, 1},  {"u16", Field::Type::Unsigned, 2},
                       {"u32", Field::Type::Unsigned, 4}, {"u64", Field::Type::Unsigned, 8},
                       {"i8", Field::Type::Signed, 1},    {"i16", Field::Type::Signed, 2},
                       {"i32", Field::Type::Signed, 4},   {"i64", Field::Type::Signed, 8},
                       {"f32", Field::Type::Float, 4},    {"f64", Field::Type::Float, 8}};
        static const struct {
            const char* name;
            Field::Type type;
        } arrays[] = {{"char", Field::Type::Text},
                      {"cp1251", Field::Type::Cp1251},
                      {"bytes", Field::Type::Bytes},
                      {"pad", Field::Type::Pad}};
        // The count decides which table is searched, so "u16[4]" and a bare "char" are both
        // unknown types.
        bool known = false;
        if (count == 0) {
            for (const auto& s : scalars)
                if (base == s.name) {
                    field.type = s.type;
                    field.size = s.size;
                    known = true;
                }
        } else {
            for (const auto& a : arrays)
                if (base == a.name) {
                    field.type = a.type;
                    field.size = count;
                    known = true;
                }
        }
        if (!known) {
            error = "unknown field type \"" + word + "\"";
            return std::nullopt;
        }
        // Padding counts toward the record size: "u8, pad[3], u32" gives 8 bytes but takes two
        // values.
        layout.m_size += field.size;
        layout.m_fields.push_back(std::move(field));
    }
    return layout;
}

size_t RecordLayout::valueCount() const
{
    size_t n = 0;
    for (const auto& f : m_fields)
        n += f.type != Field::Type::Pad;
    return n;
}

bool RecordLayout::pack(const std::vector<FieldValue>& values, std::vector<uint8_t>& record, std::string& error) const
{
    // This check keeps the values[next++] below in bounds, since both skip padding. A wrong count
    // leaves `record` untouched, while a later failure leaves the fields packed so far in it.
    if (values.size() != valueCount()) {
        error =
            "a row needs " + std::to_string(valueCount()) + " values, this one has " + std::to_string(values.size());
        return false;
    }
    record.clear();
    size_t next = 0;
    for (const auto& field : m_fields) {
        // Unnamed fields are numbered by value, not by position: in "u8, pad[3], u16" the u16 is
        // "field 2".
        std::string label = field.name.empty() ? "field " + std::to_string(next + 1) : "field \"" + field.name + "\"";
        if (field.type == Field::Type::Pad) {
            record.insert(record.end(), field.size, 0);
            continue;
        }
        const FieldValue& v = values[next++];
        switch (field.type) {
        case Field::Type::Unsigned:
        case Field::Type::Signed: {
            auto n = v.quoted ? std::nullopt : parseInteger(v.text);
            if (!n) {
                error = label + ": \"" + v.text + "\" is not an integer";
                return false;
            }
            int bits = static_cast<int>(field.size * 8);
            // 64-bit fields skip the upper bound because the shift would overflow int64_t, and
            // parseInteger has already limited the value. For i8 the test allows -128 to 127; for
            // u8 it allows 0 to 255.
            bool fits = field.type == Field::Type::Unsigned
                            ? *n >= 0 && (bits == 64 || *n < (int64_t{1} << bits))
                            : bits == 64 || (*n >= -(int64_t{1} << (bits - 1)) && *n < (int64_t{1} << (bits - 1)));
            if (!fits) {
                error = label + ": " + v.text + " does not fit " + std::to_string(bits) + " bits";
                return false;
            }
            // The cast keeps the two's complement bits, so -2 in an i16 is written as FE FF.
            putLittleEndian(record, static_cast<uint64_t>(*n), field.size);
            break;
        }
        case Field::Type::Float: {
            auto d = v.quoted ? std::nullopt : platform::text::parseDouble(v.text);
            if (!d) {
                error = label + ": \"" + v.text + "\" is not a number";
                return false;
            }
            // The bit pattern is copied into an integer so that floats get the same byte order as
            // integers: 1.5 as f32 is 0x3FC00000, written 00 00 C0 3F.
            if (field.size == 4) {
                float f = static_cast<float>(*d);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                putLittleEndian(record, bits, 4);
            } else {
                uint64_t bits;
                std::memcpy(&bits, &*d, 8);
                putLittleEndian(record, bits, 8);
            }
            break;
        }
        case Field::Type::Text:
        case Field::Type::Cp1251: {
            if (!v.quoted) {
                error = label + ": text values are written in double quotes";
                return false;
            }
            // Conversion comes before the length check because the size limits stored bytes: six
            // Cyrillic letters take 12 bytes in UTF-8 but fit cp1251[6].
            std::string bytes = field.type == Field::Type::Cp1251 ? platform::text::toCp1251(v.text) : v.text;
            if (bytes.size() > field.size) {
                error = label + ": " + std::to_string(bytes.size()) + " bytes do not fit " + std::to_string(field.size);
                return false;
            }
            record.insert(record.end(), bytes.begin(), bytes.end());
            record.insert(record.end(), field.size - bytes.size(), 0);
            break;
        }
        case Field::Type::Bytes: {
            std::string digits;
            for (char c : v.text)
                if (c != ' ')
                    digits += c;
            // Only spaces were dropped, so a tab is refused here. Checking for whole pairs of hex
            // digits first means stoul cannot throw below. "01 02 ff" in bytes[4] becomes 01 02 FF
            // 00.
            if (digits.size() % 2 != 0 || digits.size() / 2 > field.size ||
                digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                error = label + ": \"" + v.text + "\" is not up to " + std::to_string(field.size) + " hex bytes";
                return false;
            }
            for (size_t i = 0; i < digits.size(); i += 2)
                record.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
            record.insert(record.end(), field.size - digits.size() / 2, 0);
            break;
        }
        // Padding was written before the switch; this case only completes the list of types.
        case Field::Type::Pad:
            break;
        }
    }
    return true;
}

} // namespace kelmar
