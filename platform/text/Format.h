// The printf-style formatter behind every user message. A message whose directives do not match its arguments
// (missing or extra arguments, a text where a number is expected, an unknown directive) is not formatted: the
// caller gets nothing and logs its fallback text with the message identifier instead. It never throws.
//
// Directives: %s (text), %d %i (integer), %u %lu (unsigned; negative integers are shown as their 32-bit
// two's complement, as 32-bit Windows shows them), %x %X (hexadecimal of the 32-bit value), %c (one character from
// an integer code point or a one-character text), %f %e %g (floating), %%. Flags '-', '0', '+', ' ', a width and
// a precision ("%5.2f", "%08X", "%-10s") as in printf; length modifiers h, l, ll are accepted and ignored.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace platform::text {

class FormatArg {
public:
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) FormatArg(T value)
        : m_value(std::is_signed_v<T> ? Value(static_cast<std::int64_t>(value))
                                      : Value(static_cast<std::uint64_t>(value)))
    {
    }
    FormatArg(double value) : m_value(value) {}
    FormatArg(float value) : m_value(static_cast<double>(value)) {}
    FormatArg(char value) : m_value(std::string(1, value)) {}
    FormatArg(const char* value) : m_value(std::string(value ? value : "")) {}
    FormatArg(std::string_view value) : m_value(std::string(value)) {}
    FormatArg(const std::string& value) : m_value(value) {}

    using Value = std::variant<std::int64_t, std::uint64_t, double, std::string>;
    const Value& value() const { return m_value; }

private:
    Value m_value;
};

std::optional<std::string> format(std::string_view pattern, std::span<const FormatArg> args);

inline std::optional<std::string> format(std::string_view pattern, std::initializer_list<FormatArg> args)
{
    return format(pattern, std::span<const FormatArg>(args.begin(), args.size()));
}

// A user message: its identifier (shown only when the text cannot be formatted) and its text.
struct Message {
    std::string_view id;
    std::string_view text;
};

// The text logged when a message cannot be formatted; the identifier follows it.
inline constexpr std::string_view kFormatFailurePrefix = "СИСТЕМНАЯ ОШИБКА!   Некорректное содержание сообщения =  ";

struct FormattedMessage {
    std::string text; // the message, or the fallback text followed by the message identifier
    bool formatted = false;
};

FormattedMessage formatMessage(const Message& message, std::span<const FormatArg> args);
inline FormattedMessage formatMessage(const Message& message, std::initializer_list<FormatArg> args)
{
    return formatMessage(message, std::span<const FormatArg>(args.begin(), args.size()));
}

} // namespace platform::text
