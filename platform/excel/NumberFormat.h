// Excel's number formats: the text a cell shows for its value, with Russian regional settings (decimal comma,
// no-break space between thousands, "dd.mm.yyyy" dates, Russian month and day names). Covers General, digit
// placeholders with fixed decimals, thousands and scaling, percent, exponents, text sections, literals,
// conditions and sections for negative numbers and zero, and date and time codes including elapsed time.
// Fractions ("# ?/?") are shown as General.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::excel {

// U+00A0, the thousands separator of the Russian regional settings.
inline constexpr char kThousandsSeparator[] = "\xC2\xA0";

class NumberFormat {
public:
    // Defined where Section is complete: a delegating constructor needs the destructor of every member.
    NumberFormat();
    explicit NumberFormat(std::string_view code);

    // The format code that a built-in number format id stands for with Russian regional settings; ids without
    // a meaning here give "General".
    static std::string builtinCode(int id);
    static const NumberFormat& general();

    const std::string& code() const { return m_code; }
    bool isGeneral() const { return m_general; }
    // The format shows numbers as dates or times: such a cell's value is a date.
    bool isDate() const { return m_date; }
    // Every number shows as digits, sign, separators and exponent alone: the format has no text of its own.
    bool showsBareNumbers() const { return m_fast != Fast::None; }

    // Appends the displayed text of a number (a serial date for date formats, in the 1900 date system).
    void appendNumber(std::string& out, double value) const;
    // The same text by the fast path alone, for a format that showsBareNumbers(): written backwards so that it
    // ends just before `end`, in the kFastRoom bytes before it. Returns where it starts, nullptr when the value
    // needs the general machinery after all.
    static constexpr std::size_t kFastRoom = 64;
    const char* fastText(double value, char* end) const;
    // The same text by the general machinery alone, without the fast path appendNumber takes for the common
    // formats; the tests hold the two against each other.
    void appendNumberGeneral(std::string& out, double value) const;
    // Appends the displayed text of a text value.
    void appendText(std::string& out, std::string_view text) const
    {
        if (m_textAsIs)
            out += text;
        else
            appendTextSection(out, text);
    }
    // Texts show as they are: the format has no text section of its own.
    bool showsTextAsIs() const { return m_textAsIs; }

    struct Token;
    struct Section;

private:
    // The common formats have a fast path that writes the text straight from the value's decimal digits: General,
    // and one section of digit placeholders with fixed decimals, grouped or not ("0", "0.00", "#,##0", "#,##0.00").
    enum class Fast : std::uint8_t { None, General, Fixed };
    void chooseFastPath();
    // False when the value needs the general machinery after all (more digits than shown, out of range).
    bool appendFast(std::string& out, double value) const;
    const Section* pickSection(double value, bool& negate) const;
    const Section* textSection() const;
    void appendTextSection(std::string& out, std::string_view text) const;

    std::string m_code;
    std::vector<Section> m_sections;
    bool m_general = false;
    bool m_date = false;
    bool m_textAsIs = true;
    Fast m_fast = Fast::None;
    bool m_fixedGrouping = false;
    int m_fixedDecimals = 0;
    int m_fixedMinInteger = 0; // the integer part's '0' placeholders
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
        Exponent,  // E+ or E-; text holds "+" or "-"
        TextValue, // @
        GeneralNumber,
        DatePart, // y, m, d, h, s codes, AM/PM, A/P; text holds the code in lower case
        Elapsed,  // [h], [mm], [ss]; text holds the letters in lower case
        Fraction, // '/' in a number section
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
