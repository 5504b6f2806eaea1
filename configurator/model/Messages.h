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
// Plain text without a placeholder is kept as a string_view: there is nothing to format, so no
// fallback identifier is needed. Text that gains an argument has to become a Message.
inline constexpr std::string_view kNoProjectPath = "СИСТЕМНАЯ ОШИБКА!  Не задан путь к Проекту.";
inline constexpr std::string_view kProjectQuestionTitle = "Предупреждение";
// The question: the prefix, the path in double quotes, the suffix.
inline constexpr std::string_view kProjectQuestionPrefix = "Указанную папку проекта ";
// The leading space separates the sentence from the closing quote of the path, and the line break
// puts the question on a row of its own. For the folder D:\PS1 the parts join to: Указанную папку
// проекта "D:\PS1" невозможно создать., then Продолжить ? below it.
inline constexpr std::string_view kProjectQuestionSuffix = " невозможно создать.\nПродолжить ?";
// The number after _P in an identifier is the count of arguments the text takes: this one takes
// the folder alone, its P2 form the folder and then the reason. Adding or dropping a placeholder
// means changing the name and the callers together.
inline constexpr Message SYSERR_CANT_CREATE_TEMPALTE_PATH_P1{
    "SYSERR_CANT_CREATE_TEMPALTE_PATH_P1", "СИСТЕМНАЯ ОШИБКА!  Невозможно создать путь к Шаблону = <%s>"};
// The template folder cannot be had (the folder, the system's reason): the run stops.
inline constexpr Message SYSERR_CANT_CREATE_TEMPALTE_PATH_P2{
    "SYSERR_CANT_CREATE_TEMPALTE_PATH_P2", "СИСТЕМНАЯ ОШИБКА!  Невозможно создать путь к Шаблону = <%s>:  %s"};

// ---- node rows ----
inline constexpr Message ERROR_NO_NODE_ID{"L\"Не задан 'Идентификатор узла'.\"", "Не задан 'Идентификатор узла'."};
// A node is told apart by two keys, its identifier and its network address, and each has its own
// message for a repeat. This one prints the identifier as text, the address message an integer.
inline constexpr Message ERROR_CONTROLLER_NAME_ALREADY_EXIST_P1{
    "ERROR_CONTROLLER_NAME_ALREADY_EXIST_P1", "Контроллер с 'Идентификатором узла'  <%s> уже существует."};
inline constexpr Message ERROR_NO_NET_ADDRESS{"L\"Не задан 'Сетевой Адрес'.\"", "Не задан 'Сетевой Адрес'."};
// Addresses have to differ because signal numbers are derived from them. Link signals start at
// 1050 * address + 10 * module - 1010, so address 3 with module 2 gives 2160, and a second node
// with address 3 would produce the same numbers.
inline constexpr Message ERROR_CONTROLLER_ADDRESS_ALREADY_EXIST_P1{
    "ERROR_CONTROLLER_ADDRESS_ALREADY_EXIST_P1", "Контроллер с 'Сетевым Адресом' <%i> уже существует."};
// Here the number itself is refused, whether or not another node uses it, which is why the text
// asks for a different address instead of naming a conflict.
inline constexpr Message ERROR_CONTROLLER_ADDRESS_RESERVED_P1{
    "ERROR_CONTROLLER_ADDRESS_RESERVED_P1",
    "Контроллер с 'Сетевым Адресом' <%i> зарезервирован. Выберите другой адрес."};
// The rejected address comes first, the limit second. The limit is an argument, so changing it
// needs no change of text: 70 against a limit of 60 reads as Узла <70> не может быть больше 60.
inline constexpr Message ERROR_CONTROLLER_MAX_ADDRESS_REACHED_P2{"ERROR_CONTROLLER_MAX_ADDRESS_REACHED_P2",
                                                                 " 'Сетевой Адрес' Узла <%i> не может быть больше %i."};
// A network address below 1 would give the node a signal block below the first global number.
inline constexpr Message ERROR_CONTROLLER_MIN_ADDRESS_P2{"ERROR_CONTROLLER_MIN_ADDRESS_P2",
                                                         " 'Сетевой Адрес' Узла <%i> не может быть меньше %i."};
// Meant for a type that is filled in but not recognised, so the value is shown. A type left empty
// has the next message, which has no value to show.
inline constexpr Message ERROR_CONTROLLER_UNKNOWN_TYPE_P1{"ERROR_CONTROLLER_UNKNOWN_TYPE_P1",
                                                          "Неизвестный 'Тип контроллера'  <%s>."};
inline constexpr Message ERROR_NO_CONTROLLER_TYPE{"L\"Не задан 'Тип контроллера'.\"", "Не задан 'Тип контроллера'."};
// The port numbers 1 and 2 are fixed words of the text; the controller is the single argument.
inline constexpr Message ERROR_OPTICAL_PORT_SPEEDS_P1{
    "L\"Не совпадает скорость оптических портов(1 и 2) у контроллера  <%s>.\"",
    "Не совпадает скорость оптических портов(1 и 2) у контроллера  <%s>."};

// A row names a node the model does not have (the Signals sheet, and the readers of the sheets that name nodes).
inline constexpr Message ERROR_CONTROLLER_NAME_NOT_FOUND_P1{"ERROR_CONTROLLER_NAME_NOT_FOUND_P1",
                                                            "Не найден контроллер с 'Идентификатором узла'  <%s>."};

// ---- network addresses and subnets ----
inline constexpr Message ERROR_BAD_VLAN_ID_P2{"ERROR_BAD_VLAN_ID_P2",
                                              "Некорректный номер VLAN  %s  <%i>. Номер может быть от 0 до 4094."};
// Arguments are the name of the network, the address, and whoever already uses it. All three are
// strings, so a wrong order still formats and only the sentence becomes false.
inline constexpr Message ERROR_NOT_UNIQUE_IP_P3{"ERROR_NOT_UNIQUE_IP_P3", "IP-адрес %s <%s>  уже используется для %s."};
// The address, mask and gateway messages share one argument order, the network's name and then the
// rejected text, so one check can report all three in the same way.
inline constexpr Message ERROR_BAD_IP_P2{"ERROR_BAD_IP_P2", "Некорректный 'IP-адрес'  %s  <%s>"};
inline constexpr Message ERROR_BAD_MASK_P2{"ERROR_BAD_MASK_P2", "Некорректная 'Маска подсети'  %s  <%s>"};
inline constexpr Message ERROR_BAD_GATE_P2{"ERROR_BAD_GATE_P2", "Некорректный 'Шлюз'  %s  <%s>"};
// The octet is an integer and comes before the address text. The bound 254 is written into the
// sentence, unlike the node address limits, so a check with another bound needs this text changed
// too.
inline constexpr Message ERROR_VLAN_SHIFT_OCTET_P2{
    "L\"Пересчет последнего октета <%d> для VLAN+100 оказался больше 254 у IP-адреса <%s>.\"",
    "Пересчет последнего октета <%d> для VLAN+100 оказался больше 254 у IP-адреса <%s>."};
// The main and the reserve subnet each have their own text for a missing address, and a third
// covers the two being equal. The subnet names are spelled out here and not taken from the name
// constants below, so a renaming has to touch both places.
inline constexpr std::string_view kNoMainSubnetIp = "Не задан 'IP-адрес' Основной подсети.";
inline constexpr std::string_view kNoReserveSubnetIp = "Не задан 'IP-адрес' РЕЗЕРВНОЙ подсети.";
inline constexpr std::string_view kSubnetsCoincide = "'IP-адрес' Основной подсети не должен совпадать с РЕЗЕРВНЫМ.";
// Network names the subnet check gives in its messages.
inline constexpr std::string_view kMainSubnetName = "Основной подсети";
// Both names stand in the genitive because they follow a noun inside other messages: with
// ERROR_BAD_MASK_P2 the text becomes Некорректная 'Маска подсети'  РЕЗЕРВНОЙ подсети, followed by
// the value.
inline constexpr std::string_view kReserveSubnetName = "РЕЗЕРВНОЙ подсети";

// ---- routes ----
inline constexpr Message ERROR_ROUTE_TO_ALREADY_DEFINED_P1{"ERROR_ROUTE_TO_ALREADY_DEFINED_P1",
                                                           "Маршрут до Узла  <%d>  уже описан."};

// ---- the signal registry ----
inline constexpr std::string_view kNoSignalGlobalNumber = "Не задан 'Глобальный Номер Сигнала'.";
// The number is passed as text here, while the two limit messages below take integers. A caller
// that reports both has to supply the right form to each.
inline constexpr Message ERROR_SIGNAL_GLOBAL_NUMBER_ALREADY_EXIST_P1{
    "ERROR_SIGNAL_GLOBAL_NUMBER_ALREADY_EXIST_P1", "Сигнал с 'Глобальным Номером' <%s> уже существует."};
// Order is the rejected number, then the largest one allowed; both are integers, so swapping them
// would go unnoticed and reverse the meaning.
inline constexpr Message ERROR_SIGNAL_MAX_GLOBAL_NUMBER_REACHED_P2{
    "ERROR_SIGNAL_MAX_GLOBAL_NUMBER_REACHED_P2", " 'Глобальный Номер' сигнала <%i> не может быть больше <%i>."};
// A number below 1 would put the signal's runtime block onto the fixed numbers below 100041 (sound acknowledgement,
// posters, alarm classes, feeders) or onto the node blocks.
inline constexpr Message ERROR_SIGNAL_MIN_GLOBAL_NUMBER_P2{
    "ERROR_SIGNAL_MIN_GLOBAL_NUMBER_P2", " 'Глобальный Номер' сигнала <%i> не может быть меньше <%i>."};
inline constexpr std::string_view kNoSignalName = "Не задано 'Наименование сигнала'.";
// What must not repeat is the name together with the equipment id. The last argument is the global
// number of the signal that already holds the pair, so the user can find it.
inline constexpr Message ERROR_SIGNAL_EQUIP_ID_ALREADY_USED_P3{
    "ERROR_SIGNAL_EQUIP_ID_ALREADY_USED_P3",
    " 'Наим. сигнала'  <%s>  для  \"ID присоед.\"  <%s>  уже использовано в  <%i>  сигнале."};
// Used for a repeated name when the equipment id is empty: the text says so in words instead of
// showing empty brackets, and the id drops out of the arguments.
inline constexpr Message ERROR_SIGNAL_EMPTY_EQUIP_ID_NAME_ALREADY_SET_P2{
    "ERROR_SIGNAL_EMPTY_EQUIP_ID_NAME_ALREADY_SET_P2",
    " 'Наим. сигнала'  <%s>  (c пустым 'ID присоед.') уже используется в  <%i>  сигнале."};
// One text covers missing alarm limits, missing warning limits or both; it does not tell the user
// which of them is absent.
inline constexpr std::string_view kAnalogLimitsIncomplete =
    "Аналог:  Не заполненны Аварийные и/или Предупредительные \"Границы\".";
inline constexpr std::string_view kAnalogNoAlarmClass = "Аналог:  Не задан \"Класс тревоги\".";
// This and the next text are worded as system errors: they concern the "исходный" channel and
// number of a signal, not a cell the user is simply asked to fill, as in the missing global number
// message above.
inline constexpr std::string_view kNoSourceChannel =
    "СИСТЕМНАЯ ОШИБКА!!!  Не задан \"исходный\" 'Канал модуля' сигнала.";
inline constexpr std::string_view kNoSourceGlobalNumber =
    "СИСТЕМНАЯ ОШИБКА!!!  Не задан \"исходный\" 'Глобальный Номер' сигнала.";
// The first and last arguments are glued to the sentence without spaces, so an empty string leaves
// no gap. With the two "DP" parts below, channel 5 and signal 1200 it reads: Уточняющий тип "DP":
// Канал модуля <5> уже используется в сигнале № <1200> в качестве канала для "DP".
inline constexpr Message ERROR_INPUT_MODULE_CHANNEL_ALREDY_USED_P4{
    "ERROR_INPUT_MODULE_CHANNEL_ALREDY_USED_P4", "%sКанал модуля <%s> уже используется в сигнале № <%d>%s."};
// The two spaces at the end are needed, because the message puts its next word directly after this
// part.
inline constexpr std::string_view kDoublePointPrefix = "Уточняющий тип \"DP\":  ";
// Starts with a space and has no full stop, since it lands between the signal number and the stop
// that ends the message.
inline constexpr std::string_view kDoublePointSuffix = " в качестве канала для \"DP\"";

// ---- general settings ----
inline constexpr std::string_view kSettingLogPrefix = "НАСТРОЙКА:  ";
inline constexpr Message ERROR_UNKNOWN_SETTING_P1{"L\"Неизвестная настройка:  <%s>\"", "Неизвестная настройка:  <%s>"};

// ---- the configuration document ----
inline constexpr std::string_view kCheckingConfiguration = "Проверка созданной конфигурации...";
// Progress texts come in pairs: those that announce a step end in three dots, those that confirm
// it end in a full stop.
inline constexpr std::string_view kWritingConfiguration = "Запись Конфигурации в xml...";
inline constexpr std::string_view kConfigurationChecked = "Проверка конфигурации завершена.";
inline constexpr std::string_view kConfigurationWritten = "Конфигурация записана в xml.";

// ---- user dictionaries (the Dicts sheet) and the dictionary a signal uses ----
inline constexpr std::string_view kNoDictionaryId = "Не задан 'ID' Справочника.";
// The id is shown as text because a malformed one may not be a number at all. The later dictionary
// messages take an integer and so need an id that has already been converted.
inline constexpr Message ERROR_BAD_DICTIONARY_ID_P1{"Некорректный 'ID' Справочника  <%s>.",
                                                    "Некорректный 'ID' Справочника  <%s>."};
inline constexpr std::string_view kNoDictionaryName = "Не задано 'Имя Справочника'.";
// The texts for 0 and 1 are required together, and one message stands for either being absent. A
// command's text and value, by contrast, are reported separately below.
inline constexpr std::string_view kNoDictionaryStateTexts = "Не заданы расшифровки 'Значений 0 и 1'.";
inline constexpr std::string_view kNoDictionaryCommandText = "Не задано поле 'Команда - Текст'";
inline constexpr std::string_view kNoDictionaryCommandValue = "Не задано поле 'Команда - Значение'.";
// Concerns the description of a dictionary whose id is already taken. The messages that begin with
// "Дискреты" concern a signal that refers to a dictionary.
inline constexpr Message ERROR_DICTIONARY_EXISTS_P1{"Справочник с 'ID'  <%i>  уже существует.",
                                                    "Справочник с 'ID'  <%i>  уже существует."};
inline constexpr Message ERROR_UNKNOWN_DICTIONARY_ID_P1{"\"Дискреты\":  Неизвестный 'ID' Справочника =  <%i>",
                                                        "\"Дискреты\":  Неизвестный 'ID' Справочника =  <%i>"};
inline constexpr Message ERROR_NO_SIGNAL_DICTIONARY_NAME_P1{"\"Дискреты\":   Не задано Имя Справочника  <%i>.",
                                                            "\"Дискреты\":   Не задано Имя Справочника  <%i>."};
// A signal can give both the name and the id of its dictionary, and the two have to agree. The
// name comes first as text, the id second as an integer.
inline constexpr Message ERROR_SIGNAL_DICTIONARY_NAME_P2{
    "\"Дискреты\":   Имя Справочника <%s> не соответствует ID  <%i>.",
    "\"Дискреты\":   Имя Справочника <%s> не соответствует ID  <%i>."};

// ---- the dictionaries document written out ----
inline constexpr std::string_view kExportingNorikObjects = "Справочники:  экспорт \"объектов НОРИК\"...";
inline constexpr std::string_view kNorikObjectsExported = "Справочники:  \"Объекты НОРИК\" экспортированы.";
inline constexpr Message INFO_CONFIG_ARC_OBTAIN_PATH{"INFO_CONFIG_ARC_OBTAIN_PATH",
                                                     "Справочники:  поиск Модели по адресу =  %s"};
inline constexpr std::string_view kWritingDictionaries = "Запись Справочников в xml ...";
inline constexpr std::string_view kDictionariesWritten = "Справочники записаны в xml.";

// ---- IEC 61850 control blocks ----
inline constexpr Message ERROR_NO_CTRL_BLOCK_NAME{"L\"Не задано \\\"Имя управляющего блока\\\"\"",
                                                  "Не задано \"Имя управляющего блока\""};
// This message never had an identifier: its fallback names it by its text.
inline constexpr Message ERROR_CTRL_BLOCK_NAME_ALREADY_USED_P1{
    "L\"\\\"Имя управляющего блока\\\" <%s> уже используется.\"", "\"Имя управляющего блока\" <%s> уже используется."};

// ---- e-mail notification: mail servers and the component ----
inline constexpr Message ERROR_SMTP_BAD_SERVER_IP_P1{"L\"Некорректный IP-адрес сервера <%s>\"",
                                                     "Некорректный IP-адрес сервера <%s>"};
// This text and the next are opposites: a DNS given where the server address does not need one,
// and a DNS missing where it does.
inline constexpr std::string_view kSmtpDnsNotNeeded = "Для текущего \"Адреса сервера\" DNS задавать не требуется.";
inline constexpr std::string_view kSmtpDnsNeeded = "Для текущего \"Адреса сервера\" необходимо задать DNS.";
inline constexpr Message ERROR_SMTP_BAD_DNS_P1{"L\"Некорректный DNS-адрес сервера <%s>\"",
                                               "Некорректный DNS-адрес сервера <%s>"};
inline constexpr std::string_view kSmtpNoServerAddress = "Необходимо заполнить \"Адрес сервера\" SMTP.";
// The dependency runs one way: a password calls for a login, but no text here objects to a login
// without a password.
inline constexpr std::string_view kSmtpPasswordWithoutLogin = "Кроме 'Пароля' необходимо заполнить поле \"Логин\".";
inline constexpr std::string_view kNoDispatcherNumber = "На листе \"Описание ПС\" не задан \"Диспетчерский номер ПС\"";
inline constexpr std::string_view kNoSubstationName = "На листе \"Описание ПС\" не задано \"Наименование ПС\"";
// One message serves several time settings: the first argument is the title of the field, the
// second the limit in seconds. Its identifier holds the text as a quoted source literal, hence the
// doubled escapes, which must be kept in step with the text beside it.
inline constexpr Message ERROR_EMAIL_TIME_TOO_LONG_P2{"L\"\\\"%s\\\" не может быть больше <%d> сек.\"",
                                                      "\"%s\" не может быть больше <%d> сек."};
// The two adjacent literals join into one string; the space before the closing quote of the first
// keeps the words apart.
inline constexpr std::string_view kNoComponentNode = "Т.к в системе отсутствует узел типа \"КЛН_ВС\", то не задан "
                                                     "\"Узел расположения\" для компонента.";
inline constexpr Message ERROR_UNKNOWN_REPORT_FORMAT_P1{"L\"Неизвестный тип \\\"Формата отчета\\\" = <%s>\"",
                                                        "Неизвестный тип \"Формата отчета\" = <%s>"};
// ---- e-mail report signals ----
inline constexpr std::string_view kEmailNotConfigured = "\"Уведомления по EMail\" не настроены.";
// Reports are limited by two separate rules: analog signals are excluded by their kind, and the
// next text asks any other signal to be an alarm one.
inline constexpr std::string_view kEmailNoAnalogReports = "Для \"Аналогов (AI)\" нельзя получать отчеты.";
inline constexpr std::string_view kEmailNeedsAlarmSignal = "Для получения отчетов сигнал должен быть Аварийным (АПТС).";

// ---- the module-configuration document ----
inline constexpr Message INFO_CONFIG_SAVE_TO_MODEL_XML_START_P1{"INFO_CONFIG_SAVE_TO_MODEL_XML_START_P1",
                                                                "Модель (%s):  запись Конфигурации в xml ..."};
// The form without a model name, for a step that has no single node to mention; the message above
// takes the name as its argument.
inline constexpr std::string_view kWritingModel = "Модель:  запись Конфигурации в xml ...";
inline constexpr std::string_view kModelWritten = "Модель:  Конфигурация записана в xml.";
// A node id that cannot name a file inside the model folder (a separator, "..", a drive): no document is written.
inline constexpr Message ERROR_MODEL_FILE_NAME_P1{
    "ERROR_MODEL_FILE_NAME_P1", "Модель (%s):  'Идентификатор узла' не может быть именем файла, запись пропущена."};

// ---- the model-archive look-up ----
inline constexpr Message INFO_CONFIG_MODEL_FOUND{"INFO_CONFIG_MODEL_FOUND", "Справочники:  найденная Модель =  %s."};
inline constexpr std::string_view kModelArchiveNotSet = "Внимание!!!  Не задан Архив для Модели.";
// Constants ending in Title are short captions that go with a longer message, so the two have to
// be changed together.
inline constexpr std::string_view kModelArchiveNotSetTitle = "Не задан Архив для Модели";
inline constexpr Message INFO_CONFIG_ARC_MODEL_NOT_FOUND{
    "INFO_CONFIG_ARC_MODEL_NOT_FOUND", "Справочники:  Модель по адресу [%s] не зарегистрирована в WinTolvane."};
inline constexpr std::string_view kModelNotFoundTitle = "Модель не найдена.";
inline constexpr Message INFO_WARN_CONFIG_ARC_NOT_FOUND_P1{
    "INFO_WARN_CONFIG_ARC_NOT_FOUND_P1", "Внимание!!!  Справочники:  Архив с псевдонимом [%s] не зарегистрирован."};
// The count is an integer and comes before the folder. Several models on one folder are not enough
// for this text: it also says that their archives differ.
inline constexpr Message ERROR_CONFIG_DUPLICATE_MODELS_P2{
    "ERROR_CONFIG_DUPLICATE_MODELS_P2",
    "Ошибка!!!  Обнаружено несколько (%d) моделей, настроенных на папку <%s>, у которых установлены РАЗНЫЕ Архивы."};
inline constexpr std::string_view kDuplicateModelsTitle = "Обнаружены дублирующиеся Модели";

// ---- system and diagnostic signals ----
inline constexpr Message ERROR_GROUP_GEN_SIGNAL_NOT_FOUND_P1{
    "ERROR_GROUP_GEN_SIGNAL_NOT_FOUND_P1",
    " 'Групповой Обобщенный Сигнал' под номером <%i> отсутствует в списке \"Глобальных Сигналов\"."};
inline constexpr std::string_view kNoComtradeArchiveNode = "Не задан \"Узел архивации COMTRADE\".";
// Both sizes are floating-point megabytes rounded to two decimals, free space first. For node A1
// with 1536.5 free and 512.25 used it gives: A1:  1536.50  Мб  свободно  (512.25  Мб занято).
inline constexpr Message kArchiveFreeSpace{"%s:  %.2f  Мб  свободно  (%.2f  Мб занято).",
                                           "%s:  %.2f  Мб  свободно  (%.2f  Мб занято)."};
inline constexpr Message kSwitchDiagnosticsNode{"Узел диагностики для устройств CISCO/HIRSCHMANN  =  %s",
                                                "Узел диагностики для устройств CISCO/HIRSCHMANN  =  %s"};

// ---- node network interfaces ----
inline constexpr Message kUnknownInterfaceNode{"Неизвестный \"Идентификатор узла\"  <%s>.",
                                               "Неизвестный \"Идентификатор узла\"  <%s>."};
inline constexpr Message kUnknownNodeParameter{"Неизвестный параметр  <%s>.", "Неизвестный параметр  <%s>."};
// Reports a second description of an interface on the same node; the next message reports the
// reverse, an interface that has none. Both take the interface first and the node second.
inline constexpr Message kInterfaceAlreadyDescribed{"Интерфейс <%s> для узла <%s> уже описан.",
                                                    "Интерфейс <%s> для узла <%s> уже описан."};
inline constexpr Message kInterfaceNotDescribed{"Интерфейс <%s> для узла <%s> не описан.",
                                                "Интерфейс <%s> для узла <%s> не описан."};
// Zero is refused as well as negative values, so 1 is the smallest MTU that satisfies the rule.
// The rejected value is not among the arguments.
inline constexpr Message kMtuNotPositive{"Значение MTU интерфейса <%s> для узла <%s> должно быть больше 0.",
                                         "Значение MTU интерфейса <%s> для узла <%s> должно быть больше 0."};
// A label and not a sentence: quoted and padded with spaces so that, once its bracketed part is
// filled in, it can be set inside a longer text.
inline constexpr Message kNodeIpv4Network{" \"Узлы. IPv4.[%s]\" ", " \"Узлы. IPv4.[%s]\" "};

} // namespace pellimor::msg
