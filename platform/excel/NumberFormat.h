// Excel's number formats: the text a cell shows for its value, with Russian regional settings (decimal comma,
// no-break space between thousands, "dd.mm.yyyy" dates, Russian month and day names). Covers General, digit
// placeholders with fixed decimals, thousands and scaling, percent, exponents, text sections, literals,
// conditions and sections for negative numbers and zero, and date and time codes including elapsed time.
// Fractions ("# ?/?") are shown as General.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::excel {

// U+00A0, the thousands separator of the Russian regional settings.
inline constexpr char kThousandsSeparator[] = "\xC2\xA0";

class NumberFormat {
public:
    NumberFormat() : NumberFormat("General") {}
    explicit NumberFormat(std::string_view code);

    // The format code that a built-in number format id stands for with Russian regional settings; ids without
    // a meaning here give "General".
    static std::string builtinCode(int id);
    static const NumberFormat& general();

    const std::string& code() const { return m_code; }
    bool isGeneral() const { return m_general; }
    // The format shows numbers as dates or times: such a cell's value is a date.
    bool isDate() const { return m_date; }

    // Appends the displayed text of a number (a serial date for date formats, in the 1900 date system).
    void appendNumber(std::string& out, double value) const;
    // Appends the displayed text of a text value.
    void appendText(std::string& out, std::string_view text) const;

    struct Token;
    struct Section;

private:
    const Section* pickSection(double value, bool& negate) const;

    std::string m_code;
    std::vector<Section> m_sections;
    bool m_general = false;
    bool m_date = false;
    bool m_plainInteger = false; // "0": whole numbers need no rounding
};

// The General format's text: up to eleven characters (sign apart), rounded to fit; scientific ("1,23457E+11")
// from 1E+11 up and below 1E-4.
void appendGeneral(std::string& out, double value);

struct NumberFormat::Token {
    enum Kind {
        Literal,
        Digit0,
        DigitHash,
        DigitSpace, // ?
        Point,
        Group, // a thousands comma between digit placeholders
        Percent,
        Exponent, // E+ or E-; text holds "+" or "-"
        TextValue, // @
        GeneralNumber,
        DatePart,   // y, m, d, h, s codes, AM/PM, A/P; text holds the code in lower case
        Elapsed,    // [h], [mm], [ss]; text holds the letters in lower case
        Fraction,   // '/' in a number section
    } kind;
    std::string text;
};

struct NumberFormat::Section {
    std::vector<Token> tokens;
    enum class Condition { None, Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual } condition = Condition::None;
    double conditionValue = 0;
    bool date = false;
    bool hasDigits = false;
    bool hasText = false;
    bool fraction = false;
    int percent = 0;
    int scaleThousands = 0;
    bool grouping = false;
};

} // namespace platform::excel
