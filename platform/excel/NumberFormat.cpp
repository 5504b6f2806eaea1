// Number formats: reading a format code into its sections and tokens, and the codes of the built-in formats.
#include "platform/excel/NumberFormat.h"

#include "platform/text/Numbers.h"

#include <algorithm>

namespace platform::excel {

using Token = NumberFormat::Token;
using Section = NumberFormat::Section;

namespace {

// The parser takes both cases and folds them later, and an 'm' stays undecided here between months
// and minutes: the token only keeps its letters.
bool isDateLetter(char c)
{
    switch (c) {
    case 'y':
    case 'm':
    case 'd':
    case 'h':
    case 's':
    case 'Y':
    case 'M':
    case 'D':
    case 'H':
    case 'S':
        return true;
    default:
        return false;
    }
}

// ASCII only and independent of the locale, so bytes of multi-byte UTF-8 characters pass through
// unchanged.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// `at` must not lie past the end of the text: the subtraction below is unsigned and would wrap
// round. Both sides are folded, so "AM/PM" in a code matches "am/pm".
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix)
{
    if (text.size() - at < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[at + i]) != lower(prefix[i]))
            return false;
    return true;
}

void addLiteral(Section& section, std::string_view text)
{
    if (!section.tokens.empty() && section.tokens.back().kind == Token::Literal)
        section.tokens.back().text += text;
    else
        section.tokens.push_back({Token::Literal, std::string(text)});
}

// Works in two steps: a scan from left to right turns each code character into a token, then a
// second pass settles what depends on the whole section, namely separators in a date or commas in
// a number. The order of the tests matters, since the first match takes the character.
Section parseSection(std::string_view code)
{
    Section s;
    std::size_t i = 0;
    while (i < code.size()) {
        const char c = code[i];
        if (c == '"') {
            // A quote that is never closed takes the rest of the section as its text. A backslash
            // has no special meaning between quotes.
            const auto end = code.find('"', i + 1);
            addLiteral(s, code.substr(i + 1, (end == std::string_view::npos ? code.size() : end) - i - 1));
            i = end == std::string_view::npos ? code.size() : end + 1;
        } else if (c == '\\') {
            if (i + 1 < code.size()) {
                // one UTF-8 character
                std::size_t n = 1;
                while (i + 1 + n < code.size() && (static_cast<unsigned char>(code[i + 1 + n]) & 0xC0) == 0x80)
                    ++n;
                addLiteral(s, code.substr(i + 1, n));
                i += 1 + n;
            } else {
                ++i;
            }
        } else if (c == '_') {
            // The gap as wide as the next character becomes one plain space, and that character is
            // skipped whole, with its UTF-8 continuation bytes. At the end of the code `i` may
            // step past the size, which ends both loops.
            addLiteral(s, " ");
            i += 2;
            while (i < code.size() && (static_cast<unsigned char>(code[i]) & 0xC0) == 0x80)
                ++i;
        } else if (c == '*') {
            i += 2; // repeat-to-fill does not show in a text
            while (i < code.size() && (static_cast<unsigned char>(code[i]) & 0xC0) == 0x80)
                ++i;
        } else if (c == '[') {
            const auto end = code.find(']', i);
            const std::string_view inner =
                code.substr(i + 1, (end == std::string_view::npos ? code.size() : end) - i - 1);
            // Moved past the bracket before its content is examined, so a code that no branch
            // recognises is dropped without stalling the scan.
            i = end == std::string_view::npos ? code.size() : end + 1;
            if (!inner.empty() && (inner[0] == '<' || inner[0] == '>' || inner[0] == '=')) {
                std::size_t k = 0;
                using C = Section::Condition;
                // Two-character operators come first, because "<=" and "<>" also begin with '<'.
                // "[>=100]" gives GreaterEqual with 100; a number that cannot be read counts as 0.
                if (inner.substr(0, 2) == "<=")
                    s.condition = C::LessEqual, k = 2;
                else if (inner.substr(0, 2) == ">=")
                    s.condition = C::GreaterEqual, k = 2;
                else if (inner.substr(0, 2) == "<>")
                    s.condition = C::NotEqual, k = 2;
                else if (inner[0] == '<')
                    s.condition = C::Less, k = 1;
                else if (inner[0] == '>')
                    s.condition = C::Greater, k = 1;
                else
                    s.condition = C::Equal, k = 1;
                s.conditionValue = platform::text::parseDouble(inner.substr(k)).value_or(0);
            } else if (!inner.empty() && inner[0] == '$') {
                // Currency and locale: only what stands between '$' and the first '-' shows, so
                // "[$₽-419]" gives "₽" and "[$-419]" gives an empty text.
                const auto dash = inner.find('-');
                addLiteral(s, inner.substr(1, (dash == std::string_view::npos ? inner.size() : dash) - 1));
            } else if (!inner.empty() && (lower(inner[0]) == 'h' || lower(inner[0]) == 'm' || lower(inner[0]) == 's') &&
                       inner.find_first_not_of(inner[0]) == std::string_view::npos) {
                // Reached only when one letter is repeated in the same case, as in "[h]" or
                // "[mm]"; this is what keeps a colour such as "[Magenta]" from being read as
                // elapsed minutes.
                std::string letters(inner);
                for (char& ch : letters)
                    ch = lower(ch);
                s.tokens.push_back({Token::Elapsed, letters});
                s.date = true;
            }
            // colours and other bracketed codes do not show
        } else if (c == '0') {
            s.tokens.push_back({Token::Digit0, {}}), s.hasDigits = true, ++i;
        } else if (c == '#') {
            s.tokens.push_back({Token::DigitHash, {}}), s.hasDigits = true, ++i;
        } else if (c == '?') {
            s.tokens.push_back({Token::DigitSpace, {}}), s.hasDigits = true, ++i;
        } else if (c == '.') {
            s.tokens.push_back({Token::Point, {}}), ++i;
        } else if (c == ',') {
            s.tokens.push_back({Token::Group, {}}), ++i;
        } else if (c == '%') {
            s.tokens.push_back({Token::Percent, {}}), ++s.percent, ++i;
        } else if ((c == 'E' || c == 'e') && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) {
            // The sign is kept because "E+" shows a plus before a positive exponent and "E-" does
            // not. An 'E' without a sign after it is not an exponent.
            s.tokens.push_back({Token::Exponent, std::string(1, code[i + 1])});
            i += 2;
        } else if (c == '@') {
            s.tokens.push_back({Token::TextValue, {}}), s.hasText = true, ++i;
        } else if (startsWithNoCase(code, i, "general")) {
            s.tokens.push_back({Token::GeneralNumber, {}}), i += 7;
        } else if (startsWithNoCase(code, i, "am/pm")) {
            // Has to be tested ahead of the date letters: otherwise 'a' would become a literal and
            // the 'm' after it a date code.
            s.tokens.push_back({Token::DatePart, "am/pm"}), s.date = true, i += 5;
        } else if (startsWithNoCase(code, i, "a/p")) {
            s.tokens.push_back({Token::DatePart, "a/p"}), s.date = true, i += 3;
        } else if (isDateLetter(c)) {
            // A run of one letter, whatever its case, makes one token: "dd.mm" gives "dd", a point
            // and "mm", and "MMm" gives "mmm".
            std::size_t j = i;
            while (j < code.size() && lower(code[j]) == lower(c))
                ++j;
            std::string letters(j - i, lower(c));
            s.tokens.push_back({Token::DatePart, letters});
            s.date = true;
            i = j;
        } else if (c == '/') {
            s.tokens.push_back({Token::Fraction, {}}), ++i;
        } else {
            std::size_t n = 1;
            while (i + n < code.size() && (static_cast<unsigned char>(code[i + n]) & 0xC0) == 0x80)
                ++n;
            addLiteral(s, code.substr(i, n));
            i += n;
        }
    }
    if (s.date) {
        // In a date section '/' is the date separator of the regional settings, '.' stays a literal point
        // unless it introduces fractions of a second, and digits after it are those fractions.
        for (std::size_t k = 0; k < s.tokens.size(); ++k) {
            auto& t = s.tokens[k];
            if (t.kind == Token::Fraction)
                t = {Token::Literal, "."};
            else if (t.kind == Token::Point)
                t = {Token::Literal, "."};
            else if (t.kind == Token::Group)
                t = {Token::Literal, ","};
            else if (t.kind == Token::Percent)
                t = {Token::Literal, "%"};
        }
        // Leaves before the comma pass, so a date section never has grouping, thousands scaling or
        // the fraction flag set.
        return s;
    }
    // Commas: between digit placeholders they group thousands; right after the last placeholder of the integer
    // part (or of the number) each divides by a thousand.
    bool sawPoint = false;
    // Commas are replaced by empty literals rather than erased, so indexes stay valid during the
    // loop, and chooseFastPath() accepts such literals. In "#,##0" the comma has digits on both
    // sides and sets grouping; in "0," it has none after it and scales once, so 1234567 shows as
    // 1235.
    for (std::size_t k = 0; k < s.tokens.size(); ++k) {
        auto& t = s.tokens[k];
        if (t.kind == Token::Point)
            sawPoint = true;
        if (t.kind == Token::Fraction)
            s.fraction = true;
        if (t.kind != Token::Group)
            continue;
        bool digitBefore = false, digitAfter = false;
        // The test comes before the decrement, so the unsigned index stops at 0 and a comma at the
        // very start makes no pass.
        for (std::size_t b = k; b-- > 0;) {
            const auto kind = s.tokens[b].kind;
            if (kind == Token::Digit0 || kind == Token::DigitHash || kind == Token::DigitSpace) {
                digitBefore = true;
                break;
            }
            if (kind != Token::Group)
                break;
        }
        for (std::size_t a = k + 1; a < s.tokens.size(); ++a) {
            const auto kind = s.tokens[a].kind;
            if (kind == Token::Digit0 || kind == Token::DigitHash || kind == Token::DigitSpace) {
                digitAfter = true;
                break;
            }
            if (kind != Token::Group)
                break;
        }
        if (digitBefore && digitAfter && !sawPoint) {
            s.grouping = true;
            t = {Token::Literal, ""};
        } else if (digitBefore) {
            // A comma after the point lands here even with digits on both sides, since grouping
            // belongs to the integer part alone.
            ++s.scaleThousands;
            t = {Token::Literal, ""};
        } else {
            t = {Token::Literal, ","};
        }
    }
    return s;
}

// Splits at each ';' that is not quoted, escaped or inside brackets. The pieces are views into
// `code` and must not outlive it.
std::vector<std::string_view> splitSections(std::string_view code)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    bool quoted = false;
    int bracket = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\\' || c == '_' || c == '*')
            ++i;
        else if (c == '[')
            ++bracket;
        else if (c == ']')
            bracket = std::max(0, bracket - 1);
        else if (c == ';' && bracket == 0) {
            out.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    // Added even when empty, so there is at least one section: "" gives one and "0;" gives two,
    // the second empty. The constructor and pickSection() rely on a first section being there.
    out.push_back(code.substr(start));
    return out;
}

} // namespace

NumberFormat::NumberFormat() : NumberFormat("General") {}

// Parses once and caches what the display methods ask for each value. The order matters:
// textSection() reads the finished sections, and chooseFastPath() also reads m_general.
NumberFormat::NumberFormat(std::string_view code) : m_code(code)
{
    for (const auto part : splitSections(code))
        m_sections.push_back(parseSection(part));
    const Section& first = m_sections.front();
    m_general = m_sections.size() == 1 && first.tokens.size() == 1 && first.tokens[0].kind == Token::GeneralNumber;
    // An empty code, or one that leaves no tokens such as "[Red]" alone, shows numbers as General.
    if (m_sections.size() == 1 && first.tokens.empty())
        m_general = true;
    // The first section alone decides, even if a later one holds date codes.
    m_date = first.date;
    // appendTextSection() uses textSection() without a null check; this flag keeps appendText()
    // from calling it when there is none.
    m_textAsIs = textSection() == nullptr;
    chooseFastPath();
}

// Built on the first call and kept until the program ends, so callers may hold the reference.
const NumberFormat& NumberFormat::general()
{
    static const NumberFormat format("General");
    return format;
}

// Id 0 and unlisted ids fall to the default.
std::string NumberFormat::builtinCode(int id)
{
    switch (id) {
    case 1:
        return "0";
    case 2:
        return "0.00";
    case 3:
        return "#,##0";
    case 4:
        return "#,##0.00";
    case 5:
        // The second section spells out its own minus, because choosing it for a negative value
        // suppresses the automatic sign.
        return "#,##0\\ \"₽\";\\-#,##0\\ \"₽\"";
    case 6:
        return "#,##0\\ \"₽\";[Red]\\-#,##0\\ \"₽\"";
    case 7:
        return "#,##0.00\\ \"₽\";\\-#,##0.00\\ \"₽\"";
    case 8:
        return "#,##0.00\\ \"₽\";[Red]\\-#,##0.00\\ \"₽\"";
    case 9:
        return "0%";
    case 10:
        return "0.00%";
    case 11:
        return "0.00E+00";
    case 12:
        return "# ?/?";
    case 13:
        return "# ?\?/??";
    case 14:
        return "dd.mm.yyyy";
    case 15:
        return "d-mmm-yy";
    case 16:
        return "d-mmm";
    case 17:
        return "mmm-yy";
    case 18:
        return "h:mm AM/PM";
    case 19:
        return "h:mm:ss AM/PM";
    case 20:
        return "h:mm";
    case 21:
        return "h:mm:ss";
    case 22:
        return "dd.mm.yyyy h:mm";
    case 37:
        return "#,##0 ;-#,##0 ";
    case 38:
        return "#,##0 ;[Red]-#,##0 ";
    case 39:
        return "#,##0.00;-#,##0.00";
    case 40:
        return "#,##0.00;[Red]-#,##0.00";
    case 41:
        // Four sections: positive, negative, zero and text. "_-" becomes a space and "* "
        // vanishes, so zero shows as " - " and a text gets a space on either side.
        return "_-* #,##0_-;\\-* #,##0_-;_-* \"-\"_-;_-@_-";
    case 42:
        return "_-* #,##0\\ \"₽\"_-;\\-* #,##0\\ \"₽\"_-;_-* \"-\"\\ \"₽\"_-;_-@_-";
    case 43:
        return "_-* #,##0.00_-;\\-* #,##0.00_-;_-* \"-\"??_-;_-@_-";
    case 44:
        return "_-* #,##0.00\\ \"₽\"_-;\\-* #,##0.00\\ \"₽\"_-;_-* \"-\"??\\ \"₽\"_-;_-@_-";
    case 45:
        return "mm:ss";
    case 46:
        return "[h]:mm:ss";
    case 47:
        return "mm:ss.0";
    case 48:
        // Three integer placeholders keep the exponent a multiple of 3: 12345 has exponent 4,
        // lowered to 3, and shows as "12,3E+3".
        return "##0.0E+0";
    case 49:
        return "@";
    default:
        return "General";
    }
}

} // namespace platform::excel
