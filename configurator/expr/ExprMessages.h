// The messages of the expression parser. A caller shows them behind its own prefix (the column the expression came
// from); positions count characters from the start of the expression, after any configuration part.
#pragma once

#include <string_view>

namespace expr::msg {

inline constexpr std::string_view kUnexpectedChar = "Неожидаемый символ = '%c'. позиция [%i].";
inline constexpr std::string_view kInvalidChar = "Некорректный символ = '%c'. позиция [%i].";
inline constexpr std::string_view kUnfinishedWord = "Незаконченное слово = '%s'. позиция [%i].";
inline constexpr std::string_view kThenMissing = "Не найдено ключевое слово = 'then/то'. позиция [%i].";
inline constexpr std::string_view kUnexpectedWord = "Не ожидаемый символ/слово = '%s'. позиция [%i].";
inline constexpr std::string_view kUnexpectedCharAfterOperand = "Не ожидаемый символ/слово = '%c'. позиция [%i].";
inline constexpr std::string_view kBadConstant = "Некорректное значение 'константы' (%s)";
inline constexpr std::string_view kExtraClosingBracket = "Лишняя закрывающая скобка = '%c'. позиция [%i].";
inline constexpr std::string_view kEmptyExpression = "Пустое выражение. позиция [%i].";
inline constexpr std::string_view kInternalErrorCode =
    "Ошибка! Выражение обработано некорректно. Обратитесь к разработчику. [Код %d]";
inline constexpr std::string_view kMissingClosingBracket = "Не хватает закрывающей скобки = ')'. позиция [конец].";
inline constexpr std::string_view kMissingClosingBrackets = "Не хватает закрывающих скобок = ')'. позиция [конец].";
inline constexpr std::string_view kUnfinishedCondition = "Незаконченное \"Условие\" = '%s'. позиция [конец].";
inline constexpr std::string_view kBadStackSize =
    "Ошибка при обработке! Некорректый размер стека [%d]. Обратитесь к разработчику.";
inline constexpr std::string_view kInternalError =
    "Ошибка! Выражение обработано некорректно. Обратитесь к разработчику.";

} // namespace expr::msg
