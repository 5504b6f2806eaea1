// The messages of the archive lists of a controller's signals. Messages that never had an identifier carry their
// format text in its place.
#pragma once

#include "platform/text/Format.h"

#include <string_view>

namespace pellimor::msg {

using platform::text::Message;

inline constexpr Message kArchiveDiscretPeriod{"L\"Архив:  Для 'Дискретов' нельзя задавать \\\"Период Архива\\\".\"",
                                               "Архив:  Для 'Дискретов' нельзя задавать \"Период Архива\"."};
inline constexpr Message kArchiveDiscretPeriodType{"L\"Архив:  Для 'Дискретов' нельзя задавать \\\"Тип Периода\\\".\"",
                                                   "Архив:  Для 'Дискретов' нельзя задавать \"Тип Периода\"."};
inline constexpr Message kArchiveNoPeriodType{"L\"Архив:  Не задан \\\"Тип Периода\\\".\"",
                                              "Архив:  Не задан \"Тип Периода\"."};
inline constexpr Message kArchiveNoPeriod{"L\"Архив:  Не задан \\\"Период Архива\\\".\"",
                                          "Архив:  Не задан \"Период Архива\"."};
inline constexpr Message kArchivePeriodBelowMinute{
    "L\"Архив:  Сигнал не может Архивироваться с периодом менее \\\"1 Минуты\\\".\"",
    "Архив:  Сигнал не может Архивироваться с периодом менее \"1 Минуты\"."};
inline constexpr Message ERROR_UNKNOWN_SIGNAL_ARC_TYPE_P1{"ERROR_UNKNOWN_SIGNAL_ARC_TYPE_P1",
                                                          "Архивирование:  Неизвестный тип сигнала  <%s>."};

// The box of an event group the buffer steps do not know.
inline constexpr std::string_view kInvalidGroupTitle = "Invalid 'groupID'";
inline constexpr std::string_view kInvalidGroupText = "int g_groupBufferStep(int groupID = %d)\n\nFile: %s, line: %d";

} // namespace pellimor::msg
