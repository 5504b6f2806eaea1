// The value of a workbook cell as the automation layer hands it over: Empty, Null, integer, floating, boolean,
// text, date or error. Its text conversion is Windows', with Russian regional settings (decimal
// comma, "dd.mm.yyyy" dates); it fails for Null and error values, which callers test before relying on it.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace platform::text {

// Raised by Variant::text() when a value has no text form.
class VariantConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Variant {
public:
    enum class Type { Empty, Null, Integer, Floating, Boolean, Text, Date, Error };

    struct NullTag {};
    // A date is kept as the platform keeps it: days since 30.12.1899, the fraction being the time of day.
    struct Date {
        double serial = 0;
    };
    // An error value of a cell ("#N/A", "#DIV/0!" ...), kept with its displayed text.
    struct Error {
        std::string text;
    };

    Variant() = default;
    Variant(NullTag) : m_value(NullTag{}) {}
    Variant(int value) : m_value(static_cast<std::int64_t>(value)) {}
    Variant(std::int64_t value) : m_value(value) {}
    Variant(double value) : m_value(value) {}
    Variant(bool value) : m_value(value) {}
    Variant(const char* value) : m_value(std::string(value)) {}
    Variant(std::string_view value) : m_value(std::string(value)) {}
    Variant(std::string value) : m_value(std::move(value)) {}
    Variant(Date value) : m_value(value) {}
    Variant(Error value) : m_value(std::move(value)) {}

    static Variant null() { return Variant(NullTag{}); }

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isEmpty() const { return type() == Type::Empty; }
    bool isNull() const { return type() == Type::Null; }
    bool isText() const { return type() == Type::Text; }
    // Empty or Null: "absent" in the sense of the automation layer.
    bool isAbsent() const { return isEmpty() || isNull(); }

    // Text conversion: Empty -> "", text as it is, integers in decimal, floating values as formatDouble gives
    // them, booleans "True"/"False", dates "dd.mm.yyyy" or "dd.mm.yyyy h:mm:ss" (time of day only when not
    // midnight). Null and error values have no text: nullopt, or VariantConversionError from text().
    std::optional<std::string> toText() const;
    std::string text() const;
    bool convertsToText() const { return toText().has_value(); }

    // Numeric value: integers, floating values, booleans (True = -1, as the platform counts it), dates (their
    // serial) and texts that parse as a number ("1,5" and "1.5" alike); nullopt otherwise.
    std::optional<double> toNumber() const;

    // Direct access for callers that switch on type().
    std::int64_t asInteger() const { return std::get<std::int64_t>(m_value); }
    double asFloating() const { return std::get<double>(m_value); }
    bool asBoolean() const { return std::get<bool>(m_value); }
    const std::string& asText() const { return std::get<std::string>(m_value); }
    Date asDate() const { return std::get<Date>(m_value); }
    const Error& asError() const { return std::get<Error>(m_value); }

    friend bool operator==(const Variant& a, const Variant& b);

private:
    std::variant<std::monostate, NullTag, std::int64_t, double, bool, std::string, Date, Error> m_value;
};

} // namespace platform::text
