// Settings of the program that the installation keeps in the registry (HKEY_LOCAL_MACHINE), each with the default
// that stands where the installation gives no value. A run that takes a default says so once in the log, naming
// the value, never showing it: some of these settings are passwords.
#pragma once

#include <string>
#include <string_view>

namespace pellimor {

// Pellimor's own key.
inline constexpr std::string_view kPellimorSettingsKey = "SOFTWARE\\QOR\\Pellimor";

struct ProgramSetting {
    std::string_view key;
    std::string_view name;
    std::string_view fallback;
    // An empty text in the registry counts as no value (a setting that cannot be empty).
    bool emptyIsUnset = false;
};

// The setting's value as the registry holds it now, else its default.
std::string readProgramSetting(const ProgramSetting& setting);

} // namespace pellimor
