// The messages of the application shell and workbook reader (configurator/reader and configurator/app), one
// place for their identifiers and texts. Each message is a platform::text::Message whose identifier is its name in
// the code, so that the fallback text of a message that cannot be formatted names it; identifiers are unique
// across the program, each defined once, in the catalogue of the subsystem that issues it. Texts stay exactly as
// users know them, typos included.
#pragma once

#include "platform/text/Format.h"

#include <string_view>

namespace pellimor::msg {

using platform::text::Message;

// ---- sheet opening and header matching ----
inline constexpr Message INFO_SHEET_OPENED_P1{"INFO_SHEET_OPENED_P1", "Страница <%s> открыта. Чтение..."};
inline constexpr Message SYSWARNING_SHEET_NOT_FOUND_P1{"SYSWARNING_SHEET_NOT_FOUND_P1",
                                                       "Внимание!!!  Лист <%s> не найден."};
// Logged after a missing sheet's warning.
inline constexpr std::string_view kSheetNotFoundAdvice =
    "Возможно это устаревшая версия файла. В этом случае необходимо выполнить процедуру обновления файла "
    "\"Обновить из шаблона\"  (меню 'Надстройки' => Толвейн).";
inline constexpr Message SYSWARNING_CODE_NOT_FOUND_P1{"SYSWARNING_CODE_NOT_FOUND_P1",
                                                      "Внимание!!!   Не найден Столбец с кодом = <%s>."};
inline constexpr Message SYSERROR_CODE_ALREADY_DEFINED_P3{
    "SYSERROR_CODE_ALREADY_DEFINED_P3",
    "СИСТЕМНАЯ ОШИБКА!   Столбец с кодом <%s> уже существует (код есть в: %s,  повтор в: %s столбце)."};
// Balloon titles of the sheet opening; the sheet's name is the balloon's text.
inline constexpr std::string_view kSheetBalloonTitle = "Обработка листа";
inline constexpr std::string_view kSheetMissingBalloonTitle = "Лист не найден";

// ---- sheet readers ----
inline constexpr std::string_view kNoNodeId = "Не задан 'Идентификатор узла'.";
// Its second letter is the Latin e, as users have always seen it.
inline constexpr std::string_view kNoControllerPort = "Нe задан 'Порт Контроллера'.";
inline constexpr Message ERROR_INTERFACE_NO_DEFINED_P1{"ERROR_INTERFACE_NO_DEFINED_P1",
                                                       "Не описан 'Порт контроллера' <%s>."};

// ---- retranslation columns of the Signals sheet ----
// A repeated column: "<prefix><code><middle><first column><repeat><second column><end>", plain column numbers.
inline constexpr std::string_view kRetrColumnRepeatedPrefix = "Ошибка!!!   Столбец с кодом Ретрансляции <";
inline constexpr std::string_view kRetrColumnRepeatedMiddle = "> уже существует (код есть в: ";
inline constexpr std::string_view kRetrColumnRepeatedRepeat = ",  повтор в: ";
inline constexpr std::string_view kRetrColumnRepeatedEnd = " столбце).";
inline constexpr Message SYSERROR_RETR_CODE_NOT_FOUND_P2{
    "SYSERROR_RETR_CODE_NOT_FOUND_P2", "КРИТИЧЕСКАЯ ОШИБКА!!!  Ретрансляция (%s):   Не найден Столбец с кодом = <%s>."};

// ---- decoder initialisation ----
// A message box: the exception's message follows.
inline constexpr std::string_view kInitializeFailedPrefix = "XlsDecoder::initialize: ";
// The work folder could not be made (the folder, the system's reason): the run stops, since every file it writes
// for itself goes there.
inline constexpr Message SYSERR_CANT_CREATE_WORK_FOLDER_P2{
    "SYSERR_CANT_CREATE_WORK_FOLDER_P2", "СИСТЕМНАЯ ОШИБКА!  Невозможно создать рабочую папку = <%s>:  %s"};

// ---- Excel application and workbooks ----
inline constexpr std::string_view kExcelNotStarted =
    "Не удалось запустить приложение MS Excel. Возможно, данное ПО отсутствует на вашем компьютере.";
// "<prefix><file name><suffix>"
inline constexpr std::string_view kSameNameOpenPrefix = "Файл с именем <";
inline constexpr std::string_view kSameNameOpenSuffix =
    "> уже открыт из другой папки. Невозможно открыть два файла с одинаковым именем, даже если они находятся в "
    "разных папках.";
// "<prefix><path>" then ">." alone or ">.  (OLE = XXXXXXXX)" for an automation error.
inline constexpr std::string_view kOpenFailedPrefix = "MS Excel:  Не удалось открыть файл или файл не существует  <";
inline constexpr std::string_view kWorkbookNotOpen = "Файл не открыт.";
// "<prefix><sheet name>>"
inline constexpr std::string_view kSheetSearchFailedPrefix = "Не удалось найти Лист с именем <";

// ---- bulk reading of rows ----
// Each text begins with a double quote; the identifier is the format text as it has always been written.
inline constexpr Message CLIPBOARD_BAD_DATA_P1{"L\"\\\"Буффера обмена\\\": некорректные данные = %i\"",
                                               "\"Буффера обмена\": некорректные данные = %i"};
inline constexpr Message CLIPBOARD_NO_DATA_P1{"L\"\\\"Буффера обмена\\\": не удалось получить данные для строки = %i\"",
                                              "\"Буффера обмена\": не удалось получить данные для строки = %i"};
inline constexpr Message CLIPBOARD_COLUMN_COUNT_P3{
    "L\"%s\"", "\"Буффера обмена\"(%i): некорретное кол-во считанных столбцов - есть(%i)/считано(%i)"};

// ---- error write-back ----
// "<prefix><sheet name>>."
inline constexpr std::string_view kWriteBackSheetFailedPrefix = "Невозможно открыть лист <";
// Errors filed under a row that no sheet has (row 0 or below) stay in the log only.
inline constexpr Message WARNING_ERRORS_ROW_NOT_WRITTEN_P2{
    "WARNING_ERRORS_ROW_NOT_WRITTEN_P2",
    "Внимание!!!  Лист <%s>: ошибки строки %i не записаны в книгу (нет такой строки)."};
// The errors column: its marker in row 1 and its title in row 2.
inline constexpr std::string_view kErrorsColumnTitle = "Ошибки";
// The title of the balloon the pipeline shows before the write-back when errors were collected; the write-back's
// progress keeps that title and kind and extends the text.
inline constexpr std::string_view kWriteBackBalloonTitle = "Обработка ошибок";

// ---- embedded-files sheet ----
// Message boxes: caption, then the text with the file's name.
inline constexpr std::string_view kFilesConvertCaption = "Ошибка конвертации";
inline constexpr Message ERROR_FILES_CONVERT_P1{"ERROR_FILES_CONVERT_P1",
                                                "Ошибка конвертации данных %s из кодировки Base64."};
inline constexpr std::string_view kFilesUnpackCaption = "Ошибка распаковки";
inline constexpr Message ERROR_FILES_UNPACK_P1{"ERROR_FILES_UNPACK_P1",
                                               "Ошибка распаковки данных %s методом 'ZDecompressStream'."};
// A file read from disk but not stored in the sheet: the file's name, then why.
inline constexpr Message WARNING_FILES_NOT_STORED_P2{"WARNING_FILES_NOT_STORED_P2",
                                                     "Внимание!!!  Файл <%s> не сохранён на листе \"FILES\": %s."};
inline constexpr std::string_view kFilesTagMissing = "не найден тег ";
inline constexpr std::string_view kFilesDataNotLast = "строка тега \"#data\" должна быть ниже строк остальных тегов";
inline constexpr std::string_view kFilesTagColumn = "его имя занято столбцом тегов";
inline constexpr std::string_view kFilesTooLarge = "файл слишком велик для листа";
inline constexpr std::string_view kFilesNotCompressed = "не удалось сжать файл";

} // namespace pellimor::msg
