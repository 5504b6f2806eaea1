// The messages of the controller core (configurator/controller): its construction from a node row and its
// component tables. Each identifier is the message's name in the code, so that the fallback text of a message that
// cannot be formatted names it; a message that never had an identifier carries its format text in its place.
#pragma once

#include "platform/text/Format.h"

#include <string_view>

namespace pellimor::msg {

using platform::text::Message;

// ---- the node row ----
inline constexpr Message ERROR_RS485_RESERVE_NEEDS_RESERV{
    "L\" 'Резервирование по интерфейсу RS485' доступно только, если включен \\\"Признак резервирования\\\".\"",
    " 'Резервирование по интерфейсу RS485' доступно только, если включен \"Признак резервирования\"."};
inline constexpr Message ERROR_ILLEGAL_RESERV_PORT_P1{
    "ERROR_ILLEGAL_RESERV_PORT_P1", "Недопустимый 'Порт' <%s> для 'Резервирования по интерфейсу RS485'."};

// ---- settings of the program ----
inline constexpr Message WARNING_SETTING_DEFAULT_P2{
    "WARNING_SETTING_DEFAULT_P2",
    "Внимание!  Параметр \"%s\" не задан в реестре (%s):  используется значение по умолчанию."};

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

// ---- signal rows ----
inline constexpr std::string_view kNoModuleType = "Не задан 'Тип Модуля'.";
inline constexpr std::string_view kNoModuleAddress = "Не задан 'Адрес Модуля'.";
inline constexpr std::string_view kNoModuleLine = "Не задана  'Магистраль'  модуля.";
inline constexpr std::string_view kNoSignalType = "Не задан 'Тип Сигнала'.";
inline constexpr Message ERROR_WRONG_DORVIK{"ERROR_WRONG_DORVIK", "Дорвик <%s> не описанна для <%s>."};
inline constexpr std::string_view kGeneralizedListOnModule =
    "Для списка \"Обобщенных сигналов\" нельзя заполнять чтение с Модуля.";
inline constexpr Message ERROR_DEVICE_NOT_FOUND_P3{
    "ERROR_DEVICE_NOT_FOUND_P3", "Устройство с 'Адресом' <%s> отсутствует на  Магистрале <%s>,  Контроллера <%s>."};
inline constexpr Message ERROR_PORT_NOT_FOUND_P2{"ERROR_PORT_NOT_FOUND_P2",
                                                 "На Контроллере <%s> не найдена Магистраль <%s>."};
inline constexpr std::string_view kManualSignalClass =
    "Сигнал \"Ручного ведения\" может быть сформирован только как Дискрет или Аналог.";
inline constexpr Message ERROR_SIGNAL_UNKNOWN_DEVICE_CHANNEL_P2{
    "ERROR_SIGNAL_UNKNOWN_DEVICE_CHANNEL_P2", "Неизвестный идентиф. 'Канала Модуля'  <%s>  устройства %s."};

// ---- links between nodes ----
inline constexpr Message ERROR_GATE_NOT_FOUND_P1{"ERROR_GATE_NOT_FOUND_P1", "Не найден Узел-Шлюз с адресом  <%d>."};
inline constexpr std::string_view kNoLinkLine =
    "СИСТЕМНАЯ ОШИБКА!  qorController::appendAdjancedController =  Не найден интерфейс V16.";
inline constexpr Message SYSERR_CANT_CREATE_P2{"SYSERR_CANT_CREATE_P2",
                                               "СИСТЕМНАЯ ОШИБКА!  %s =  Не удалось создать %s."};

// ---- the controller's generated files (ControllerFiles.cpp) ----
inline constexpr Message ERROR_NODE_ID_NOT_FOLDER_NAME_P1{
    "ERROR_NODE_ID_NOT_FOLDER_NAME_P1",
    "'Идентификатор узла'  <%s>  не может быть именем папки проекта: файлы узла не будут записаны."};
inline constexpr Message ERROR_CONTROLLER_FILE_NAME_P1{
    "ERROR_CONTROLLER_FILE_NAME_P1", "Имя файла  <%s>  не может быть именем файла проекта: файл не будет записан."};

} // namespace pellimor::msg
