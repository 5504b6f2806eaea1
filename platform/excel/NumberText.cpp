// Number formats: the text a number shows in its format (General, digit placeholders, fast paths, texts).
#include "platform/excel/NumberFormat.h"

#include "platform/excel/DateText.h"
#include "platform/excel/NumberText.h"

#include "platform/text/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::excel {

using Token = NumberFormat::Token;
using Section = NumberFormat::Section;

void appendInteger(std::string& out, long long value)
{
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

namespace {

// ---- decimal rounding as Excel does it: on the 15 significant digits it keeps, halves away from zero ----------

struct Decimal {
    std::string intDigits;  // without leading zeros; empty for 0
    std::string fracDigits; // exactly the requested count
};

// |value| rounded to `fraction` decimals.
Decimal roundDecimal(double value, int fraction)
{
    Decimal result;
    value = std::fabs(value);
    if (value == 0 || !std::isfinite(value)) {
        result.fracDigits.assign(static_cast<std::size_t>(std::max(fraction, 0)), '0');
        return result;
    }
    // The significant digits Excel keeps (15): the shortest text that reads back as the value has them when it
    // is no longer; otherwise round to 15 digits first.
    char buffer[40];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::size_t significant = 0;
    for (const char* c = buffer; c < r.ptr && *c != 'e'; ++c)
        significant += (*c >= '0' && *c <= '9') ? 1 : 0;
    if (significant > 15)
        r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    *r.ptr = '\0';
    std::string digits;
    digits.push_back(buffer[0]);
    const char* p = buffer + 1;
    if (*p == '.')
        ++p;
    while (*p >= '0' && *p <= '9')
        digits.push_back(*p++);
    const int exponent = std::atoi(p + 1);
    int point = exponent + 1; // digits before the decimal point
    const int keep = point + fraction;
    if (keep < 0) {
        digits.clear();
    } else if (keep < static_cast<int>(digits.size())) {
        const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
                digits[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0) {
                ++digits[static_cast<std::size_t>(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
    }
    // digits now stands for 0.digits x 10^point
    if (point > 0) {
        for (int i = 0; i < point; ++i)
            result.intDigits.push_back(i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)] : '0');
    }
    for (int i = 0; i < fraction; ++i) {
        const int index = point + i;
        result.fracDigits.push_back(
            index >= 0 && index < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(index)] : '0');
    }
    const auto first = result.intDigits.find_first_not_of('0');
    result.intDigits = first == std::string::npos ? std::string() : result.intDigits.substr(first);
    return result;
}

// ---- the fast path: texts straight from the decimal digits of the value -----------------------------------------

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// |value| x 10^decimals as a whole number below 10^15, when that number over 10^decimals reads back as |value|
// exactly. That decimal is then the one Excel keeps: two decimals of at most 15 significant digits lie further
// apart than the interval of numbers that round to one double, so it is also the shortest text of the value, and
// rounding it to `decimals` places changes nothing. False when more digits count (1/3, 0.1 + 0.2), for values out of
// range and for those that are not finite: the general rounding decides those.
bool exactDecimal(double value, int decimals, std::uint64_t& scaled)
{
    const double a = std::fabs(value);
    const double s = a * kPowersOfTen[decimals];
    if (!(s < 1e15))
        return false;
    scaled = static_cast<std::uint64_t>(s + 0.5);
    // (No division for whole numbers, the commonest case: dividing by 1 changes nothing.)
    return (decimals == 0 ? static_cast<double>(scaled) : static_cast<double>(scaled) / kPowersOfTen[decimals]) == a;
}

// "00".."99": two digits a division.
constexpr char kTwoDigits[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                              "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                              "8081828384858687888990919293949596979899";

// Writes `count` low decimal digits of `value` backwards, ending just before `end`; returns where they start.
char* writeDigitsBackwards(char* end, std::uint64_t& value, int count)
{
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, kTwoDigits + 2 * (value % 100), 2);
        value /= 100;
    }
    if (count > 0) {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return end;
}

// Writes the decimal digits of `value` backwards (at least `least` of them, zeros in front), ending just before
// `end`; returns where they start.
[[gnu::always_inline]] inline char* writeUngroupedBackwards(char* end, std::uint64_t value, int least)
{
    int written = 0;
    while (value >= 100) {
        end -= 2;
        std::memcpy(end, kTwoDigits + 2 * (value % 100), 2);
        value /= 100;
        written += 2;
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, kTwoDigits + 2 * value, 2);
        written += 2;
    } else if (value > 0 || written < least) {
        *--end = static_cast<char>('0' + value);
        ++written;
    }
    for (; written < least; ++written)
        *--end = '0';
    return end;
}

// The same with a group separator between every three digits when `grouped`.
[[gnu::always_inline]] inline char* writeIntegerBackwards(char* end, std::uint64_t value, int least, bool grouped)
{
    if (!grouped)
        return writeUngroupedBackwards(end, value, least);
    int written = 0;
    if (least <= 3) {
        // Whole groups of three while more digits follow, then the leading group as above.
        for (; value >= 1000; written += 3) {
            const auto group = static_cast<unsigned>(value % 1000);
            value /= 1000;
            end -= 2;
            std::memcpy(end, kTwoDigits + 2 * (group % 100), 2);
            *--end = static_cast<char>('0' + group / 100);
            *--end = '\xA0'; // U+00A0, backwards
            *--end = '\xC2';
        }
        return writeUngroupedBackwards(end, value, written == 0 ? least : 0);
    }
    for (; value > 0 || written < least; ++written) {
        if (written > 0 && written % 3 == 0) {
            *--end = '\xA0'; // U+00A0, backwards
            *--end = '\xC2';
        }
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return end;
}

void appendScientific(std::string& out, double a, int maxDecimals)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*e", maxDecimals, a);
    // buffer: d.ddddde±XX
    std::string text(buffer);
    const auto e = text.find('e');
    std::string mantissa = text.substr(0, e);
    int exponent = std::atoi(text.c_str() + e + 1);
    if (mantissa.find('.') != std::string::npos) {
        while (!mantissa.empty() && mantissa.back() == '0')
            mantissa.pop_back();
        if (!mantissa.empty() && mantissa.back() == '.')
            mantissa.pop_back();
    }
    for (char& c : mantissa)
        if (c == '.')
            c = platform::text::decimalSeparator();
    out += mantissa;
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    exponent = std::abs(exponent);
    if (exponent < 10)
        out += '0';
    appendInteger(out, exponent);
}

bool conditionHolds(const Section& s, double v)
{
    using C = Section::Condition;
    switch (s.condition) {
    case C::None:
        return true;
    case C::Less:
        return v < s.conditionValue;
    case C::LessEqual:
        return v <= s.conditionValue;
    case C::Greater:
        return v > s.conditionValue;
    case C::GreaterEqual:
        return v >= s.conditionValue;
    case C::Equal:
        return v == s.conditionValue;
    case C::NotEqual:
        return v != s.conditionValue;
    }
    return true;
}

bool isDigitToken(Token::Kind k)
{
    return k == Token::Digit0 || k == Token::DigitHash || k == Token::DigitSpace;
}

void appendNumberSection(std::string& out, const Section& s, double value, bool negate)
{
    if (s.fraction) {
        if (negate)
            value = std::fabs(value);
        appendGeneral(out, value);
        return;
    }
    double v = std::fabs(value);
    for (int p = 0; p < s.percent; ++p)
        v *= 100;
    for (int p = 0; p < s.scaleThousands; ++p)
        v /= 1000;

    // Layout: integer placeholders, fraction placeholders, exponent placeholders.
    std::size_t pointAt = s.tokens.size(), exponentAt = s.tokens.size();
    for (std::size_t k = 0; k < s.tokens.size(); ++k) {
        if (s.tokens[k].kind == Token::Point && pointAt == s.tokens.size() && exponentAt == s.tokens.size())
            pointAt = k;
        if (s.tokens[k].kind == Token::Exponent && exponentAt == s.tokens.size())
            exponentAt = k;
    }
    const std::size_t mantissaEnd = std::min(exponentAt, s.tokens.size());
    int intPlaceholders = 0, fracPlaceholders = 0, expPlaceholders = 0;
    for (std::size_t k = 0; k < s.tokens.size(); ++k) {
        if (!isDigitToken(s.tokens[k].kind))
            continue;
        if (k < std::min(pointAt, mantissaEnd))
            ++intPlaceholders;
        else if (k < mantissaEnd)
            ++fracPlaceholders;
        else
            ++expPlaceholders;
    }
    int exponent = 0;
    if (exponentAt < s.tokens.size() && v != 0) {
        const int step = std::max(1, intPlaceholders);
        exponent = static_cast<int>(std::floor(std::log10(v)));
        if (step > 1)
            exponent = static_cast<int>(std::floor(static_cast<double>(exponent) / step)) * step;
        else
            exponent -= std::max(0, intPlaceholders - 1);
        v /= std::pow(10.0, exponent);
    }
    Decimal d = roundDecimal(v, fracPlaceholders);
    if (exponentAt < s.tokens.size() && static_cast<int>(d.intDigits.size()) > std::max(1, intPlaceholders)) {
        v /= 10;
        ++exponent;
        d = roundDecimal(v, fracPlaceholders);
    }
    const bool isZero = d.intDigits.empty() && d.fracDigits.find_first_not_of('0') == std::string::npos;
    const bool hasNumber = s.hasDigits || exponentAt < s.tokens.size();
    if (value < 0 && !negate && !isZero && hasNumber)
        out.push_back('-');

    // Integer part, filled from the right into a reversed buffer.
    {
        std::string reversed;
        int digitIndex = static_cast<int>(d.intDigits.size()) - 1;
        int produced = 0;
        auto pushDigit = [&](char c) {
            if (s.grouping && produced > 0 && produced % 3 == 0)
                reversed.append("\xA0\xC2"); // U+00A0, reversed
            reversed.push_back(c);
            ++produced;
        };
        auto pushText = [&](std::string_view text) { reversed.append(text.rbegin(), text.rend()); };
        const std::size_t integerEnd = std::min(pointAt, mantissaEnd);
        std::size_t leftmost = s.tokens.size();
        for (std::size_t k = 0; k < integerEnd; ++k)
            if (isDigitToken(s.tokens[k].kind)) {
                leftmost = k;
                break;
            }
        for (std::size_t k = integerEnd; k-- > 0;) {
            const auto& t = s.tokens[k];
            if (isDigitToken(t.kind)) {
                if (digitIndex >= 0)
                    pushDigit(d.intDigits[static_cast<std::size_t>(digitIndex--)]);
                else if (t.kind == Token::Digit0)
                    pushDigit('0');
                else if (t.kind == Token::DigitSpace)
                    reversed.push_back(' ');
                if (k == leftmost)
                    while (digitIndex >= 0)
                        pushDigit(d.intDigits[static_cast<std::size_t>(digitIndex--)]);
            } else if (t.kind == Token::Literal) {
                pushText(t.text);
            } else if (t.kind == Token::Percent) {
                reversed.push_back('%');
            } else if (t.kind == Token::GeneralNumber) {
                std::string g;
                appendGeneral(g, std::fabs(value));
                pushText(g);
            }
        }
        if (leftmost == s.tokens.size())
            while (digitIndex >= 0 && intPlaceholders > 0)
                pushDigit(d.intDigits[static_cast<std::size_t>(digitIndex--)]);
        out.append(reversed.rbegin(), reversed.rend());
    }

    // Point, fraction and exponent, left to right.
    const auto lastNonZero = d.fracDigits.find_last_not_of('0');
    int fracIndex = 0;
    for (std::size_t k = std::min(pointAt, mantissaEnd); k < s.tokens.size(); ++k) {
        const auto& t = s.tokens[k];
        if (k == pointAt) {
            out.push_back(platform::text::decimalSeparator());
            continue;
        }
        if (k >= exponentAt) {
            if (k == exponentAt) {
                out.push_back('E');
                if (exponent < 0)
                    out.push_back('-');
                else if (t.text == "+")
                    out.push_back('+');
                std::string digits = std::to_string(std::abs(exponent));
                while (static_cast<int>(digits.size()) < expPlaceholders)
                    digits.insert(digits.begin(), '0');
                out += digits;
                continue;
            }
            if (isDigitToken(t.kind))
                continue;
        }
        if (isDigitToken(t.kind)) {
            const bool trailing = lastNonZero == std::string::npos || fracIndex > static_cast<int>(lastNonZero);
            const char digit = d.fracDigits[static_cast<std::size_t>(fracIndex++)];
            if (!trailing || t.kind == Token::Digit0)
                out.push_back(digit);
            else if (t.kind == Token::DigitSpace)
                out.push_back(' ');
        } else if (t.kind == Token::Literal) {
            out += t.text;
        } else if (t.kind == Token::Percent) {
            out.push_back('%');
        } else if (t.kind == Token::GeneralNumber) {
            appendGeneral(out, std::fabs(value));
        }
    }
}

} // namespace

void appendGeneral(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += "#ЧИСЛО!";
        return;
    }
    if (value == 0) {
        out.push_back('0');
        return;
    }
    const double a = std::fabs(value);
    if (a < 1e11 && a == std::floor(a)) {
        appendInteger(out, static_cast<long long>(value));
        return;
    }
    if (value < 0)
        out.push_back('-');
    if (a >= 1e11 || a < 1e-4) {
        appendScientific(out, a, 5);
        return;
    }
    const int intLength = a < 1 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
    const Decimal d = roundDecimal(a, std::max(0, 10 - intLength));
    if (d.intDigits.size() > 11) {
        appendScientific(out, a, 5);
        return;
    }
    out += d.intDigits.empty() ? "0" : d.intDigits;
    const auto last = d.fracDigits.find_last_not_of('0');
    if (last != std::string::npos) {
        out.push_back(platform::text::decimalSeparator());
        out.append(d.fracDigits, 0, last + 1);
    }
}

const Section* NumberFormat::pickSection(double value, bool& negate) const
{
    negate = false;
    const std::size_t numeric = std::min<std::size_t>(m_sections.size(), 3);
    const bool explicitConditions = m_sections[0].condition != Section::Condition::None ||
                                    (numeric > 1 && m_sections[1].condition != Section::Condition::None);
    if (explicitConditions) {
        for (std::size_t i = 0; i < numeric; ++i) {
            const Section& s = m_sections[i];
            if (s.condition != Section::Condition::None ? conditionHolds(s, value) : true) {
                negate = i > 0 && value < 0 && s.condition == Section::Condition::None;
                return &s;
            }
        }
        return nullptr;
    }
    if (numeric == 1 || value > 0 || (value == 0 && numeric == 2))
        return &m_sections[0];
    if (value < 0) {
        negate = true;
        return &m_sections[1];
    }
    return &m_sections[2];
}

void NumberFormat::appendNumber(std::string& out, double value) const
{
    if (m_fast != Fast::None && appendFast(out, value))
        return;
    appendNumberGeneral(out, value);
}

void NumberFormat::appendNumberGeneral(std::string& out, double value) const
{
    // What a cell cannot hold as a number (a part can still say "NaN" or "INF") is an error in any format; no
    // section, date or rounding applies to it.
    if (m_general || !std::isfinite(value)) {
        appendGeneral(out, value);
        return;
    }
    bool negate = false;
    const Section* s = pickSection(value, negate);
    if (!s) {
        out += "#";
        return;
    }
    if (s->date) {
        if (value < 0) {
            appendGeneral(out, value);
            return;
        }
        appendDate(out, *s, value);
        return;
    }
    if (!s->hasDigits && s->hasText && s->tokens.size() == 1) {
        appendGeneral(out, value); // "@": numbers as General
        return;
    }
    appendNumberSection(out, *s, value, negate);
}

void NumberFormat::chooseFastPath()
{
    if (m_general) {
        m_fast = Fast::General;
        return;
    }
    if (m_sections.size() != 1)
        return;
    const Section& s = m_sections[0];
    if (s.date || s.hasText || s.fraction || s.percent != 0 || s.scaleThousands != 0 ||
        s.condition != Section::Condition::None)
        return;
    // '#'s before '0's in the integer part (so that the '0's alone decide the least number of digits), then at
    // most a point and '0's. Grouping commas stand as empty literals; any other literal shows and rules it out.
    int hashes = 0, zeros = 0, decimals = 0;
    bool point = false;
    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Token::Literal:
            if (!t.text.empty())
                return;
            break;
        case Token::DigitHash:
            if (point || zeros > 0)
                return;
            ++hashes;
            break;
        case Token::Digit0:
            ++(point ? decimals : zeros);
            break;
        case Token::Point:
            if (point)
                return;
            point = true;
            break;
        default:
            return;
        }
    }
    if (hashes + zeros == 0 || (point && decimals == 0) || decimals > 15 || zeros > 20)
        return;
    m_fast = Fast::Fixed;
    m_fixedGrouping = s.grouping;
    m_fixedDecimals = decimals;
    m_fixedMinInteger = zeros;
}

bool NumberFormat::appendFast(std::string& out, double value) const
{
    char buffer[kFastRoom];
    char* const end = buffer + sizeof buffer;
    const char* start = fastText(value, end);
    if (!start)
        return false;
    out.append(start, static_cast<std::size_t>(end - start));
    return true;
}

const char* NumberFormat::fastText(double value, char* const end) const
{
    // Digits, separators and sign, written backwards: at most 20 digits, 6 group separators of 2 bytes, the point,
    // 15 decimals and the sign.
    static_assert(kFastRoom >= 20 + 6 * 2 + 1 + 15 + 1);
    char* p = end;
    std::uint64_t scaled = 0;
    if (m_fast == Fast::Fixed) {
        if (!exactDecimal(value, m_fixedDecimals, scaled))
            return nullptr;
        std::uint64_t rest = scaled;
        if (m_fixedDecimals > 0) {
            p = writeDigitsBackwards(p, rest, m_fixedDecimals);
            *--p = platform::text::decimalSeparator();
        }
        p = writeIntegerBackwards(p, rest, m_fixedMinInteger, m_fixedGrouping);
        if (value < 0 && scaled != 0)
            *--p = '-';
        return p;
    }
    // General: numbers with a fraction that is short enough to show whole. Whole numbers have their own short way
    // in the general path, and very large or small numbers are shown in scientific form.
    const double a = std::fabs(value);
    if (!(a >= 1e-4 && a < 1e11) || a == std::floor(a))
        return nullptr;
    const int intLength = a < 1 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
    int decimals = std::max(0, 10 - intLength);
    if (!exactDecimal(a, decimals, scaled))
        return nullptr;
    std::uint64_t rest = scaled;
    while (decimals > 0 && rest % 10 == 0) { // trailing zeros of the fraction do not show
        rest /= 10;
        --decimals;
    }
    if (decimals > 0) {
        p = writeDigitsBackwards(p, rest, decimals);
        *--p = platform::text::decimalSeparator();
    }
    p = writeIntegerBackwards(p, rest, 1, false);
    if (value < 0)
        *--p = '-';
    return p;
}

const Section* NumberFormat::textSection() const
{
    if (m_sections.size() >= 4)
        return &m_sections[3];
    if (m_sections.size() == 1 && m_sections[0].hasText)
        return &m_sections[0];
    return nullptr;
}

void NumberFormat::appendTextSection(std::string& out, std::string_view text) const
{
    const Section* s = textSection();
    for (const auto& t : s->tokens) {
        if (t.kind == Token::TextValue)
            out += text;
        else if (t.kind == Token::Literal)
            out += t.text;
    }
}

} // namespace platform::excel
