/*
 * Rewrites the column letters in formulas and cell lists after columns were inserted, by scanning
 * the text once from left to right without building a syntax tree. shiftFormula recognises what
 * stands at the current position and copies it or hands it to shiftReferenceAt, which parses a
 * reference or range, moves its columns through unboundedColumn and appends the result.
 * shiftReferenceList uses the same helper for plain lists. No state is kept between calls, and a
 * form that cannot be moved is reported by throwing UnmovableReference, so a caller never receives
 * a half-rewritten text.
 */
#include "platform/excel/ReferenceShift.h"

#include "platform/excel/Sheet.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace platform::excel {

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
// '$' is included so that "$A$1" comes out as one token. Bytes from 0x80 up are the parts of
// non-ASCII UTF-8 characters, which keeps names in other alphabets whole; the cast is needed
// because char may be signed.
bool isNameChar(char c)
{
    return isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '$' || c == '\\' || c == '?' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Base 26 with digits 1 to 26 and no zero: "AB" is 1 * 26 + 2 = 28, and "XFD" is 16384. It expects
// letters only; parseReference limits the length first, so the int cannot overflow.
int columnNumber(std::string_view letters)
{
    int column = 0;
    for (char c : letters)
        column = column * 26 + ((c >= 'a' ? c - 'a' : c - 'A') + 1);
    return column;
}

// "$AB$12" / "AB12" / "$AB" / "AB": a column part (letters, maybe with $) and an optional row part.
struct Reference {
    bool columnAbsolute = false;
    std::string_view letters;
    std::string_view rowPart; // "$12", "12" or empty
};

// Tells a cell or column reference from any other name by its shape alone. `ref` is partly filled
// even when the answer is false, so it may be read only after true.
bool parseReference(std::string_view token, Reference& ref, bool allowColumnOnly)
{
    std::size_t i = 0;
    if (i < token.size() && token[i] == '$') {
        ref.columnAbsolute = true;
        ++i;
    }
    const std::size_t lettersStart = i;
    while (i < token.size() && isLetter(token[i]))
        ++i;
    ref.letters = token.substr(lettersStart, i - lettersStart);
    // The length is tested before columnNumber is called, which keeps a long name from overflowing
    // it. "Rate" fails on its four letters.
    if (ref.letters.empty() || ref.letters.size() > 3 || columnNumber(ref.letters) > kMaxColumns)
        return false;
    ref.rowPart = token.substr(i);
    // Letters alone are a column only next to a colon, as in "A:B". Elsewhere they are a name, so
    // the caller decides.
    if (ref.rowPart.empty())
        return allowColumnOnly;
    std::size_t j = ref.rowPart[0] == '$' ? 1 : 0;
    // Refuses a lone "$" and a row that starts with zero, neither of which is a cell.
    if (j >= ref.rowPart.size() || ref.rowPart[j] == '0')
        return false;
    for (; j < ref.rowPart.size(); ++j)
        if (!isDigit(ref.rowPart[j]))
            return false;
    // Eight characters are enough for "$1048576", the last row written as absolute. The check
    // limits the length and does not compare the row number.
    return ref.rowPart.size() <= 8;
}

// A column after the inserts, however far right that is.
int unboundedColumn(int column, const std::string& sheet, const std::vector<ColumnInsert>& inserts)
{
    // Each insert is tested against the column as the earlier ones left it, so their order
    // matters. Column 5 with 2 columns inserted at 3 and then 1 at 7 goes to 7 and then to 8.
    for (const auto& insert : inserts)
        if (column >= insert.at && platform::text::equalsIgnoreCase(insert.sheet, sheet))
            column += insert.count;
    return column;
}

std::string written(const Reference& ref, int column)
{
    // The row part and the dollar sign are put back as they were read; only the letters are
    // computed anew.
    return std::string(ref.columnAbsolute ? "$" : "") + columnLetters(column) + std::string(ref.rowPart);
}

[[noreturn]] void leavesTheSheet(std::string_view reference, const std::string& sheet)
{
    // An empty sheet name means none is known, so the message then leaves out the "!" prefix.
    throw UnmovableReference("ссылка " + (sheet.empty() ? std::string() : sheet + "!") + std::string(reference) +
                             " сдвинулась бы правее последнего столбца листа");
}

// A reference on its own, or the first end of a range: it must stay on the sheet.
std::string shifted(const Reference& ref, std::string_view text, const std::string& sheet,
                    const std::vector<ColumnInsert>& inserts)
{
    const int column = unboundedColumn(columnNumber(ref.letters), sheet, inserts);
    if (column > kMaxColumns)
        leavesTheSheet(text, sheet);
    return written(ref, column);
}

// The last end of a range whose first end stays on the sheet: cut at the last column, as the range then loses
// the columns pushed off the sheet.
std::string shiftedEnd(const Reference& ref, const std::string& sheet, const std::vector<ColumnInsert>& inserts)
{
    // With one column inserted at 2, "A:XFD" keeps A as its start, while its end would become
    // 16385 and is cut to 16384, so the text stays "A:XFD".
    return written(ref, std::min(kMaxColumns, unboundedColumn(columnNumber(ref.letters), sheet, inserts)));
}

// The token of name characters from `i`.
std::string_view nameToken(std::string_view text, std::size_t i)
{
    std::size_t j = i;
    while (j < text.size() && isNameChar(text[j]))
        ++j;
    return text.substr(i, j - i);
}

// At `i` (after a sheet prefix or anywhere a reference may start): a reference or a range of two; appends it
// moved and returns the index after it, or npos when there is none.
std::size_t shiftReferenceAt(std::string_view text, std::size_t i, const std::string& sheet,
                             const std::vector<ColumnInsert>& inserts, std::string& out, bool mustBeReference)
{
    // Nothing is appended to `out` when npos is returned, so the caller can copy the original text
    // itself without duplicating anything.
    const std::string_view first = nameToken(text, i);
    std::size_t end = i + first.size();
    Reference a;
    const bool followedByColon = end < text.size() && text[end] == ':';
    if (!first.empty() && parseReference(first, a, followedByColon)) {
        if (followedByColon) {
            const std::string_view second = nameToken(text, end + 1);
            Reference b;
            // Both ends must be of one kind, two cells or two columns. For "A1:B" the second end
            // does not fit, so A1 is moved on its own below and the colon is left to the caller.
            if (!second.empty() && parseReference(second, b, a.rowPart.empty()) &&
                a.rowPart.empty() == b.rowPart.empty()) {
                out += shifted(a, text.substr(i, end + 1 + second.size() - i), sheet, inserts) + ":" +
                       shiftedEnd(b, sheet, inserts);
                return end + 1 + second.size();
            }
            // Letters before a colon with no matching column after it, as in "A:B2", are not taken
            // for a reference.
            if (a.rowPart.empty())
                return std::string::npos;
        }
        if (a.rowPart.empty())
            return std::string::npos;
        out += shifted(a, first, sheet, inserts);
        return end;
    }
    // whole rows ("1:3", "$2:$2") do not move with columns
    std::size_t j = i;
    while (j < text.size() && (isDigit(text[j]) || text[j] == '$' || text[j] == ':'))
        ++j;
    // The colon is what separates whole rows from a plain number: "1:3" is copied here, while "12"
    // falls through.
    if (j > i && text.substr(i, j - i).find(':') != std::string_view::npos) {
        out.append(text.substr(i, j - i));
        return j;
    }
    // After a sheet prefix something readable has to follow. The exception is "#REF!", a reference
    // already lost, which gives npos so that the formula scan copies it as an error value.
    if (mustBeReference && text.substr(i, 5) != "#REF!")
        throw UnmovableReference("ссылка \"" + std::string(text.substr(i, 20)) +
                                 "\", которую программа не умеет читать");
    return std::string::npos;
}

} // namespace

// Lets a caller learn whether a sheet is concerned at all. Names are compared without regard to
// case, as in unboundedColumn, so both agree on which inserts count.
bool affects(const std::vector<ColumnInsert>& inserts, const std::string& sheet)
{
    for (const auto& insert : inserts)
        if (platform::text::equalsIgnoreCase(insert.sheet, sheet))
            return true;
    return false;
}

int shiftedColumn(int column, const std::string& sheet, const std::vector<ColumnInsert>& inserts)
{
    // The single-column counterpart of `shifted`: it refuses a column past the last one and never
    // cuts it.
    column = unboundedColumn(column, sheet, inserts);
    if (column > kMaxColumns)
        throw UnmovableReference("ссылка сдвинулась бы правее последнего столбца листа");
    return column;
}

// Each branch copies or rewrites one piece and moves `i` past it. The order of the tests matters,
// since texts, brackets and error values can contain what looks like a cell. With one column
// inserted at 2, "SUM(A1:C1)*B2" becomes "SUM(A1:D1)*C2".
std::string shiftFormula(std::string_view f, const std::string& hostSheet, const std::vector<ColumnInsert>& inserts)
{
    std::string out;
    out.reserve(f.size() + 8);
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        if (c == '"') { // a text: copied as it is
            std::size_t j = i + 1;
            for (; j < f.size(); ++j)
                if (f[j] == '"') {
                    // A doubled quote is a quote inside the text and does not end it. Otherwise
                    // the B1 in "a""B1" would be taken for a cell and moved.
                    if (j + 1 < f.size() && f[j + 1] == '"')
                        ++j;
                    else
                        break;
                }
            out.append(f.substr(i, j + 1 - i));
            // If the closing quote is missing, `j` is the size of the formula: substr copies what
            // there is, and `i` lands past the end, which stops the loop. The bracket branch ends
            // the same way.
            i = j + 1;
            continue;
        }
        if (c == '[') { // another workbook ("[1]Sheet!A1") or a table's columns: nothing of this sheet's cells
            // Brackets nest in table references such as Table[[#All],[Qty]], so the group ends
            // only when the depth is back at zero.
            int depth = 0;
            std::size_t j = i;
            for (; j < f.size(); ++j) {
                if (f[j] == '[')
                    ++depth;
                else if (f[j] == ']' && --depth == 0)
                    break;
            }
            out.append(f.substr(i, j + 1 - i));
            i = j + 1;
            // an external reference goes on with its sheet and cells, which stay as they are
            if (i < f.size() && (isNameChar(f[i]) || f[i] == '\'')) {
                std::size_t k = i;
                if (f[k] == '\'') {
                    for (++k; k < f.size(); ++k)
                        if (f[k] == '\'') {
                            if (k + 1 < f.size() && f[k + 1] == '\'')
                                ++k;
                            else
                                break;
                        }
                    // Steps over the closing quote. With no closing quote `k` goes past the end,
                    // which the bounds test below catches.
                    ++k;
                } else {
                    k += nameToken(f, k).size();
                }
                // Only a name followed by "!" belongs to the external reference. In
                // "[1]Sheet!A1:B2" the sheet and both cells are copied untouched; any other name
                // is left for the main scan.
                if (k < f.size() && f[k] == '!') {
                    ++k;
                    while (k < f.size() && (isNameChar(f[k]) || f[k] == ':'))
                        ++k;
                    out.append(f.substr(i, k - i));
                    i = k;
                }
            }
            continue;
        }
        if (c == '#') { // an error value (#REF!, #N/A, ...) is copied whole
            std::size_t j = i + 1;
            // This error has no "!" or "?" to end on, so its length is fixed. The general loop
            // accepts "/" for the sake of "#DIV/0!" and would run on through "#N/A/B1", leaving B1
            // unmoved.
            if (f.substr(i, 4) == "#N/A")
                j = i + 4;
            else
                while (j < f.size() && f[j] != '!' && f[j] != '?' &&
                       (isLetter(f[j]) || isDigit(f[j]) || f[j] == '/' || f[j] == '_'))
                    ++j;
            if (j < f.size() && (f[j] == '!' || f[j] == '?'))
                ++j;
            out.append(f.substr(i, j - i));
            i = j;
            continue;
        }
        if (c == '\'') { // 'Sheet name'!reference
            std::string name;
            std::size_t j = i + 1;
            for (; j < f.size(); ++j) {
                if (f[j] == '\'') {
                    // A doubled apostrophe stands for one in the sheet's name, so `name` holds the
                    // plain form for comparison while the formula text is copied with both.
                    if (j + 1 < f.size() && f[j + 1] == '\'') {
                        name.push_back('\'');
                        ++j;
                        continue;
                    }
                    break;
                }
                name.push_back(f[j]);
            }
            // Also catches a missing closing quote, as `j` is then the size of the formula.
            if (j + 1 >= f.size() || f[j + 1] != '!')
                throw UnmovableReference("имя в кавычках без ссылки");
            // A colon cannot be part of a sheet name, so it means a span of sheets such as
            // 'Jan:Mar'!A1, whose cells lie on more than one sheet.
            if (name.find(':') != std::string::npos)
                throw UnmovableReference("ссылка на несколько листов ('" + name + "')");
            out.append(f.substr(i, j + 2 - i));
            const std::size_t next = shiftReferenceAt(f, j + 2, name, inserts, out, true);
            // When no reference was appended the scan goes on right after the "!", where "#REF!"
            // is picked up by the error branch.
            i = next == std::string::npos ? j + 2 : next;
            continue;
        }
        if (isDigit(c) || (c == '.' && i + 1 < f.size() && isDigit(f[i + 1]))) {
            // a number, or a range of whole rows
            if (const std::size_t next = shiftReferenceAt(f, i, hostSheet, inserts, out, false);
                next != std::string::npos) {
                // A range of whole rows such as "1:3" begins with a digit too, so it is tried
                // before the number.
                i = next;
                continue;
            }
            std::size_t j = i;
            while (j < f.size() && (isDigit(f[j]) || f[j] == '.'))
                ++j;
            // The exponent has to be taken along with the number, or the E5 in "1E5" would be read
            // as a cell and moved. Two characters are skipped at once: the E and the sign or first
            // digit after it.
            if (j < f.size() && (f[j] == 'E' || f[j] == 'e') && j + 1 < f.size() &&
                (isDigit(f[j + 1]) || f[j + 1] == '+' || f[j + 1] == '-')) {
                j += 2;
                while (j < f.size() && isDigit(f[j]))
                    ++j;
            }
            out.append(f.substr(i, j - i));
            i = j;
            continue;
        }
        if (isNameChar(c)) {
            const std::string_view token = nameToken(f, i);
            const std::size_t end = i + token.size();
            // An unquoted sheet name. The reference after it moves by that sheet's inserts and not
            // by those of the host sheet.
            if (end < f.size() && f[end] == '!') { // Sheet!reference
                out.append(f.substr(i, end + 1 - i));
                const std::size_t next = shiftReferenceAt(f, end + 1, std::string(token), inserts, out, true);
                i = next == std::string::npos ? end + 1 : next;
                continue;
            }
            if (end < f.size() && f[end] == ':') {
                const std::string_view second = nameToken(f, end + 1);
                // "Sheet1:Sheet3!A1" spans several sheets. It has to be caught before the
                // reference test, since short sheet names can look like cells themselves.
                if (end + 1 + second.size() < f.size() && f[end + 1 + second.size()] == '!')
                    throw UnmovableReference("ссылка на несколько листов (" + std::string(token) + ":" +
                                             std::string(second) + ")");
            }
            // Must come before the reference test: "LOG10(" would otherwise pass as column LOG,
            // row 10. The parenthesis itself is left to the next step.
            if (end < f.size() && f[end] == '(') { // a function
                out.append(token);
                i = end;
                continue;
            }
            if (const std::size_t next = shiftReferenceAt(f, i, hostSheet, inserts, out, false);
                next != std::string::npos) {
                // Reached only when a reference without a sheet was really found, so plain names
                // and functions in a defined name are still accepted.
                if (hostSheet.empty()) // whose cells a defined name means here depends on where it is used
                    throw UnmovableReference("ссылка без листа в определённом имени");
                i = next;
                continue;
            }
            out.append(token); // a name, TRUE, FALSE
            i = end;
            continue;
        }
        // Operators, parentheses, separators and spaces pass through one character at a time.
        out.push_back(c);
        ++i;
    }
    return out;
}

// Blanks are copied one for one, so the spacing of the list survives. With one column inserted at
// 2, "A1 B2:C5" becomes "A1 C2:D5".
std::string shiftReferenceList(std::string_view list, const std::string& sheet,
                               const std::vector<ColumnInsert>& inserts)
{
    std::string out;
    std::size_t i = 0;
    while (i < list.size()) {
        if (list[i] == ' ') {
            out.push_back(' ');
            ++i;
            continue;
        }
        const std::size_t next = shiftReferenceAt(list, i, sheet, inserts, out, true);
        // Stricter than a formula: "#REF!" gives npos without an exception in the helper, and here
        // that refuses the whole list.
        if (next == std::string::npos)
            throw UnmovableReference("список ячеек \"" + std::string(list) + "\", который программа не умеет читать");
        i = next;
    }
    return out;
}

} // namespace platform::excel
