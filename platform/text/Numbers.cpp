/*
 * Converts between text and numbers with grammars of its own, so the process locale does not shape
 * the result. The parsers trim blanks, then accept the text only if the conversion consumes it to
 * the end; failure is an empty optional, not an exception. The 32-bit integer parsers narrow the
 * 64-bit result. The separator setting affects floating output alone: parsing takes comma and
 * point alike, so a text stays readable after the setting changes.
 */
#include "platform/text/Numbers.h"

#include "platform/text/Text.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform::text {

namespace {
// Relaxed access is enough in both accessors: the character stands alone and publishes no other
// data between threads.
std::atomic<char> g_decimalSeparator{','};
} // namespace

char decimalSeparator()
{
    return g_decimalSeparator.load(std::memory_order_relaxed);
}
void setDecimalSeparator(char separator)
{
    g_decimalSeparator.store(separator, std::memory_order_relaxed);
}

std::optional<std::int64_t> parseInt64(std::string_view text)
{
    std::string_view s = trimView(text);
    if (s.empty())
        return std::nullopt;
    const bool plus = s.front() == '+';
    if (plus)
        s.remove_prefix(1);
    // from_chars takes a '-' of its own, so a second sign after '+' must be refused here.
    if (s.empty() || s.front() == '+' || (plus && s.front() == '-'))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
    // from_chars reports success on a valid prefix: "12a" yields 12 with `end` at the 'a', so the
    // end test is what refuses it.
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> parseInt32(std::string_view text)
{
    const auto v = parseInt64(text);
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

// Going through the signed 64-bit parser lets a negative text be seen and refused instead of
// wrapping; "-0" still gives 0.
std::optional<std::uint32_t> parseUInt32(std::string_view text)
{
    const auto v = parseInt64(text);
    if (!v || *v < 0 || *v > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

std::optional<double> parseDouble(std::string_view text)
{
    std::string_view s = trimView(text);
    if (s.empty())
        return std::nullopt;
    // The text is rebuilt in the one form from_chars takes, with '.' and 'e': " +1,5E3 " becomes
    // "+1.5e3". A second separator, as in "1,234.5", is refused, so grouped thousands are not
    // read.
    std::string buffer;
    buffer.reserve(s.size());
    bool seenSeparator = false;
    bool seenDigit = false;
    bool seenExponent = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            if (!seenExponent)
                seenDigit = true;
            buffer.push_back(c);
        } else if ((c == ',' || c == '.') && !seenSeparator && !seenExponent) {
            seenSeparator = true;
            buffer.push_back('.');
        } else if ((c == '+' || c == '-') && (i == 0 || (buffer.size() > 0 && (buffer.back() == 'e')))) {
            buffer.push_back(c);
        } else if ((c == 'e' || c == 'E') && seenDigit && !seenExponent) {
            seenExponent = true;
            buffer.push_back('e');
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit || buffer.back() == 'e' || buffer.back() == '+' || buffer.back() == '-')
        return std::nullopt;
    // from_chars refuses a leading '+', though it takes one in the exponent.
    const char* begin = buffer.data();
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto [end, ec] = std::from_chars(begin, buffer.data() + buffer.size(), value);
    if (ec != std::errc() || end != buffer.data() + buffer.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Zero is answered before any digits are made, which also turns negative zero into "0".
std::string formatDouble(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (value == 0)
        return "0";

    // Round to 15 significant digits first; the choice between the two forms depends on the rounded exponent.
    char buf[64];
    // One digit before the point and 14 after it make 15: 1234.5 prints as "1.23450000000000e+03".
    // Keeping only the digits below drops the point, whichever character the C locale uses.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    std::string_view repr(buf);
    const std::size_t ePos = repr.find('e');
    const int exponent = std::atoi(buf + ePos + 1);
    const bool negative = repr.front() == '-';
    std::string digits;
    for (char c : repr.substr(0, ePos))
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const char sep = decimalSeparator();
    std::string out;
    if (negative)
        out.push_back('-');

    // Exponents -4 to 14 give plain notation. 999999999999999.875 rounds up to exponent 15 and so
    // becomes "1E15".
    if (exponent < 15 && exponent >= -4) {
        if (exponent >= 0) {
            // For 1234.5, digits "12345" and exponent 3 give four integer digits: "1234,5". For
            // 1500, digits "15" are padded with two zeros.
            const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= intDigits) {
                out += digits;
                out.append(intDigits - digits.size(), '0');
            } else {
                out += digits.substr(0, intDigits);
                out.push_back(sep);
                out += digits.substr(intDigits);
            }
        } else {
            out.push_back('0');
            out.push_back(sep);
            // 0.00015 has exponent -4, so three zeros follow the separator: "0,00015".
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
        return out;
    }

    out.push_back(digits[0]);
    if (digits.size() > 1) {
        out.push_back(sep);
        out += digits.substr(1);
    }
    out.push_back('E');
    out += std::to_string(exponent);
    return out;
}

std::string formatInt(std::int64_t value)
{
    return std::to_string(value);
}

std::optional<std::int64_t> wholeInRange(double value, std::int64_t lowest, std::int64_t highest)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    if (whole != value)
        return std::nullopt;
    // Compared as doubles first: a double past the 64-bit range must not reach the cast. Both ends of a 32-bit
    // range are exact in a double; a wider range is checked again after the cast.
    if (whole < static_cast<double>(lowest) || whole > static_cast<double>(highest) || whole >= 0x1p63 ||
        whole < -0x1p63)
        return std::nullopt;
    // The largest 64-bit integer becomes 2^63 as a double, hence the separate bound above.
    // Rounding can also let a value past a wide limit: 9007199254740995 compares as
    // 9007199254740996, which the integer test below then refuses.
    const auto number = static_cast<std::int64_t>(whole);
    if (number < lowest || number > highest)
        return std::nullopt;
    return number;
}

} // namespace platform::text
