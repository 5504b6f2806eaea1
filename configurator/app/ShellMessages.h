// The messages of the application shell (configurator/app): entry, main window, worker thread and run pipeline.
// Each identifier is its name in the code; texts stay exactly as users know them, typos included.
#pragma once

#include "platform/text/Format.h"

#include <string_view>

namespace pellimor::msg {

using platform::text::Message;

// ---- entry and hand-off -----------------------------------------------------------------------------------------
inline constexpr Message ERROR_COPYDATA_RECEIVE{"ERROR_COPYDATA_RECEIVE",
                                                "Ошибка при получении данных от WM_COPYDATA."};
// The title of a message box that names none of its own, and of the box that shows an error that ends the entry.
inline constexpr std::string_view kApplicationTitle = "Компилятор описания подстанции \"Толвейн-РИЛ-Н\"";

// ---- main window ------------------------------------------------------------------------------------------------
inline constexpr Message INFO_HIDDEN_TITLE{"INFO_HIDDEN_TITLE", "'Пеллимор' работает"};
inline constexpr Message INFO_HIDDEN_TEXT{"INFO_HIDDEN_TEXT", "Программа переведена в фоновый режим работы"};
// One text serves both a missing folder and a refused one. It takes no argument, so neither the
// path nor the actual cause appears in it. The space after \n belongs to the text and indents the
// second line by one.
inline constexpr Message ERROR_OPEN_FOLDER{"ERROR_OPEN_FOLDER",
                                           "Невозможно открыть папку.\n Папка не существует или нет доступа."};
inline constexpr Message ERROR_OPEN_FOLDER_TITLE{"ERROR_OPEN_FOLDER_TITLE", "Ошибка при открытии папки"};
inline constexpr Message ERROR_OPEN_FILE{"ERROR_OPEN_FILE",
                                         "Невозможно открыть файл.\n Файл не существует или нет доступа."};
inline constexpr Message ERROR_OPEN_FILE_TITLE{"ERROR_OPEN_FILE_TITLE", "Ошибка при открытии файла"};
// The %s takes the folder that was chosen. The reason is fixed in the text, so it fits only a
// folder without an SVG subfolder: for D:\Arm the first line ends in "=  D:\Arm." and the reason
// follows after an empty line.
inline constexpr Message ERROR_ARM_FOLDER_P1{"ERROR_ARM_FOLDER_P1",
                                             "Некорректная папка \"Проекта АРМ'а\"=  %s.\n\nНет подпапки \"\\SVG\""};
inline constexpr Message ERROR_ARM_FOLDER_TITLE{"ERROR_ARM_FOLDER_TITLE", "Некорректная папка"};

// ---- worker thread ----------------------------------------------------------------------------------------------
inline constexpr Message WARNING_APP_BUSY_P1{
    "WARNING_APP_BUSY_P1",
    "Внимание!!!  Поступил запрос на обработку файла = <%s>. Приложение занято, ждите. Запрос отклонен."};
// This title and the text below it name no file. The rejected path appears only in
// WARNING_APP_BUSY_P1, so that line is the one that tells which request has to be repeated.
inline constexpr Message WARNING_APP_BUSY_TITLE{"WARNING_APP_BUSY_TITLE", "Приложение занято"};
inline constexpr Message WARNING_APP_BUSY_TEXT{"WARNING_APP_BUSY_TEXT", "Обработка уже идет. Ждите..."};
// A prefix is joined directly to the error's own text, so its trailing spaces are the only
// separator. The matching "Unknown" constant is a whole line for an error that brings no text, and
// nothing is appended to it.
inline constexpr std::string_view kThread2Prefix = "BuildConfiguration_Thread_2: ";
inline constexpr std::string_view kThread2Unknown = "BuildConfiguration_Thread_2: Unknown error.";
inline constexpr std::string_view kThread1Prefix = "BuildConfiguration_Thread_1:  ";
inline constexpr std::string_view kThread1Unknown = "BuildConfiguration_Thread_1: Unknown error.";
inline constexpr std::string_view kThreadBoxPrefix = "thread: ";
inline constexpr std::string_view kCreateThreadPrefix = "CreateThread: ";
inline constexpr std::string_view kCreateThreadUnknown = "CreateThread: Unknown error.";

// ---- run pipeline -----------------------------------------------------------------------------------------------
inline constexpr Message INFO_OPEN_TITLE{"INFO_OPEN_TITLE", "Открываем XLS-файл"};
inline constexpr Message INFO_OPEN_XLS{"INFO_OPEN_XLS", "Идет открытие файла, ждите..."};
inline constexpr Message ERROR_OPEN_XLS_TITLE{"ERROR_OPEN_XLS_TITLE", "Невозможно открыть XLS-файл"};
// Both messages share one identifier, the choice between them as it has always been written, so the fallback
// quotes that choice.
inline constexpr Message INFO_TEST_STARTED_P1{"m_bOnlyCheckForErrors ? INFO_TEST_STARTED_P1 : INFO_START_COMPILE_P1",
                                              "Проверка файла %s запущена."};
// A lookup by identifier cannot tell this message from the one above, only the text differs. Both
// take exactly one %s, the file, so the same argument list fits whichever is chosen; a change to
// the arguments of one has to be made in the other.
inline constexpr Message INFO_START_COMPILE_P1{"m_bOnlyCheckForErrors ? INFO_TEST_STARTED_P1 : INFO_START_COMPILE_P1",
                                               "Построение файла %s запущено."};
inline constexpr Message INFO_POSTPROCESS_TITLE{"INFO_POSTPROCESS_TITLE", "Обработка считанных данных"};
inline constexpr Message INFO_POSTPROCESS_TEXT{"INFO_POSTPROCESS_TEXT",
                                               "Завершающая обработка всех считанных данных..."};
inline constexpr Message INFO_POSTPROCESS{"INFO_POSTPROCESS", "Завершающая обработка считанных данных..."};
inline constexpr Message INFO_CHECK_CFG_TITLE{"INFO_CHECK_CFG_TITLE", "Проверка Конфигурации"};
inline constexpr Message INFO_CHECK_CFG_TEXT{"INFO_CHECK_CFG_TEXT", "Проверка построенной Конфигурации для импорта..."};
inline constexpr Message INFO_PROCESS_CFG_TITLE{"INFO_PROCESS_CFG_TITLE", "Обработка Конфигурации"};
inline constexpr Message INFO_PROCESS_CFG_TEXT{"INFO_PROCESS_CFG_TEXT", "Обработка Конфигурации для импорта..."};
inline constexpr Message INFO_IMPORT_STARTED{"INFO_IMPORT_STARTED", "Импорт конфигурации..."};
// The folder comes first and the reason second. Both are strings, so a swap would still format but
// give a misleading line. This failure does not stop the run.
inline constexpr Message ERROR_COPY_MODEL_DLL_P2{"ERROR_COPY_MODEL_DLL_P2",
                                                 "Не удалось скопировать 'model.dll' в папку = %s  ==  %s"};
inline constexpr Message WARNING_WRITE_ERRORS_TITLE{"WARNING_WRITE_ERRORS_TITLE", "Обработка ошибок"};
inline constexpr Message WARNING_WRITE_ERRORS_TEXT{"WARNING_WRITE_ERRORS_TEXT", "Запись ошибок в XLS-файл."};
inline constexpr Message WARNING_WRITE_ERRORS{"WARNING_WRITE_ERRORS", "Запись ошибок в Excel..."};
inline constexpr Message WARNING_XLS_ERRORS{"WARNING_XLS_ERRORS", "Обнаружены ошибки в XLS-файле."};
inline constexpr Message ERROR_SETTINGS_PROBLEMS{
    "ERROR_SETTINGS_PROBLEMS", "Обнаружены проблемы в файлах настроек\n( users.xml, system.xml )\nсм. лог."};
inline constexpr Message INFO_CHECK_DONE_TITLE{"INFO_CHECK_DONE_TITLE", "Проверка завершена"};
// This text states that there are no errors, so it fits only a check that found none.
// INFO_CHECK_DONE below says merely that the check has ended and holds for either result.
inline constexpr Message INFO_CHECK_NO_ERRORS{"INFO_CHECK_NO_ERRORS", "Xls-файл проверен. Ошибок нет."};
inline constexpr Message INFO_CHECK_DONE{"INFO_CHECK_DONE", "Проверка файла завершена."};
inline constexpr Message INFO_GENERATE_DONE_TITLE{"INFO_GENERATE_DONE_TITLE", "Генерация завершена"};
inline constexpr Message INFO_GENERATE_DONE{"INFO_GENERATE_DONE", "ICD/CFG файлы сгенерированы."};
inline constexpr Message INFO_IMPORT_TITLE{"INFO_IMPORT_TITLE", "Импорт Конфигурации"};
// The text opens with a line break, so the body starts with an empty line. The %s stands on a line
// of its own: with "Ошибок нет." the balloon shows the end of the processing, then "Ошибок нет.",
// then an empty line and the request to wait.
inline constexpr Message INFO_IMPORT_BALLOON_P1{
    "INFO_IMPORT_BALLOON_P1", "\nОбработка XLS-файла завершена.\n%s\n\nИдет импорт конфигурации.  Ждите ..."};
inline constexpr Message INFO_IMPORT_WAIT{"INFO_IMPORT_WAIT", "Импорт Конфигурации.  Ждите ..."};
inline constexpr Message INFO_BUILT_TITLE{"INFO_BUILT_TITLE", "Проект построен"};
inline constexpr Message INFO_END_COMPILE_P1{"INFO_END_COMPILE_P1", "Проект в папке <%s> построен."};
// This text takes the folder as its one %s, just like INFO_END_COMPILE_P1, although its name has
// no _P1. The suffix is therefore no reliable count of the arguments; the text itself has to be
// read.
inline constexpr Message INFO_COMPILE_FAILED{"INFO_COMPILE_FAILED", "Ошибка при построении проекта в папке <%s>."};
inline constexpr Message ERROR_IMPORT_FAILED_TITLE{"ERROR_IMPORT_FAILED_TITLE", "Ошибка при импорте Конфигурации"};
inline constexpr Message ERROR_IMPORT_FAILED_TEXT{"ERROR_IMPORT_FAILED_TEXT",
                                                  "Не удалось импортировать конфигурацию проекта."};
// The import failures are kept apart by what the configurator did. Here it answered and reported
// errors; ERROR_CONFIGURATOR_ENDED is for a program that ended improperly, and
// ERROR_CONFIGURATOR_SILENT for one that gives no answer.
inline constexpr Message ERROR_IMPORT_REPORTED{
    "ERROR_IMPORT_REPORTED", "Программа \"QOR Конфигуратор\" сообщила об ошибках при импорте конфигурации из xml."};
inline constexpr Message ERROR_CONFIGURATOR_TITLE{"ERROR_CONFIGURATOR_TITLE", "Ошибка программы \"QOR Конфигуратор\""};
inline constexpr Message ERROR_CONFIGURATOR_ENDED{"ERROR_CONFIGURATOR_ENDED",
                                                  "Программа \"QOR Конфигуратор\" завершилась некорретно."};
inline constexpr Message ERROR_IMPORT_TITLE{"ERROR_IMPORT_TITLE", "Ошибка импорта"};
inline constexpr Message ERROR_CONFIGURATOR_SILENT{"ERROR_CONFIGURATOR_SILENT",
                                                   "Программы \"QOR Конфигуратор\" не отвечает."};
// The start itself failed, and %s carries the reason. ERROR_CONFIGURATOR_NOT_RUNNING below takes
// no reason: it says only that the program is not running and that no import was done.
inline constexpr Message ERROR_CONFIGURATOR_NOT_STARTED_P1{"ERROR_CONFIGURATOR_NOT_STARTED_P1",
                                                           "Не удалось запустить программу \"QOR Конфигуратор\":  %s"};
inline constexpr Message ERROR_CONFIGURATOR_NOT_RUNNING{
    "ERROR_CONFIGURATOR_NOT_RUNNING", "Программа \"QOR Конфигуратор\" не запущена. Импорт конфигурации не выполнен."};
// A file of the model or of the project that the build could not write: the run could not complete, and it put none
// of those files in place. The second argument is one of the two places below with its reason in words.
inline constexpr Message ERROR_PROJECT_NOT_BUILT_P2{
    "ERROR_PROJECT_NOT_BUILT_P2", "Проект в папке <%s> не построен: %s Папки проекта и модели оставлены как были."};
// The title and the text below carry neither folder nor file and send the user to the log. They
// are of use only together with a logged ERROR_PROJECT_NOT_BUILT_P2, which has the names and the
// reason.
inline constexpr Message ERROR_PROJECT_NOT_BUILT_TITLE{"ERROR_PROJECT_NOT_BUILT_TITLE", "Проект не построен"};
inline constexpr Message ERROR_PROJECT_NOT_BUILT_TEXT{"ERROR_PROJECT_NOT_BUILT_TEXT",
                                                      "Файл проекта или модели не записан, см. лог."};
// The result becomes the second argument of ERROR_PROJECT_NOT_BUILT_P2, which is why it starts in
// lower case and brings its own full stop. With a.xml and kReasonDiskFull it gives "файл <a.xml>
// не записан: на диске нет места.", and the outer text goes on with a space and a new sentence.
inline constexpr Message ERROR_FILE_NOT_WRITTEN_P2{"ERROR_FILE_NOT_WRITTEN_P2", "файл <%s> не записан: %s."};
// The counterpart for a folder, with the same order of arguments and the same full stop, so either
// one fits the outer message unchanged.
inline constexpr Message ERROR_FOLDER_NOT_WRITTEN_P2{"ERROR_FOLDER_NOT_WRITTEN_P2",
                                                     "запись в папку <%s> невозможна: %s."};
// Why a file or a folder could not be written, by the system's error; its own text follows in parentheses.
inline constexpr std::string_view kReasonFileProtected = "файл защищён от записи";
// The reasons from here to kReasonOther are fragments without a full stop, because the message
// around them adds it after the system's text. Write protection has one wording for a file and one
// for a folder, to agree with the place that is named.
inline constexpr std::string_view kReasonFolderProtected = "папка защищена от записи";
inline constexpr std::string_view kReasonReadOnlyDisk = "диск доступен только для чтения";
inline constexpr std::string_view kReasonDiskFull = "на диске нет места";
inline constexpr std::string_view kReasonQuota = "исчерпана дисковая квота";
inline constexpr std::string_view kReasonMissing = "нет такого файла или папки";
// This reason and the next mirror each other: here a file has the name that a folder needs, there
// a folder has the name that a file needs.
inline constexpr std::string_view kReasonFileInTheWay = "на месте папки находится файл";
inline constexpr std::string_view kReasonFolderInTheWay = "на месте файла находится папка";
// The fallback when none of the reasons above fits. It says nothing specific, so the system's text
// in parentheses is then the only detail the user gets.
inline constexpr std::string_view kReasonOther = "ошибка записи";
// The text lists what a run without a project folder leaves out. The list is fixed, so it has to
// be changed along with the set of files written to that folder.
inline constexpr Message WARNING_NO_PROJECT_FOLDER{
    "WARNING_NO_PROJECT_FOLDER",
    "Внимание!!!  Папка проекта не задана: addons.xml, CfgFiles и файлы контроллеров не записаны."};
inline constexpr std::string_view kExcelErrorPrefix = "Ошибка с Excel:  ";
inline constexpr std::string_view kSystemErrorPrefix = "Системная Ошибка:  ";
// A complete text, unlike the two prefixes above: it stands alone where an exception offers no
// description.
inline constexpr std::string_view kUnhandledException = "Unhandled exception.";
// A message of a conversion of Excel's objects: an Excel failure, whatever the exception's kind.
inline constexpr std::string_view kDispatchConversion = "Could not convert variant of type (Dispatch) into";
// The identifier is the source text of a literal, with its L and quotes, and not a name. The
// argument is an integer for %i, while the other messages here that take arguments expect strings
// for %s.
inline constexpr Message ERROR_ROW_P1{"L\"Ошибка при обработке строки: %i\"", "Ошибка при обработке строки: %i"};
inline constexpr Message ERROR_PROGRAM_TITLE{"ERROR_PROGRAM_TITLE", "Ошибка в программе"};
inline constexpr Message ERROR_PROGRAM_TEXT{"ERROR_PROGRAM_TEXT",
                                            "Обнаружена критическая ошибка в программе. Обратитесь к разработчикам."};
inline constexpr Message ERROR_EXCEL_LOG{
    "ERROR_EXCEL_LOG", "Возникли проблемы при работе с MS Excel. Проверьте файл и поробуйте повторить запрос."};
// The title for ERROR_EXCEL_TEXT. That text and ERROR_EXCEL_LOG differ only in their last word,
// "попытку" against "запрос", so they are two separate texts and cannot be merged without changing
// what users see.
inline constexpr Message ERROR_EXCEL_TITLE{"ERROR_EXCEL_TITLE", "MS Excel"};
inline constexpr Message ERROR_EXCEL_TEXT{
    "ERROR_EXCEL_TEXT", "Возникли проблемы при работе с MS Excel. Проверьте файл и поробуйте повторить попытку."};
// The workbook comes first and the reason second. The reasons below end with their own full stop,
// so this text has none after the last %s.
inline constexpr Message WARNING_WORKBOOK_NOT_SAVED_P2{"WARNING_WORKBOOK_NOT_SAVED_P2",
                                                       "Внимание!!!  Книга <%s> не сохранена:  %s"};
// Why a workbook that the run changed was not saved when its write-back did not end.
inline constexpr std::string_view kNotSavedBroken =
    "обработка прервана, ни одна ошибка не записана; файл на диске не изменён.";
// For a write-back that did not reach its end, where kNotSavedBroken is for an interrupted run.
// Both can promise an unchanged file on disk because the workbook is saved only after all the
// errors were written.
inline constexpr std::string_view kNotSavedUnfinished =
    "запись ошибок не завершена, ни одна ошибка не записана; файл на диске не изменён.";
// Prefix, error text and suffix are joined without anything between them. With the error "нет
// доступа" the start reads "запись ошибок не завершена (нет доступа), ни одна ошибка не записана";
// the parentheses are split between the two constants, so they must be used together.
inline constexpr std::string_view kNotSavedFailedPrefix = "запись ошибок не завершена (";
inline constexpr std::string_view kNotSavedFailedSuffix = "), ни одна ошибка не записана; файл на диске не изменён.";
inline constexpr Message WARNING_BREAK{"WARNING_BREAK", "Обработка файла оставновлена."};
inline constexpr Message WARNING_BREAK_TITLE{"WARNING_BREAK_TITLE", "Обработка файла оставновлена"};
inline constexpr Message WARNING_BREAK_TEXT{"WARNING_BREAK_TEXT", "Процесс прерван"};

// ---- configurator check -----------------------------------------------------------------------------------------
inline constexpr Message INFO_WAIT_CLOSE_TITLE{"INFO_WAIT_CLOSE_TITLE", "Ожидание закрытия программы"};
// The body is only the program's name, because the title above holds the rest of the sentence.
// INFO_WAIT_CLOSE joins both into one line that can be read without a title.
inline constexpr Message INFO_WAIT_CLOSE_TEXT{"INFO_WAIT_CLOSE_TEXT", "\"QOR Конфигуратор\""};
inline constexpr Message INFO_WAIT_CLOSE{"INFO_WAIT_CLOSE", "Ожидание закрытия программы \"QOR Конфигуратор\"..."};
inline constexpr Message ERROR_CANNOT_CLOSE_TITLE{"ERROR_CANNOT_CLOSE_TITLE",
                                                  "Невозможно закрыть \"QOR Конфигуратор\""};
inline constexpr Message ERROR_CANNOT_CLOSE_TEXT{"ERROR_CANNOT_CLOSE_TEXT", "Закройте программу и повторите попытку."};
// The two literals are joined by the compiler with nothing between them. The space at the end of
// the first keeps "приложение" and "уже" apart.
inline constexpr Message ERROR_CANNOT_CLOSE{
    "ERROR_CANNOT_CLOSE",
    "Внимание! \"QOR Конфигуратор\" в данный момент запущен. Невозможно импортировать конфигурацию, когда приложение "
    "уже запущено. Закройте программу и повторите попытку."};

} // namespace pellimor::msg
