// The messages of the data kernel: the row cell accessors and the row-error collector. Identifiers are unique
// across the program; the identifier is what the fallback text names when a message cannot be formatted.
#pragma once

#include "platform/text/Format.h"

#include <string_view>

namespace pellimor::msg {

using platform::text::Message;

// What the collector puts before a row error in the log; the row's number in parentheses follows the text.
inline constexpr std::string_view kRowErrorPrefix = "ОШИБКА!!!   ";

// A cell that should hold a number does not; the cell's text fills the placeholder. Its identifier has always been
// the format text itself, written as a wide literal.
inline constexpr Message ERROR_BAD_NUMBER_P1{"L\"Некорректное число = <%s>.\"", "Некорректное число = <%s>."};

} // namespace pellimor::msg
