// The messages of the communication lines (configurator/lines): resolving a line's protocol, format and medium, its
// role check, its device rows and the maker's own bus. Each identifier is the message's name in the code; a message
// that never had an identifier carries its format text in its place.
#pragma once

#include "platform/text/Format.h"

namespace pellimor::msg {

using platform::text::Message;

// ---- the line base ----
inline constexpr Message ERROR_PROTOCOL_NOT_FOUND_P1{"ERROR_PROTOCOL_NOT_FOUND_P1", "Не найден 'Протокол'  <%s>."};
inline constexpr Message ERROR_FORMAT_NOT_FOUND_P1{"ERROR_FORMAT_NOT_FOUND_P1",
                                                   "Не найден 'Формат передачи данных'  <%s>."};
inline constexpr std::string_view kNetworkProtocolMissing =
    "Не задан 'Протокол' передачи данных для \"Сетевого уровня\".";
inline constexpr std::string_view kInterfaceBoardMissing = "Не задана 'Интерфейсная плата' для \"Физического уровня\".";
inline constexpr Message ERROR_BAD_MEDIUM_DEFINITION_P1{
    "ERROR_BAD_MEDIUM_DEFINITION_P1",
    " \"Физич. уровень\": 'Интерфейсная плата' <%s> не подходит для данной конфигураци Магистрали."};
inline constexpr Message ERROR_INTERFACE_CANT_HAVE_ADDRESS_OR_NUM_P2{
    "ERROR_INTERFACE_CANT_HAVE_ADDRESS_OR_NUM_P2", "Для Магистрали протокола  <%s %s>  нельзя задавать 'Адрес'."};

// ---- device rows ----
inline constexpr std::string_view kDeviceAddressMissing = "Нe задан 'Адрес' устройства.";
inline constexpr Message ERROR_DEVICE_ADDR_ALREADY_DEFINED_P2{
    "ERROR_DEVICE_ADDR_ALREADY_DEFINED_P2", "Устройство с 'Адресом' <%d> уже существует на Магистрале  <%s>."};
inline constexpr Message ERROR_CANT_PROCESS_NET_LEVEL_P1{
    "ERROR_CANT_PROCESS_NET_LEVEL_P1", "Для 'Порта контроллера'  <%s> нельзя задавать параметры \"Сетевого уровня\"."};
inline constexpr Message ERROR_CANT_PROCESS_PHYS_LEVEL_P1{
    "ERROR_CANT_PROCESS_PHYS_LEVEL_P1",
    "Для 'Порта контроллера'  <%s> нельзя задавать параметры \"Физического уровня\"."};
inline constexpr std::string_view kReserveProtocol =
    " 'Резервирование' может быть установлено только для \"Протоколов\" 'QOR Мастер', 'MODBUS Мастер', "
    "'МЭК-103 Мастер', 'SPA-Bus Мастер'.";
inline constexpr std::string_view kReserveBoard =
    " 'Резервирование' может быть установлено только для \"Интерф. платы\" 'RS485' или 'RS485-4'.";
inline constexpr std::string_view kReservePort =
    " 'Резервирование' может быть установлено только на Портах Контроллера 'C' или 'D'.";

// ---- the maker's own bus ----
inline constexpr std::string_view kBusControllerIpMissing = "Не задан 'IP-Адрес' \"Сетевого уровня\".";
inline constexpr std::string_view kInternalBalancedLink =
    "Данный тип Подстанции не поддерживает соединение внутренних Узлов по протоколу  \"QOR Балансный\"  через порты "
    "'В,C,D'.";
inline constexpr std::string_view kDeviceRetranslation = "Ретрансляция не может быть задана для Устройства.";
inline constexpr std::string_view kLineWithoutDevices = "На Магистрале не описано ни одного Устройства.";

// ---- retranslation rows of lines ----
inline constexpr Message kSecondRetranslationLine{
    "Ретр.:  %s.  Магистраль по порту <%s> узла <%s> не ретранслирует направление: оно уже ретранслируется "
    "Магистралью по порту <%s>.",
    "Ретр.:  %s.  Магистраль по порту <%s> узла <%s> не ретранслирует направление: оно уже ретранслируется "
    "Магистралью по порту <%s>."};

// ---- IEC 60870-5-101/104 lines ----
inline constexpr Message ERROR_INVALID_PROTOCOL_ROLE_P2{"ERROR_INVALID_PROTOCOL_ROLE_P2",
                                                        "Для 'Протокола'  <%s>  'Роль'  <%s>  не поддерживается."};
// The "C" of 'Cинхр' is a Latin letter: the text is matched as the workbook keeps it.
inline constexpr std::string_view kIecDeviceTimeSync = " 'Cинхр. времени' не может быть задана для Устройства.";
inline constexpr std::string_view kIecTimeSyncWithGps =
    "Нельзя принимать синхр. времени по данному протоколу т.к. в системе уже присутствует сервер NTP-GPS.";
inline constexpr std::string_view kIecMasterIpMissing =
    "Для устройства протокола МЭК-Мастер обязательно должен быть задан IP-адрес.";
inline constexpr std::string_view kIecSlavePortOnLine = "\"Порт приема\" для МЭК-Слейва задается на Магистрале.";

// ---- NTP client line ----
inline constexpr std::string_view kNtpServerMissing =
    "Не задан Адрес удаленного NTP-сервера в поле \"Прикладной уровеньдрес\".";

// ---- Modbus lines ----
inline constexpr Message kModbusDeviceNumberTaken{
    "На Магистрале MODBUS номер Устройства <%i> совпадает с номером общей Таблицы параметров.",
    "На Магистрале MODBUS номер Устройства <%i> совпадает с номером общей Таблицы параметров."};

// ---- SPA-BUS, AIST and IEC 61850 client lines, GSM modem boards ----
inline constexpr std::string_view kAistSecondDevice =
    "По Магистрале \"АИСТ-Слейв\" можно подключить только одно 'Устройство' АИСТ.";
inline constexpr std::string_view kGsmNoFreeVirtualInterface =
    "Нет свободных 'Виртуальных' интерфейсов для конфигурирования данного протокола с платой RV7-GSM.";
inline constexpr std::string_view kGsmBoardPort =
    "Плата 'RV7-GSM' может быть установленна только на Портах Контроллера 'C' или 'D'.";

} // namespace pellimor::msg
