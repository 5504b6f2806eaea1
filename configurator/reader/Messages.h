// The messages of the application shell and workbook reader (configurator/reader and configurator/app), one
// place for their identifiers and texts. Each message is a platform::text::Message whose identifier is its name in
// the code, so that the fallback text of a message that cannot be formatted names it; identifiers are unique
// across the program, each defined once, in the catalogue of the subsystem that issues it. Texts stay exactly as
// users know them, typos included.
#pragma once

#include "platform/text/Format.h"

#include <string_view>

namespace pellimor::msg {

using platform::text::Message;

// What the collector puts before a row error in the log; the row's number in parentheses follows the text.
inline constexpr std::string_view kRowErrorPrefix = "ОШИБКА!!!   ";

} // namespace pellimor::msg
