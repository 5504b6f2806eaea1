// The mobile network access of the GSM modem boards: the APN host, user name and password that the modem options of
// every board carry (one set serves both SIMs of a dual-SIM board). They are settings of the program, read from the
// registry under Pellimor's key, each with its default where the registry has no value. The password is never
// logged or shown.
#pragma once

#include <string>

namespace pellimor {

struct GsmApnSettings {
    std::string host;
    std::string user;
    std::string password;
};

// The registry key and values that hold the settings (HKEY_LOCAL_MACHINE).
inline constexpr const char* kGsmSettingsKey = "SOFTWARE\\QOR\\Pellimor\\GSM";
inline constexpr const char* kGsmApnHostValue = "ApnHost";
inline constexpr const char* kGsmApnUserValue = "ApnUser";
inline constexpr const char* kGsmApnPasswordValue = "ApnPassword";

// The defaults where the registry has no value.
inline constexpr const char* kGsmDefaultApnHost = "internet";
inline constexpr const char* kGsmDefaultApnUser = "zqv";
inline constexpr const char* kGsmDefaultApnPassword = "zqv";

// The settings as the registry holds them now.
GsmApnSettings readGsmApnSettings();

} // namespace pellimor
