// The messages of the substation configuration model (configurator/model). Each identifier is the message's name
// in the code, so that the fallback text of a message that cannot be formatted names it; a message that never had
// an identifier carries its format text in its place. Texts stay exactly as users know them.
#pragma once

#include "platform/text/Format.h"

#include <string_view>

namespace pellimor::msg {

using platform::text::Message;

// ---- the run's folders ----
inline constexpr Message SYSERR_CANT_CREATE_PROJECT_PATH_P1{
    "SYSERR_CANT_CREATE_PROJECT_PATH_P1", "СИСТЕМНАЯ ОШИБКА!  Невозможно создать путь к Проекту = <%s>"};
inline constexpr std::string_view kNoProjectPath = "СИСТЕМНАЯ ОШИБКА!  Не задан путь к Проекту.";
inline constexpr std::string_view kProjectQuestionTitle = "Предупреждение";
// The question: the prefix, the path in double quotes, the suffix.
inline constexpr std::string_view kProjectQuestionPrefix = "Указанную папку проекта ";
inline constexpr std::string_view kProjectQuestionSuffix = " невозможно создать.\nПродолжить ?";
inline constexpr Message SYSERR_CANT_CREATE_TEMPALTE_PATH_P1{
    "SYSERR_CANT_CREATE_TEMPALTE_PATH_P1", "СИСТЕМНАЯ ОШИБКА!  Невозможно создать путь к Шаблону = <%s>"};

// ---- node rows ----
inline constexpr Message ERROR_NO_NODE_ID{"L\"Не задан 'Идентификатор узла'.\"", "Не задан 'Идентификатор узла'."};
inline constexpr Message ERROR_CONTROLLER_NAME_ALREADY_EXIST_P1{
    "ERROR_CONTROLLER_NAME_ALREADY_EXIST_P1", "Контроллер с 'Идентификатором узла'  <%s> уже существует."};
inline constexpr Message ERROR_NO_NET_ADDRESS{"L\"Не задан 'Сетевой Адрес'.\"", "Не задан 'Сетевой Адрес'."};
inline constexpr Message ERROR_CONTROLLER_ADDRESS_ALREADY_EXIST_P1{
    "ERROR_CONTROLLER_ADDRESS_ALREADY_EXIST_P1", "Контроллер с 'Сетевым Адресом' <%i> уже существует."};
inline constexpr Message ERROR_CONTROLLER_ADDRESS_RESERVED_P1{
    "ERROR_CONTROLLER_ADDRESS_RESERVED_P1",
    "Контроллер с 'Сетевым Адресом' <%i> зарезервирован. Выберите другой адрес."};
inline constexpr Message ERROR_CONTROLLER_MAX_ADDRESS_REACHED_P2{"ERROR_CONTROLLER_MAX_ADDRESS_REACHED_P2",
                                                                 " 'Сетевой Адрес' Узла <%i> не может быть больше %i."};
// A network address below 1 would give the node a signal block below the first global number.
inline constexpr Message ERROR_CONTROLLER_MIN_ADDRESS_P2{"ERROR_CONTROLLER_MIN_ADDRESS_P2",
                                                         " 'Сетевой Адрес' Узла <%i> не может быть меньше %i."};
inline constexpr Message ERROR_CONTROLLER_UNKNOWN_TYPE_P1{"ERROR_CONTROLLER_UNKNOWN_TYPE_P1",
                                                          "Неизвестный 'Тип контроллера'  <%s>."};
inline constexpr Message ERROR_NO_CONTROLLER_TYPE{"L\"Не задан 'Тип контроллера'.\"", "Не задан 'Тип контроллера'."};
inline constexpr Message ERROR_OPTICAL_PORT_SPEEDS_P1{
    "L\"Не совпадает скорость оптических портов(1 и 2) у контроллера  <%s>.\"",
    "Не совпадает скорость оптических портов(1 и 2) у контроллера  <%s>."};

// ---- network addresses and subnets ----
inline constexpr Message ERROR_BAD_VLAN_ID_P2{"ERROR_BAD_VLAN_ID_P2",
                                              "Некорректный номер VLAN  %s  <%i>. Номер может быть от 0 до 4094."};
inline constexpr Message ERROR_NOT_UNIQUE_IP_P3{"ERROR_NOT_UNIQUE_IP_P3", "IP-адрес %s <%s>  уже используется для %s."};
inline constexpr Message ERROR_BAD_IP_P2{"ERROR_BAD_IP_P2", "Некорректный 'IP-адрес'  %s  <%s>"};
inline constexpr Message ERROR_BAD_MASK_P2{"ERROR_BAD_MASK_P2", "Некорректная 'Маска подсети'  %s  <%s>"};
inline constexpr Message ERROR_BAD_GATE_P2{"ERROR_BAD_GATE_P2", "Некорректный 'Шлюз'  %s  <%s>"};
inline constexpr Message ERROR_VLAN_SHIFT_OCTET_P2{
    "L\"Пересчет последнего октета <%d> для VLAN+100 оказался больше 254 у IP-адреса <%s>.\"",
    "Пересчет последнего октета <%d> для VLAN+100 оказался больше 254 у IP-адреса <%s>."};
inline constexpr std::string_view kNoMainSubnetIp = "Не задан 'IP-адрес' Основной подсети.";
inline constexpr std::string_view kNoReserveSubnetIp = "Не задан 'IP-адрес' РЕЗЕРВНОЙ подсети.";
inline constexpr std::string_view kSubnetsCoincide = "'IP-адрес' Основной подсети не должен совпадать с РЕЗЕРВНЫМ.";
// Network names the subnet check gives in its messages.
inline constexpr std::string_view kMainSubnetName = "Основной подсети";
inline constexpr std::string_view kReserveSubnetName = "РЕЗЕРВНОЙ подсети";

// ---- routes ----
inline constexpr Message ERROR_ROUTE_TO_ALREADY_DEFINED_P1{"ERROR_ROUTE_TO_ALREADY_DEFINED_P1",
                                                           "Маршрут до Узла  <%d>  уже описан."};

// ---- general settings ----
inline constexpr std::string_view kSettingLogPrefix = "НАСТРОЙКА:  ";
inline constexpr Message ERROR_UNKNOWN_SETTING_P1{"L\"Неизвестная настройка:  <%s>\"", "Неизвестная настройка:  <%s>"};

// ---- the configuration document ----
inline constexpr std::string_view kCheckingConfiguration = "Проверка созданной конфигурации...";
inline constexpr std::string_view kWritingConfiguration = "Запись Конфигурации в xml...";
inline constexpr std::string_view kConfigurationChecked = "Проверка конфигурации завершена.";
inline constexpr std::string_view kConfigurationWritten = "Конфигурация записана в xml.";

} // namespace pellimor::msg
