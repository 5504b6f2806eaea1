/*
 * Turns expression text into token classes one character at a time and builds signal leaves from
 * finished operand words. classifyChar settles blanks, quotes, brackets, digits and comparisons
 * itself, passes letters to letterClass, and falls back on the operator table of the variant.
 * Between calls the state lives with the caller: the word so far, the previous class and the quote
 * flag of the parser. The reference sets are shared by the whole process: takeSignalReference
 * fills them and makeSignalNode reads them, so a prefixed operand influences only leaves made
 * after it.
 */
#include "expr/ExprTokens.h"

#include "expr/DExprParser.h"
#include "expr/stVar.h"

#include "platform/text/Text.h"

namespace pellimor::expr {

namespace {

// The decimal separator that "." and "," both fold to. Numbers are converted without the process locale, so one
// fixed character serves every locale.
constexpr char32_t kDecimalSeparator = U'.';

bool isQuote(char32_t c)
{
    return c == U'"' || c == U'\'';
}

// A keyword is complete: its class with the completion flag; the word is emptied and the previous class goes back
// to the class that stood before the keyword's first letter.
std::uint32_t keywordDone(std::uint32_t code, std::uint32_t& previousClass, std::uint32_t classBeforeWord,
                          std::u32string& word)
{
    word.clear();
    previousClass = classBeforeWord;
    return code | kKeywordDone;
}

// Looks up the unfolded character, so the tables decide on exactly what was typed. The same sign
// can differ by variant: "-" is kClassNot in the discrete table and kClassOr in the analog one.
std::uint32_t operatorOrNoRule(Variant variant, char32_t raw)
{
    std::uint32_t code = 0;
    const bool known = variant == Variant::Discret ? discretOperatorCode(raw, code) : analogOperatorCode(raw, code);
    return known ? code : kClassNoRule;
}

// The letters that take part in keywords and references, decided by the word so far. Returns false for any other
// character.
bool letterClass(char32_t c, char32_t n, std::u32string& word, std::uint32_t& previousClass,
                 std::uint32_t classBeforeWord, std::uint32_t& result)
{
    // The word does not contain `c` yet, so each case compares against the letters before it: "an"
    // is tested when "d" arrives. `done` empties the string behind this view, so `w` must not be
    // read after calling it.
    const std::u32string_view w = word;
    auto done = [&](std::uint32_t code) { return keywordDone(code, previousClass, classBeforeWord, word); };
    auto wordIf = [](bool accepted) { return accepted ? kClassWord : kClassMisplaced; };
    switch (c) {
    case U'a':
        // The next character separates an operand from a keyword: "a1" starts a signal reference,
        // "an" starts "and".
        result = !w.empty() ? kClassMisplaced : (isDigit(n) ? kClassOperand : kClassWord);
        return true;
    case U'd':
        // The prefix d only starts an operand; after digits ("d1d2", "12d3") it is a character out of place.
        if (w == U"an")
            result = done(kClassAnd);
        else
            result = (w.empty() && isDigit(n)) ? kClassOperand : kClassMisplaced;
        return true;
    case U'e':
        if (w == U"els")
            result = done(kClassElse);
        else
            result = wordIf(w == U"th" || w.empty());
        return true;
    case U'f':
        result = w == U"i" ? done(kClassIf) : kClassMisplaced;
        return true;
    case U'h':
        result = wordIf(w == U"t");
        return true;
    case U'i':
        result = wordIf(w.empty());
        return true;
    case U'l':
        result = wordIf(w == U"e");
        return true;
    case U'n':
        if (w == U"the")
            result = done(kClassThen);
        else
            result = wordIf(w == U"a" || w.empty());
        return true;
    case U'o':
        result = wordIf(w == U"n" || w.empty());
        return true;
    case U'q':
        result = wordIf(w == U"s");
        return true;
    case U'r':
        if (w == U"o")
            result = done(kClassOr);
        else
            result = wordIf(w == U"sq");
        return true;
    case U's':
        result = wordIf(w == U"el" || w.empty());
        return true;
    case U't':
        if (w == U"no") {
            result = done(kClassNot);
        } else if (w == U"sqr") {
            previousClass = classBeforeWord; // the word keeps "sqr" for the function name
            result = kClassSqrt;
        } else {
            result = wordIf(w.empty());
        }
        return true;
    // The labels from here on are Cyrillic, although several look like Latin letters. They are
    // different code points, so a keyword typed in mixed alphabets does not match: "н" followed by
    // a Latin "e" is misplaced.
    case U'а':
        result = wordIf(w == U"ин");
        return true;
    case U'е':
        if (w == U"н")
            result = done(kClassNot);
        else if (w == U"инач")
            result = done(kClassElse);
        else
            result = wordIf(w.empty());
        return true;
    case U'и':
        if (w == U"н") {
            result = kClassWord;
        } else if (w == U"ил") {
            result = done(kClassOr);
        } else if (w == U"есл") {
            result = done(kClassIf);
        } else if (w.empty()) {
            // "и" is both a whole keyword and the first letter of two others, so only the next
            // character can decide. Before a blank it is the operator, before "л" or "н" it opens
            // a longer word, and at the end of the text no operand can follow it.
            if (n == 0)
                result = kClassEndOperator;
            else if (n == U'л' || n == U'н')
                result = kClassWord; // the start of "или" or "иначе"
            else
                result = kClassAnd | kKeywordDone; // the one-letter "и": word and previous class untouched
        } else {
            result = kClassMisplaced;
        }
        return true;
    case U'л':
        result = wordIf(w == U"и" || w == U"ес");
        return true;
    case U'н':
        result = wordIf(w == U"и" || w.empty());
        return true;
    case U'о':
        result = w == U"т" ? done(kClassThen) : kClassMisplaced;
        return true;
    case U'с':
        result = wordIf(w == U"е");
        return true;
    case U'т':
        result = wordIf(w.empty());
        return true;
    case U'ч':
        result = wordIf(w == U"ина");
        return true;
    default:
        return false;
    }
}

} // namespace

// Both alphabets are contiguous ranges with a fixed distance between capital and small letters. Ё
// lies outside А to Я, which is why it passes unchanged.
char32_t foldChar(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c + (U'a' - U'A');
    if (c >= U'А' && c <= U'Я')
        return c + (U'а' - U'А');
    if (c == U'.' || c == U',')
        return kDecimalSeparator;
    return c;
}

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

std::uint32_t classifyChar(DExprParser& parser, Variant variant, std::u32string_view text, std::size_t position,
                           std::uint32_t& previousClass, std::uint32_t classBeforeWord, std::u32string& word)
{
    const char32_t raw = text[position];
    const char32_t c = foldChar(raw);
    const char32_t n = position + 1 < text.size() ? foldChar(text[position + 1]) : 0;
    const bool q = parser.inQuotes;

    if (c == U' ')
        return kClassBlank;
    // "!" before "=" is only collected, and the "=" that follows completes the comparison.
    // Otherwise it is looked up as an operator.
    if (c == U'!') {
        if (n == 0)
            return kClassMisplaced;
        if (n == U'=')
            return kClassWord;
        return operatorOrNoRule(variant, raw);
    }
    // Either quote character closes a quotation opened by the other. A closing quote needs a
    // non-empty word; with nothing collected it is misplaced and the flag stays set.
    if (isQuote(c)) {
        if (!q) {
            parser.inQuotes = true;
            return kClassQuote;
        }
        if (!word.empty()) {
            parser.inQuotes = false;
            previousClass = classBeforeWord;
            return kClassQuote;
        }
        return kClassMisplaced;
    }
    if (c == U'(' || c == U'[' || c == U'{')
        return kClassOpen;
    if (c == U')' || c == U']' || c == U'}')
        return kClassClose;
    if (c == kDecimalSeparator)
        return q ? kClassWord : kClassMisplaced;
    // Inside quotes a minus belongs to the quoted text; outside it falls through to the operator
    // table.
    if (c == U'-' && q)
        return kClassWord;
    if (isDigit(c))
        return q ? kClassWord : kClassOperand;
    if (c == U'<' || c == U'>') {
        if (n == 0)
            return kClassEndOperator;
        if (n == U'=')
            return kClassWord;
        return kClassCompare;
    }
    // The collected word is tested before the lookahead. In "a1>=" the final "=" has no successor,
    // yet it must complete ">=" and not count as a dangling operator.
    if (c == U'=') {
        // The second character of ">=", "<=", "!=" and "==".
        if (word == U">" || word == U"<" || word == U"!" || word == U"=") {
            previousClass = classBeforeWord;
            return kClassCompare;
        }
        if (n == 0)
            return kClassEndOperator;
        if (n == U'=')
            return kClassWord;
        return kClassCompare;
    }
    std::uint32_t result = 0;
    if (letterClass(c, n, word, previousClass, classBeforeWord, result))
        return result;
    return operatorOrNoRule(variant, raw);
}

bool discretOperatorCode(char32_t c, std::uint32_t& code)
{
    switch (c) {
    case U'!':
    case U'-':
        code = kClassNot;
        return true;
    case U'&':
    case U'*':
        code = kClassAnd;
        return true;
    case U'+':
    case U'|':
        code = kClassOr;
        return true;
    default:
        return false;
    }
}

// Arithmetic reuses the logical classes: "*" and "/" share the class of comparisons, while "&" and
// "|" both act as plus.
bool analogOperatorCode(char32_t c, std::uint32_t& code)
{
    switch (c) {
    case U'!':
        code = kClassNot;
        return true;
    case U'-':
        code = kClassOr; // minus
        return true;
    case U'&':
    case U'+':
    case U'|':
        code = kClassAnd; // plus
        return true;
    case U'*':
    case U'/':
        code = kClassCompare; // product, quotient
        return true;
    default:
        return false;
    }
}

std::set<std::uint32_t>& analogReferences()
{
    static std::set<std::uint32_t> references;
    return references;
}

std::set<std::uint32_t>& discretReferences()
{
    static std::set<std::uint32_t> references;
    return references;
}

// Reads optional white space, one sign and then digits, stopping at the first other character:
// "12ab" gives 12, and "ab" gives 0.
std::optional<std::int32_t> leadingNumber(std::u32string_view word)
{
    std::size_t i = 0;
    while (i < word.size() && (word[i] == U' ' || (word[i] >= U'\t' && word[i] <= U'\r')))
        ++i;
    bool negative = false;
    if (i < word.size() && (word[i] == U'+' || word[i] == U'-')) {
        negative = word[i] == U'-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < word.size() && isDigit(word[i]); ++i) {
        value = value * 10 + (word[i] - U'0');
        // Checked after every digit, so the 64-bit value cannot overflow however long the word is.
        // 2147483648 itself must pass here because "-2147483648" is valid; without the minus it is
        // refused after the sign is applied.
        if (value > std::int64_t{2147483648})
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::int64_t{2147483647})
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Only the first character is tested, in either case. A prefix without digits still returns true
// and records 0, which makeSignalNode never looks up.
bool takeSignalReference(DExprParser&, std::u32string& word)
{
    if (word.empty())
        return false;
    const char32_t prefix = foldChar(word.front());
    if (prefix != U'a' && prefix != U'd')
        return false;
    word.erase(0, 1);
    // A number that does not fit is rejected by the caller; only what fits is recorded.
    if (const auto number = leadingNumber(word))
        (prefix == U'a' ? analogReferences() : discretReferences()).insert(static_cast<std::uint32_t>(*number));
    return true;
}

std::unique_ptr<stVar> makeSignalNode(DExprParser&, Variant variant, bool isNegated, std::int32_t number,
                                      bool isModuleSignal, std::int32_t context)
{
    // Module signals carry an index, not a signal number, so they must not be matched against the
    // references. The cast mirrors the one in takeSignalReference, which keeps the keys
    // comparable. A number recorded in both sets becomes analog: after "a5" and "d5", a 5 gives
    // stAnalog.
    if (number != 0 && !isModuleSignal) {
        const auto key = static_cast<std::uint32_t>(number);
        if (analogReferences().contains(key))
            return std::make_unique<stAnalog>(isNegated, number, false, context);
        if (discretReferences().contains(key))
            return std::make_unique<stDiscret>(isNegated, number, false, context);
    }
    if (variant == Variant::Discret)
        return std::make_unique<stDiscret>(isNegated, number, isModuleSignal, context);
    return std::make_unique<stAnalog>(isNegated, number, isModuleSignal, context);
}

// `c` is the last letter of the keyword and alone decides the alphabet, as Latin letters lie below
// 0x80 in that code page.
std::string keywordName(DExprParser&, char32_t c, std::uint32_t code, bool isKeyword)
{
    if (!isKeyword)
        return platform::text::fromUtf32(std::u32string(1, c));
    // A keyword ending in a letter of the upper half of the ANSI code page was typed in Russian.
    const bool russian = static_cast<unsigned char>(platform::text::toCp1251Char(c)) > 0x96;
    // The cases are bare classes: a code that still carries kKeywordDone matches none of them and
    // yields an empty name.
    switch (code) {
    case kClassNot:
        return russian ? "не" : "not";
    case kClassIf:
        return russian ? "если" : "if";
    case kClassAnd:
        return russian ? "и" : "and";
    case kClassOr:
        return russian ? "или" : "or";
    case kClassThen:
        return russian ? "то" : "then";
    case kClassElse:
        return russian ? "иначе" : "else";
    default:
        return {};
    }
}

} // namespace pellimor::expr
