#include "controller/ProgramSettings.h"

#include "controller/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/ModelState.h"

#include "platform/win/Registry.h"

namespace pellimor {

namespace {

// Read as into a buffer of this many bytes, as the program's other settings are.
constexpr std::size_t kValueBuffer = 256;

} // namespace

std::string readProgramSetting(const ProgramSetting& setting)
{
    const std::optional<std::string> value = platform::win::Registry().readString(
        platform::win::Hive::LocalMachine, setting.key, setting.name, kValueBuffer);
    if (value && !(setting.emptyIsUnset && value->empty()))
        return *value;
    const std::string where = "HKEY_LOCAL_MACHINE\\" + std::string(setting.key);
    if (defaultedSettings.insert(where + "\\" + std::string(setting.name)).second)
        logMessage(msg::WARNING_SETTING_DEFAULT_P2, {setting.name, where});
    return std::string(setting.fallback);
}

} // namespace pellimor
