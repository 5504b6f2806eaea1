#include "platform/excel/NumberFormat.h"

#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform::excel {

using Token = NumberFormat::Token;
using Section = NumberFormat::Section;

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
        result.fracDigits.push_back(index >= 0 && index < static_cast<int>(digits.size())
                                        ? digits[static_cast<std::size_t>(index)]
                                        : '0');
    }
    const auto first = result.intDigits.find_first_not_of('0');
    result.intDigits = first == std::string::npos ? std::string() : result.intDigits.substr(first);
    return result;
}

// ---- the fast path: texts straight from the decimal digits of the value -----------------------------------------

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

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

void appendInteger(std::string& out, long long value)
{
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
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

const char* const kMonthShort[] = {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"};
const char* const kMonthLong[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                  "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
const char* const kDayShort[] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
const char* const kDayLong[] = {"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"};

bool isDateLetter(char c)
{
    switch (c) {
    case 'y':
    case 'm':
    case 'd':
    case 'h':
    case 's':
    case 'Y':
    case 'M':
    case 'D':
    case 'H':
    case 'S':
        return true;
    default:
        return false;
    }
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix)
{
    if (text.size() - at < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[at + i]) != lower(prefix[i]))
            return false;
    return true;
}

void addLiteral(Section& section, std::string_view text)
{
    if (!section.tokens.empty() && section.tokens.back().kind == Token::Literal)
        section.tokens.back().text += text;
    else
        section.tokens.push_back({Token::Literal, std::string(text)});
}

Section parseSection(std::string_view code)
{
    Section s;
    std::size_t i = 0;
    while (i < code.size()) {
        const char c = code[i];
        if (c == '"') {
            const auto end = code.find('"', i + 1);
            addLiteral(s, code.substr(i + 1, (end == std::string_view::npos ? code.size() : end) - i - 1));
            i = end == std::string_view::npos ? code.size() : end + 1;
        } else if (c == '\\') {
            if (i + 1 < code.size()) {
                // one UTF-8 character
                std::size_t n = 1;
                while (i + 1 + n < code.size() && (static_cast<unsigned char>(code[i + 1 + n]) & 0xC0) == 0x80)
                    ++n;
                addLiteral(s, code.substr(i + 1, n));
                i += 1 + n;
            } else {
                ++i;
            }
        } else if (c == '_') {
            addLiteral(s, " ");
            i += 2;
            while (i < code.size() && (static_cast<unsigned char>(code[i]) & 0xC0) == 0x80)
                ++i;
        } else if (c == '*') {
            i += 2; // repeat-to-fill does not show in a text
            while (i < code.size() && (static_cast<unsigned char>(code[i]) & 0xC0) == 0x80)
                ++i;
        } else if (c == '[') {
            const auto end = code.find(']', i);
            const std::string_view inner = code.substr(i + 1, (end == std::string_view::npos ? code.size() : end) - i - 1);
            i = end == std::string_view::npos ? code.size() : end + 1;
            if (!inner.empty() && (inner[0] == '<' || inner[0] == '>' || inner[0] == '=')) {
                std::size_t k = 0;
                using C = Section::Condition;
                if (inner.substr(0, 2) == "<=")
                    s.condition = C::LessEqual, k = 2;
                else if (inner.substr(0, 2) == ">=")
                    s.condition = C::GreaterEqual, k = 2;
                else if (inner.substr(0, 2) == "<>")
                    s.condition = C::NotEqual, k = 2;
                else if (inner[0] == '<')
                    s.condition = C::Less, k = 1;
                else if (inner[0] == '>')
                    s.condition = C::Greater, k = 1;
                else
                    s.condition = C::Equal, k = 1;
                s.conditionValue = platform::text::parseDouble(inner.substr(k)).value_or(0);
            } else if (!inner.empty() && inner[0] == '$') {
                const auto dash = inner.find('-');
                addLiteral(s, inner.substr(1, (dash == std::string_view::npos ? inner.size() : dash) - 1));
            } else if (!inner.empty() && (lower(inner[0]) == 'h' || lower(inner[0]) == 'm' || lower(inner[0]) == 's') &&
                       inner.find_first_not_of(inner[0]) == std::string_view::npos) {
                std::string letters(inner);
                for (char& ch : letters)
                    ch = lower(ch);
                s.tokens.push_back({Token::Elapsed, letters});
                s.date = true;
            }
            // colours and other bracketed codes do not show
        } else if (c == '0') {
            s.tokens.push_back({Token::Digit0, {}}), s.hasDigits = true, ++i;
        } else if (c == '#') {
            s.tokens.push_back({Token::DigitHash, {}}), s.hasDigits = true, ++i;
        } else if (c == '?') {
            s.tokens.push_back({Token::DigitSpace, {}}), s.hasDigits = true, ++i;
        } else if (c == '.') {
            s.tokens.push_back({Token::Point, {}}), ++i;
        } else if (c == ',') {
            s.tokens.push_back({Token::Group, {}}), ++i;
        } else if (c == '%') {
            s.tokens.push_back({Token::Percent, {}}), ++s.percent, ++i;
        } else if ((c == 'E' || c == 'e') && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) {
            s.tokens.push_back({Token::Exponent, std::string(1, code[i + 1])});
            i += 2;
        } else if (c == '@') {
            s.tokens.push_back({Token::TextValue, {}}), s.hasText = true, ++i;
        } else if (startsWithNoCase(code, i, "general")) {
            s.tokens.push_back({Token::GeneralNumber, {}}), i += 7;
        } else if (startsWithNoCase(code, i, "am/pm")) {
            s.tokens.push_back({Token::DatePart, "am/pm"}), s.date = true, i += 5;
        } else if (startsWithNoCase(code, i, "a/p")) {
            s.tokens.push_back({Token::DatePart, "a/p"}), s.date = true, i += 3;
        } else if (isDateLetter(c)) {
            std::size_t j = i;
            while (j < code.size() && lower(code[j]) == lower(c))
                ++j;
            std::string letters(j - i, lower(c));
            s.tokens.push_back({Token::DatePart, letters});
            s.date = true;
            i = j;
        } else if (c == '/') {
            s.tokens.push_back({Token::Fraction, {}}), ++i;
        } else {
            std::size_t n = 1;
            while (i + n < code.size() && (static_cast<unsigned char>(code[i + n]) & 0xC0) == 0x80)
                ++n;
            addLiteral(s, code.substr(i, n));
            i += n;
        }
    }
    if (s.date) {
        // In a date section '/' is the date separator of the regional settings, '.' stays a literal point
        // unless it introduces fractions of a second, and digits after it are those fractions.
        for (std::size_t k = 0; k < s.tokens.size(); ++k) {
            auto& t = s.tokens[k];
            if (t.kind == Token::Fraction)
                t = {Token::Literal, "."};
            else if (t.kind == Token::Point)
                t = {Token::Literal, "."};
            else if (t.kind == Token::Group)
                t = {Token::Literal, ","};
            else if (t.kind == Token::Percent)
                t = {Token::Literal, "%"};
        }
        return s;
    }
    // Commas: between digit placeholders they group thousands; right after the last placeholder of the integer
    // part (or of the number) each divides by a thousand.
    bool sawPoint = false;
    for (std::size_t k = 0; k < s.tokens.size(); ++k) {
        auto& t = s.tokens[k];
        if (t.kind == Token::Point)
            sawPoint = true;
        if (t.kind == Token::Fraction)
            s.fraction = true;
        if (t.kind != Token::Group)
            continue;
        bool digitBefore = false, digitAfter = false;
        for (std::size_t b = k; b-- > 0;) {
            const auto kind = s.tokens[b].kind;
            if (kind == Token::Digit0 || kind == Token::DigitHash || kind == Token::DigitSpace) {
                digitBefore = true;
                break;
            }
            if (kind != Token::Group)
                break;
        }
        for (std::size_t a = k + 1; a < s.tokens.size(); ++a) {
            const auto kind = s.tokens[a].kind;
            if (kind == Token::Digit0 || kind == Token::DigitHash || kind == Token::DigitSpace) {
                digitAfter = true;
                break;
            }
            if (kind != Token::Group)
                break;
        }
        if (digitBefore && digitAfter && !sawPoint) {
            s.grouping = true;
            t = {Token::Literal, ""};
        } else if (digitBefore) {
            ++s.scaleThousands;
            t = {Token::Literal, ""};
        } else {
            t = {Token::Literal, ","};
        }
    }
    return s;
}

std::vector<std::string_view> splitSections(std::string_view code)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    bool quoted = false;
    int bracket = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\\' || c == '_' || c == '*')
            ++i;
        else if (c == '[')
            ++bracket;
        else if (c == ']')
            bracket = std::max(0, bracket - 1);
        else if (c == ';' && bracket == 0) {
            out.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(code.substr(start));
    return out;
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

bool isDigitToken(Token::Kind k) { return k == Token::Digit0 || k == Token::DigitHash || k == Token::DigitSpace; }

void appendDate(std::string& out, const Section& s, double serial)
{
    // Fractions of a second shown: the digits after a point that follows seconds.
    int secondDecimals = 0;
    for (std::size_t k = 0; k < s.tokens.size(); ++k)
        if (s.tokens[k].kind == Token::Literal && s.tokens[k].text == "." && k > 0 &&
            s.tokens[k - 1].kind == Token::DatePart && s.tokens[k - 1].text[0] == 's')
            for (std::size_t j = k + 1; j < s.tokens.size() && s.tokens[j].kind == Token::Digit0; ++j)
                ++secondDecimals;
    const double unit = 86400.0 * std::pow(10.0, secondDecimals);
    const double rounded = std::floor(serial * unit + 0.5) / unit;
    double days = std::floor(rounded);
    double dayFraction = rounded - days;
    long long totalUnits = static_cast<long long>(std::floor(dayFraction * unit + 0.5));
    const long long perSecond = static_cast<long long>(std::pow(10.0, secondDecimals));
    long long secondsOfDay = totalUnits / perSecond;
    const long long fractionUnits = totalUnits % perSecond;
    if (secondsOfDay >= 86400) {
        secondsOfDay -= 86400;
        days += 1;
    }
    // Excel counts 29.02.1900 (serial 60), a day that never was; serials below it are one day later than the
    // platform's date of the same number.
    int year = 1900, month = 1, day = 0, weekday = 0;
    if (days == 0) {
        year = 1900, month = 1, day = 0, weekday = 6;
    } else if (days == 60) {
        year = 1900, month = 2, day = 29, weekday = 3;
    } else {
        const double platformDays = days < 60 ? days + 1 : days;
        const auto parts = platform::text::fromSerial(platformDays);
        if (!parts) {
            appendGeneral(out, serial);
            return;
        }
        year = parts->year, month = parts->month, day = parts->day;
        weekday = static_cast<int>(std::fmod(std::fmod(platformDays - 1, 7) + 7, 7)); // serial 1 (31.12.1899) was a Sunday
    }
    const int hour = static_cast<int>(secondsOfDay / 3600);
    const int minute = static_cast<int>(secondsOfDay / 60 % 60);
    const int second = static_cast<int>(secondsOfDay % 60);
    const long long totalSeconds = static_cast<long long>(days) * 86400 + secondsOfDay;

    bool twelveHour = false;
    for (const auto& t : s.tokens)
        if (t.kind == Token::DatePart && (t.text == "am/pm" || t.text == "a/p"))
            twelveHour = true;

    auto two = [&](int v) {
        if (v < 10)
            out.push_back('0');
        appendInteger(out, v);
    };
    auto isMinute = [&](std::size_t k) {
        for (std::size_t b = k; b-- > 0;) {
            const auto& t = s.tokens[b];
            if (t.kind == Token::DatePart)
                return t.text[0] == 'h';
            if (t.kind == Token::Elapsed)
                return t.text[0] == 'h';
        }
        for (std::size_t a = k + 1; a < s.tokens.size(); ++a) {
            const auto& t = s.tokens[a];
            if (t.kind == Token::DatePart || t.kind == Token::Elapsed)
                return t.text[0] == 's';
        }
        return false;
    };
    for (std::size_t k = 0; k < s.tokens.size(); ++k) {
        const auto& t = s.tokens[k];
        switch (t.kind) {
        case Token::DatePart: {
            const std::string& code = t.text;
            const char c = code[0];
            const std::size_t n = code.size();
            if (code == "am/pm")
                out += hour < 12 ? "AM" : "PM";
            else if (code == "a/p")
                out += hour < 12 ? "A" : "P";
            else if (c == 'y') {
                if (n <= 2)
                    two(year % 100);
                else
                    appendInteger(out, year);
            } else if (c == 'd') {
                if (n == 1)
                    appendInteger(out, day);
                else if (n == 2)
                    two(day);
                else if (n == 3)
                    out += kDayShort[weekday];
                else
                    out += kDayLong[weekday];
            } else if (c == 'm' && n <= 2 && isMinute(k)) {
                if (n == 1)
                    appendInteger(out, minute);
                else
                    two(minute);
            } else if (c == 'm') {
                if (n == 1)
                    appendInteger(out, month);
                else if (n == 2)
                    two(month);
                else if (n == 3)
                    out += kMonthShort[month - 1];
                else if (n == 5)
                    out += platform::text::fromUtf32(std::u32string(1, platform::text::toUtf32(kMonthLong[month - 1])[0]));
                else
                    out += kMonthLong[month - 1];
            } else if (c == 'h') {
                int h = hour;
                if (twelveHour) {
                    h %= 12;
                    if (h == 0)
                        h = 12;
                }
                if (n == 1)
                    appendInteger(out, h);
                else
                    two(h);
            } else if (c == 's') {
                if (n == 1)
                    appendInteger(out, second);
                else
                    two(second);
            }
            break;
        }
        case Token::Elapsed: {
            long long v = t.text[0] == 'h' ? totalSeconds / 3600 : t.text[0] == 'm' ? totalSeconds / 60 : totalSeconds;
            std::string digits = std::to_string(v);
            while (digits.size() < t.text.size())
                digits.insert(digits.begin(), '0');
            out += digits;
            break;
        }
        case Token::Literal:
            if (t.text == "." && secondDecimals > 0 && k > 0 && s.tokens[k - 1].kind == Token::DatePart &&
                s.tokens[k - 1].text[0] == 's') {
                out.push_back(platform::text::decimalSeparator());
                std::string digits = std::to_string(fractionUnits);
                while (static_cast<int>(digits.size()) < secondDecimals)
                    digits.insert(digits.begin(), '0');
                out += digits;
                while (k + 1 < s.tokens.size() && s.tokens[k + 1].kind == Token::Digit0)
                    ++k;
            } else {
                out += t.text;
            }
            break;
        case Token::GeneralNumber:
            appendGeneral(out, serial);
            break;
        default:
            break;
        }
    }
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

NumberFormat::NumberFormat(std::string_view code) : m_code(code)
{
    for (const auto part : splitSections(code))
        m_sections.push_back(parseSection(part));
    const Section& first = m_sections.front();
    m_general = m_sections.size() == 1 && first.tokens.size() == 1 && first.tokens[0].kind == Token::GeneralNumber;
    if (m_sections.size() == 1 && first.tokens.empty())
        m_general = true;
    m_date = first.date;
    m_textAsIs = textSection() == nullptr;
    chooseFastPath();
}

const NumberFormat& NumberFormat::general()
{
    static const NumberFormat format("General");
    return format;
}

std::string NumberFormat::builtinCode(int id)
{
    switch (id) {
    case 1:
        return "0";
    case 2:
        return "0.00";
    case 3:
        return "#,##0";
    case 4:
        return "#,##0.00";
    case 5:
        return "#,##0\\ \"₽\";\\-#,##0\\ \"₽\"";
    case 6:
        return "#,##0\\ \"₽\";[Red]\\-#,##0\\ \"₽\"";
    case 7:
        return "#,##0.00\\ \"₽\";\\-#,##0.00\\ \"₽\"";
    case 8:
        return "#,##0.00\\ \"₽\";[Red]\\-#,##0.00\\ \"₽\"";
    case 9:
        return "0%";
    case 10:
        return "0.00%";
    case 11:
        return "0.00E+00";
    case 12:
        return "# ?/?";
    case 13:
        return "# ?\?/??";
    case 14:
        return "dd.mm.yyyy";
    case 15:
        return "d-mmm-yy";
    case 16:
        return "d-mmm";
    case 17:
        return "mmm-yy";
    case 18:
        return "h:mm AM/PM";
    case 19:
        return "h:mm:ss AM/PM";
    case 20:
        return "h:mm";
    case 21:
        return "h:mm:ss";
    case 22:
        return "dd.mm.yyyy h:mm";
    case 37:
        return "#,##0 ;-#,##0 ";
    case 38:
        return "#,##0 ;[Red]-#,##0 ";
    case 39:
        return "#,##0.00;-#,##0.00";
    case 40:
        return "#,##0.00;[Red]-#,##0.00";
    case 41:
        return "_-* #,##0_-;\\-* #,##0_-;_-* \"-\"_-;_-@_-";
    case 42:
        return "_-* #,##0\\ \"₽\"_-;\\-* #,##0\\ \"₽\"_-;_-* \"-\"\\ \"₽\"_-;_-@_-";
    case 43:
        return "_-* #,##0.00_-;\\-* #,##0.00_-;_-* \"-\"??_-;_-@_-";
    case 44:
        return "_-* #,##0.00\\ \"₽\"_-;\\-* #,##0.00\\ \"₽\"_-;_-* \"-\"??\\ \"₽\"_-;_-@_-";
    case 45:
        return "mm:ss";
    case 46:
        return "[h]:mm:ss";
    case 47:
        return "mm:ss.0";
    case 48:
        return "##0.0E+0";
    case 49:
        return "@";
    default:
        return "General";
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
