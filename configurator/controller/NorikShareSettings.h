// Write access to the network share of a node's NORIK task folder. The share is read-only unless the program's
// settings name the account that may write and its password, both as registry values under Pellimor's key; that
// account is then the share's one login. The password is never logged or shown: it goes only into the password
// table of the share in out.xml, where the runtime's share server takes it from.
#pragma once

#include <string>
#include <string_view>

namespace pellimor {

struct NorikShareSettings {
    std::string user;
    std::string password;

    // Writing is granted only when both the account and its password are given.
    bool writable() const { return !user.empty() && !password.empty(); }
    // One of the two is given without the other: the request for write access cannot be honoured.
    bool incomplete() const { return !writable() && (!user.empty() || !password.empty()); }
};

// The registry key and values that hold the settings (HKEY_LOCAL_MACHINE).
inline constexpr const char* kNorikShareSettingsKey = "SOFTWARE\\QOR\\Pellimor\\NorikShare";
inline constexpr const char* kNorikShareUserValue = "WriteUser";
inline constexpr const char* kNorikSharePasswordValue = "WritePassword";

// Logged when the settings give only one of the two: the share stays read-only.
inline constexpr std::string_view kNorikShareIncompleteSettings =
    "Внимание!!!  Папка NORIK открыта только для чтения: для записи нужны и учётная запись (WriteUser), и её пароль "
    "(WritePassword).";

// The settings as the registry holds them now; a missing value is empty.
NorikShareSettings readNorikShareSettings();

} // namespace pellimor
