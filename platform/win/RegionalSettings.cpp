/*
 * Carries the decimal separator from the registry into the process's number writer, taking only a
 * one-character comma or point and using a comma for anything else.
 */
#include "platform/win/RegionalSettings.h"

#include "platform/text/Numbers.h"

namespace platform::win {

char readDecimalSeparator(const Registry& registry)
{
    const auto value = registry.readString(Hive::CurrentUser, kInternationalKey, kDecimalValue);
    if (value && (*value == "," || *value == "."))
        return value->front();
    return ',';
}

void applyRegionalSettings(const Registry& registry)
{
    platform::text::setDecimalSeparator(readDecimalSeparator(registry));
}

} // namespace platform::win
