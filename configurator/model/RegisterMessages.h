// The messages of the substation-wide registers the smaller sheets fill: connections (feeders), alarms and alarm
// classes, oscillogram signals and subnet routes. A message without an identifier carries its format text in its
// place, so that a fallback still names it.
#pragma once

#include "devices/Messages.h"

#include "platform/text/Format.h"

namespace pellimor::msg {

using platform::text::Message;

// ---- connections (the Equipments sheet) ----
inline constexpr Message kNoEquipmentId{"L\"Не задано  \\\"ID присоединения\\\".\"",
                                        "Не задано  \"ID присоединения\"."};
// The wording stands twice, once in place of the identifier and once as the text, so a change has
// to be made in both.
inline constexpr Message kNoEquipmentDispName{"L\"Не задано  \\\"Дисп. наимен. присоед.\\\".\"",
                                              "Не задано  \"Дисп. наимен. присоед.\"."};
// A dispatcher name holding a character it may not: ERROR_RZA_UNIT_ILLEGAL_CONNECTION_NAME_P1 of the devices.
inline constexpr Message ERROR_EQUIP_ID_ALREADY_USED_P1{"ERROR_EQUIP_ID_ALREADY_USED_P1",
                                                        "\"ID присоединения\"  <%s>  уже используется."};
// Takes the dispatcher name first, then the id of the connection that already uses it.
inline constexpr Message ERROR_DISP_EQUIP_NAME_ALREADY_IN_USE_P2{
    "ERROR_DISP_EQUIP_NAME_ALREADY_IN_USE_P2",
    "Данное \"Дисп. наимен. присоед.\"  <%s>  уже используется для  'ID присоед.'  <%s>."};
// The argument is the highest permitted id, and the %d needs an integer where the neighbouring
// messages take text.
inline constexpr Message ERROR_EQUIP_ID_MAX_REACHED_P1{"ERROR_EQUIP_ID_MAX_REACHED_P1",
                                                       "\"ID присоединения\" не может быть больше <%d>."};
// The connection a signal row names (the Signals sheet).
inline constexpr Message ERROR_SIGNAL_ILLEGAL_EQUIP_NAME_P2{
    "ERROR_SIGNAL_ILLEGAL_EQUIP_NAME_P2",
    "Для 'ID присоед.'  (%s)  указано неверное \"Дисп. наимен. присоединения\"  =   <%s>."};
// Takes the connection id for which no connection exists. The message above differs: there the id
// comes first and the dispatcher name that does not fit it second.
inline constexpr Message ERROR_SIGNAL_UNKNOWN_EQUIP_NAME_P1{"ERROR_SIGNAL_UNKNOWN_EQUIP_NAME_P1",
                                                            "Присоединения с \"ID\"  <%s>  не существует."};

// ---- alarms (the Alarms sheet) ----
inline constexpr Message ERROR_MAX_ALARMS_REACHED_P1{"ERROR_MAX_ALARMS_REACHED_P1",
                                                     "Нельзя описывать больше  %i  типов Тревог."};
// Says that the alarm class cell is empty; without arguments, the text cannot name the row itself.
inline constexpr Message kNoAlarmClassId{"L\"Не заполнен  \\\"Класс тревоги\\\".\"", "Не заполнен  \"Класс тревоги\"."};
// The type named in the text is the one qorConfiguration gives its placeholder operator station.
inline constexpr Message kAlarmNodeKind{"L\"Тревоги могут описываться только на контроллере типа \\\"КЛН_ВС\\\".\"",
                                        "Тревоги могут описываться только на контроллере типа \"КЛН_ВС\"."};
// Takes the alarm id. NorikAlarms::addAlarm does not raise it: it replaces the earlier row, so a
// repeated id has to be caught before that call.
inline constexpr Message ERROR_ALARM_ALREADY_DEFINED_P1{"ERROR_ALARM_ALREADY_DEFINED_P1",
                                                        "Тревога с ID  <%s>  уже писана."};
// Says that the module address is not given.
inline constexpr Message kNoAlarmModuleNum{"L\"Не задан 'Адрес Модуля'.\"", "Не задан 'Адрес Модуля'."};

// ---- alarm classes of signals ----
inline constexpr Message kAlarmClassLimitsIncomplete{
    "L\"Аналог:  Не заполненны Аварийные и/или Предупредительные \\\"Границы\\\".\"",
    "Аналог:  Не заполненны Аварийные и/или Предупредительные \"Границы\"."};
// A warning in effect: checkSignalAlarmClass reports it for a discrete signal with a class but no
// "#sound" cell, and keeps the class.
inline constexpr Message kAlarmClassWithoutSound{
    "L\"АПТС:  Для 'Класса тревоги' не заполнено поле \\\"Аварийная сигнализация\\\".\"",
    "АПТС:  Для 'Класса тревоги' не заполнено поле \"Аварийная сигнализация\"."};
// Serves two cases in checkSignalAlarmClass: a number outside the range, and a class given by name
// while the operator station is the stub. The limits 1 and 5 are written into the text, so a
// change of kMaxAlarmClasses must be repeated here.
inline constexpr Message ERROR_BAD_NO_KLNVS_ALARM_CLASS_P1{
    "ERROR_BAD_NO_KLNVS_ALARM_CLASS_P1", "Не описанный Класс тревоги может быть только числом от '1' до '5'.  <%s>"};
// Takes the class name as written in the row. It is raised when the operator station is described
// but no filed alarm has that id; without such a station the message above is used instead.
inline constexpr Message ERROR_UNKNOWN_ALARM_CLASS_P1{"ERROR_UNKNOWN_ALARM_CLASS_P1",
                                                      "АПТС:  Неизвестный класс Тревоги  <%s>."};

// ---- oscillogram signals (the Oscillograms sheet) ----
inline constexpr Message ERROR_DEVICE_HAVNT_OSCILLO_DATA_P1{"ERROR_DEVICE_HAVNT_OSCILLO_DATA_P1",
                                                            "Устройство <%s> не поставляет файлы 'Осциллограмм'."};
// Concerns discrete oscillogram signals, which the texts identify by a function number and an
// information number.
inline constexpr Message kNoOscilloFun{"L\"Не задана \\\"FUN\\\" (Номер функции) Дискретного синала осциллограммы.\"",
                                       "Не задана \"FUN\" (Номер функции) Дискретного синала осциллограммы."};
// The counterpart of the FUN message: a discrete signal needs both numbers, and each has its own
// text so that the user sees which cell is empty.
inline constexpr Message kNoOscilloInf{
    "L\"Не задана \\\"INF\\\" (Номер информации) Дискретного синала осциллограммы.\"",
    "Не задана \"INF\" (Номер информации) Дискретного синала осциллограммы."};
// Concerns analog oscillogram signals, for which the texts ask for a channel number instead of FUN
// and INF.
inline constexpr Message kNoOscilloChannel{"L\"Не задан \\\"Номер канала\\\" Аналогово сигнала осциллограммы.\"",
                                           "Не задан \"Номер канала\" Аналогово сигнала осциллограммы."};
// The second cell asked of an analog signal, its units of measurement; the discrete texts have no
// equivalent.
inline constexpr Message kNoOscilloUnits{"L\"Не заданы \\\"Ед. измерения\\\" Аналогово сигнала осциллограммы.\"",
                                         "Не заданы \"Ед. измерения\" Аналогово сигнала осциллограммы."};
// The type decides which of the four texts above can apply, the FUN and INF pair or the channel
// and units pair.
inline constexpr Message kNoOscilloSignalType{"L\"Не задан 'Тип Сигнала'.\"", "Не задан 'Тип Сигнала'."};
// Asks for the signal's name in the oscillogram; unlike the four cell messages above, the text is
// not tied to discrete or analog signals.
inline constexpr Message kNoOscilloSignalName{"L\"Не задано \\\"Наименование сигнала для осциллограммы\\\".\"",
                                              "Не задано \"Наименование сигнала для осциллограммы\"."};

// ---- subnet routes (the ConfigRoutes sheet) ----
inline constexpr Message kRouteSubnetUnreadable{"L\"Ошибка обработки 'IP адреса' и 'Маски'.\"",
                                                "Ошибка обработки 'IP адреса' и 'Маски'."};
// The argument is the result of laying the mask over the address, which shows the user the subnet
// address that would fit. For example, a last byte of 5 under a mask byte of 0 gives 0, so the two
// do not agree.
inline constexpr Message ERROR_CONFIG_ROUTES_BAD_SUBNET_IP_AND_MASK_P1{
    "ERROR_CONFIG_ROUTES_BAD_SUBNET_IP_AND_MASK_P1",
    "\"IP адрес\" и \"Маска\" подсети не соответствуют друг другу.  Результат наложения =  <%s>"};
// A route without its subnet address or mask would otherwise be dropped without a word.
inline constexpr Message kRouteNoSubnetIp{"L\"Не задан 'IP адрес' подсети.\"", "Не задан 'IP адрес' подсети."};
// Kept apart from the missing address so that the user learns which of the two cells to fill.
inline constexpr Message kRouteNoSubnetMask{"L\"Не задана 'Маска' подсети.\"", "Не задана 'Маска' подсети."};

} // namespace pellimor::msg
