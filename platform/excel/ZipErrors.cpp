/*
 * Puts libzip failures into Russian phrases for the user. A switch maps a bare code to its phrase;
 * the overload for a zip_error_t takes the code out of it, reuses that switch and, for failures of
 * the operating system, adds the system's own message. Both return a new string and keep no state.
 */
#include "platform/excel/ZipErrors.h"

#include <cstring>

namespace platform::excel {

std::string zipErrorReason(int zipCode)
{
    switch (zipCode) {
    case ZIP_ER_OK:
        return "ошибки нет";
    case ZIP_ER_MULTIDISK:
        return "архив из нескольких томов не поддерживается";
    case ZIP_ER_RENAME:
        return "не удалось переименовать временный файл";
    case ZIP_ER_CLOSE:
        return "не удалось закрыть архив";
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        return "ошибка перемещения по файлу";
    case ZIP_ER_READ:
        return "ошибка чтения";
    case ZIP_ER_WRITE:
        return "ошибка записи";
    case ZIP_ER_CRC:
        return "не сходится контрольная сумма (CRC)";
    case ZIP_ER_ZIPCLOSED:
        return "архив уже закрыт";
    case ZIP_ER_NOENT:
        return "нет такой части";
    case ZIP_ER_EXISTS:
        return "часть с таким именем уже есть";
    case ZIP_ER_OPEN:
        return "не удалось открыть файл";
    case ZIP_ER_TMPOPEN:
        return "не удалось создать временный файл";
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return "сжатые данные повреждены";
    case ZIP_ER_MEMORY:
        return "не хватает памяти";
    case ZIP_ER_COMPNOTSUPP:
        return "метод сжатия не поддерживается";
    case ZIP_ER_EOF:
        return "файл обрывается раньше времени";
    case ZIP_ER_NOZIP:
        return "это не ZIP-архив";
    case ZIP_ER_INCONS:
        return "оглавление архива не согласуется с его частями";
    case ZIP_ER_REMOVE:
        return "не удалось удалить файл";
    case ZIP_ER_ENCRNOTSUPP:
        return "метод шифрования не поддерживается";
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return "часть зашифрована паролем";
    // A code without a phrase of its own keeps its number, so it can still be looked up:
    // ZIP_ER_INVAL (18) gives "ошибка архива (код 18)".
    default:
        return "ошибка архива (код " + std::to_string(zipCode) + ")";
    }
}

std::string zipErrorReason(const zip_error_t* error)
{
    zip_error_t* e = const_cast<zip_error_t*>(error);
    std::string text = zipErrorReason(zip_error_code_zip(e));
    // The system code is an errno value only for ZIP_ET_SYS; for zlib failures it is a zlib code,
    // which strerror would explain wrongly. Zero is left out, as it would add a "success" text to
    // a failure.
    if (zip_error_system_type(e) == ZIP_ET_SYS && zip_error_code_system(e) != 0)
        text += ": " + std::string(std::strerror(zip_error_code_system(e)));
    return text;
}

} // namespace platform::excel
