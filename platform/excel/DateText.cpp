// Number formats: the text a serial date shows in a date and time section.
#include "platform/excel/DateText.h"

#include "platform/excel/NumberText.h"

#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <cmath>

namespace platform::excel {

using Token = NumberFormat::Token;
using Section = NumberFormat::Section;

namespace {

// Both month tables are indexed by month - 1.
const char* const kMonthShort[] = {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"};
const char* const kMonthLong[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                  "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
// Both day tables start with Sunday at index 0, the numbering that weekday follows in appendDate.
const char* const kDayShort[] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
const char* const kDayLong[] = {"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"};

} // namespace

void appendDate(std::string& out, const Section& s, double serial)
{
    // Past the last day of the calendar (or not a number) a date shows as General; said before the arithmetic
    // below, which would convert a too large count of seconds to an integer.
    if (!std::isfinite(serial) || serial >= 2958467.0) {
        // Nothing has been appended yet at this point, so the General text stands alone.
        appendGeneral(out, serial);
        return;
    }
    // Fractions of a second shown: the digits after a point that follows seconds.
    int secondDecimals = 0;
    // The format "ss.000" gives 3 here. The count sets the unit to which the time is rounded, so
    // it has to be known before any arithmetic.
    for (std::size_t k = 0; k < s.tokens.size(); ++k)
        if (s.tokens[k].kind == Token::Literal && s.tokens[k].text == "." && k > 0 &&
            s.tokens[k - 1].kind == Token::DatePart && s.tokens[k - 1].text[0] == 's')
            for (std::size_t j = k + 1; j < s.tokens.size() && s.tokens[j].kind == Token::Digit0; ++j)
                ++secondDecimals;
    // The number of smallest shown units in a day: 86400 for whole seconds, 8640000 with two
    // decimals.
    const double unit = 86400.0 * std::pow(10.0, secondDecimals);
    // Rounding the whole serial first lets a carry reach the date. With whole seconds 1.999999 is
    // 172799.91 units, which rounds to 172800 and becomes exactly day 2 at 00:00:00, not second 60
    // of day 1.
    const double rounded = std::floor(serial * unit + 0.5) / unit;
    double days = std::floor(rounded);
    double dayFraction = rounded - days;
    // Rounded again because the subtraction above can leave the fraction a hair below a whole
    // unit, and a plain conversion would then lose that unit.
    long long totalUnits = static_cast<long long>(std::floor(dayFraction * unit + 0.5));
    const long long perSecond = static_cast<long long>(std::pow(10.0, secondDecimals));
    // With three decimals 45296789 units split into 45296 seconds, which is 12:34:56, and a
    // fraction of 789.
    long long secondsOfDay = totalUnits / perSecond;
    const long long fractionUnits = totalUnits % perSecond;
    // If the second rounding fills the day completely, the excess becomes the next day, which
    // keeps the hour within 0..23.
    if (secondsOfDay >= 86400) {
        secondsOfDay -= 86400;
        days += 1;
    }
    // Excel counts 29.02.1900 (serial 60), a day that never was; serials below it are one day later than the
    // platform's date of the same number.
    int year = 1900, month = 1, day = 0, weekday = 0;
    // Serial 0 is shown as day 0 of January 1900, which no calendar function can deliver, so its
    // parts are set by hand.
    if (days == 0) {
        year = 1900, month = 1, day = 0, weekday = 6;
    } else if (days == 60) {
        year = 1900, month = 2, day = 29, weekday = 3;
    } else {
        // Serial 59 is looked up as 60 and gives 28.02.1900, while serial 61 is looked up
        // unchanged and gives 01.03.1900.
        const double platformDays = days < 60 ? days + 1 : days;
        const auto parts = platform::text::fromSerial(platformDays);
        if (!parts) {
            // Falls back to General before any token is written, so date parts and number text
            // never mix.
            appendGeneral(out, serial);
            return;
        }
        year = parts->year, month = parts->month, day = parts->day;
        // Serial 61 gives 60 mod 7 = 4, a Thursday. Adding 7 between the two remainders keeps the
        // index from going negative.
        weekday =
            static_cast<int>(std::fmod(std::fmod(platformDays - 1, 7) + 7, 7)); // serial 1 (31.12.1899) was a Sunday
    }
    const int hour = static_cast<int>(secondsOfDay / 3600);
    const int minute = static_cast<int>(secondsOfDay / 60 % 60);
    const int second = static_cast<int>(secondsOfDay % 60);
    // Elapsed codes count from serial 0 and not from midnight: 1.5 is 129600 seconds, which [h]
    // shows as 36.
    const long long totalSeconds = static_cast<long long>(days) * 86400 + secondsOfDay;

    bool twelveHour = false;
    // Searched in advance because the marker usually stands after the hour that it changes.
    for (const auto& t : s.tokens)
        if (t.kind == Token::DatePart && (t.text == "am/pm" || t.text == "a/p"))
            twelveHour = true;

    // Pads to two digits, so 7 becomes 07.
    auto two = [&](int v) {
        if (v < 10)
            out.push_back('0');
        appendInteger(out, v);
    };
    // Tells minutes from months for the codes m and mm. The nearest date or elapsed part before
    // decides, and only when there is none does the next one after: mm in "hh:mm" and in "mm:ss"
    // is minutes, in "dd.mm" it is the month.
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
                // One or two letters show the last two digits, so 2005 becomes 05; longer codes
                // show the full year.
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
                // Five letters show just the first letter of the long name. It is cut in UTF-32
                // because a Cyrillic letter takes two bytes in UTF-8.
                if (n == 1)
                    appendInteger(out, month);
                else if (n == 2)
                    two(month);
                else if (n == 3)
                    out += kMonthShort[month - 1];
                else if (n == 5)
                    out +=
                        platform::text::fromUtf32(std::u32string(1, platform::text::toUtf32(kMonthLong[month - 1])[0]));
                else
                    out += kMonthLong[month - 1];
            } else if (c == 'h') {
                int h = hour;
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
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
            // The length of the code is a minimum width: 5 hours under [hh] give 05, while 36 or
            // 120 are not cut.
            while (digits.size() < t.text.size())
                digits.insert(digits.begin(), '0');
            out += digits;
            break;
        }
        case Token::Literal:
            if (t.text == "." && secondDecimals > 0 && k > 0 && s.tokens[k - 1].kind == Token::DatePart &&
                s.tokens[k - 1].text[0] == 's') {
                // The point after seconds becomes the user's decimal separator, followed by the
                // fraction padded on the left: 7 units with three decimals give 007.
                out.push_back(platform::text::decimalSeparator());
                std::string digits = std::to_string(fractionUnits);
                while (static_cast<int>(digits.size()) < secondDecimals)
                    digits.insert(digits.begin(), '0');
                out += digits;
                // These digit places were just written as the fraction, so their tokens are passed
                // over.
                while (k + 1 < s.tokens.size() && s.tokens[k + 1].kind == Token::Digit0)
                    ++k;
            } else {
                out += t.text;
            }
            break;
        case Token::GeneralNumber:
            // Shows the serial as it was given, not the value rounded for the time.
            appendGeneral(out, serial);
            break;
        default:
            break;
        }
    }
}

} // namespace platform::excel
