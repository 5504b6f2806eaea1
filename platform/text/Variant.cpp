/*
 * Converts a variant to text or a number and compares two variants, each time choosing by the
 * stored type and reading only the accessor for that type. Numbers and dates are handed to the
 * shared formatters, so floating text follows the decimal separator setting. Conversions that have
 * no result return an empty optional; `text` turns that into an exception.
 */
#include "platform/text/Variant.h"

#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"

#include <cmath>

namespace platform::text {

std::optional<std::string> Variant::toText() const
{
    switch (type()) {
    case Type::Empty:
        // Empty becomes an empty text, while Null has no text at all; callers can tell the two
        // apart.
        return std::string();
    case Type::Null:
    case Type::Error:
        return std::nullopt;
    case Type::Integer:
        return formatInt(asInteger());
    case Type::Floating:
        return formatDouble(asFloating());
    case Type::Boolean:
        return std::string(asBoolean() ? "True" : "False");
    case Type::Text:
        return asText();
    case Type::Date: {
        const auto parts = fromSerial(asDate().serial);
        if (!parts)
            return std::nullopt;
        std::string text = formatDate(*parts);
        // The time is added only when it is not midnight, so a whole-day date shows as the date
        // alone.
        if (parts->hour != 0 || parts->minute != 0 || parts->second != 0)
            text += " " + formatTime(*parts);
        return text;
    }
    }
    return std::nullopt;
}

std::string Variant::text() const
{
    if (auto t = toText())
        return std::move(*t);
    throw VariantConversionError(isNull() ? "Could not convert variant of type (Null) into type (UnicodeString)"
                                          : "Could not convert variant of type (Error) into type (UnicodeString)");
}

// Empty gives no number here, although it does give a text. True counts as -1, and text is parsed
// with either decimal separator.
std::optional<double> Variant::toNumber() const
{
    switch (type()) {
    case Type::Integer:
        return static_cast<double>(asInteger());
    case Type::Floating:
        return asFloating();
    case Type::Boolean:
        return asBoolean() ? -1.0 : 0.0;
    case Type::Date:
        return asDate().serial;
    case Type::Text:
        return parseDouble(asText());
    default:
        return std::nullopt;
    }
}

// Nothing is converted for the comparison: Integer 1 differs from Floating 1.0. Two Nulls are
// equal, but a Floating NaN is not equal even to itself.
bool operator==(const Variant& a, const Variant& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        return true;
    case Variant::Type::Integer:
        return a.asInteger() == b.asInteger();
    case Variant::Type::Floating:
        return a.asFloating() == b.asFloating();
    case Variant::Type::Boolean:
        return a.asBoolean() == b.asBoolean();
    case Variant::Type::Text:
        return a.asText() == b.asText();
    case Variant::Type::Date:
        return a.asDate().serial == b.asDate().serial;
    case Variant::Type::Error:
        return a.asError().text == b.asError().text;
    }
    return false;
}

} // namespace platform::text
