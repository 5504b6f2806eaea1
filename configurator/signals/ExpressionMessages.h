// The messages of the expressions a signal row carries (control prohibitions, generalised signals): each starts with
// the prefix that names the expression's column.
#pragma once

#include "platform/text/Format.h"

namespace pellimor::msg {

using platform::text::Message;

inline constexpr Message ERROR_BAD_EXPRESSION_STRING_P2{"ERROR_BAD_EXPRESSION_STRING_P2",
                                                        "%sОшибка при вычислении значения выражения = <%s>."};
inline constexpr Message ERROR_EXPRESSION_STRING_IS_TOO_LONG_P3{
    "ERROR_EXPRESSION_STRING_IS_TOO_LONG_P3",
    "%sСлишком длинное выражение (%i симв.). Длина должна быть не более <%i>."};
// A digit run too large for a signal number is refused rather than cut into some other signal's number.
inline constexpr Message ERROR_EXPRESSION_NUMBER_TOO_LARGE_P2{"ERROR_EXPRESSION_NUMBER_TOO_LARGE_P2",
                                                              "%sСлишком большой номер сигнала <%s>."};

} // namespace pellimor::msg
