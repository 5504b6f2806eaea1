// Random token soups through both variants: never a crash, a leak or a sanitizer report; at most one message per
// parse; every accepted tree well formed, so that evaluation never reads past an operator list.
#include "ExprTestSupport.h"

#include "expr/BadExprFile.h"
#include "expr/DExprParser.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace pellimor;

namespace {

// Counts the messages of one parse in place of reporting them. The counter is not reset by a new
// parse, so the test makes a new parser for each text and variant.
class CountingParser : public DExprParser {
public:
    void reportError(const std::string&, int position) override
    {
        ++reports;
        lastPosition = position;
    }
    int reports = 0;
    int lastPosition = 0;
};

// Empty text when the node and everything below it is well formed.
std::string malformation(const stVar& node)
{
    const std::size_t ops = node.operands.size();
    const std::size_t bits = node.operatorBits.size();
    switch (node.typeCode()) {
    case kTypeDiscretChain:
    case kTypeAnalogChain:
        // Three operands need two bits. The empty chain is handled apart because the counts are
        // unsigned: 0 - 1 would wrap to a huge number.
        if (bits != (ops == 0 ? 0 : ops - 1))
            return "a chain whose operator bits do not join its operands";
        break;
    case kTypeCompare:
        // A comparison keeps its operator in a code and not in the bit list, so any bit here is a
        // fault.
        if (ops != 2 || bits != 0)
            return "a comparison without exactly two operands";
        break;
    case kTypeMath:
        if (ops != 1 || bits != 0)
            return "a function without exactly one argument";
        break;
    case kTypeIfThenElse:
        // The else branch may be missing, the condition and the then branch may not.
        if (ops < 2 || ops > 3 || bits != 0)
            return "a conditional without two or three operands";
        break;
    default:
        if (ops != 0 || bits != 0)
            return "a leaf with operands";
        break;
    }
    // Goes depth first and hands up the first fault found, so the text describes one node and not
    // the whole tree.
    for (const auto& operand : node.operands) {
        std::string inner = malformation(*operand);
        if (!inner.empty())
            return inner;
    }
    return {};
}

TEST(ExprSoup, AcceptedTreesAreWellFormedAndEvaluate)
{
    testsupport::TempDir temp;
    // The folder is set by a free function and so outlasts the single parser. It has to be set
    // before the first parse and is cleared at the end, while the temporary directory still
    // exists.
    expr::setBadExpressionFolder(temp.path());

    // Single characters, broken quotes and a number too large for 32 bits provoke errors, while
    // fragments such as "(if d1 then " and ") else " raise the chance that a long construct comes
    // out valid.
    const std::vector<std::string> tokens = {
        "d1",   "d2",        "a3",    "a4",    "12",    "0",     "d0",     "'5'",    "'-1,5'",     "'0'",
        "''",   "'",         "\"7\"", "and",   "or",    "not",   "!",      "-",      "+",          "*",
        "/",    "&",         "|",     "(",     ")",     "[",     "]",      "{",      "}",          "if",
        "then", "else",      "sqrt",  ">",     ">=",    "==",    "!=",     "<",      "<=",         "=",
        "и",    "или",       "не",    "если",  "то",    "иначе", " ",      "x",      "\t",         ".",
        ",",    "AnyUndef}", "d",     "a",     "e",     "n",     "t",      "s",      "5",          "(if d1 then ",
        "(d2)", ") else ",   "if (",  "a1 > ", "sqrt(", "))",    "then (", "else (", "99999999999"};
    // The fixed seed gives the same soups on every run, so a failure can be repeated. The
    // remainder is used instead of a distribution, whose results may differ between standard
    // libraries.
    std::mt19937 random(20261216);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i) {
            text += tokens[random() % tokens.size()];
            // A blank follows only about half of the tokens, so neighbours also fuse: "d" and "5"
            // become "d5".
            if (random() % 2)
                text += ' ';
        }
        for (const bool analog : {false, true}) {
            SCOPED_TRACE((analog ? "analog [" : "discrete [") + text + "]");
            CountingParser parser;
            const std::unique_ptr<stVar> root = exprtest::makeRoot(analog);
            const bool parsed = analog ? parser.parseAnalogExpression(text, *root, true, 0)
                                       : parser.parseDiscretExpression(text, *root, true, 0);
            ASSERT_LE(parser.reports, 1);
            // Checked after rejected parses too: whatever a parse collects must not be left over
            // for the next one.
            ASSERT_TRUE(expr::analogReferences().empty() && expr::discretReferences().empty());
            if (!parsed)
                continue;
            ++accepted;
            ASSERT_EQ(parser.reports, 0);
            // Has to come before the evaluation below, because ASSERT leaves the test and so a
            // malformed tree is not evaluated. The results of the three calls are ignored; they
            // are made to provoke a crash or a sanitizer report, with the modes 0, 1 and 3.
            ASSERT_EQ(malformation(*root), "") << exprtest::dumpTree(*root);
            // The prohibition check and the other ways a tree is asked.
            root->discretOrDefault(0x8000, 0, true);
            root->analogOrDefault(0x8000, 1, true);
            root->isUndefined(true, 3);
        }
    }
    // There are 40000 parses in all. If nearly all were rejected, the checks on accepted trees
    // would hardly run and the test would pass without meaning much.
    EXPECT_GT(accepted, 500) << "the soup should also hold valid expressions";
    expr::setBadExpressionFolder({});
}

} // namespace
