// The messages of the channel lines of an RV9-RS485_8 extension board. None ever had an identifier: a message that
// cannot be formatted names its own text, written as a wide literal.
#pragma once

#include "platform/text/Format.h"

#include <string_view>

namespace pellimor::msg {

using platform::text::Message;

inline constexpr Message BOARD_X1_IP_ALREADY_SET_P1{
    "L\"IP-адрес для платы X1 уже задан. Нельзя задавать другой IP-адрес.  <%s>\"",
    "IP-адрес для платы X1 уже задан. Нельзя задавать другой IP-адрес.  <%s>"};
inline constexpr Message BOARD_X2_IP_ALREADY_SET_P1{
    "L\"IP-адрес для платы X2 уже задан. Нельзя задавать другой IP-адрес.  <%s>\"",
    "IP-адрес для платы X2 уже задан. Нельзя задавать другой IP-адрес.  <%s>"};
inline constexpr Message BOARD_IP_OF_X1_P1{"L\"Данный IP-адрес задан для платы X1.  <%s>\"",
                                           "Данный IP-адрес задан для платы X1.  <%s>"};
inline constexpr Message BOARD_IP_OF_X2_P1{"L\"Данный IP-адрес задан для платы X2.  <%s>\"",
                                           "Данный IP-адрес задан для платы X2.  <%s>"};
inline constexpr Message BOARD_BAD_IP_P1{"L\"Некорректный IP-адрес платы \\\"RV9_RS485_8\\\".  <%s>\"",
                                         "Некорректный IP-адрес платы \"RV9_RS485_8\".  <%s>"};
inline constexpr Message BOARD_UDP_PORT_USED_P2{
    "L\"\\\"RV9_RS485_8\\\":  UDP-порт  <%s>  уже использован в строке <%d>.\"",
    "\"RV9_RS485_8\":  UDP-порт  <%s>  уже использован в строке <%d>."};
inline constexpr Message BOARD_CHANNEL_USED_P2{
    "L\"\\\"RV9_RS485_8\\\":  'Канал платы'  <%d>  уже использован в строке <%d>.\"",
    "\"RV9_RS485_8\":  'Канал платы'  <%d>  уже использован в строке <%d>."};
inline constexpr std::string_view kBoardChannelMissing = "Необходимо задать 'Канал платы' \"RV9_RS485_8\"";
inline constexpr Message BOARD_CHANNEL_RANGE_P1{
    "L\"Канал платы \\\"RV9_RS485_8\\\" может принимать значение от 1 до 8.  <задано: %s>\"",
    "Канал платы \"RV9_RS485_8\" может принимать значение от 1 до 8.  <задано: %s>"};
// A mask the board's subnet cannot be derived from (not four fields, or not a run of ones followed by zeros) would
// give the board a controller-side address outside any subnet.
inline constexpr Message BOARD_BAD_MASK_P1{"L\"Некорректная маска подсети платы \\\"RV9_RS485_8\\\".  <%s>\"",
                                           "Некорректная маска подсети платы \"RV9_RS485_8\".  <%s>"};

} // namespace pellimor::msg
