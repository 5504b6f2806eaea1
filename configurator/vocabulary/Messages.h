// The messages of the tag vocabulary and its row cell accessors. Identifiers are unique across the program; the
// identifier is what the fallback text names when a message cannot be formatted.
#pragma once

#include "platform/text/Format.h"

namespace pellimor::msg {

using platform::text::Message;

// A cell that should hold a number does not; the cell's text fills the placeholder. Its identifier has always been
// the format text itself, written as a wide literal.
inline constexpr Message ERROR_BAD_NUMBER_P1{"L\"Некорректное число = <%s>.\"", "Некорректное число = <%s>."};

} // namespace pellimor::msg
