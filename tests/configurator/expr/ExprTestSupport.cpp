/*
 * Writes an expression tree as one line of text and makes the empty roots that the parse functions
 * fill. dumpTree puts the marks for configuration and negation first, then chooses the form by
 * type code, and the helpers call it again for every operand, so the text follows the nesting of
 * the tree. Malformed nodes are written as well, with missing or surplus operator bits made
 * visible. The tree is only read. The evaluation test also uses the text of a leaf as the key of
 * its reading, so the leaf forms cannot be changed in isolation.
 */
#include "ExprTestSupport.h"

#include "expr/stVar.h"

#include <charconv>
#include <cmath>

namespace exprtest {

using namespace pellimor;

std::string number(double value)
{
    // Caught first because to_chars may write a NaN with a sign, which would give several texts
    // for it.
    if (std::isnan(value))
        return "nan";
    // The shortest form of a double takes at most 24 characters, such as -2.2250738585072014e-308,
    // so the buffer cannot run short and the error code is not looked at. to_chars writes no
    // terminator; the end comes from the returned pointer.
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

namespace {

std::string compareSymbol(std::uint16_t code)
{
    switch (code) {
    case kCompareGreater:
        return ">";
    case kCompareGreaterEqual:
        return ">=";
    case kCompareLess:
        return "<";
    case kCompareLessEqual:
        return "<=";
    case kCompareEqual:
        return "==";
    case kCompareNotEqual:
        return "!=";
    case kProduct:
        return "*";
    case kQuotient:
        return "/";
    // Reached for an operator that got no code, so that such a node can still be dumped.
    default:
        return "?";
    }
}

std::string operands(const stVar& node, const std::string& separator)
{
    std::string out;
    for (std::size_t i = 0; i < node.operands.size(); ++i) {
        if (i > 0)
            out += separator;
        out += dumpTree(*node.operands[i]);
    }
    return out;
}

// A chain shows its operator bits between its operands; a bit that is missing shows as "_" and one too many
// trails after the last operand, so that a malformed chain is visible.
std::string chain(const stVar& node, char kind, const char* one, const char* zero)
{
    std::string out(1, kind);
    out += '(';
    const auto& bits = node.operatorBits;
    for (std::size_t i = 0; i < node.operands.size(); ++i) {
        // Bit i - 1 stands between operands i - 1 and i. A discrete chain of three leaves with the
        // bits 1 and 0 becomes "D(d1 & d2 | d3)".
        if (i > 0)
            out += i - 1 < bits.size() ? (bits[i - 1] ? one : zero) : " _ ";
        out += dumpTree(*node.operands[i]);
    }
    // The first bit that joins nothing. The empty chain needs its own case, since 0 - 1 wraps in
    // unsigned arithmetic and would hide its surplus bits.
    const std::size_t used = node.operands.empty() ? 0 : node.operands.size() - 1;
    for (std::size_t i = used; i < bits.size(); ++i)
        out += bits[i] ? one : zero;
    out += ')';
    return out;
}

// For node types that use no operator bits: nothing is added when the list is empty, and bits 1
// and 0 show as "<bits:10>".
std::string strayBits(const stVar& node)
{
    if (node.operatorBits.empty())
        return {};
    std::string out = "<bits:";
    for (bool bit : node.operatorBits)
        out += bit ? '1' : '0';
    return out + ">";
}

} // namespace

std::string dumpTree(const stVar& node)
{
    std::string out;
    // An empty record still shows as "{}", which keeps it apart from a node without any record.
    if (node.config)
        out += node.config->UndefOnAnyUndef ? "{AnyUndef}" : "{}";
    if (node.isNegated)
        out += '!';
    const std::string module = node.isModuleSignal ? "#" : "";
    switch (node.typeCode()) {
    case kTypeDiscretLeaf:
        return out + module + "d" + std::to_string(node.signalNumber);
    case kTypeAnalogLeaf:
        return out + module + "a" + std::to_string(node.signalNumber);
    case kTypeConstant:
        return out + "'" + number(static_cast<const stAnalog&>(node).value.value) + "'";
    case kTypeDiscretChain:
        return out + chain(node, 'D', " & ", " | ");
    case kTypeAnalogChain:
        return out + chain(node, 'A', " + ", " - ");
    case kTypeCompare: {
        const auto& compare = static_cast<const stCompare&>(node);
        const std::string symbol = " " + compareSymbol(compare.operatorCode) + " ";
        // The operator is shown only between exactly two operands; with any other count " ; "
        // takes its place, so a malformed comparison cannot be taken for a valid one.
        return out + "[" + operands(node, node.operands.size() == 2 ? symbol : " ; ") + "]" + strayBits(node);
    }
    case kTypeMath:
        return out + (static_cast<const stMath&>(node).functionCode == 1 ? "sqrt(" : "fn(") + operands(node, " ; ") +
               ")" + strayBits(node);
    case kTypeIfThenElse: {
        out += "if(";
        for (std::size_t i = 0; i < node.operands.size(); ++i) {
            // The first separator follows the condition; any later one is a colon, also before a
            // surplus fourth operand.
            if (i > 0)
                out += i == 1 ? " ? " : " : ";
            out += dumpTree(*node.operands[i]);
        }
        return out + ")" + strayBits(node);
    }
    default:
        return out + "?";
    }
}

std::unique_ptr<stVar> makeRoot(bool analog)
{
    if (analog)
        return std::make_unique<stAnalog>();
    return std::make_unique<stDiscret>();
}

} // namespace exprtest
