// The messages of a controller's analog input signals, their scales and primary values. Messages that never had
// an identifier carry their format text in its place.
#pragma once

#include "platform/text/Format.h"

#include <string_view>

namespace pellimor::msg {

using platform::text::Message;

// ---- analog inputs ----
inline constexpr Message kAnalogWithPurpose{
    "L\"\\\"Назначение сигнала\\\" (BI)  может быть задано только для 'Дискретов'\"",
    "\"Назначение сигнала\" (BI)  может быть задано только для 'Дискретов'"};
inline constexpr Message kAnalogWithSound{
    "L\"\\\"Аварийная сигнализация\\\" может быть задана только для 'Дискретов'\"",
    "\"Аварийная сигнализация\" может быть задана только для 'Дискретов'"};
inline constexpr Message kAnalogWithAlarmClass{
    "L\"Для Аналогов нельзя задавать \\\"АПТС:  Класс тревоги\\\" из группы 'Дискреты' (BI).\"",
    "Для Аналогов нельзя задавать \"АПТС:  Класс тревоги\" из группы 'Дискреты' (BI)."};
inline constexpr Message kAnalogWithoutChannel{"L\"Не задан 'Канал Модуля'.\"", "Не задан 'Канал Модуля'."};
inline constexpr Message ERROR_SIGNAL_CHANNEL_WRITE_ONLY_P2{
    "ERROR_SIGNAL_CHANNEL_WRITE_ONLY_P2", " 'Канал Модуля'  <%s>  устройства  <%s>  доступен только для ЗАПИСИ."};

// ---- primary values ----
inline constexpr Message kAnalogWithoutPrimary{"L\"Атрибуты AI:  Не задано 'Максимальное Первичное' значение.\"",
                                               "Атрибуты AI:  Не задано 'Максимальное Первичное' значение."};
inline constexpr Message kAnalogBadPrimarySecondary{
    "L\"Атрибуты AI:  Некорректные значения параметров 'Максимальное Первичное' и 'Максимальное Вторичное'.\"",
    "Атрибуты AI:  Некорректные значения параметров 'Максимальное Первичное' и 'Максимальное Вторичное'."};

// ---- scales ----
inline constexpr Message ERROR_SCALE_NOT_COMPLETED_P1{"ERROR_SCALE_NOT_COMPLETED_P1",
                                                      "Атрибуты AI:  Не заданы коэф. Масштабирования  <%s>."};
// The list of the missing scale cells; its identifier has always been its format text.
inline constexpr Message kScaleLabelList{"L\"%s,%s,%s,%s\"", "%s,%s,%s,%s"};

} // namespace pellimor::msg
