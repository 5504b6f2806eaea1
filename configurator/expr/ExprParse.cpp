// The parse loop: one pass over the expression, one character at a time, checking the syntax as it goes and
// building the tree under the caller's root. The first fault ends the parse with one positioned message.
#include "expr/BadExprFile.h"
#include "expr/DExprParser.h"
#include "expr/ExprMessages.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"

#include <charconv>
#include <initializer_list>
#include <limits>

namespace pellimor {

// The parse loop speaks the lexical layer's names (token classes, operator tables, references), so it lives in
// that layer's namespace; the parser's own members below reach it by its qualified names.
namespace expr {
namespace {

using platform::text::FormatArg;
using platform::text::Message;

// Masks of the token classes that may come next.
constexpr std::uint32_t kMaskOperandStart = 0x102D; // sqrt, if, operand, not, opening bracket
constexpr std::uint32_t kMaskAfterOpen = 0x102F;    // as above, and a closing bracket
constexpr std::uint32_t kMaskAfterCompare = 0x1029; // sqrt, if, operand, opening bracket
constexpr std::uint32_t kMaskInOperand = 0x1A;      // chain and comparison operators, operand, closing bracket
constexpr std::uint32_t kMaskAfterClose = 0x52;     // then, else, chain and comparison operators, closing bracket
constexpr std::uint32_t kMaskAfterValue = 0x12;     // chain and comparison operators, closing bracket
constexpr std::uint32_t kMaskAfterKeyword = 0xD;    // operand, not, opening bracket
constexpr std::uint32_t kMaskAfterNot = 0x9;        // operand, opening bracket
constexpr std::uint32_t kMaskAfterSqrt = 0x1;       // opening bracket

// The largest module signal index whose discrete signal number (index * 50 + 99951) fits into 32 bits.
constexpr std::int32_t kMaxModuleIndex = (std::numeric_limits<std::int32_t>::max() - 99951) / 50;

std::string utf8(char32_t c)
{
    return platform::text::fromUtf32(std::u32string_view(&c, 1));
}

std::string utf8(std::u32string_view text)
{
    return platform::text::fromUtf32(text);
}

void report(DExprParser& parser, const Message& message, std::initializer_list<FormatArg> args, int position)
{
    // The texts are fixed and always formattable; should one ever fail, the fallback text names it.
    parser.reportError(platform::text::formatMessage(message, args).text, position);
}

// The numbers recorded with a prefix live only while their parse runs: whatever the way out, the sets get back
// what they held before.
class ReferenceSetsGuard {
public:
    ReferenceSetsGuard() : m_analog(analogReferences()), m_discret(discretReferences()) {}
    ~ReferenceSetsGuard()
    {
        analogReferences() = std::move(m_analog);
        discretReferences() = std::move(m_discret);
    }
    ReferenceSetsGuard(const ReferenceSetsGuard&) = delete;
    ReferenceSetsGuard& operator=(const ReferenceSetsGuard&) = delete;

private:
    std::set<std::uint32_t> m_analog;
    std::set<std::uint32_t> m_discret;
};

// A quoted constant's text as the C library's decimal conversion reads its start ("5." is 5, ".5" is 0.5, text
// that is no number 0), without the process locale: both separators were folded to ".". A value beyond the
// range of a double gives nothing.
std::optional<double> constantValue(const std::string& text)
{
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return std::nullopt;
    if (result.ec != std::errc())
        return 0.0;
    return value;
}

class ParseRun {
public:
    ParseRun(DExprParser& parser, expr::Variant variant, std::u32string text, bool bareNumbersAreModuleSignals,
             int context)
        : m_parser(parser), m_variant(variant), m_text(std::move(text)), m_bare(bareNumbersAreModuleSignals),
          m_context(context)
    {
    }

    // True when the text parsed into one tree under the root. On a fault inside the loop the nodes still open stay
    // with the parser; at the end of the text they are freed in either case.
    bool run(std::string_view expression);

private:
    bool wordBreaker(std::size_t pos, std::uint32_t cls);
    bool wordCharacter(std::size_t pos);
    bool otherClass(std::size_t pos, std::uint32_t cls, bool pretendBlank = false);
    bool completeNumber(std::size_t pos, char32_t c, std::uint32_t currentClass, bool fullStep);
    bool attachLeaf(bool prefixed, std::int32_t number, std::size_t pos, char32_t c, std::uint32_t currentClass,
                    bool checkMask, bool fullStep);
    bool handle(std::size_t pos, char32_t c, std::uint32_t cls);
    bool completeConstant(std::size_t pos);
    bool endOfText(std::string_view expression);

    bool fail(const Message& message, std::initializer_list<FormatArg> args, std::size_t position)
    {
        report(m_parser, message, args, static_cast<int>(position));
        return false;
    }
    bool operandTooLarge()
    {
        const char32_t first = m_wordStart < m_text.size() ? m_text[m_wordStart] : U' ';
        return fail(msg::EXPR_UNEXPECTED_CHAR_P2, {static_cast<std::uint32_t>(first), m_wordStart}, m_wordStart);
    }
    // The number that an operand word stands for, when it fits the signal number it makes.
    std::optional<std::int32_t> operandNumber(bool prefixed) const;

    void appendToWord(std::size_t pos, char32_t c)
    {
        if (m_word.empty())
            m_wordStart = pos;
        m_word += foldChar(c);
    }
    std::uint32_t classBeforeOperand() const { return m_beforeNumber == kClassNot ? m_beforeNot : m_beforeNumber; }
    bool recording() const { return m_parser.tokenList != nullptr; }
    void record(std::uint32_t code, stVar* node)
    {
        if (!recording())
            return;
        m_parser.tokenList->push_back({code, m_tokenText, node});
        m_tokenText.clear();
    }

    DExprParser& m_parser;
    expr::Variant m_variant;
    std::u32string m_text;
    bool m_bare;
    int m_context;

    std::u32string m_word;                 // folded characters of the word being collected
    std::size_t m_wordStart = 0;           // where that word began
    std::string m_tokenText;               // the current token as written, only while a token list is filled
    std::vector<std::uint32_t> m_brackets; // per open bracket, the class that stood before it

    std::uint32_t m_class = 0; // the current class, without the keyword flag
    bool m_keyword = false;
    std::uint32_t m_previous = 0;
    std::uint32_t m_beforeWord = 0;
    std::uint32_t m_beforeNumber = 0;
    std::uint32_t m_beforeBlanks = 0;
    std::uint32_t m_beforeNot = 0;
};

bool ParseRun::run(std::string_view expression)
{
    std::size_t pos = 0;
    while (pos < m_text.size()) {
        m_keyword = false;
        const std::uint32_t cls = classifyChar(m_parser, m_variant, m_text, pos, m_previous, m_beforeWord, m_word);
        if (cls == kClassMisplaced || cls == kClassNoRule) {
            m_class = cls;
            if (!wordBreaker(pos, cls))
                return false;
            continue; // the same character is classified again
        }
        if (cls == kClassWord) {
            if (!wordCharacter(pos))
                return false;
        } else if (!otherClass(pos, cls)) {
            return false;
        }
        ++pos;
    }
    return endOfText(expression);
}

std::optional<std::int32_t> ParseRun::operandNumber(bool prefixed) const
{
    const auto number = leadingNumber(m_word);
    if (!number || *number < 0)
        return std::nullopt;
    if (m_bare && !prefixed && *number > kMaxModuleIndex)
        return std::nullopt;
    return number;
}

// A character that may not stand here ends the word, which must then be a signal number.
bool ParseRun::wordBreaker(std::size_t pos, std::uint32_t cls)
{
    const char32_t c = m_text[pos];
    const bool prefixed = takeSignalReference(m_parser, m_word);
    if (cls == kClassNoRule)
        return fail(msg::EXPR_INVALID_CHAR_P2, {static_cast<std::uint32_t>(c), pos}, pos);
    const auto number = operandNumber(prefixed);
    if (!number)
        return operandTooLarge();
    if (*number == 0)
        return fail(msg::EXPR_UNEXPECTED_CHAR_P2, {static_cast<std::uint32_t>(c), pos}, pos);
    if (!attachLeaf(prefixed, *number, pos, c, cls, false, true))
        return false;
    // The character then stands where a blank would, so "d1or d2" reads like "d1 or d2": without this the number
    // would be completed a second time, as an empty operand without an operator before it.
    if (m_previous != kClassBlank)
        m_beforeBlanks = m_previous;
    m_word.clear();
    m_previous = kClassBlank;
    return true;
}

bool ParseRun::wordCharacter(std::size_t pos)
{
    m_class = kClassWord;
    if (m_previous != 0 && m_previous != kClassWord && !m_parser.inQuotes) {
        // "d1<=d2": a number still being collected is completed as if a blank stood before this character.
        if (m_previous == kClassOperand && !otherClass(pos, kClassBlank, true))
            return false;
        m_class = kClassWord;
        m_beforeWord = m_previous;
        m_word.clear();
        m_tokenText.clear();
    }
    appendToWord(pos, m_text[pos]);
    if (recording())
        m_tokenText += utf8(m_text[pos]);
    m_previous = kClassWord;
    return true;
}

bool ParseRun::otherClass(std::size_t pos, std::uint32_t cls, bool pretendBlank)
{
    const char32_t c = pretendBlank ? U' ' : m_text[pos];
    m_keyword = (cls & kKeywordDone) != 0;
    cls &= ~kKeywordDone;
    m_class = cls;

    // Then and else share one bit of the masks; neither may stand where no conditional awaits it.
    const bool strayBranch = (cls == kClassThen || cls == kClassElse) && m_parser.pendingKeyword == 0;
    if (cls != kClassBlank && ((m_parser.expectedMask & cls) == 0 || strayBranch)) {
        if (m_parser.pendingKeyword == kClassThen)
            return fail(msg::EXPR_THEN_MISSING_P1, {pos}, pos);
        return fail(msg::EXPR_UNEXPECTED_WORD_P2, {keywordName(m_parser, c, cls, m_keyword), pos}, pos);
    }

    switch (m_previous) {
    case kClassOperand:
        if (cls != kClassOperand && !m_keyword && !completeNumber(pos, c, cls, true))
            return false;
        break;
    case kClassBlank:
        if (cls != kClassBlank)
            m_previous = m_beforeBlanks;
        break;
    case kClassWord:
        if (cls == kClassBlank)
            return fail(msg::EXPR_UNFINISHED_WORD_P2, {utf8(m_word), pos}, pos);
        return fail(msg::EXPR_UNEXPECTED_CHAR_P2, {static_cast<std::uint32_t>(c), pos}, pos);
    default:
        break;
    }
    if (recording() && !pretendBlank)
        m_tokenText += utf8(c);

    // Branch checks. An operator after the then-branch closes the conditional first; that holds for a branch in
    // brackets as well as for a plain operand, so that "if c then (a) and b" is "(if c then (a)) and b" and no
    // operator or operand can slip into the conditional itself.
    if (m_previous == kClassIf && m_parser.pendingKeyword == kClassThen && cls != kClassThen && cls != kClassBlank)
        return fail(msg::EXPR_THEN_MISSING_P1, {pos}, pos);
    const bool afterThenBranch =
        m_previous == kClassThen || (m_previous == kClassClose && m_parser.topNode()->typeCode() == kTypeIfThenElse);
    if (afterThenBranch && m_parser.pendingKeyword == kClassElse && cls != kClassElse && cls != kClassBlank) {
        if (!m_parser.reduceTop(0, nullptr))
            return false;
        m_parser.expectedMask = kMaskAfterValue;
        m_parser.pendingKeyword = 0;
        if ((kMaskAfterValue & cls) == 0)
            return fail(msg::EXPR_UNEXPECTED_AFTER_OPERAND_P2, {static_cast<std::uint32_t>(c), pos}, pos);
    }

    if (cls == kClassBlank)
        record(0, nullptr);
    else if (cls != kClassOpen && cls != kClassClose && cls != kClassOperand && cls != kClassIf)
        record(cls, nullptr);

    if (!handle(pos, c, cls))
        return false;
    m_previous = cls;
    return true;
}

bool ParseRun::completeNumber(std::size_t pos, char32_t c, std::uint32_t currentClass, bool fullStep)
{
    const bool prefixed = takeSignalReference(m_parser, m_word);
    const auto number = operandNumber(prefixed);
    if (!number)
        return operandTooLarge();
    return attachLeaf(prefixed, *number, pos, c, currentClass, true, fullStep);
}

// Makes the leaf of a finished number and attaches it. With `fullStep` clear only the leaf is made and a
// comparison closed (the end of the text); otherwise the state moves on as after any operand.
bool ParseRun::attachLeaf(bool prefixed, std::int32_t number, std::size_t pos, char32_t c, std::uint32_t currentClass,
                          bool checkMask, bool fullStep)
{
    auto leaf =
        makeSignalNode(m_parser, m_variant, m_beforeNumber == kClassNot, number, m_bare && !prefixed, m_context);
    stVar* made = leaf.get();
    m_parser.topNode()->appendOperand(std::move(leaf));
    m_word.clear();
    record(kClassOperand, made);
    if (m_parser.topNode()->typeCode() == kTypeCompare && !m_parser.reduceTop(0, nullptr))
        return false;
    if (!fullStep)
        return true;
    if (!m_parser.afterToken(classBeforeOperand()))
        return false;
    // The operand bit goes before the check, so that nothing that starts an operand (a quote) is accepted right
    // after a number.
    m_parser.expectedMask &= ~kClassOperand;
    if (checkMask && (m_parser.expectedMask & currentClass) == 0 && currentClass != kClassBlank) {
        if (m_parser.pendingKeyword == kClassThen)
            return fail(msg::EXPR_THEN_MISSING_P1, {pos}, pos);
        return fail(msg::EXPR_UNEXPECTED_AFTER_OPERAND_P2, {static_cast<std::uint32_t>(c), pos}, pos);
    }
    if (m_parser.pendingKeyword != 0)
        m_previous = classBeforeOperand();
    return true;
}

bool ParseRun::handle(std::size_t pos, char32_t c, std::uint32_t cls)
{
    stVar* top = m_parser.topNode();
    switch (cls) {
    case kClassBlank:
        if (m_previous != kClassBlank)
            m_beforeBlanks = m_previous;
        m_word.clear();
        return true;
    case kClassOperand:
        m_parser.expectedMask = kMaskInOperand;
        if (m_parser.pendingKeyword == kClassThen || m_parser.pendingKeyword == kClassElse)
            m_parser.expectedMask |= m_parser.pendingKeyword;
        if (m_previous != kClassOperand)
            m_beforeNumber = m_previous;
        appendToWord(pos, c);
        return true;
    case kClassQuote:
        if (m_parser.inQuotes) {
            m_beforeWord = m_previous; // the quote opened a constant
            return true;
        }
        return completeConstant(pos);
    case kClassOpen: {
        m_parser.expectedMask = kMaskAfterOpen;
        m_brackets.push_back(m_previous == kClassNot ? m_beforeNot : m_previous);
        auto group = makeSignalNode(m_parser, m_variant, m_previous == kClassNot, 0, true, 0);
        record(kClassOpen, group.get());
        m_parser.pushNode(std::move(group));
        return true;
    }
    case kClassClose: {
        m_parser.expectedMask = kMaskAfterClose;
        if (m_brackets.empty())
            return fail(msg::EXPR_EXTRA_CLOSING_BRACKET_P2, {static_cast<std::uint32_t>(c), pos}, pos);
        if (top->operands.empty())
            return fail(msg::EXPR_EMPTY_EXPRESSION_P1, {pos}, pos);
        record(kClassClose, top);
        if (!m_parser.reduceTop(0, nullptr))
            return false;
        const std::uint32_t before = m_brackets.back();
        m_brackets.pop_back();
        if (before != kClassOpen && !m_parser.afterToken(before))
            return false;
        return true;
    }
    case kClassNot:
        m_parser.expectedMask = kMaskAfterNot;
        m_beforeNot = m_previous;
        return true;
    case kClassAnd:
    case kClassOr:
        m_parser.expectedMask = kMaskOperandStart;
        top->appendOperatorBit(cls == kClassAnd);
        return true;
    case kClassIf: {
        m_parser.expectedMask = kMaskAfterKeyword;
        auto conditional = std::make_unique<stIfThenElse>();
        record(kClassIf, conditional.get());
        m_parser.pushNode(std::move(conditional));
        return true;
    }
    case kClassThen:
    case kClassElse:
        m_parser.expectedMask = kMaskAfterKeyword;
        return true;
    case kClassCompare: {
        m_parser.expectedMask = kMaskAfterCompare;
        if (top->operands.empty())
            return fail(msg::EXPR_INTERNAL_ERROR_CODE_P1, {2}, pos);
        auto left = top->takeLastOperand();
        m_word += foldChar(c); // the operator text: ">", ">=", "!=", "==" ... or, analog, "*" and "/"
        m_parser.pushNode(std::make_unique<stCompare>(std::move(left), utf8(m_word)));
        m_word.clear();
        return true;
    }
    case kClassSqrt: {
        m_parser.expectedMask = kMaskAfterSqrt;
        m_word += foldChar(c);
        auto function = std::make_unique<stMath>(utf8(m_word));
        record(kClassSqrt, function.get());
        m_parser.pushNode(std::move(function));
        m_word.clear();
        return true;
    }
    default:
        m_word.clear();
        return true;
    }
}

bool ParseRun::completeConstant(std::size_t pos)
{
    const std::string text = utf8(m_word);
    const auto value = constantValue(text);
    if (!value || (*value == 0.0 && text != "0"))
        return fail(msg::EXPR_BAD_CONSTANT_P1, {text}, pos);
    m_word.clear();
    m_parser.topNode()->appendOperand(std::make_unique<stAnalog>(*value));
    if (m_parser.topNode()->typeCode() == kTypeCompare && !m_parser.reduceTop(0, nullptr))
        return false;
    m_parser.expectedMask = kMaskAfterValue;
    return true;
}

bool ParseRun::endOfText(std::string_view expression)
{
    const std::size_t length = m_text.size();
    if (m_previous == kClassOperand) {
        if (!completeNumber(length, 0, kClassBlank, false))
            return false;
        const std::uint32_t before = classBeforeOperand();
        if ((before == kClassThen || before == kClassElse) && !m_parser.reduceTop(0, nullptr))
            return false;
    } else if (m_previous == kClassBlank) {
        m_previous = m_beforeBlanks;
    }

    if (m_brackets.size() == 1)
        return fail(msg::EXPR_MISSING_CLOSING_BRACKET, {}, length);
    if (m_brackets.size() > 1)
        return fail(msg::EXPR_MISSING_CLOSING_BRACKETS, {}, length);

    const std::size_t last = length - 1;
    // A constant whose closing quote is missing is unfinished whatever its last character was ("d1 and '" would
    // otherwise leave an operator without its operand).
    if (m_parser.inQuotes)
        return fail(msg::EXPR_UNEXPECTED_WORD_P2, {keywordName(m_parser, m_text[last], m_class, m_keyword), last},
                    last);
    switch (m_previous) {
    case kClassAnd:
    case kClassOr:
    case kClassNot:
    case kClassCompare:
    case kClassWord:
        return fail(msg::EXPR_UNEXPECTED_WORD_P2, {keywordName(m_parser, m_text[last], m_class, m_keyword), last},
                    last);
    case kClassClose:
        if (m_parser.pendingKeyword == kClassElse && !m_parser.reduceTop(2, &m_tokenText))
            return false;
        break;
    case kClassThen:
        if (m_parser.topNode()->operands.size() != 2)
            return fail(msg::EXPR_UNFINISHED_CONDITION_P1, {m_tokenText}, length);
        if (!m_parser.reduceTop(0, nullptr))
            return false;
        break;
    case kClassElse:
        if (m_parser.topNode()->operands.size() != 3)
            return fail(msg::EXPR_UNFINISHED_CONDITION_P1, {m_tokenText}, length);
        break;
    default:
        break;
    }

    const bool whole = m_parser.stackSize() == 1;
    if (!whole) {
        appendBadExpression(expression);
        report(m_parser, msg::EXPR_INTERNAL_ERROR, {}, 0);
    }
    m_parser.freeNodes();
    return whole;
}

} // namespace
} // namespace expr

bool DExprParser::reduceTop(std::uint32_t code, std::string* text)
{
    // A comparison is complete as soon as its second operand is attached, so it is attached in turn.
    while (true) {
        if (stackSize() < 2) {
            expr::report(*this, msg::EXPR_BAD_STACK_SIZE_P1, {stackSize()}, 0);
            return false;
        }
        std::unique_ptr<stVar> node = std::move(m_openNodes.back());
        m_openNodes.pop_back();
        stVar* attached = node.get();
        topNode()->appendOperand(std::move(node));
        if (code != 0 && text && tokenList) {
            tokenList->push_back({code, *text, attached});
            text->clear();
        }
        if (topNode()->typeCode() != kTypeCompare)
            return true;
        code = expr::kClassCompare;
    }
}

bool DExprParser::parseExpression(expr::Variant variant, std::string_view text, stVar& root,
                                  bool bareNumbersAreModuleSignals, std::vector<stTokenInfo>* tokens, int context)
{
    const std::string_view expression = splitConfig(text, root);
    if (expression.empty())
        return false;

    tokenList = tokens;
    expectedMask = expr::kMaskOperandStart;
    pendingKeyword = 0;
    inQuotes = false;
    freeNodes();
    pushRoot(root);
    expr::ReferenceSetsGuard references;

    expr::ParseRun run(*this, variant, platform::text::toUtf32(expression), bareNumbersAreModuleSignals, context);
    const bool parsed = run.run(expression);
    tokenList = nullptr;
    return parsed;
}

} // namespace pellimor
