// Dates and times as the platform shows them: serial dates (days since 30.12.1899, fraction = time of day), the
// broken-down form, and the texts of log lines and cells.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace platform::text {

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Serial date <-> parts. Serials below -657434 (year 100) or above 2958465 (year 9999) have no parts: nullopt.
std::optional<DateTimeParts> fromSerial(double serial);
double toSerial(const DateTimeParts& parts);

// The local time now, as parts and as a serial date.
DateTimeParts nowParts();
double nowSerial();
DateTimeParts toLocalParts(std::chrono::system_clock::time_point when);

// "dd.mm.yyyy"
std::string formatDate(const DateTimeParts& parts);
// "h:mm:ss" (the long time of the regional settings)
std::string formatTime(const DateTimeParts& parts);
// Formats with a pattern of the platform's date/time formatter: dd, d, mm (month, or minutes right after h/hh),
// m, yyyy, yy, hh, h, nn (minutes), ss, s, zzz (milliseconds); any other character is copied.
std::string formatDateTime(const std::string& pattern, const DateTimeParts& parts);

} // namespace platform::text
