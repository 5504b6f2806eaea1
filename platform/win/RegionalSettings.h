// The user's regional settings that the programs share: the decimal separator with which numbers are written as
// text. It lives in the registry where the user's locale keeps it, so that Pellimor, which writes numbers into the
// documents it exports, and the configurator program, which reads them back, agree on it.
#pragma once

#include "platform/win/Registry.h"

namespace platform::win {

// Where the separator is kept: HKEY_CURRENT_USER, this key, this value (one character, "," or ".").
inline constexpr std::string_view kInternationalKey = "Control Panel\\International";
inline constexpr std::string_view kDecimalValue = "sDecimal";

// The decimal separator the registry names; ',' (the Russian regional default) when the value is missing or is
// neither "," nor ".".
char readDecimalSeparator(const Registry& registry);

// Makes the registry's decimal separator the one the process writes numbers with (platform::text).
void applyRegionalSettings(const Registry& registry = Registry());

} // namespace platform::win
