/*
 * Converts, checks and splits short texts and guards writes into text-keyed maps. Nothing is kept
 * between calls and no order of calls is needed; lasting results go into the map or list that the
 * caller passes by reference. Input that does not fit yields a neutral result (the default, an
 * empty text or 0), a cleared flag or a reason text, while incomplete pairs and required values
 * are logged instead. Address texts pass through readAddressField field by field, and
 * ipAddressToString undoes the packing.
 */
#include "catalogue/EncoderHelpers.h"

#include "catalogue/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/mapColumnPCell.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <vector>

namespace pellimor {

namespace text = platform::text;

std::string getValueOr(const _mapStringString& map, const stTagData& tag, std::string_view defaultValue)
{
    const auto it = map.find(tag.name);
    // A key that is present with an empty value returns that empty value, not the default.
    return it == map.end() ? std::string(defaultValue) : it->second;
}

void setIfNotEmpty(_mapStringString& map, std::string_view key, std::string_view value)
{
    if (value.empty())
        return;
    // An earlier value under the same key is replaced.
    map.insert_or_assign(std::string(key), std::string(value));
}

double textToNumber(std::string_view text, bool* ok)
{
    if (ok)
        *ok = true;
    if (const auto number = text::parseDouble(text))
        return *number;
    if (ok)
        *ok = false;
    // A text of "0" also returns 0, so only the flag tells a failure from a real zero.
    return 0;
}

void appendParamPair(std::string& list, std::string_view first, std::string_view value, std::string_view format,
                     char letter)
{
    // With the list "1,2", the pair "3" and "4" gives "1,2;3,4"; the separator is written only
    // before a second or later pair.
    if (!first.empty() && !value.empty()) {
        if (!list.empty())
            list += ';';
        list.append(first).append(",").append(value);
        return;
    }
    // Neither half given means that no pair was meant, so nothing is logged.
    if (first.empty() && value.empty())
        return;
    if (format.empty()) {
        logError(kStatusProblem, std::string_view());
        return;
    }
    const std::string valueName = std::string("value_") + letter;
    const std::string firstName = std::string("firstParam_") + letter;
    const auto text =
        first.empty() ? text::format(format, {firstName, valueName}) : text::format(format, {valueName, firstName});
    // The filled text is absent when the format cannot be applied; a fixed message is then logged,
    // so the incomplete pair still leaves a trace.
    if (text)
        logError(kStatusProblem, *text);
    else
        logError(kStatusProblem, std::string(text::kFormatFailurePrefix) + std::string(msg::kParamPairFormatFailure));
}

std::string checkValuesOf01(std::string_view text)
{
    // Counted in UTF-16 units rather than UTF-8 bytes, so a Cyrillic letter counts as one.
    const std::size_t length = text::toUtf16(text).size();
    if (length < 3 || length > 11)
        return "Недопустимая длина (" + std::to_string(length) + ")";
    // Read as the system code page reads it: a character outside it stands as '?'.
    const std::string ansi = text::toCp1251(text);
    bool haveDigits = false;
    bool haveSeparator = false;
    for (const char c : ansi) {
        if (c >= '0' && c <= '9') {
            haveDigits = true;
            continue;
        }
        // A slash with no digits before it falls through to the invalid-character message: "1//2"
        // ends there, while "1/2/3" is reported as an incorrect expression.
        if (c == '/' && haveDigits) {
            if (haveSeparator)
                return "Некорректное выражение.";
            haveSeparator = true;
            // Cleared so that the final test demands digits after the slash too; "10/" is
            // incomplete.
            haveDigits = false;
            continue;
        }
        return "Недопустимый символ <" + text::fromCp1251(std::string_view(&c, 1)) + ">";
    }
    return haveDigits && haveSeparator ? std::string() : std::string("Неполное выражение.");
}

namespace {

// A field of an address text as the C library's atoi reads it (white space, a sign, digits up to the first other
// character; none gives 0), kept modulo 2^32 so that its low byte is right however long the number.
std::uint32_t readAddressField(std::string_view field)
{
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    std::uint32_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = value * 10 + static_cast<std::uint32_t>(field[i] - '0');
    // Unsigned negation wraps, so "-1" becomes 0xFFFFFFFF and its low byte is 255.
    return negative ? 0u - value : value;
}

} // namespace

std::uint32_t ipAddressFromString(std::string_view addressText)
{
    // The fields are views into this string, so it must outlive them.
    const std::string ansi = text::toCp1251(addressText);
    std::vector<std::string_view> fields;
    std::string_view rest = ansi;
    for (std::size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
        fields.push_back(rest.substr(0, dot));
        rest.remove_prefix(dot + 1);
    }
    // An empty remainder is no field: "1.2.3." has three and gives 0, "1.2.3.4." still has four.
    // An empty field between dots does count and reads as 0.
    if (!rest.empty())
        fields.push_back(rest);
    if (fields.size() != 4)
        return 0;
    std::uint32_t value = 0;
    for (const std::string_view field : fields)
        value = value * 256 + (readAddressField(field) & 0xFF);
    return value;
}

std::string ipAddressToString(std::uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::string getDelimitedField(std::string_view textIn, std::string_view separator, int n)
{
    if (separator.empty())
        return n == 1 ? std::string(textIn) : std::string();
    std::string_view rest = textIn;
    for (int i = 1; i <= n; ++i) {
        const std::size_t pos = rest.find(separator);
        // The remainder after the last separator is the final field, valid only if the count has
        // just reached n.
        if (pos == std::string_view::npos)
            return i == n ? std::string(rest) : std::string();
        // For "::A::B" and n = 2, the leading separator resets i to 0, "A" is then counted as 1
        // and the remainder "B" is returned as 2.
        if (pos == 0)
            i = 0; // an empty field: the next one found counts as the first
        if (i == n)
            return std::string(rest.substr(0, pos));
        rest.remove_prefix(pos + separator.size());
    }
    return {};
}

bool sameTextNoCase(std::string_view a, std::string_view b)
{
    return text::trim(text::toLower(a)) == text::trim(text::toLower(b));
}

std::string makeSourceName(std::string_view name)
{
    return "src_" + std::string(name);
}

std::string stripSourcePrefix(std::string_view text)
{
    constexpr std::string_view prefix = "src_";
    // Just one prefix is removed, and letter case matters: "src_src_a" gives "src_a".
    return std::string(text.starts_with(prefix) ? text.substr(prefix.size()) : text);
}

void putRequiredSetting(_mapStringString& settings, std::string_view key, std::string_view value,
                        const _mapColumnPCell& row, std::string_view label)
{
    // A value already stored under the key survives an empty one; a non-empty one overwrites it.
    if (value.empty()) {
        addRowError(msg::ERROR_DEVICES_XLS_FIELD2_NOT_SET_P1, {label}, row);
        return;
    }
    settings.insert_or_assign(std::string(key), std::string(value));
}

} // namespace pellimor
