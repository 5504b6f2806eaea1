// The mobile network access of the GSM modem boards: the APN host, user name and password that the modem options of
// every board carry (one set serves both SIMs of a dual-SIM board). They are settings of the program, read from the
// registry under Pellimor's key, each with its default where the registry has no value. The password is never
// logged or shown.
#pragma once

#include "controller/ProgramSettings.h"

#include <string>

namespace pellimor {

struct GsmApnSettings {
    std::string host;
    std::string user;
    std::string password;
};

// The registry key and values that hold the settings (HKEY_LOCAL_MACHINE).
inline constexpr std::string_view kGsmSettingsKey = "SOFTWARE\\QOR\\Pellimor\\GSM";
inline constexpr ProgramSetting kGsmApnHost{kGsmSettingsKey, "ApnHost", "internet"};
inline constexpr ProgramSetting kGsmApnUser{kGsmSettingsKey, "ApnUser", "zqv"};
inline constexpr ProgramSetting kGsmApnPassword{kGsmSettingsKey, "ApnPassword", "zqv"};

// The settings as the registry holds them now.
GsmApnSettings readGsmApnSettings();

} // namespace pellimor
