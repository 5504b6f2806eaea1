// The messages of a discrete signal's purpose ('Назначение сигнала') and of the manually entered and generalised
// signals of a controller (configurator/signals). Each identifier is the message's name in the code, so that the
// fallback text of a message that cannot be formatted names it; a message that never had an identifier is a plain
// text.
#pragma once

#include "platform/text/Format.h"
#include "signals/ExpressionMessages.h"

#include <string_view>

namespace pellimor::msg {

using platform::text::Message;

// ---- purposes ----
inline constexpr std::string_view kSoundAckOnlyOnStation =
    "Команда 'Квитировать звук' может описываться только на контроллере типа \"КЛН_ВС\".";
inline constexpr Message ERROR_GPS_DEVICE_NOT_FOUND_P1{"ERROR_GPS_DEVICE_NOT_FOUND_P1",
                                                       "На контроллере  <%s>  отсутствует плата GPS."};
inline constexpr Message ERROR_UNKNOWN_DISCRET_COMMAND_P1{"ERROR_UNKNOWN_DISCRET_COMMAND_P1",
                                                          "Неизвестный тип \"Назначения сигнала\" (BI)  =  <%s>."};

// ---- manually entered and generalised signals ----
inline constexpr std::string_view kManualWithExtraType =
    "Для сигнала \"Ручного ведения\" нельзя задавать 'Уточняющий тип'.";
inline constexpr std::string_view kGeneralizedWithExtraType =
    "Для \"Обобщенных сигналов\" нельзя задавать 'Уточняющий тип'.";
inline constexpr std::string_view kGeneralizedGroupAnalog =
    "Сигнал, формируемый 'Группой Обобщенных сигналов', может быть только \"Дискретом\".";

// ---- generalised signal expressions and group lists ----
inline constexpr std::string_view kGeneralizedPrefix = "Обобщенные сигналы = ";
inline constexpr Message ERROR_GEN_LIST_CANT_USER_CURRENT_P1{
    "ERROR_GEN_LIST_CANT_USER_CURRENT_P1",
    "Текущий 'Глобальный номер' <%i> не может использоваться в списке 'Обобщенных сигналов'."};
inline constexpr Message kGroupNumberRepeated{"L\" 'Глобальный номер' <%i> уже используется.\"",
                                              " 'Глобальный номер' <%i> уже используется."};

// ---- resolution of generalised signals after the last sheet ----
inline constexpr Message ERROR_GENERALIZED_SIGNAL_NOT_FOUND_P1{
    "ERROR_GENERALIZED_SIGNAL_NOT_FOUND_P1",
    " 'Обобщенный Сигнал' под номером <%i> отсутствует в списке Глобальных Сигналов."};
inline constexpr Message ERROR_GROUP_GEN_SIGNAL_NOT_FOUND_P1{
    "ERROR_GROUP_GEN_SIGNAL_NOT_FOUND_P1",
    " 'Групповой Обобщенный Сигнал' под номером <%i> отсутствует в списке \"Глобальных Сигналов\"."};
inline constexpr Message ERROR_GLOBAL_NUM_ISNT_DISCRET{
    "ERROR_GLOBAL_NUM_ISNT_DISCRET",
    " 'Обобщенный Сигнал' сигнал с 'Глобальным номером' <%s> не является 'Дискретом' или 'Аналогом'."};
inline constexpr Message ERROR_GLOBAL_NUM_ISNT_DISCRET_FOR_D{
    "(signal_type_Src == ST_Discret) ? ERROR_GLOBAL_NUM_ISNT_DISCRET_FOR_D : ERROR_GLOBAL_NUM_ISNT_ANALOG_FOR_A",
    " 'Групповой Обобщ. Сигнал' сигнал с 'Глобальным номером' <%s> не является 'Дискретом' (для Дискрета)."};
inline constexpr Message ERROR_GLOBAL_NUM_ISNT_ANALOG_FOR_A{
    "(signal_type_Src == ST_Discret) ? ERROR_GLOBAL_NUM_ISNT_DISCRET_FOR_D : ERROR_GLOBAL_NUM_ISNT_ANALOG_FOR_A",
    " 'Групповой Обобщ. Сигнал' сигнал с 'Глобальным номером' <%s> не является 'Аналогом' (для Аналога)."};
inline constexpr std::string_view kGroupWithOwnList = "Нельзя одновременно задавать 'Список обобщенных сигналов' и "
                                                      "устанавливать данный сигнал как 'Группу обобщенных сигналов'";
inline constexpr std::string_view kGroupReadFromModule =
    "Для \"Группового Обобщенного Сигнала\" нельзя заполнять чтение с Модуля.";

} // namespace pellimor::msg
