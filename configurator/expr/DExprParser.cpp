/*
 * Holds the parser's entry points and the state steps used between tokens. Both public parses run
 * the same loop without a token list and differ only in the variant. Open nodes are stacked above
 * the caller's root, and afterToken decides what may follow an operand and when a finished node
 * moves down to its parent. The trace hook is one setting shared by all parsers.
 */
#include "expr/DExprParser.h"

namespace pellimor {

namespace {

ExprTraceHook g_traceHook = nullptr;

void trace(std::string_view label, std::string_view text)
{
    if (!g_traceHook)
        return;
    std::string line(label);
    line += ": <";
    line += text;
    line += ">\n";
    g_traceHook(line);
}

} // namespace

void setExprTraceHook(ExprTraceHook hook)
{
    g_traceHook = hook;
}

DExprParser::DExprParser() = default;

DExprParser::~DExprParser()
{
    // A fault inside the loop leaves its open nodes on the stack, so they are released here if no
    // later parse has done so.
    freeNodes();
}

void DExprParser::reportError(const std::string&, int) {}

bool DExprParser::parseDiscretExpression(std::string_view text, stVar& root, bool bareNumbersAreModuleSignals,
                                         int context)
{
    return parseExpression(expr::Variant::Discret, text, root, bareNumbersAreModuleSignals, nullptr, context);
}

bool DExprParser::parseAnalogExpression(std::string_view text, stVar& root, bool bareNumbersAreModuleSignals,
                                        int context)
{
    return parseExpression(expr::Variant::Analog, text, root, bareNumbersAreModuleSignals, nullptr, context);
}

void DExprParser::freeNodes()
{
    // The newest node first, as a stack unwinds; the caller's root is only let go of, never destroyed.
    while (!m_openNodes.empty())
        m_openNodes.pop_back();
    // From here stackSize() is 0 and topNode() is null until the next parse pushes a root.
    m_root = nullptr;
}

std::string_view DExprParser::splitConfig(std::string_view text, stVar& root)
{
    // The first "}" decides: "{AnyUndef}d1" gives the configuration "{AnyUndef" and the expression
    // "d1". The record is attached even when nothing follows the brace.
    const std::size_t brace = text.find('}');
    if (brace == std::string_view::npos)
        return text;
    const std::string_view configText = text.substr(0, brace);
    auto record = std::make_unique<TExprConfig>();
    record->UndefOnAnyUndef = configText.find("AnyUndef") != std::string_view::npos;
    root.setConfig(std::move(record));
    const std::string_view expression = text.substr(brace + 1);
    trace("Expresion_1", text);
    trace("Expresion_2", expression);
    trace("CFG", configText);
    return expression;
}

bool DExprParser::afterToken(std::uint32_t code)
{
    switch (code) {
    case expr::kClassIf:
        // A condition is one operand or one bracketed group, since only "then" may follow it.
        expectedMask = expr::kClassThen;
        pendingKeyword = expr::kClassThen;
        return true;
    case expr::kClassThen:
        pendingKeyword = expr::kClassElse;
        expectedMask = 0x80052; // else, chain and comparison operators, closing bracket
        return true;
    case expr::kClassElse:
        expectedMask = 0x12; // chain and comparison operators, closing bracket
        pendingKeyword = 0;
        // The else-branch completes the conditional, so it is attached to the node below at once.
        return reduceTop(0, nullptr);
    case expr::kClassSqrt:
        // The bracket group has already been attached to the function node; now that node goes to
        // its own parent, which lets a comparison waiting below it close too.
        if (topNode() && topNode()->typeCode() == kTypeMath)
            return reduceTop(0, nullptr);
        return true;
    default:
        return true;
    }
}

} // namespace pellimor
