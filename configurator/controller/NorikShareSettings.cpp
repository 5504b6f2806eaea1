/*
 * Reads the account and password for write access from the registry; a missing value becomes empty
 * text, which writable() and incomplete() test for.
 */
#include "controller/NorikShareSettings.h"

#include "platform/win/Registry.h"

namespace pellimor {

NorikShareSettings readNorikShareSettings()
{
    const platform::win::Registry registry;
    const auto value = [&registry](const char* name) {
        return registry.readString(platform::win::Hive::LocalMachine, kNorikShareSettingsKey, name)
            .value_or(std::string());
    };
    return {value(kNorikShareUserValue), value(kNorikSharePasswordValue)};
}

} // namespace pellimor
