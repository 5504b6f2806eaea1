// The messages of the characteristic tables of analog inputs.
#pragma once

#include "platform/text/Format.h"

namespace pellimor::msg {

using platform::text::Message;

inline constexpr Message ERROR_UNKNOWN_SENSOR_TYPE_P1{"ERROR_UNKNOWN_SENSOR_TYPE_P1",
                                                      "Атрибуты AI:  Неизвестный 'Тип датчика'  <%s>."};
// A recalculation table of the description files that has no point: nothing can be recalculated by it.
inline constexpr Message ERROR_EMPTY_SENSOR_TABLE_P1{"ERROR_EMPTY_SENSOR_TABLE_P1",
                                                     "Атрибуты AI:  Таблица 'Тип датчика'  <%s>  не содержит точек."};

} // namespace pellimor::msg
