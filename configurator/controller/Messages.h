// The messages of the controller core (configurator/controller): its construction from a node row and its
// component tables. Each identifier is the message's name in the code, so that the fallback text of a message that
// cannot be formatted names it; a message that never had an identifier carries its format text in its place.
#pragma once

#include "platform/text/Format.h"

namespace pellimor::msg {

using platform::text::Message;

// ---- the node row ----
inline constexpr Message ERROR_RS485_RESERVE_NEEDS_RESERV{
    "L\" 'Резервирование по интерфейсу RS485' доступно только, если включен \\\"Признак резервирования\\\".\"",
    " 'Резервирование по интерфейсу RS485' доступно только, если включен \"Признак резервирования\"."};
inline constexpr Message ERROR_ILLEGAL_RESERV_PORT_P1{
    "ERROR_ILLEGAL_RESERV_PORT_P1", "Недопустимый 'Порт' <%s> для 'Резервирования по интерфейсу RS485'."};

// ---- component tables ----
inline constexpr Message SYSERR_ATR_NR_TABLE_NUM_MUST_BE_MORE_THAN_1_P2{
    "SYSERR_ATR_NR_TABLE_NUM_MUST_BE_MORE_THAN_1_P2",
    "СИСТЕМНАЯ ОШИБКА!  qorController::appendTableRecord =  Номер необязательной Таблицы <%s> не может быть меньше "
    "1 <%i>."};
inline constexpr Message SYSERR_ATR_EMPTY_COMPONENT_NAME_P2{
    "SYSERR_ATR_EMPTY_COMPONENT_NAME_P2",
    "СИСТЕМНАЯ ОШИБКА!  qorController::appendTableRecord =  Пустое имя Компонента. Таблица <%s>, строка (%i)."};
inline constexpr Message SYSERR_ATR_EMPTY_TABLE_NAME_P2{
    "SYSERR_ATR_EMPTY_TABLE_NAME_P2",
    "СИСТЕМНАЯ ОШИБКА!  qorController::appendTableRecord =  Пустое имя Таблицы в Компоненте <%s>, строка (%i)."};

} // namespace pellimor::msg
