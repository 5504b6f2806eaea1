#include "DExprParser.h"

#include "NorikCommon.h"

#include <charconv>
#include <memory>
#include <vector>

namespace norik {

DExprParser& DExprParser::instance()
{
    static DExprParser parser;
    return parser;
}

int DExprParser::parseDiscret(const std::string& text, stDiscret& root, bool signalReferenceMode)
{
    return parse(text, root, false, signalReferenceMode);
}

int DExprParser::parseAnalog(const std::string& text, stAnalog& root, bool signalReferenceMode)
{
    return parse(text, root, true, signalReferenceMode);
}

namespace {

// Token classes. A mask of expected classes accepts a class when they share a bit; blanks are always accepted.
enum : uint32_t {
    C_NONE = 0,
    C_OPEN = 0x1,
    C_CLOSE = 0x2,
    C_NOT = 0x4,
    C_OPERAND = 0x8,
    C_AND = 0x10010, // discrete: AND; analog: addition
    C_OR = 0x20010,  // discrete: OR; analog: subtraction
    C_IF = 0x20,
    C_THEN = 0x40040,
    C_ELSE = 0x80040,
    C_COMPARE = 0x90,
    C_SQRT = 0x1000,
    C_SPACE = 0x100,
    C_CONTINUE = 0x200, // the character continues the current word
    C_BREAK = 0x400,    // the character cannot continue the current word
    C_ERROR = 0xC00,
    C_QUOTE = 0x200008,
    C_PREFIX_AFTER_DIGITS = 0x40000000, // "12d3": a prefix letter straight after a number
};

enum : uint32_t {
    M_START = 0x102D,              // OPEN, NOT, OPERAND, IF, SQRT
    M_AFTER_OPEN = 0x102F,         // as M_START, and CLOSE
    M_AFTER_COMPARE = 0x1029,      // OPEN, OPERAND, IF, SQRT
    M_AFTER_OPERAND = 0x12,        // CLOSE, AND/OR/COMPARE
    M_AFTER_CONDITION = C_THEN,    // after the condition of an IF only THEN
    M_AFTER_THEN_BRANCH = 0x80052, // ELSE, CLOSE, AND/OR/COMPARE (these close the IF first)
    M_BRANCH = 0xD,                // after IF, THEN, ELSE: OPEN, NOT, OPERAND
    M_AFTER_NOT = 0x9,             // OPEN, OPERAND
    M_AFTER_SQRT = 0x1,            // OPEN
};

struct Keyword {
    const char* text; // folded Windows-1251
    uint32_t tokenClass;
};

// "и" (AND) is also the start of "или" and "иначе"; classifyLetter treats it by the next character.
constexpr Keyword kKeywords[] = {
    {"and", C_AND},
    {"or", C_OR},
    {"not", C_NOT},
    {"if", C_IF},
    {"then", C_THEN},
    {"else", C_ELSE},
    {"sqrt", C_SQRT},
    {"\xE8\xEB\xE8", C_OR},           // или
    {"\xED\xE5", C_NOT},              // не
    {"\xE5\xF1\xEB\xE8", C_IF},       // если
    {"\xF2\xEE", C_THEN},             // то
    {"\xE8\xED\xE0\xF7\xE5", C_ELSE}, // иначе
};
constexpr unsigned char kCyrI = 0xE8; // и
constexpr unsigned char kCyrL = 0xEB; // л
constexpr unsigned char kCyrN = 0xED; // н

// Latin and Cyrillic (Windows-1251) capitals to lower case; both decimal separators to ".".
unsigned char fold(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDF)
        return static_cast<unsigned char>(c + 32);
    if (c == ',')
        return '.';
    return c;
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
bool isLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || c >= 0xE0;
}

class ParseMachine {
public:
    ParseMachine(stVar& root, bool analog, bool signalReferenceMode, const SignalNumberRegistry& registry)
        : m_analog(analog), m_referenceMode(signalReferenceMode), m_registry(registry)
    {
        m_frames.push_back(Frame{Frame::ROOT, &root, nullptr, false});
    }

    bool run(const std::string& text)
    {
        for (std::size_t pos = 0; pos < text.size(); ++pos) {
            const unsigned char c = fold(static_cast<unsigned char>(text[pos]));
            const unsigned char next = pos + 1 < text.size() ? fold(static_cast<unsigned char>(text[pos + 1])) : 0;
            if (!step(c, next))
                return false;
        }
        return finish();
    }

private:
    struct Frame {
        enum Kind { ROOT, GROUP, IF, COMPARE, SQRT } kind;
        stVar* node;
        std::unique_ptr<stVar> owned; // every frame but the root owns its node until it is attached below
        bool elseSeen = false;        // IF: the ELSE keyword was read
    };
    enum Mode { NONE, NUMBER, KEYWORD, COMPARE_OP, QUOTE };

    uint32_t classify(unsigned char c, unsigned char next)
    {
        if (m_mode == QUOTE) {
            if (c == ' ') // blanks before the number of a constant are passed over, blanks in it end it
                return m_word.empty() ? C_SPACE : C_BREAK;
            if (c == '\'' || c == '"')
                return m_word.empty() ? C_BREAK : C_QUOTE;
            if (isDigit(c) || c == '-' || c == '.')
                return C_CONTINUE;
            return C_BREAK;
        }
        if (m_mode == NUMBER && isLetter(c)) {
            if ((c == 'a' || c == 'd') && isDigit(next))
                return C_PREFIX_AFTER_DIGITS;
            return C_BREAK;
        }
        switch (c) {
        case ' ':
            return C_SPACE;
        case '\'':
        case '"':
            return C_QUOTE;
        case '(':
        case '[':
        case '{':
            return C_OPEN;
        case ')':
        case ']':
        case '}':
            return C_CLOSE;
        case '.':
            return C_BREAK;
        case '!':
            return next == 0 ? C_BREAK : next == '=' ? C_CONTINUE : C_NOT;
        case '<':
        case '>':
            return next == 0 ? C_NONE : next == '=' ? C_CONTINUE : C_COMPARE;
        case '=':
            if (m_mode == COMPARE_OP)
                return C_COMPARE;
            return next == 0 ? C_NONE : next == '=' ? C_CONTINUE : C_COMPARE;
        case '-':
            return m_analog ? C_OR : C_NOT;
        case '&':
            return C_AND;
        case '*':
            return m_analog ? C_COMPARE : C_AND;
        case '+':
        case '|':
            return m_analog ? C_AND : C_OR;
        case '/':
            return m_analog ? C_COMPARE : C_ERROR;
        default:
            break;
        }
        if (isDigit(c))
            return m_mode == KEYWORD ? C_BREAK : C_OPERAND;
        if (isLetter(c))
            return classifyLetter(c, next);
        return C_ERROR;
    }

    // Keywords are recognised letter by letter; a completed keyword empties the word.
    uint32_t classifyLetter(unsigned char c, unsigned char next)
    {
        if (m_mode == NONE && (c == 'a' || c == 'd') && isDigit(next))
            return C_OPERAND;
        const std::string candidate = m_word + static_cast<char>(c);
        if (candidate.size() == 1 && c == kCyrI && next != kCyrL && next != kCyrN)
            return completeKeyword(C_AND);
        for (const Keyword& keyword : kKeywords) {
            if (candidate == keyword.text)
                return completeKeyword(keyword.tokenClass);
        }
        if (candidate == "\xE8")
            return C_CONTINUE;
        for (const Keyword& keyword : kKeywords) {
            if (std::string(keyword.text).starts_with(candidate))
                return C_CONTINUE;
        }
        return m_word.empty() ? C_ERROR : C_BREAK;
    }

    uint32_t completeKeyword(uint32_t tokenClass)
    {
        m_mode = NONE;
        m_word.clear();
        return tokenClass;
    }

    bool step(unsigned char c, unsigned char next)
    {
        for (;;) {
            const uint32_t tokenClass = classify(c, next);
            if (m_mode == NUMBER) {
                if (tokenClass == C_OPERAND && isDigit(c)) {
                    m_word += static_cast<char>(c);
                    return true;
                }
                if (tokenClass == C_PREFIX_AFTER_DIGITS)
                    return false;
                if (tokenClass == C_BREAK) {
                    // A letter straight after a number ("5and6"): only a signal number may stand before it.
                    uint32_t value = 0;
                    if (!numberOfWord(value) || value == 0)
                        return false;
                    if (!completeNumber())
                        return false;
                    continue; // the letter is read again
                }
                if (!completeNumber())
                    return false;
            }
            return handle(tokenClass, c);
        }
    }

    bool handle(uint32_t tokenClass, unsigned char c)
    {
        switch (tokenClass) {
        case C_NONE:
        case C_ERROR:
        case C_BREAK:
        case C_PREFIX_AFTER_DIGITS:
            return false;
        case C_SPACE: // a blank inside an unfinished keyword or operator ends the parse
            return m_mode == NONE || m_mode == QUOTE;
        case C_CONTINUE:
            if (m_mode == COMPARE_OP || (m_mode == KEYWORD && !isLetter(c)))
                return false;
            if (m_mode == NONE)
                m_mode = (c == '<' || c == '>' || c == '!' || c == '=') ? COMPARE_OP : KEYWORD;
            m_word += static_cast<char>(c);
            return true;
        default:
            break;
        }
        if (m_mode == QUOTE)
            return closeConstant();
        std::string operatorText(1, static_cast<char>(c));
        if (m_mode == COMPARE_OP && tokenClass == C_COMPARE) {
            operatorText = m_word + static_cast<char>(c);
            m_word.clear();
            m_mode = NONE;
        }
        if (m_mode != NONE)
            return false;

        // Anything but ELSE after the THEN branch closes the conditional first: "if c then a and b" is
        // "(if c then a) and b".
        if (tokenClass != C_ELSE && awaitsElse()) {
            reduce();
            settle();
        }
        if ((m_expected & tokenClass) == 0)
            return false;
        m_lastClass = tokenClass;

        switch (tokenClass) {
        case C_OPERAND:
            m_mode = NUMBER;
            m_word.assign(1, static_cast<char>(c));
            return true;
        case C_QUOTE:
            m_mode = QUOTE;
            m_word.clear();
            return true;
        case C_NOT:
            m_pendingNot = true;
            m_expected = M_AFTER_NOT;
            return true;
        case C_OPEN: {
            std::unique_ptr<stVar> group = newChain();
            group->negation = takeNot();
            m_expected = M_AFTER_OPEN;
            return push(Frame::GROUP, std::move(group));
        }
        case C_CLOSE:
            return closeGroup();
        case C_AND:
        case C_OR:
            return appendOperator(tokenClass == C_AND);
        case C_COMPARE:
            return openCompare(operatorText);
        case C_IF:
            m_expected = M_BRANCH;
            return push(Frame::IF, std::make_unique<stIfThenElse>());
        case C_THEN:
            m_expected = M_BRANCH;
            return top().kind == Frame::IF && top().node->children().size() == 1;
        case C_ELSE:
            m_expected = M_BRANCH;
            if (!awaitsElse())
                return false;
            top().elseSeen = true;
            return true;
        case C_SQRT:
            m_expected = M_AFTER_SQRT;
            return push(Frame::SQRT, std::make_unique<stMath>("sqrt"));
        default:
            return false;
        }
    }

    bool finish()
    {
        if (m_mode == NUMBER && !completeNumber())
            return false;
        if (m_mode != NONE)
            return false; // an unfinished keyword, operator or constant
        switch (m_lastClass) {
        case C_NONE: // nothing but blanks
        case C_NOT:
        case C_AND:
        case C_OR:
        case C_COMPARE:
        case C_IF:
        case C_THEN:
        case C_ELSE:
        case C_SQRT:
        case C_OPEN:
            return false;
        default:
            break;
        }
        // A conditional whose THEN or ELSE branch is complete closes at the end of the text.
        while (m_frames.size() > 1 && top().kind == Frame::IF && top().node->children().size() >= 2 &&
               !top().elseSeen) {
            reduce();
            settle();
        }
        return m_frames.size() == 1;
    }

    // ---- Operands ----

    bool numberOfWord(uint32_t& value) const
    {
        const std::size_t start = (!m_word.empty() && (m_word[0] == 'a' || m_word[0] == 'd')) ? 1 : 0;
        uint64_t number = 0;
        for (std::size_t i = start; i < m_word.size(); ++i) {
            number = number * 10 + static_cast<uint64_t>(m_word[i] - '0');
            if (number > UINT32_MAX)
                return false; // a number that does not fit is refused, never wrapped
        }
        value = static_cast<uint32_t>(number);
        return true;
    }

    bool completeNumber()
    {
        uint32_t value = 0;
        if (!numberOfWord(value))
            return false;
        const char prefix = (m_word[0] == 'a' || m_word[0] == 'd') ? m_word[0] : '\0';
        m_mode = NONE;
        m_word.clear();
        m_lastClass = C_OPERAND;
        std::unique_ptr<stVar> leaf = makeLeaf(prefix, value, takeNot());
        if (!leaf)
            return false;
        top().node->append(std::move(leaf));
        settle();
        return true;
    }

    std::unique_ptr<stVar> makeLeaf(char prefix, uint32_t n, bool negated)
    {
        if (n == 0) { // a leaf without a source: 0, never undefined
            std::unique_ptr<stVar> empty = newChain();
            empty->negation = negated ? 1 : 0;
            return empty;
        }
        if (prefix == 'a') {
            m_analogRefs.insert(n);
            return analogLeaf(n, false, negated);
        }
        if (prefix == 'd') {
            m_discretRefs.insert(n);
            return discretLeaf(n, false, negated);
        }
        if (m_referenceMode) {
            const uint64_t block = uint64_t{kBlockSize} * (n - 1);
            if (m_registry.analogSignals.count(n))
                return analogLeaf(block + AOFS_VALUE, true, negated);
            if (!m_analog || m_registry.discretSignals.count(n))
                return discretLeaf(kDiscretBlockStart + block + OFS_STATUS, true, negated);
            return analogLeaf(block + AOFS_VALUE, true, negated);
        }
        if (m_analogRefs.count(n))
            return analogLeaf(n, false, negated);
        if (m_discretRefs.count(n))
            return discretLeaf(n, false, negated);
        return m_analog ? analogLeaf(n, false, negated) : discretLeaf(n, false, negated);
    }

    // Leaves outside the node's signal space are refused: the expression would read numbers nobody keeps.
    std::unique_ptr<stVar> discretLeaf(uint64_t runtimeNumber, bool inBlock, bool negated)
    {
        if (runtimeNumber > UINT32_MAX || (m_registry.maxDiscret != 0 && runtimeNumber >= m_registry.maxDiscret))
            return nullptr;
        return std::make_unique<stDiscret>(static_cast<uint32_t>(runtimeNumber), inBlock, negated);
    }

    std::unique_ptr<stVar> analogLeaf(uint64_t runtimeNumber, bool inBlock, bool negated)
    {
        if (runtimeNumber > UINT32_MAX || (m_registry.maxAnalog != 0 && runtimeNumber >= m_registry.maxAnalog))
            return nullptr;
        return std::make_unique<stAnalog>(static_cast<uint32_t>(runtimeNumber), inBlock, negated);
    }

    // The closing quote: the text is a decimal number; 0 only when written "0".
    bool closeConstant()
    {
        double value = 0.0;
        std::from_chars(m_word.data(), m_word.data() + m_word.size(), value);
        const bool zeroWritten = m_word == "0";
        m_mode = NONE;
        m_word.clear();
        m_lastClass = C_QUOTE;
        if (value == 0.0 && !zeroWritten)
            return false;
        if (top().kind == Frame::IF)
            return false; // a constant cannot stand alone as a condition or a branch
        auto constant = std::make_unique<stAnalog>(static_cast<float>(value));
        constant->negation = takeNot();
        top().node->append(std::move(constant));
        settle();
        return true;
    }

    // ---- Groups, operators, conditionals ----

    std::unique_ptr<stVar> newChain() const
    {
        if (m_analog)
            return std::make_unique<stAnalog>();
        return std::make_unique<stDiscret>();
    }

    bool closeGroup()
    {
        if (top().kind != Frame::GROUP || top().node->children().empty())
            return false;
        reduce();
        settle();
        m_lastClass = C_CLOSE;
        return true;
    }

    bool appendOperator(bool isAnd)
    {
        stVar& node = *top().node;
        if ((top().kind != Frame::ROOT && top().kind != Frame::GROUP) ||
            node.operators().size() + 1 != node.children().size())
            return false;
        node.appendOperator(isAnd);
        m_expected = M_START;
        return true;
    }

    // A comparison takes the last operand of the node it stands in and is closed by the next operand.
    bool openCompare(const std::string& operatorText)
    {
        if (top().kind != Frame::ROOT && top().kind != Frame::GROUP)
            return false;
        std::unique_ptr<stVar> left = top().node->takeLast();
        if (!left)
            return false;
        auto comparison = std::make_unique<stCompare>(operatorText);
        comparison->append(std::move(left));
        m_expected = M_AFTER_COMPARE;
        return push(Frame::COMPARE, std::move(comparison));
    }

    // After an operand was attached to the top node: close what it completes and set what may follow.
    void settle()
    {
        for (;;) {
            Frame& frame = top();
            switch (frame.kind) {
            case Frame::COMPARE:
                if (frame.node->children().size() < 2)
                    return;
                reduce();
                continue;
            case Frame::SQRT:
                reduce();
                continue;
            case Frame::IF: {
                const std::size_t count = frame.node->children().size();
                if (count == 1) {
                    m_expected = M_AFTER_CONDITION;
                    return;
                }
                if (count == 2) {
                    m_expected = M_AFTER_THEN_BRANCH;
                    return;
                }
                reduce();
                continue;
            }
            case Frame::ROOT:
            case Frame::GROUP:
                m_expected = M_AFTER_OPERAND;
                return;
            }
        }
    }

    bool push(Frame::Kind kind, std::unique_ptr<stVar> node)
    {
        if (static_cast<int>(m_frames.size()) > DExprParser::kMaxDepth)
            return false;
        stVar* raw = node.get();
        m_frames.push_back(Frame{kind, raw, std::move(node), false});
        return true;
    }

    // Attaches the top node to the node below it.
    void reduce()
    {
        std::unique_ptr<stVar> node = std::move(m_frames.back().owned);
        m_frames.pop_back();
        top().node->append(std::move(node));
    }

    bool takeNot()
    {
        const bool negated = m_pendingNot;
        m_pendingNot = false;
        return negated;
    }

    Frame& top() { return m_frames.back(); }
    bool awaitsElse() { return top().kind == Frame::IF && top().node->children().size() == 2 && !top().elseSeen; }

    const bool m_analog;
    const bool m_referenceMode;
    const SignalNumberRegistry& m_registry;
    std::vector<Frame> m_frames;
    uint32_t m_expected = M_START;
    uint32_t m_lastClass = C_NONE;
    Mode m_mode = NONE;
    std::string m_word;
    bool m_pendingNot = false;
    // Numbers written with an "a" or "d" prefix in this expression: a later bare number of the same value in plain
    // mode takes the same kind.
    std::set<uint32_t> m_analogRefs;
    std::set<uint32_t> m_discretRefs;
};

} // namespace

int DExprParser::parse(const std::string& text, stVar& root, bool analog, bool signalReferenceMode)
{
    root.clear();
    std::string expression = text;
    const std::size_t brace = text.find('}');
    if (brace != std::string::npos) {
        const std::string configuration = text.substr(0, brace);
        expression = text.substr(brace + 1);
        TracePrintf("Expresion_1: <%s>\n", traceText(text).c_str());
        TracePrintf("Expresion_2: <%s>\n", traceText(expression).c_str());
        TracePrintf("CFG: <%s>\n", traceText(configuration).c_str());
        root.config = std::make_unique<TExprConfig>();
        root.config->UndefOnAnyUndef = configuration.find("AnyUndef") != std::string::npos ? 1 : 0;
    }
    if (expression.empty()) {
        root.clear();
        return 0;
    }
    ParseMachine machine(root, analog, signalReferenceMode, m_registry);
    if (!machine.run(expression)) {
        root.clear();
        return 0;
    }
    return 1;
}

} // namespace norik
