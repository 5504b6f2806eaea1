// The messages of the signal expression parser. A caller shows them behind its own prefix (the column the
// expression came from); positions count characters from the start of the expression, after any configuration
// part. Their identifiers are the format texts themselves, written as wide literals, as the fallback text has
// always named them. Texts stay exactly as users know them, typos included.
#pragma once

#include "platform/text/Format.h"

namespace pellimor::msg {

using platform::text::Message;

// Besides a misplaced character, this covers a signal number that cannot be used, such as a bare
// module index above 42947673; character and position are then those of the operand's start.
inline constexpr Message EXPR_UNEXPECTED_CHAR_P2{"L\"Неожидаемый символ = '%c'. позиция [%i].\"",
                                                 "Неожидаемый символ = '%c'. позиция [%i]."};
// For a character the classifier has no rule for; the word before it is not turned into a leaf.
inline constexpr Message EXPR_INVALID_CHAR_P2{"L\"Некорректный символ = '%c'. позиция [%i].\"",
                                              "Некорректный символ = '%c'. позиция [%i]."};
// The word is shown with its characters folded, and the position is that of the blank that ended
// it.
inline constexpr Message EXPR_UNFINISHED_WORD_P2{"L\"Незаконченное слово = '%s'. позиция [%i].\"",
                                                 "Незаконченное слово = '%s'. позиция [%i]."};
// Takes precedence over the general messages while "then" is awaited, so an operator straight
// after an unbracketed condition is reported this way.
inline constexpr Message EXPR_THEN_MISSING_P1{"L\"Не найдено ключевое слово = 'then/то'. позиция [%i].\"",
                                              "Не найдено ключевое слово = 'then/то'. позиция [%i]."};
// Also used at the end of the text, with the last character's offset: "d1 and" gives 5.
inline constexpr Message EXPR_UNEXPECTED_WORD_P2{"L\"Не ожидаемый символ/слово = '%s'. позиция [%i].\"",
                                                 "Не ожидаемый символ/слово = '%s'. позиция [%i]."};
// Same wording as above, but it takes a character code, not a string, so the two are not
// interchangeable.
inline constexpr Message EXPR_UNEXPECTED_AFTER_OPERAND_P2{"L\"Не ожидаемый символ/слово = '%c'. позиция [%i].\"",
                                                          "Не ожидаемый символ/слово = '%c'. позиция [%i]."};
// Zero is accepted only when written "0"; "0.0" and text that is no number end here, as does a
// value beyond the range of a double.
inline constexpr Message EXPR_BAD_CONSTANT_P1{"L\"Некорректное значение 'константы' (%s)\"",
                                              "Некорректное значение 'константы' (%s)"};
// "d1)" gives position 2, as no bracket is open there.
inline constexpr Message EXPR_EXTRA_CLOSING_BRACKET_P2{"L\"Лишняя закрывающая скобка = '%c'. позиция [%i].\"",
                                                       "Лишняя закрывающая скобка = '%c'. позиция [%i]."};
// The position is that of the closing bracket, so "()" gives 1.
inline constexpr Message EXPR_EMPTY_EXPRESSION_P1{"L\"Пустое выражение. позиция [%i].\"",
                                                  "Пустое выражение. позиция [%i]."};
// Raised with code 2 when a comparison finds no left operand to take from the top node.
inline constexpr Message EXPR_INTERNAL_ERROR_CODE_P1{
    "L\"Ошибка! Выражение обработано некорректно. Обратитесь к разработчику. [Код %d]\"",
    "Ошибка! Выражение обработано некорректно. Обратитесь к разработчику. [Код %d]"};
// For exactly one open bracket; the next message serves two or more. Both pass the text length as
// the position.
inline constexpr Message EXPR_MISSING_CLOSING_BRACKET{"L\"Не хватает закрывающей скобки = ')'. позиция [конец].\"",
                                                      "Не хватает закрывающей скобки = ')'. позиция [конец]."};
inline constexpr Message EXPR_MISSING_CLOSING_BRACKETS{"L\"Не хватает закрывающих скобок = ')'. позиция [конец].\"",
                                                       "Не хватает закрывающих скобок = ')'. позиция [конец]."};
// At the end of the text a conditional needs two operands after "then", or three after "else".
inline constexpr Message EXPR_UNFINISHED_CONDITION_P1{"L\"Незаконченное \\\"Условие\\\" = '%s'. позиция [конец].\"",
                                                      "Незаконченное \"Условие\" = '%s'. позиция [конец]."};
// Attaching needs a node and its parent, so a stack below two is reported with its size.
inline constexpr Message EXPR_BAD_STACK_SIZE_P1{
    "L\"Ошибка при обработке! Некорректый размер стека [%d]. Обратитесь к разработчику.\"",
    "Ошибка при обработке! Некорректый размер стека [%d]. Обратитесь к разработчику."};
// Sent when more than the root remains on the stack at the end, after the expression has been
// handed to the log file.
inline constexpr Message EXPR_INTERNAL_ERROR{
    "L\"Ошибка! Выражение обработано некорректно. Обратитесь к разработчику.\"",
    "Ошибка! Выражение обработано некорректно. Обратитесь к разработчику."};

} // namespace pellimor::msg
