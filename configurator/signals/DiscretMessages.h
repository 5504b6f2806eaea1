// The messages of a controller's discrete inputs, lamps, commands and control groups (configurator/signals). Each
// identifier is the message's name in the code, so that the fallback text of a message that cannot be formatted
// names it; a message that never had an identifier is a plain text.
#pragma once

#include "platform/text/Format.h"

#include <string_view>

namespace pellimor::msg {

using platform::text::Message;

// ---- a group of channel columns (line, module address, channel, module type) ----
inline constexpr Message ERROR_IN_GROUP_ADDRESS_NOT_SET_P1{"ERROR_IN_GROUP_ADDRESS_NOT_SET_P1",
                                                           " '%s'  : Не задан  'Адрес модуля'."};
inline constexpr Message ERROR_IN_GROUP_ADDRESS_NOT_FOUND_P4{
    "ERROR_IN_GROUP_ADDRESS_NOT_FOUND_P4",
    " '%s'  : На Контроллере <%s>, на Магистрале <%s>  не найдено устройство с Адресом <%i>."};
// For a row that names no line: there is nothing to look up yet, so the group name is the only
// argument.
inline constexpr Message ERROR_IN_GROUP_PORT_NOT_SET_P1{"ERROR_IN_GROUP_PORT_NOT_SET_P1",
                                                        " '%s'  : Не задана  'Магистраль'  модуля."};
// Without the line no address can be searched, so this takes the first three arguments of the
// address-not-found text and leaves out the address.
inline constexpr Message ERROR_IN_GROUP_PORT_NOT_FOUND_P3{"ERROR_IN_GROUP_PORT_NOT_FOUND_P3",
                                                          " '%s'  : На Контроллере <%s>  не найдена Магистраль <%s>."};

// ---- commands and the inputs of a command row ----
inline constexpr Message ERROR_COMMAND_N_PORT_NOT_SET_P1{"ERROR_COMMAND_N_PORT_NOT_SET_P1",
                                                         "Команда '%s':  Не задана  'Магистраль'  модуля."};
// This text and the other three about a missing line or device take the same arguments in the same
// order as their group counterparts, which lets either set fill a MissingDeviceMessages. An
// argument added to one set has to be added to the other.
inline constexpr Message ERROR_COMMAND_N_ADDRESS_NOT_SET_P1{"ERROR_COMMAND_N_ADDRESS_NOT_SET_P1",
                                                            "Команда '%s':  Не задан  'Адрес Модуля'."};
inline constexpr Message ERROR_COMMAND_CHANNEL_NOT_SET_P1{"ERROR_COMMAND_CHANNEL_NOT_SET_P1",
                                                          "Команда '%s':  Не задан  'Канал модуля'."};
inline constexpr Message ERROR_COMMAND_N_ADDRESS_NOT_FOUND_P4{
    "ERROR_COMMAND_N_ADDRESS_NOT_FOUND_P4",
    "Команда '%s':  На Контроллере <%s>, на Магистрале <%s>  не найдено устройство с Адресом <%i>."};
inline constexpr Message ERROR_COMMAND_N_PORT_NOT_FOUND_P3{
    "ERROR_COMMAND_N_PORT_NOT_FOUND_P3", "Команда '%s':  На Контроллере <%s> не найдена Магистраль <%s>."};
// Both arguments are text, the channel included, unlike the channel messages of the complex
// commands, which print it with %u.
inline constexpr Message ERROR_COMMAND_N_SIGN_CHANNEL_READ_ONLY_P2{
    "ERROR_COMMAND_N_SIGN_CHANNEL_READ_ONLY_P2", "Команда '%s':  'Канал модуля' <%s> доступен только для ЧТЕНИЯ."};

// ---- discrete inputs ----
inline constexpr std::string_view kNoModuleChannel = "Не задан 'Канал Модуля'.";
// Takes the unknown value as its one argument, although the identifier has no _P1 ending to say
// so.
inline constexpr Message ERROR_SIGNAL_UNKNOWN_EXTRA_TYPE{"ERROR_SIGNAL_UNKNOWN_EXTRA_TYPE",
                                                         "Неизвестный 'Уточняющий тип сигнала'  <%s>."};
inline constexpr std::string_view kExtraTypeWithPurpose =
    "Для \"Назначения сигнала\" (BI)  нельзя задавать 'Уточняющий тип'.";
inline constexpr std::string_view kSoundWithoutAlarmClass =
    "АПТС:  Для \"Аварийной сигнализации\" не заполнен  'Класс тревоги'.";
inline constexpr Message ERROR_SOUND_ILLEGAL_VALUE_P1{"ERROR_SOUND_ILLEGAL_VALUE_P1",
                                                      "Неизвестное значение поля \"Аварийная сигнализация\" =  <%s>."};

// ---- control groups ----
inline constexpr std::string_view kOnCommandFirst =
    "В группе 'Управление' в первую очередь должна быть заполнен команда \"Включить\".";
inline constexpr std::string_view kOffCommandToo =
    "В группе 'Управление' должна быть так же заполнена команда \"Отключить\".";
// The exception to the two texts above: the control type named here takes the switch-on command
// alone. The argument is that type, not a command name as in the command messages.
inline constexpr Message ERROR_TU_TYPE_MUST_HAVE_ONLY_ON_COMMAND_P1{
    "ERROR_TU_TYPE_MUST_HAVE_ONLY_ON_COMMAND_P1",
    "Для типа управления  <%s>  должна быть заполнена только команда \"Включить\"."};
inline constexpr Message ERROR_TU_TYPE_MUST_HAVE_CHOISE_ON_COMMAND_P1{
    "ERROR_TU_TYPE_MUST_HAVE_CHOISE_ON_COMMAND_P1",
    "Для типа управления  <%s>  должна быть заполнена команда \"Выбор включить\"."};
// Differs from the preceding text only in naming the switch-off selection, so a row lacking just
// one of the two can be told which.
inline constexpr Message ERROR_TU_TYPE_MUST_HAVE_CHOISE_OFF_COMMAND_P1{
    "ERROR_TU_TYPE_MUST_HAVE_CHOISE_OFF_COMMAND_P1",
    "Для типа управления  <%s>  должна быть заполнена команда \"Выбор отключить\"."};
inline constexpr std::string_view kCommandsNotForPurpose =
    "Для \"Назначения сигнала\" (BI)  нельзя заполнять 'команды Управления'.";
inline constexpr std::string_view kProhibitionWithoutCommands =
    "Для \"Выражение запрета управления\" должны быть заданы команды 'Управления'.";

} // namespace pellimor::msg
