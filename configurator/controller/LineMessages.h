// The messages of a controller's lines and devices: creating a line from an Interface row, its physical and network
// level, device addresses, attaching a device to a line and the controller-wide device limits.
#pragma once

#include "platform/text/Format.h"

namespace pellimor::msg {

using platform::text::Message;

// ---- lines ----
inline constexpr std::string_view kNoLinePort = "Нe задан 'Порт Контроллера'.";
// The argument is the port as text. The controller's constructor keeps only B, C or D as its
// reserve port.
inline constexpr Message ERROR_INTERFACE_USED_BY_RESERVE_P1{
    "ERROR_INTERFACE_USED_BY_RESERVE_P1", " 'Порт контроллера' <%s> занят для \"Резервирования Узла по RS485\"."};
// A plain text rather than a Message: it has no placeholder, so it takes no arguments.
inline constexpr std::string_view kNoLineProtocol = "Для магистрали не задан 'Протокол' \"Прикладного уровня\".";
inline constexpr std::string_view kNoLineRole = "Для магистрали не задана 'Роль' \"Прикладного уровня\".";
// Takes two texts in a fixed order, the port first and then the interface of the 'RV7-GSM' board.
// Swapped arguments would still fit the format but would name the wrong things.
inline constexpr Message ERROR_REAL_INTERFACE_ALREADY_USED_P2{
    "ERROR_REAL_INTERFACE_ALREADY_USED_P2", " 'Порт контроллера' <%s> занят платой 'RV7-GSM', интерфейса <%s>."};
inline constexpr Message ERROR_INTERFACE_ALREADY_DEFINED_P1{"ERROR_INTERFACE_ALREADY_DEFINED_P1",
                                                            "Магистраль по порту <%s> уже описана."};
// For a protocol that is filled in but not known, which is why the value is quoted; an empty cell
// is the case of kNoLineProtocol.
inline constexpr Message ERROR_APP_PROTOCOL_NOT_VALID_P1{"ERROR_APP_PROTOCOL_NOT_VALID_P1",
                                                         "Неизвестный 'Протокол'  <%s>  \"Прикладного уровня\"."};
inline constexpr std::string_view kSecondGpsLine = "Нельзя описывать еще одину Магистраль по протоколу 'GPS NMEA PPS'.";
// The format text stands in the identifier's place as well, so an edit has to change both copies
// alike.
inline constexpr Message kLineKindNotBuilt{
    "Магистрали по протоколу <%s> в этой версии Pellimor не формируются: строки таких магистралей и их устройств "
    "пропущены.",
    "Магистрали по протоколу <%s> в этой версии Pellimor не формируются: строки таких магистралей и их устройств "
    "пропущены."};

// ---- physical and network level ----
inline constexpr std::string_view kBoardOnlyRv9 =
    "Плата \"RV9-RS485_8\" может быть использована  только для контроллера типа \"РВ9\".";
// The port here is a TCP port number and takes an integer (%i), unlike the controller ports above,
// which are passed as text.
inline constexpr Message ERROR_MEK_SLAVE_TCP_IP_PORT_ALREADY_IN_USE_P1{
    "ERROR_MEK_SLAVE_TCP_IP_PORT_ALREADY_IN_USE_P1",
    "Магистраль по протоколу 'МЭК-Слейв' на TCP_IP Порту <%i> уже существует. Необходимо задать другой Порт."};
inline constexpr Message ERROR_BAD_TCP_IP_PORT_P1{"ERROR_BAD_TCP_IP_PORT_P1", "Некорректный TCP_IP 'Порт' <%i>."};
inline constexpr std::string_view kRetranslationNotSupported =
    "Ретрансляция по магистрали данного типа не поддерживается.";

// ---- attaching a device ----
inline constexpr Message ERROR_APPEND_DEVICE_BAD_PORT{"ERROR_APPEND_DEVICE_BAD_PORT",
                                                      "Устройство не может быть подсоединено по данному 'Порту' <%s>."};
// Concerns the line's protocol in general; kBadNetworkProtocol below is the variant that names the
// network level.
inline constexpr Message ERROR_APPEND_DEVICE_BAD_PROTOCOL{
    "ERROR_APPEND_DEVICE_BAD_PROTOCOL", "Устройство не может быть подсоединено по данному 'Протоколу' <%s>."};
// The text speaks of the line's role, although the identifier says FORMAT; the argument is
// therefore the role.
inline constexpr Message ERROR_APPEND_DEVICE_BAD_FORMAT{"ERROR_APPEND_DEVICE_BAD_FORMAT",
                                                        "Устройство не может быть подсоединено по данной 'Роле' <%s>."};
// Only the closing words, which name the network level, tell this text from
// ERROR_APPEND_DEVICE_BAD_PROTOCOL, so they must stay.
inline constexpr Message kBadNetworkProtocol{
    "BAD_MEDUM_msg.w_str()", "Устройство не может быть подсоединено по данному 'Протоколу' <%s>  \"Сетевого уровня\"."};
inline constexpr Message kBadBoard{"BAD_MEDUM_msg.w_str()",
                                   "Устройство не может быть подсоединено по данной \"Интерфейсной плате\"  <%s>."};
// Gives no reason of its own but sends the user to the errors of the line, so it makes sense only
// where the line has reported some.
inline constexpr std::string_view kSeeLineErrors = "Невозможно добавить Устройство. См. ошибки Магистрали.";

// ---- controller-wide device limits ----
inline constexpr Message ERROR_MAX_DEVICES_COUNT_REACHED_P1{
    "ERROR_MAX_DEVICES_COUNT_REACHED_P1",
    "Превышено макс. кол-во Устройств. К Контроллеру нельзя посоединять более  <%i>  Устройств."};
// The limit is an argument and not part of the text, so a changed limit needs no edit here.
inline constexpr Message ERROR_DISPLAYS_MAX_COUNT_REACHED_P1{
    "ERROR_DISPLAYS_MAX_COUNT_REACHED_P1",
    "Превышено максимальное кол-во устройств типа 'Дисплей' на Контроллере <макс = %i шт>."};
inline constexpr Message ERROR_MAX_RESERVE_CHANNELS_REACHED_P1{
    "ERROR_MAX_RESERVE_CHANNELS_REACHED_P1",
    "На одном Контроллере нельзя формировать более  <%d>  'Резервных каналов связи'."};

} // namespace pellimor::msg
