// The messages of the device model (configurator/devices): device types, module addresses, channel binding, the
// bus modules and the protocol devices. Each identifier is the message's name in the code; a message that never had
// an identifier carries its format text in its place.
#pragma once

#include "platform/text/Format.h"

namespace pellimor::msg {

using platform::text::Message;

// ---- the device base ----
inline constexpr Message ERROR_DEVICE_NOT_DEFINED_IN_DEVICES_XML_P1{
    "ERROR_DEVICE_NOT_DEFINED_IN_DEVICES_XML_P1", "Устройство типа  <%s>  не описано в \"devices.xml\"."};
// The device type comes first, the protocol second.
inline constexpr Message ERROR_ILLEGAL_DEVICE_USE_P2{
    "ERROR_ILLEGAL_DEVICE_USE_P2",
    "Устройство  <%s>  (devices.xml) не подходит для 'Протокола'  <%s>,  \"Прикладного уровня\"."};
// The refused address is passed as text, so it can be shown as typed; the upper limit follows as a
// number. The lower limit of 1 is part of the wording.
inline constexpr Message ERROR_QOR_MODULE_MAX_ADDRESS_P2{"ERROR_QOR_MODULE_MAX_ADDRESS_P2",
                                                         "Недопустимый 'Адрес' <%s>. Адрес может быть от 1 до %i."};
// The limit comes first and the given value second, the reverse of the address message above. Both
// are integers, so swapped arguments would go unnoticed.
inline constexpr Message ERROR_VEK16_BAD_TINKL_VALUE_P2{"ERROR_VEK16_BAD_TINKL_VALUE_P2",
                                                        "Нельзя задать 'Дребезг' больше %i мсек. Задано <%i>."};
// Has no placeholders, so it is a plain text instead of a Message; the same holds for the other
// string_view constants here.
inline constexpr std::string_view kBounceOnlyVek16 = "Дребезг можно задать только для модулей типа VEK16X-xx.";

// ---- channel binding ----
inline constexpr Message ERROR_SIGNAL_MODULE_CHANNEL_NOT_SET_PREFIX_P1{"ERROR_SIGNAL_MODULE_CHANNEL_NOT_SET_PREFIX_P1",
                                                                       "%sНе задан 'Канал Модуля'."};
// The leading placeholder is the caller's prefix. No space follows it, so a prefix has to bring
// its own separator. After it come the module address, the device's real type and the type given
// in the row, as bindModuleChannel passes them.
inline constexpr Message ERROR_SIGNAL_NOT_EQUAL_TYPE_P4{
    "ERROR_SIGNAL_NOT_EQUAL_TYPE_P4", "%sТип модуля с 'Адресом' <%s> (%s) не совпадает с заданным <%s>."};
// Takes the prefix, the identifier as typed and the device's type. bindModuleChannel leaves it out
// when a type mismatch has already been reported for the row.
inline constexpr Message ERROR_SIGNAL_UNKNOWN_DEVICE_CHANNEL_PREFIX_P3{
    "ERROR_SIGNAL_UNKNOWN_DEVICE_CHANNEL_PREFIX_P3", "%sНеизвестный идентиф. 'Канала Модуля'  <%s>  устройства %s."};
// Unlike its neighbours it takes no prefix, just the channel identifier and the row's signal type.
inline constexpr Message ERROR_SIGNAL_TYPE_DIFFS_FROM_CHANNEL_TYPE_P2{
    "ERROR_SIGNAL_TYPE_DIFFS_FROM_CHANNEL_TYPE_P2", "Тип канала <%s> не соответствует 'Типу Сигнала' <%s>."};
// Reported when an output is needed but the channel is described as an input. Identifier and
// format are the same text here, so a change of wording belongs in both.
inline constexpr Message kChannelNotOutput{"%sКанал модуля  <%s>  НЕ является ВЫХодным.",
                                           "%sКанал модуля  <%s>  НЕ является ВЫХодным."};
// The opposite case: an input is needed and the channel is described as an output.
inline constexpr Message kChannelNotInput{"%sКанал модуля  <%s>  НЕ является ВХодным.",
                                          "%sКанал модуля  <%s>  НЕ является ВХодным."};

// ---- bus modules and displays ----
inline constexpr Message ERROR_VEK16_SUBZERO_TINKL_VALUE_P1{
    "ERROR_VEK16_SUBZERO_TINKL_VALUE_P1", "Значение 'Дребезга' должно быть больше '0 мсек'. Задано <%i>."};
// The limit on channels comes first, the given channel second.
inline constexpr Message ERROR_VEK16_MAX_CHANNELS_REACHED_P2{
    "ERROR_VEK16_MAX_CHANNELS_REACHED_P2", "Для модуля VEK16X-xx нельзя задать больше %i каналов.  Задано <%i>."};
// The limit of 4 is written into the text, so it has to be changed here together with the check
// that enforces it.
inline constexpr std::string_view kVek16TooManyBounces =
    "Нельзя задать больше 4 различных 'Дребезгов' для устройств типа VEK16X-xx.";
// The placeholder is the channel that already has a bounce time, not the time itself.
inline constexpr Message ERROR_VEK16_TINK_ALREADY_SET_P1{
    "ERROR_VEK16_TINK_ALREADY_SET_P1",
    "Для канала <%i> уже задан 'Дребезг'. Нельзя задать больше одного 'Дребезга' на канал."};
// Here the text supplies the space after the prefix, so a prefix that ends in one would give two.
inline constexpr Message ERROR_MODULE_HASNT_OUTPUT_SIGNALS_P2{"ERROR_MODULE_HASNT_OUTPUT_SIGNALS_P2",
                                                              "%s Модуль '%s' не имеет ВЫХодных сигналов."};
inline constexpr Message ERROR_MODULE_SIGNAL_CAN_BE_ONLY_DISCRET_P1{
    "ERROR_MODULE_SIGNAL_CAN_BE_ONLY_DISCRET_P1", "Модуль %s -  'Тип сигнала' может быть только 'Дискрет'."};
// The channel is unsigned, and the second argument is the text saying what the channel is already
// used as.
inline constexpr Message ERROR_SAB16_CHANNEL_ALREADY_IN_AS_P2{"ERROR_SAB16_CHANNEL_ALREADY_IN_AS_P2",
                                                              " 'Канала модуля' SAB16 <%u> уже использован как %s."};
// The number is signed here, unlike in the message above, so a negative channel is shown as it was
// given.
inline constexpr Message ERROR_SIGNAL_SAB16_BAD_CHANNEL_P1{"ERROR_SIGNAL_SAB16_BAD_CHANNEL_P1",
                                                           "Недопустимый номер 'Канала' для модуля SAB16 <%i>."};
// This pair follows the two SAB16 messages in its arguments: unsigned with a usage text for a
// channel taken twice, signed for a bad number.
inline constexpr Message ERROR_RV7_AIN6_CHANNEL_ALREADY_IN_AS_P2{
    "ERROR_RV7_AIN6_CHANNEL_ALREADY_IN_AS_P2", " 'Канала модуля' RV7-AIN6 <%u> уже использован как %s."};
inline constexpr Message ERROR_SIGNAL_RV7_AIN6_BAD_CHANNEL_P1{"ERROR_SIGNAL_RV7_AIN6_BAD_CHANNEL_P1",
                                                              "Недопустимый номер 'Канала' для модуля RV7-AIN6 <%i>."};
inline constexpr std::string_view kMrk2HasNoInputs = "Модуль 'MRK2' не имеет входных сигналов (ТС).";

// ---- the mini operator panel ----
inline constexpr Message ERROR_DORVIK_PARAM_EXIST{"ERROR_DORVIK_PARAM_EXIST",
                                                  "Параметр <%d> уже используется на дорвике <%s>."};
// The argument is the name of the parameter file; the clash arises when two panels have the same
// module number.
inline constexpr Message kDorvikFileTaken{
    "Файл параметров <%s> уже сформирован для другой панели 'Дорвик' с тем же номером модуля.",
    "Файл параметров <%s> уже сформирован для другой панели 'Дорвик' с тем же номером модуля."};

// ---- row pointers ----
inline constexpr Message SYSERR_BAD_POINTER_VALUE_P3{
    "SYSERR_BAD_POINTER_VALUE_P3", "СИСТЕМНАЯ ОШИБКА!!!   [%s]  Некорректный указатель на Тип = %s.  (%i)"};

// ---- names of relay-protection and IEC 61850 devices ----
inline constexpr Message ERROR_ILLEGAL_MODULE_TYPE_P1{"ERROR_ILLEGAL_MODULE_TYPE_P1",
                                                      "\"Тип устройства\" не должен содержать символ  <%s>"};
// The placeholder takes a text, not a character, so a character found by findInvalidNameChar has
// to go through charToText first. The same goes for the two messages below.
inline constexpr Message ERROR_ILLEGAL_MODULE_SHORT_NAME_P1{
    "ERROR_ILLEGAL_MODULE_SHORT_NAME_P1", "\"Краткое наименование устройства\" не должно содержать символ  <%s>"};
inline constexpr Message ERROR_RZA_UNIT_ILLEGAL_CONNECTION_NAME_P1{
    "ERROR_RZA_UNIT_ILLEGAL_CONNECTION_NAME_P1", "\"Дисп. наимен. присоединения\" не должно содержать символ  <%s>"};
// Concerns connection names that differ from one another, not a forbidden character, and so takes
// no argument.
inline constexpr std::string_view kRzaConnectionNames =
    "Для устройств 'РЗА' нельзя задавать разные \"Дисп. наимен. присоединений\".";

// ---- the IEC 60870-5-101/104 device ----
inline constexpr std::string_view kIecAnalogDoublePoint = "Для Аналога нельзя задавать 'Уточняющий тип сигнала'.";
// The identifier is a quoted literal with its L prefix and is not equal to the format text, so the
// two strings must not be merged. Both arguments are integers: the object address, then the number
// it maps to.
inline constexpr Message kIecDuplicateIoa{"L\"%s:  dublicate 'IOA(%d), toNum(%d)'.\"",
                                          "%s:  dublicate 'IOA(%d), toNum(%d)'."};
// The address is passed as text and the upper limit as an integer, in the same order as in the
// module address message; the lower limit of 1 is fixed in the wording.
inline constexpr Message ERROR_IEC_BAD_IOA_P2{
    "ERROR_IEC_BAD_IOA_P2", "Недопустимый 'Адрес объекта информации' (IOA) <%s>. Адрес может быть от 1 до %i."};

// ---- the IEC 60870-5-103 device ----
inline constexpr Message ERROR_BAD_SYMBOL_IN_OSC_SIGN_NAME_P1{
    "ERROR_BAD_SYMBOL_IN_OSC_SIGN_NAME_P1", "\"Наим. сигнала в осциллограмме\" не должно содержать символ  <%s>."};

// ---- the IEC 61850 device ----
inline constexpr Message kDeviceConfigFileMissing{"L\"Не найден файл-конфигурации =  <%s>\"",
                                                  "Не найден файл-конфигурации =  <%s>"};
// The placeholder shows the rejected preset value as text. The identifier is again the quoted form
// of the format.
inline constexpr Message kBadComtradePreset{
    "L\"Некорректное значение Преднастройки: 'DeviceCONFIG::FlgComtrade'=  %s\"",
    "Некорректное значение Преднастройки: 'DeviceCONFIG::FlgComtrade'=  %s"};

} // namespace pellimor::msg
