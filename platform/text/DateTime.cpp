/*
 * Converts dates between serial numbers, calendar parts and text. Both serial directions go
 * through a day count relative to 1970-01-01, shifted by kSerialEpoch, while the time of day
 * travels as milliseconds out of 86400000. nowSerial chains the system clock, toLocalParts and
 * toSerial, so its result is local time. formatDate and formatTime are fixed patterns run through
 * formatDateTime, which scans a pattern once and remembers whether an hour has just been written.
 */
#include "platform/text/DateTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform::text {

namespace {

// Days from 0001-01-01 (proleptic Gregorian) for a civil date; the classic days-from-civil algorithm.
long long daysFromCivil(int y, int m, int d)
{
    // The year is counted from March, so a leap day falls at its very end: 2024-02-29 becomes year
    // 2023, day 365, and the result is 19782.
    y -= m <= 2;
    // Rounds down for negative years too: -1 gives era -1 and yoe 399, where plain division would
    // give era 0 and a wrapped unsigned yoe.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468; // days since 1970-01-01
}

void civilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days before dividing. On the last day of an era, 146096,
    // they leave 145999 and so year 399; dividing uncorrected would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// Equals -25569; adding it turns a serial into days since 1970, so serial 1 is 1899-12-31.
const long long kSerialEpoch = daysFromCivil(1899, 12, 30);

std::string twoDigits(int v)
{
    if (v >= 0 && v <= 99)
        return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

} // namespace

std::optional<DateTimeParts> fromSerial(double serial)
{
    // NaN would pass both range comparisons, hence the separate finiteness test. The upper bound
    // is exclusive so that every time on 9999-12-31 is accepted.
    if (!std::isfinite(serial) || serial < -657434.0 || serial >= 2958466.0)
        return std::nullopt;
    // Negative serials count whole days backwards but the fraction forwards, as the platform does.
    double dayPart = std::trunc(serial);
    double fraction = std::fabs(serial - dayPart);
    long long ms = std::llround(fraction * 86400000.0);
    // Rounding can reach a full day: 1.9999999999 gives 86400000 ms, which would show as hour 24,
    // so it becomes midnight of day 2.
    if (ms >= 86400000) {
        ms -= 86400000;
        dayPart += serial < 0 ? -1 : 1;
    }
    DateTimeParts p;
    civilFromDays(kSerialEpoch + static_cast<long long>(dayPart), p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    return p;
}

double toSerial(const DateTimeParts& p)
{
    const double days = static_cast<double>(daysFromCivil(p.year, p.month, p.day) - kSerialEpoch);
    const double fraction = (p.hour * 3600000.0 + p.minute * 60000.0 + p.second * 1000.0 + p.millisecond) / 86400000.0;
    // Mirrors fromSerial: 06:00 on 1899-12-29 is -1.25, not -0.75. On day 0 the result is
    // positive, so -0.25 read by fromSerial comes back as 0.25.
    return days >= 0 ? days + fraction : days - fraction;
}

DateTimeParts toLocalParts(std::chrono::system_clock::time_point when)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    DateTimeParts p;
    p.year = tm.tm_year + 1900;
    p.month = tm.tm_mon + 1;
    p.day = tm.tm_mday;
    p.hour = tm.tm_hour;
    p.minute = tm.tm_min;
    p.second = tm.tm_sec;
    p.millisecond = static_cast<int>(ms % 1000);
    return p;
}

DateTimeParts nowParts()
{
    return toLocalParts(std::chrono::system_clock::now());
}
double nowSerial()
{
    return toSerial(nowParts());
}

std::string formatDate(const DateTimeParts& p)
{
    return formatDateTime("dd.mm.yyyy", p);
}
std::string formatTime(const DateTimeParts& p)
{
    // Uses nn, which means minutes wherever it stands; 9:05:07 keeps its hour unpadded.
    return formatDateTime("h:nn:ss", p);
}

std::string formatDateTime(const std::string& pattern, const DateTimeParts& p)
{
    std::string out;
    bool afterHour = false; // "mm" right after an hour means minutes
    std::size_t i = 0;
    // Measures the run of one letter in either case. The switch has already matched the current
    // character, so a run is at least 1 and the loop advances.
    auto count = [&](char c) {
        std::size_t n = 0;
        while (i + n < pattern.size() && (pattern[i + n] == c || pattern[i + n] == c - 32 || pattern[i + n] == c + 32))
            ++n;
        return n;
    };
    while (i < pattern.size()) {
        const char c = static_cast<char>(pattern[i] | 0x20);
        std::size_t n = 0;
        switch (c) {
        case 'd':
            n = count('d');
            out += n >= 2 ? twoDigits(p.day) : std::to_string(p.day);
            afterHour = false;
            break;
        case 'm':
            n = count('m');
            if (afterHour)
                out += n >= 2 ? twoDigits(p.minute) : std::to_string(p.minute);
            else
                out += n >= 2 ? twoDigits(p.month) : std::to_string(p.month);
            afterHour = false;
            break;
        case 'y':
            n = count('y');
            if (n >= 3) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "%04d", p.year);
                out += buf;
            } else {
                out += twoDigits(p.year % 100);
            }
            afterHour = false;
            break;
        case 'h':
            n = count('h');
            out += n >= 2 ? twoDigits(p.hour) : std::to_string(p.hour);
            afterHour = true;
            break;
        case 'n':
            n = count('n');
            out += n >= 2 ? twoDigits(p.minute) : std::to_string(p.minute);
            afterHour = false;
            break;
        case 's':
            n = count('s');
            out += n >= 2 ? twoDigits(p.second) : std::to_string(p.second);
            afterHour = false;
            break;
        case 'z': {
            n = count('z');
            char buf[8];
            std::snprintf(buf, sizeof buf, n >= 3 ? "%03d" : "%d", p.millisecond);
            out += buf;
            afterHour = false;
            break;
        }
        default:
            // Copies the original character, not c, whose 0x20 bit was forced on to fold case.
            out.push_back(pattern[i]);
            n = 1;
            // A colon or space keeps the hour in force, so "h:mm" gives minutes but "h.mm" the
            // month.
            if (pattern[i] != ':' && pattern[i] != ' ')
                afterHour = false;
            break;
        }
        i += n;
    }
    return out;
}

} // namespace platform::text
