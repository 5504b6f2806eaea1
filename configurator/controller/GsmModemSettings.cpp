#include "controller/GsmModemSettings.h"

#include "platform/win/Registry.h"

namespace pellimor {

GsmApnSettings readGsmApnSettings()
{
    const platform::win::Registry registry;
    const auto value = [&registry](const char* name, const char* fallback) {
        return registry.readString(platform::win::Hive::LocalMachine, kGsmSettingsKey, name).value_or(fallback);
    };
    return {value(kGsmApnHostValue, kGsmDefaultApnHost), value(kGsmApnUserValue, kGsmDefaultApnUser),
            value(kGsmApnPasswordValue, kGsmDefaultApnPassword)};
}

} // namespace pellimor
