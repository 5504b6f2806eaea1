/*
 * Formats an error's HRESULT as hexadecimal padded with zeros, so 5 gives 00000005.
 */
#include "platform/excel/AutomationError.h"

#include <cstdio>

namespace platform::excel {

std::string AutomationError::hresultText() const
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(m_hresult));
    return text;
}

} // namespace platform::excel
