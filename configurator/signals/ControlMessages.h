// The messages of a command row's control-prohibition expressions, its BRP control and its complex commands. Each
// identifier is the message's name in the code, so that the fallback text of a message that cannot be formatted
// names it; a message that never had an identifier is a plain text.
#pragma once

#include "platform/text/Format.h"
#include "signals/ExpressionMessages.h"

#include <string_view>

namespace pellimor::msg {

using platform::text::Message;

// ---- expressions ----
inline constexpr Message PROHIBITION_PREFIX_P1{"L\"\\\"Выраж. запр. управл. (%s.)\\\" =  \"",
                                               "\"Выраж. запр. управл. (%s.)\" =  "};
inline constexpr Message ERROR_PROHIB_SIGNAL_NOT_FOUND_P2{
    "ERROR_PROHIB_SIGNAL_NOT_FOUND_P2",
    "Сигнал <%i>  \"Выраж. запр. управл. (%s.)\" отсутствует в списке Глобальных Сигналов."};

// ---- BRP control ----
inline constexpr std::string_view kBrpNotForAnalog = "Управление 'БРП' не может производиться для Аналогового сигнала.";
inline constexpr Message ERROR_TU_TYPE_MUST_HAVE_TEST_COMMAND_P1{
    "ERROR_TU_TYPE_MUST_HAVE_TEST_COMMAND_P1",
    "Для типа управления  <%s>  должна быть заполнена группа \"Контроль цепей\"."};
inline constexpr std::string_view kBrpNotOnMrk2 =
    "Для 'Управления 'БРП'' не могут быть использованы модули MRK2 или K-PX4N8.";

// ---- complex commands ----
inline constexpr Message COMMAND_PREFIX_P1{"L\"Команда \\\"%s\\\":  \"", "Команда \"%s\":  "};
inline constexpr Message ERROR_COMMAND_N_BAD_MODULE_CHANNEL_P3{
    "ERROR_COMMAND_N_BAD_MODULE_CHANNEL_P3", "Команда '%s':  Недопустимый номер Канала <%u> для модуля %s."};
inline constexpr Message ERROR_COMMAND_N_MODULE_TYPE_NOT_MRK2_P1{
    "ERROR_COMMAND_N_MODULE_TYPE_NOT_MRK2_P1", "Команда '%s':  Модуль не является модулем типа MRK2 или K-PX4N8."};
inline constexpr Message ERROR_COMMAND_N_MODULE_ADDRESS_NOT_EQUAL_P4{
    "ERROR_COMMAND_N_MODULE_ADDRESS_NOT_EQUAL_P4",
    "Команда '%s':  Модуль %s - Адрес модуля <%i> не совпадает с заданным для команды 'Включить' <%i>."};
inline constexpr Message ERROR_COMMAND_N_MODULE_PORT_NOT_EQUAL_P4{
    "ERROR_COMMAND_N_MODULE_PORT_NOT_EQUAL_P4",
    "Команда '%s':  Модуль %s - Магистраль модуля <%s> отличается от заданной для команды 'Включить' <%s>."};
// The module's channels come in groups (1, 2, 3 and 4, 5, 6); a channel of the other group than the switch-on
// command's is moved into that group, and the engineer is told so instead of finding the output moved.
inline constexpr Message ERROR_COMMAND_N_CHANNEL_GROUP_P3{
    "ERROR_COMMAND_N_CHANNEL_GROUP_P3",
    "Команда '%s':  Канал <%u> не из группы каналов команды 'Включить'. Использован Канал <%u>."};

} // namespace pellimor::msg
