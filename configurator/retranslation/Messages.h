// The messages of the retranslation of signals to upper levels (the unknown signal type and the unknown node id
// are the catalogue's and the model's). Identifiers are unique across the program; the
// identifier is what the fallback text names when a message cannot be formatted.
#pragma once

#include "platform/text/Format.h"

#include <string_view>

namespace pellimor::msg {

using platform::text::Message;

// ---- signal retranslation records ----
inline constexpr std::string_view kPurposeWithTelecontrol =
    "Для сигнала 'Назначения сигнала (BI)'  нельзя задавать ТелеУправление.";
// The argument is the direction's name; the text covers y0 missing, y1 missing or both.
inline constexpr Message ERROR_RETR_AIST_NO_SCALE_P1{
    "ERROR_RETR_AIST_NO_SCALE_P1",
    "Ретр.:  %s.  Для ретрансляции 'ТелеИзмерения' по (АИСТ) не заданы коэф. масштабирования y0 и/или y1."};
// Plain text without placeholders, so it cannot name the direction or row. By its wording equal
// values are refused too.
inline constexpr std::string_view kAistScaleOrder =
    "Протокол \"АИСТ\", Атрибуты AI:   Коэф. масштабирования \"y1\" должен быть больше, чем \"y0\".";

// ---- address checks ----
inline constexpr Message ERROR_RETR_CA_ADDRESS_NOT_VALID_P5{
    "ERROR_RETR_CA_ADDRESS_NOT_VALID_P5", "Ретр.:  %s.  \"%s\"  =  'CA' адрес  %s  может быть от 1 до %i.  <%i>"};
// Arguments in order: direction, protocol, kind, upper limit, width note, number found. The note
// is " (2 байта)" or " (3 байта)" for IEC and empty for AIST, which has a limit per kind instead.
inline constexpr Message ERROR_RETR_IOA_ADDRESS_NOT_VALID_P6{
    "ERROR_RETR_IOA_ADDRESS_NOT_VALID_P6", "Ретр.:  %s.  \"%s\"  =  номер  %s  может быть от 1 до %i %s.  <%i>"};
// Reported at once rather than deferred, because no protocol accepts such an address; hence it
// names no protocol.
inline constexpr Message ERROR_RETR_CA_ADDRESS_BELOW_ONE_P3{
    "ERROR_RETR_CA_ADDRESS_BELOW_ONE_P3", "Ретр.:  %s.  'CA' адрес  %s  не может быть меньше 1.  <%i>"};
// The kind follows "номер", so it is passed in the genitive, as in "Сигнала [ТС]", the form
// retranslationKindOf builds.
inline constexpr Message ERROR_RETR_IOA_ADDRESS_BELOW_ONE_P3{"ERROR_RETR_IOA_ADDRESS_BELOW_ONE_P3",
                                                             "Ретр.:  %s.  номер  %s  не может быть меньше 1.  <%i>"};
// Here the kind stands before a colon, so the caller passes its text unchanged, not the genitive
// form.
inline constexpr Message ERROR_MEK_MAX_CA_PER_INTERFACE_REACHED_P3{
    "ERROR_MEK_MAX_CA_PER_INTERFACE_REACHED_P3",
    "Ретр.:  %s.  %s: Превышено макс. кол-во адресов 'CA'. Кол-во различных 'CA' на одной Магистрали не может быть "
    "более %i."};
// Serves both protocols: the second argument is "МЭК" for a number repeated under one common
// address, or "АИСТ" for one repeated within the same kind.
inline constexpr Message ERROR_MEK_IEC_ADDRESS_ALREADY_IN_USE_P3{
    "ERROR_MEK_IEC_ADDRESS_ALREADY_IN_USE_P3", "Ретр.:  %s.  \"%s\"  =  Номер сигнала  <%i>  уже используется."};
// The last argument is the device's default address, under which a row without an address meets
// one that gives it explicitly.
inline constexpr Message ERROR_AIST_IEC_ADDRESS_ALREADY_IN_USE_P4{
    "ERROR_AIST_IEC_ADDRESS_ALREADY_IN_USE_P4",
    "Ретр.:  %s.  (АИСТ).  %s с номером  <%i>  уже существует (для СA по-умолч. = %i)"};

// ---- the controller retranslation build ----
inline constexpr Message ERROR_UNKNOWN_RETRANSLATION_ID_P1{"ERROR_UNKNOWN_RETRANSLATION_ID_P1",
                                                           "Неизвестный Идентификатор Ретрансляции  <%s>."};
// The argument is the bare direction name, as the text already puts "Блок по" before it.
inline constexpr Message ERROR_BLOCK_TU_NOT_DEFINED_DIRECTION_BLOCKED_P1{
    "ERROR_BLOCK_TU_NOT_DEFINED_DIRECTION_BLOCKED_P1",
    "В \"Сигналах\" не описана команда блокир. ТУ направл. <Блок по %s>. ТУ данного направл. не будут "
    "блокироваться."};
// Takes one argument, the direction, although the identifier has no _P1 ending like its
// neighbours.
inline constexpr Message ERROR_TAKE_TU_PORT_NOT_SET{"ERROR_TAKE_TU_PORT_NOT_SET",
                                                    "Для направления '%s' не описан порт захвата ТУ."};

// ---- telecontrol block and capture discretes ----
inline constexpr Message ERROR_BLOCK_TU_BAD_ID_P1{
    "ERROR_BLOCK_TU_BAD_ID_P1",
    "\"Назначение сигнала\":   'Блок по ...', 'Захват ТУ ...' = Неизвестный идентификатор Ретрансляции  <%s>."};
// Needs no arguments, so it is a plain text and not a Message.
inline constexpr std::string_view kBlockDiscretsOnOneController =
    "Команды блокировки/захвата направлений ТУ должны находится на одном Контроллере.";
// Also takes the direction as its one argument without saying so in the identifier.
inline constexpr Message ERROR_BLOCK_TU_DISCRET_ALREADY_DEFINED{"ERROR_BLOCK_TU_DISCRET_ALREADY_DEFINED",
                                                                "Для направления '%s' дискрет блокировки уже описан."};

} // namespace pellimor::msg
