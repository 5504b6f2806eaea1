// The messages of the IEC 61850 server model builder (configurator/iec61850). Each identifier is the message's name
// in the code, so that the fallback text of a message that cannot be formatted names it; a message that never had
// an identifier carries its format text in its place. Texts stay exactly as users know them.
#pragma once

#include "platform/text/Format.h"

namespace pellimor::msg {

using platform::text::Message;

// ---- signals and logical nodes ----
inline constexpr Message ERROR_61850_UNKNOWN_CTRL_BLOCK_P1{"ERROR_61850_UNKNOWN_CTRL_BLOCK_P1",
                                                           "Неизвестное \"Имя управляющего блока\" =  <%s>"};
inline constexpr Message ERROR_61850_NO_NODE_TYPE{"ERROR_61850_NO_NODE_TYPE",
                                                  "\"61850-Сервер\":  Не задан \"Тип Узла\"."};
inline constexpr Message ERROR_61850_NO_OBJECT_NAME_P1{"ERROR_61850_NO_OBJECT_NAME_P1",
                                                       "\"61850-Сервер\":  Узел '%s'. Не задано \"Имя Объекта\"."};
inline constexpr Message ERROR_61850_ELEMENT_ALREADY_DESCRIBED_P2{
    "ERROR_61850_ELEMENT_ALREADY_DESCRIBED_P2", "\"61850\":  такой элемент  <%s>  уже описан в строке  <%d>."};
// A name that IEC 61850 clients cannot browse: only Latin letters, digits and "_", starting with a letter.
inline constexpr Message ERROR_61850_ILLEGAL_NAME_P1{
    "ERROR_61850_ILLEGAL_NAME_P1",
    "\"61850\":  Недопустимое имя  <%s>: допустимы латинские буквы, цифры и \"_\", первой должна быть буква."};
inline constexpr Message ERROR_61850_NAME_TOO_LONG_P2{"ERROR_61850_NAME_TOO_LONG_P2",
                                                      "\"61850\":  Имя  <%s>  длиннее %d символов."};
inline constexpr Message ERROR_61850_LDEVICE_NAME_ALREADY_USED_P2{
    "ERROR_61850_LDEVICE_NAME_ALREADY_USED_P2",
    "\"61850\":  Имя логического устройства  <%s>  уже используется, взято имя  <%s>."};
inline constexpr Message ERROR_61850_INCOMPLETE_DATASET_MEMBER_P1{
    "ERROR_61850_INCOMPLETE_DATASET_MEMBER_P1",
    "\"61850\":  Сигнал не описан в модели сервера и не включен в набор данных  <%s>."};

// ---- control blocks ----
inline constexpr Message ERROR_61850_VALUE_OUT_OF_RANGE_P3{"ERROR_61850_VALUE_OUT_OF_RANGE_P3",
                                                           "\"61850\":  Значение  <%s>  для  '%s'  вне диапазона  %s."};
inline constexpr Message ERROR_GOOSE_MAC_FORMAT_P1{
    "ERROR_GOOSE_MAC_FORMAT_P1",
    "GOOSE, MAC-адрес: формат должен быть такой: \"HH-HH\", где HH числа в HEX-формате.  <%s>"};
inline constexpr Message ERROR_GOOSE_MAC_REPLACEMENT_P1{"ERROR_GOOSE_MAC_REPLACEMENT_P1",
                                                        "Некорректное значение для замены MAC-адреса:  <%s>"};
inline constexpr Message ERROR_GOOSE_NET_ADDRESS_ABOVE_BYTE_P1{
    "ERROR_GOOSE_NET_ADDRESS_ABOVE_BYTE_P1",
    "GOOSE, MAC-адрес: 'Сетевой Адрес' <%d> больше 255, в адрес взят его младший байт."};

} // namespace pellimor::msg
