// The messages of the component catalogue and the task-table encoder (configurator/catalogue). Each identifier is
// the message's name in the code, so that the fallback text of a message that cannot be formatted names it; the
// few messages that never had an identifier carry their format text, written as a wide literal, in its place.
// Texts stay exactly as users know them, typos and Latin letters inside Russian words included.
#pragma once

#include "platform/text/Format.h"

#include <string_view>

namespace pellimor::msg {

using platform::text::Message;

// ---- locating and loading the catalogue ----

inline constexpr std::string_view kNotInstalled = "Не установлен дистрибутив \"Велирон\".";
// The figure after _P in an identifier is the number of values its text takes, in the order of the
// placeholders. Keep the two in step, and the calls with them, when a text changes. This message
// is for a parameter library that was not found; the next one is for a library that could not be
// opened.
inline constexpr Message SYS_CRITICAL_CORRUPED_VELIRON_P1{
    "SYS_CRITICAL_CORRUPED_VELIRON_P1",
    "Дистрибутив \"Велирон\" поврежден!!! Не найдена библиотека параметров 'QOR Конфигуратора' = <%s>."};
inline constexpr Message SYS_CRITICAL_BLOCKED_VELIRON_P1{
    "SYS_CRITICAL_BLOCKED_VELIRON_P1",
    "Дистрибутив \"Велирон\" поврежден!!! Ошибка открытия библиотеки параметров 'QOR Конфигуратора' = <%s>."};
// A title, not a format: it takes no values, like the other plain string_view constants here.
inline constexpr std::string_view kLoadErrorTitle = "Ошибка загрузки";

// Takes the component's name, then the folder. The text adds ".xml" itself, so the name goes in
// without an extension: "abc.xml" would read as "abc.xml.xml".
inline constexpr Message ERROR_COMPONENT_FILE_MISSING_P2{
    "L\"Файл описания компонента <%s.xml> отсутствует в папке <%s>.\"",
    "Файл описания компонента <%s.xml> отсутствует в папке <%s>."};
inline constexpr std::string_view kComponentFileMissingTitle = "Файл описания компонента отсутствует";
// The identifier repeats the literal as source text, so its line breaks are escaped twice and show
// as \n, while the format holds real line breaks. The second value stands after a blank line and
// gives the detail of the error.
inline constexpr Message ERROR_COMPONENT_FILE_BROKEN_P2{"L\"Ошибочный файл описания компонента <%s>. \\n\\n<%s>\"",
                                                        "Ошибочный файл описания компонента <%s>. \n\n<%s>"};
// The same text for a case without detail: one value, and no blank line after it.
inline constexpr Message ERROR_COMPONENT_FILE_BROKEN_P1{"L\"Ошибочный файл описания компонента <%s>.\"",
                                                        "Ошибочный файл описания компонента <%s>."};
inline constexpr std::string_view kComponentFileBrokenTitle = "Ошибка загрузки описания компонента";

// The place is fixed in the text, so the only value is the component's caption. The next message
// takes the place as its first value and the component's name as its second.
inline constexpr Message SYSERR_QORTASKS_COMP_CAPT_ALREADY_DEFINED_P1{
    "SYSERR_QORTASKS_COMP_CAPT_ALREADY_DEFINED_P1",
    "taskmoduleQOR.xml:   Компонент с заголовоком <%s> уже существует."};
inline constexpr Message SYSERR_COMPONENT_ALREADY_DEFINED_P2{
    "SYSERR_COMPONENT_ALREADY_DEFINED_P2", "СИСТЕМНАЯ ОШИБКА!   %s = Компонент с именем <%s> уже существует."};

// ---- components, versions, tables, dictionaries, device classes ----

inline constexpr Message SYSERR_COMPONENT_NOT_FOUND_P2{
    "SYSERR_COMPONENT_NOT_FOUND_P2",
    "СИСТЕМНАЯ ОШИБКА!   %s = Не найдено/отсутствует описание Компонента с именем <%s>."};
// parseTaskVersions logs this and returns before touching the list, so the versions read earlier
// stay as they are.
inline constexpr Message SYSERR_COMPONENT_VERSIONS_ALREDY_PARSED_P2{
    "SYSERR_COMPONENT_VERSIONS_ALREDY_PARSED_P2",
    "СИСТЕМНАЯ ОШИБКА!   %s = Версии Компонента <%s> уже проинициализированны."};
// Logged on its own, as a second entry after the error it belongs to.
inline constexpr std::string_view kOldDistributionHint =
    "Возможно у Вас установленна старая версия дистрибутива \"Велирон\".";
// Takes the place, the dictionary's number as an integer, its name, and the text that was looked
// up. For a dictionary the base description lacks, the number and name come from the shared empty
// GDictonary, not from the request.
inline constexpr Message SYSERR_VALUE_NOT_FOUND_IN_DIC_P4{
    "SYSERR_VALUE_NOT_FOUND_IN_DIC_P4",
    "СИСТЕМНАЯ ОШИБКА!   %s = В Cправочнике [%i, %s] не найден параметр с именем <%s>."};
// The integer stands between two texts: place, version, component. Swapping the last two would
// give a text to %i.
inline constexpr Message SYSERR_COMP_VERSION_NOT_FOUND_P3{
    "SYSERR_COMP_VERSION_NOT_FOUND_P3", "СИСТЕМНАЯ ОШИБКА!   %s = Не найдена/отсутствует версия <%i> Компонента <%s>."};
// Starts with the component, as its place is fixed in the text. The version follows as an integer,
// then the name from hardwareName. Adjacent literals are joined with nothing between them, so the
// space ending the first one separates the words.
inline constexpr Message SYSERR_UNSUPPORTED_COMP_VERSION_P3{
    "SYSERR_UNSUPPORTED_COMP_VERSION_P3",
    "СИСТЕМНАЯ ОШИБКА!   system.xml, users.xml = Компонент <%s> версии <%i> не доступен для данного Типа "
    "устроства <%s>."};
// Goes from the whole to the part: place, component, table.
// SYSERR_COMPONENT_TABLE_FIELD_NOT_FOUND_P4 keeps this order and adds the field at the end.
inline constexpr Message SYSERR_COMPONENT_TABLE_NOT_FOUND_P3{
    "SYSERR_COMPONENT_TABLE_NOT_FOUND_P3",
    "СИСТЕМНАЯ ОШИБКА!   %s = в описании Компонента <%s> не найдена/отсутствует Таблица <%s>."};
// obtainTableFields logs this when even the version marked current brings no tables; a component
// whose versions were never read gets SYSERR_COMPONENT_NOT_FOUND_P2 instead.
inline constexpr Message SYSERR_COMP_NOT_INITIALIZED_P2{
    "SYSERR_COMP_NOT_INITIALIZED_P2", "СИСТЕМНАЯ ОШИБКА!   %s = Комонент <%s> не проинициализирован."};
// For a component whose name has an ID but whose ID has no device class; the second value is that
// integer ID, not a name. An unknown name gives SYSERR_COMPONENT_NOT_FOUND_P2.
inline constexpr Message SYSERR_COMPONENT_BY_ID_NOT_FOUND_P2{"SYSERR_COMPONENT_BY_ID_NOT_FOUND_P2",
                                                             "СИСТЕМНАЯ ОШИБКА!   %s = Не найден Компонент с ID <%i>."};

// ---- system.xml ----

inline constexpr Message INFO_COMPONENT_REPLACED_P1{"L\"Компонент замещен:   %s\"", "Компонент замещен:   %s"};
// The version comes before the component here, while SYSERR_USE_VERSION_LOOP_P2 takes the
// component first and then the version.
inline constexpr Message SYSERR_USERS_XML_COMPONENT_NOT_FOUND_P2{"SYSERR_USERS_XML_COMPONENT_NOT_FOUND_P2",
                                                                 "user.xml:  Не найдена версия <%i> Компонента <%s>."};
// A use_version chain that comes back to a version it has read already: the chain stops there.
inline constexpr Message SYSERR_USE_VERSION_LOOP_P2{
    "SYSERR_USE_VERSION_LOOP_P2",
    "system.xml:  Цепочка 'use_version' Компонента <%s> повторно ссылается на версию <%i>; чтение версий "
    "прекращено."};
inline constexpr std::string_view kNoConfiguratorData =
    "system.xml:  Не найдены 'Описания таблиц и компонентов \"QOR Конфигуратора\"'.";
inline constexpr Message SYSWARNING_DEFINE_NOT_FOUND_P1{"SYSWARNING_DEFINE_NOT_FOUND_P1",
                                                        "Внимание!!!  system.xml:  Не найден Define = %s."};
// Ends in two spaces, so that whatever is appended stands apart from the colon.
inline constexpr std::string_view kBadFilePrefix = "Некорректный файл:  ";
inline constexpr Message ERROR_DEVICES_XLS_FIELD2_NOT_SET_P1{"ERROR_DEVICES_XLS_FIELD2_NOT_SET_P1",
                                                             "Не заполненно поле  '%s'."};

// ---- task-table writer ----

inline constexpr Message SYSERR_NO_ACTIVE_COMPONENT_P1{"SYSERR_NO_ACTIVE_COMPONENT_P1",
                                                       "СИСТЕМНАЯ ОШИБКА!   %s = Не активирован Компонент для записи."};
// All four values are texts: place, component, table, field. A wrong order would still format, but
// would blame the wrong element.
inline constexpr Message SYSERR_COMPONENT_TABLE_FIELD_NOT_FOUND_P4{
    "SYSERR_COMPONENT_TABLE_FIELD_NOT_FOUND_P4",
    "СИСТЕМНАЯ ОШИБКА!   %s = В Компонентe <%s> в Таблице <%s> отсутствует Поле <%s>."};

// ---- devices.xml ----

inline constexpr Message SYSERR_DEVICE_ALREADY_DEFINED_P1{
    "SYSERR_DEVICE_ALREADY_DEFINED_P1", "ОШИБКА!!!  <devices.xml>   Устройство  \"%s\"  уже описано."};
// The SYSERR_DEVICE_ messages of this section all take the device's name first. Here the
// parameter's name and its value follow.
inline constexpr Message SYSERR_DEVICE_SIGNAL_BAD_EXTRA_PARAM_P3{
    "SYSERR_DEVICE_SIGNAL_BAD_EXTRA_PARAM_P3",
    "ОШИБКА!!!  <devices.xml>   Устройство \"%s\":  доп. параметр '%s'  =  %s."};
inline constexpr Message SYSERR_DEVICE_UNKNOWN_SIGNAL_TYPE_P2{
    "SYSERR_DEVICE_UNKNOWN_SIGNAL_TYPE_P2",
    "ОШИБКА!!!  <devices.xml>   Устройство \"%s\":  Неизвестный тип сигнала  =  \"%s\"."};
// The third value is the repeated signal ID; the last two fill the brackets that say where it is
// used.
inline constexpr Message SYSERR_DEVICE_DUBLICATE_SIGNAL_ID_P5{
    "SYSERR_DEVICE_DUBLICATE_SIGNAL_ID_P5",
    "ОШИБКА!!!  <devices.xml>   Устройство \"%s\":  [%s]  ID-сигнала  <%s>  повторно используется в  [%s, %s]."};
// The signal's number goes into a %s, so it is passed as text. The forbidden symbol comes last.
inline constexpr Message SYSERR_DEVICE_ILLIGAL_ID_SYMBOL_P5{
    "SYSERR_DEVICE_ILLIGAL_ID_SYMBOL_P5",
    "ОШИБКА!!!  <devices.xml>   Устройство \"%s\":  [%s]  ID-сигнала  <%s>  с Номером  <%s>  не должен содержать "
    "символ  =  \"%s\"."};
inline constexpr Message SYSERR_DEVICE_SPA_BUS_PARAMS_P4{
    "SYSERR_DEVICE_SPA_BUS_PARAMS_P4",
    "ОШИБКА!!!  <devices.xml>   Устройство \"%s\":  [%s]  Не задан(о)  <%s>  для  <%s>."};
// What appendParamPair logs when its prepared format cannot be completed.
inline constexpr std::string_view kParamPairFormatFailure = "logMsg.w_str()";
inline constexpr Message SYSERR_DEVICE_NO_SPA_BUS_EVENT_PARAM_P3{
    "SYSERR_DEVICE_NO_SPA_BUS_EVENT_PARAM_P3",
    "ОШИБКА!!!  <devices.xml>   Устройство \"%s\":  [%s]  Для 'Event' не задан параметр  <%s>."};
// The field's name is part of the text, so only its value is passed, at the end. The next message
// serves other fields and takes the field's name before the value.
inline constexpr Message SYSERR_DEVICE_SIGNAL_BAD_DISCRT_01_VALS_P4{
    "SYSERR_DEVICE_SIGNAL_BAD_DISCRT_01_VALS_P4",
    "ОШИБКА!!!  <devices.xml>   Устройство \"%s\":  [%s, %s]  Некорректное значение поля 'values_of_01'  =  %s."};
inline constexpr Message SYSERR_DEVICE_SIGNAL_BAD_FIELD_VALUE_P5{
    "SYSERR_DEVICE_SIGNAL_BAD_FIELD_VALUE_P5",
    "ОШИБКА!!!  <devices.xml>   Устройство \"%s\":  [%s, %s]  Некорректное значение поля '%s'  =  %s."};
inline constexpr Message SYSERR_DEVICE_SIGNAL_COUNT_NOT_SET_P3{
    "SYSERR_DEVICE_SIGNAL_COUNT_NOT_SET_P3",
    "ОШИБКА!!!  <devices.xml>   Устройство \"%s\":  [%s, %s]  Необходимо заполнить поле 'count'."};
inline constexpr Message SYSERR_DEVICE_SIGNAL_NO_FROM_COUNT_NOT_SET_P3{
    "SYSERR_DEVICE_SIGNAL_NO_FROM_COUNT_NOT_SET_P3",
    "ОШИБКА!!!  <devices.xml>   Устройство \"%s\":  [%s, %s]  Необходимо заполнить поле 'No_from_count'."};
// No_from_count goes before count: 9 and 8 read as "(9) may not be greater than (8)". Swapped
// values would still format, but state the opposite.
inline constexpr Message SYSERR_DEVICE_SIGNAL_BAD_NO_FROM_COUNT_P5{
    "SYSERR_DEVICE_SIGNAL_BAD_NO_FROM_COUNT_P5",
    "ОШИБКА!!!  <devices.xml>   Устройство \"%s\":  [%s, %s]  Значение 'No_from_count' (%s)  не может быть больше  "
    "'count' (%s)."};
inline constexpr Message SYSERR_DEVICE_DUBLICATE_SIGNAL_NUMS_P4{
    "SYSERR_DEVICE_DUBLICATE_SIGNAL_NUMS_P4",
    "ОШИБКА!!!  <devices.xml>   Устройство \"%s\":  [%s]  Номер сигнала  <%s>  уже используется  =  \"%s\"."};
inline constexpr Message SYSERR_DEVICE_SIGNAL_NAME_NOT_SET_P3{
    "SYSERR_DEVICE_SIGNAL_NAME_NOT_SET_P3",
    "ОШИБКА!!!  <devices.xml>   Устройство \"%s\":  [%s]  Не задан номер сигнала ('No')  =  \"%s\"."};
// The limit is the only integer, a %d between texts: for number 12 and limit 10 the values are the
// device, the bracketed text, "12", 10 and the closing text.
inline constexpr Message SYSERR_DEVICE_MAX_SIGNAL_NUM_REACHED_P5{
    "SYSERR_DEVICE_MAX_SIGNAL_NUM_REACHED_P5",
    "ОШИБКА!!!  <devices.xml>   Устройство \"%s\":  [%s]  Номер сигнала (No)  <%s>  не может быть больше %d  =  %s."};
// Concerns a conversion table, not a device, so its only value is the table's name.
inline constexpr Message SYSERR_TABLE_ALREADY_DEFINED_P1{
    "SYSERR_TABLE_ALREADY_DEFINED_P1", "ОШИБКА!!!  <devices.xml>   Таблица пересчета  \"%s\"  уже описана."};

// ---- workbook device rows (Devices and Client61850 sheets) ----

inline constexpr std::string_view kDeviceNameNotSet = "Не задано \"Имя устройства\".";
// Forbids redefining a device, whereas the next message says that the name is already described.
inline constexpr Message ERROR_DEVICE_CANT_BE_REDEFINED_P1{"ERROR_DEVICE_CANT_BE_REDEFINED_P1",
                                                           "Устройство c именем  <%s>  переопределять нельзя."};
inline constexpr Message ERROR_DEVICES_XML_DEVICE_ALR_EXIST_P1{"ERROR_DEVICES_XML_DEVICE_ALR_EXIST_P1",
                                                               "Устройство с именем  <%s>  уже описано."};
inline constexpr Message ERROR_DEVICES_XLS_FIELD_NOT_SET_P1{"ERROR_DEVICES_XLS_FIELD_NOT_SET_P1",
                                                            "Не задан параметр:  %s"};
inline constexpr std::string_view kSignalNameNotSet = "Не задано \"Имя\" сигнала.";
inline constexpr Message ERROR_DEVICES_XLS_SIGNAL_NAME_ALR_USED_P1{"ERROR_DEVICES_XLS_SIGNAL_NAME_ALR_USED_P1",
                                                                   "Cигнал c \"Именем\"  <%s>  уже описан."};

// Takes only the type, while SYSERR_DEVICE_UNKNOWN_SIGNAL_TYPE_P2 names the device before it.
inline constexpr Message ERROR_SIGNAL_UNKNOWN_TYPE_P1{"ERROR_SIGNAL_UNKNOWN_TYPE_P1",
                                                      "Неизвестный 'Тип Сигнала' <%s>."};
inline constexpr Message ERROR_DEVICES_XLS_ILLIGAL_ID_SYMBOL_P1{
    "ERROR_DEVICES_XLS_ILLIGAL_ID_SYMBOL_P1", "\"Имя\" сигнала не должно содержать символ  =  \"%s\"."};
inline constexpr std::string_view kEventParamNoDiffers = "\"Номер параметра\" сигнала отличается от уже указанного.";
inline constexpr std::string_view kParamNoNotSet = "Не задан \"Номер параметра\" сигнала.";
inline constexpr std::string_view kSpaGeneralPollAlreadySet =
    "SPA-BUS:  \"Общий опрос\" для данного события уже описан.";
// One text covers two causes, a missing general poll flag and a wrong data type, so it does not
// tell which applied.
inline constexpr std::string_view kSpaNoGeneralPollFlag =
    "SPA-BUS:  Не установлен флаг \"Общий опрос\" или неправильный \"Тип данных\".";
// Named like the formatted messages, but a plain text without values.
inline constexpr std::string_view ERROR_DEVICES_XLS_SPA_BAD_EVENT_CHANNEL =
    "SPA-BUS:  Для 'Cобытия' уже задан другой \"Канал\".";
inline constexpr Message ERROR_DEVICES_XLS_SPA_FIELD_NOT_SET_P1{"ERROR_DEVICES_XLS_SPA_FIELD_NOT_SET_P1",
                                                                "SPA-BUS:  Не заполненно поле  %s."};
inline constexpr Message ERROR_DEVICES_XLS_BAD_VALUES_OF_01_P1{"ERROR_DEVICES_XLS_BAD_VALUES_OF_01_P1",
                                                               "Некорректное значение поля 'values_of_01'  =  %s."};
// Takes the field's name, then its value; the message above has the name values_of_01 built in and
// takes the value alone.
inline constexpr Message ERROR_DEVICES_XLS_BAD_FIELD_VALUE_P2{"ERROR_DEVICES_XLS_BAD_FIELD_VALUE_P2",
                                                              "Некорректное значение поля '%s'  =  %s."};
// Go by the text, not the identifier: the first field may not be greater than the second. The
// values are two pairs of name and value, so 'A' (9) and 'B' (8) is the order for an A that
// exceeds B.
inline constexpr Message ERROR_DEVICES_XLS_F1_MUS_BE_MORE_F2_P4{
    "ERROR_DEVICES_XLS_F1_MUS_BE_MORE_F2_P4", "Значение поля '%s' (%s)  не может быть больше  '%s' (%s)."};
// The field's name and value are texts, the bounds integers, lower first: 'A', "12", 1, 10 reads
// as A (12) may be from 1 to 10.
inline constexpr Message ERROR_DEVICES_XLS_FIELD_OUT_OF_RANGE_P4{"ERROR_DEVICES_XLS_FIELD_OUT_OF_RANGE_P4",
                                                                 "Значение поля '%s' (%s)  может быть от %i до %i."};
inline constexpr Message ERROR_DEVICES_XLS_PARAM_NO_ALR_USED_P1{"ERROR_DEVICES_XLS_PARAM_NO_ALR_USED_P1",
                                                                "\"Номер параметра\"  <%s>  уже используется."};
// The limit is passed as text here, unlike the %d of SYSERR_DEVICE_MAX_SIGNAL_NUM_REACHED_P5.
inline constexpr Message ERROR_DEVICES_XLS_SPA_MAX_PARAM_NO_REACHED_P1{
    "ERROR_DEVICES_XLS_SPA_MAX_PARAM_NO_REACHED_P1", "SPA-BUS:  \"Номер параметра\" не должен быть больше =  %s."};

// ---- device types and their settings ----

inline constexpr std::string_view kPresetFieldEmpty = "Field is empty";
inline constexpr std::string_view kPresetValueEmpty = "value is empty";
// The function, 'qorDevices' and the field are named inside the literal, where the compiler cannot
// check them: renaming any of them means changing this text by hand. The only value is the
// module's type.
inline constexpr Message SYSERR_DEVICE_NO_CUSTOM_TASK_P1{
    "SYSERR_DEVICE_NO_CUSTOM_TASK_P1",
    "ОШИБКА В Программе!!!  cfgEncoder::applySettingsData:  Для модуля типа '%s' в 'qorDevices' не задано поле "
    "\"Core::CustomMBUS_Task\"."};
inline constexpr std::string_view kSpaGeneralPollParamsNotSet = "Не заполнены параметры \"Общего опроса\"";
// Rejects one data type, 'E', for a general poll; the message above is for poll parameters that
// were left empty.
inline constexpr std::string_view kSpaGeneralPollTypeE =
    "SPA-BUS:  Для \"Общего опроса\" 'Тип данных' не может быть = 'E'.";

} // namespace pellimor::msg
