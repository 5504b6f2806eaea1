/*
 * Text helpers for controller code, with one reader of a numeric command type. Transliteration and
 * splitting decode UTF-8 into whole characters, work on those and encode the result again, so a
 * multi-byte letter is never cut. The functions keep no state between calls apart from the
 * transliteration table, which is built once and only read afterwards.
 */
#include "controller/ControllerHelpers.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace pellimor {

namespace {

using platform::text::appendUtf8;
using platform::text::toUtf32;

// Built at the first call and kept for the process.
const std::map<char32_t, std::string_view>& transliterationTable()
{
    static const std::map<char32_t, std::string_view> table = {
        {U'А', "A"},  {U'Б', "B"},  {U'В', "V"},   {U'Г', "G"},   {U'Д', "D"}, {U'Е', "E"}, {U'Ё', "E"},  {U'Ж', "ZH"},
        {U'З', "Z"},  {U'И', "I"},  {U'Й', "Y"},   {U'К', "K"},   {U'Л', "L"}, {U'М', "M"}, {U'Н', "N"},  {U'О', "O"},
        {U'П', "P"},  {U'Р', "R"},  {U'С', "S"},   {U'Т', "T"},   {U'У', "U"}, {U'Ф', "F"}, {U'Х', "KH"}, {U'Ц', "TS"},
        {U'Ч', "CH"}, {U'Ш', "SH"}, {U'Щ', "SCH"}, {U'Ъ', "'"},   {U'Ы', "I"}, {U'Ь', "'"}, {U'Э', "E"},  {U'Ю', "U"},
        {U'Я', "YA"}, {U'а', "a"},  {U'б', "b"},   {U'в', "v"},   {U'г', "g"}, {U'д', "d"}, {U'е', "e"},  {U'ё', "e"},
        {U'ж', "zh"}, {U'з', "z"},  {U'и', "i"},   {U'й', "y"},   {U'к', "k"}, {U'л', "l"}, {U'м', "m"},  {U'н', "n"},
        {U'о', "o"},  {U'п', "p"},  {U'р', "r"},   {U'с', "s"},   {U'т', "t"}, {U'у', "u"}, {U'ф', "f"},  {U'х', "kh"},
        {U'ц', "ts"}, {U'ч', "ch"}, {U'ш', "sh"},  {U'щ', "sch"}, {U'ъ', "'"}, {U'ы', "i"}, {U'ь', "'"},  {U'э', "e"},
        {U'ю', "u"},  {U'я', "ya"}, {U'№', "N"},
    };
    return table;
}

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

std::string byteDigits(std::uint8_t byte)
{
    // Braces make a string of these two characters; with parentheses the first would be taken as a
    // repeat count. The byte 0x3C gives "3C".
    return {kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
}

constexpr char32_t kQuote = U'"';

// A quoted field starting at text[i] (the opening quote): its content, with i left after the closing quote or at
// the end when the quote is not closed.
std::u32string quotedField(std::u32string_view text, std::size_t& i)
{
    std::u32string field;
    ++i;
    while (i < text.size()) {
        if (text[i] == kQuote) {
            // A doubled quote inside the field stands for one quote character and does not end it:
            // "a""b" yields a"b.
            if (i + 1 < text.size() && text[i + 1] == kQuote) {
                field += kQuote;
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        field += text[i++];
    }
    return field;
}

} // namespace

std::string transliterate(std::string_view text)
{
    const auto& table = transliterationTable();
    std::string result;
    result.reserve(text.size());
    for (const char32_t c : toUtf32(text)) {
        // Characters outside the table, such as Latin letters, digits and spaces, are copied
        // unchanged. One letter may become several, as "Щ" becomes "SCH".
        if (const auto it = table.find(c); it != table.end())
            result += it->second;
        else
            appendUtf8(result, c);
    }
    return result;
}

// Gives four upper-case digits with the separator between the bytes: 0x12AB with a space is "12
// AB" high byte first and "AB 12" otherwise.
std::string wordToHex(std::uint16_t value, std::string_view separator, bool highByteFirst)
{
    const std::string low = byteDigits(static_cast<std::uint8_t>(value & 0xFF));
    const std::string high = byteDigits(static_cast<std::uint8_t>(value >> 8));
    std::string result;
    if (highByteFirst)
        result.append(high).append(separator).append(low);
    else
        result.append(low).append(separator).append(high);
    return result;
}

// Splits at the delimiter, except inside a field that opens with a quote. Empty text gives no
// fields at all, while "a;;b" split at a semicolon gives three, the middle one empty.
std::vector<std::string> splitText(std::string_view text, char32_t delimiter)
{
    const std::u32string chars = toUtf32(text);
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < chars.size()) {
        std::u32string field;
        if (chars[i] == kQuote) {
            field = quotedField(chars, i);
        } else {
            const std::size_t start = i;
            while (i < chars.size() && chars[i] != delimiter)
                ++i;
            field = chars.substr(start, i - start);
        }
        fields.push_back(platform::text::fromUtf32(field));
        if (i < chars.size() && chars[i] == delimiter) {
            ++i;
            // A delimiter at the very end is followed by one more, empty field, which the loop
            // would miss because no characters are left: "a;" gives "a" and an empty string.
            if (i == chars.size())
                fields.emplace_back();
        }
    }
    return fields;
}

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// The first 1 or 2 in the text decides, and it must have no digit on either side: "Pump 2" is
// true, "Pump 12" and "Pump 31" are false.
bool containsStandaloneOneOrTwo(std::string_view text)
{
    // Digits are single bytes in UTF-8 and no byte of a longer character is one, so the bytes can be walked.
    const std::size_t at = text.find_first_of("12");
    if (at == std::string_view::npos)
        return false;
    // The cast to unsigned char keeps bytes above 127 from turning negative before they are
    // widened for isDigit.
    if (at + 1 < text.size() && isDigit(static_cast<unsigned char>(text[at + 1])))
        return false;
    return !(at > 0 && isDigit(static_cast<unsigned char>(text[at - 1])));
}

// Gives 0 when the row has no numeric command type, so callers cannot tell that case from a
// written 0.
int purposeCodeOf(const _mapColumnPCell& row)
{
    return row.isNumber("#command_type", false) ? row.getInteger("#command_type") : 0;
}

} // namespace pellimor
