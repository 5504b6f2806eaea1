// The parser object: reuse after a failed parse, the configuration part and its traces, the token list, what the
// nodes receive from the call, and the state steps between tokens.
#include "ExprTestSupport.h"

#include "RecordingLogSink.h"
#include "expr/DExprParser.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/mapColumnPCell.h"

#include <gtest/gtest.h>

using namespace pellimor;

namespace {

class RecordingParser : public DExprParser {
public:
    void reportError(const std::string& message, int position) override
    {
        messages.push_back(message);
        positions.push_back(position);
    }
    std::vector<std::string> messages;
    std::vector<int> positions;
};

// The signal handlers' parser records each message behind its prefix as an error of the row the expression came
// from; the message arrives ready to show.
class RowParser : public DExprParser {
public:
    RowParser(const _mapColumnPCell& row, std::string prefix) : m_row(row), m_prefix(std::move(prefix)) {}
    void reportError(const std::string& message, int) override { addRowError(m_prefix + message, m_row); }

private:
    const _mapColumnPCell& m_row;
    std::string m_prefix;
};

TEST(DExprParser, MessagesBecomeRowErrorsThroughASubclass)
{
    RecordingLogSink log;
    ScopedLogSink scopedLog{log};
    resetErrors(true);
    const _mapColumnPCell row(12, "Signals");
    RowParser parser(row, "Обобщенные сигналы = ");
    stDiscret root;
    EXPECT_FALSE(parser.parseDiscretExpression("НЕ d1 ИЛИ ё", root, true, 0));

    const std::string text = "Обобщенные сигналы = Некорректный символ = 'ё'. позиция [10].";
    EXPECT_EQ(sheetErrors()["Signals"][12], text);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"ОШИБКА!!!   " + text + "  (12)"});
    EXPECT_EQ(errorStatus(), kStatusRowError);
    resetErrors(true);
}

TEST(DExprParser, FailedParseKeepsItsOpenNodesUntilTheNextParse)
{
    RecordingParser parser;
    stDiscret first;
    EXPECT_FALSE(parser.parseDiscretExpression("d1 and if (d2 or (d3 x", first, true, 0));
    ASSERT_EQ(parser.messages.size(), 1u);
    EXPECT_EQ(parser.stackSize(), 4u) << "root, conditional and two groups";
    EXPECT_EQ(exprtest::dumpTree(first), "D(d1 & )") << "what was attached stays with the root";

    // A second parse with a new root starts from an empty stack; the sanitizer build sees the old nodes freed.
    stDiscret second;
    EXPECT_TRUE(parser.parseDiscretExpression("d4", second, true, 0));
    EXPECT_EQ(parser.stackSize(), 0u);
    EXPECT_EQ(exprtest::dumpTree(second), "D(d4)");
    EXPECT_EQ(exprtest::dumpTree(first), "D(d1 & )");
}

TEST(DExprParser, ParserMayGoBeforeTheRootsItFilled)
{
    stAnalog root;
    {
        DExprParser parser; // the base reports nothing
        EXPECT_FALSE(parser.parseAnalogExpression("a1 + sqrt(a2", root, true, 0));
    }
    EXPECT_EQ(exprtest::dumpTree(root), "A(a1 + )");
}

std::vector<std::string> g_traces;

TEST(DExprParser, ConfigurationPartIsSeparatedTracedAndAttached)
{
    g_traces.clear();
    setExprTraceHook([](std::string_view line) { g_traces.emplace_back(line); });
    RecordingParser parser;
    stDiscret root;
    EXPECT_TRUE(parser.parseDiscretExpression("x AnyUndef}d1", root, true, 0));
    EXPECT_EQ(g_traces, (std::vector<std::string>{"Expresion_1: <x AnyUndef}d1>\n", "Expresion_2: <d1>\n",
                                                  "CFG: <x AnyUndef>\n"}));
    ASSERT_TRUE(root.config);
    EXPECT_TRUE(root.config->UndefOnAnyUndef);

    // Only a configuration part: false, no message, and still a record (replacing the earlier one).
    g_traces.clear();
    EXPECT_FALSE(parser.parseDiscretExpression("}", root, true, 0));
    EXPECT_TRUE(parser.messages.empty());
    ASSERT_TRUE(root.config);
    EXPECT_FALSE(root.config->UndefOnAnyUndef);
    EXPECT_EQ(g_traces.size(), 3u);

    // Without "}" nothing is traced and no record is made.
    g_traces.clear();
    stDiscret plain;
    EXPECT_TRUE(parser.parseDiscretExpression("d1", plain, true, 0));
    EXPECT_TRUE(g_traces.empty());
    EXPECT_FALSE(plain.config);
    setExprTraceHook(nullptr);
}

TEST(DExprParser, EmptyTextGivesFalseWithoutMessage)
{
    RecordingParser parser;
    stDiscret root;
    EXPECT_FALSE(parser.parseDiscretExpression("", root, true, 0));
    EXPECT_TRUE(parser.messages.empty());
    EXPECT_EQ(parser.stackSize(), 0u);
}

TEST(DExprParser, LeavesCarryTheContextOfTheCall)
{
    DExprParser parser;
    stDiscret root;
    ASSERT_TRUE(parser.parseDiscretExpression("d1 and (5)", root, true, 9));
    EXPECT_EQ(root.operands[0]->context, 9);
    EXPECT_EQ(root.operands[1]->context, 0) << "a bracket group is made with context 0";
    EXPECT_EQ(root.operands[1]->operands[0]->context, 9);
}

TEST(DExprParser, TokenListRecordsTokensAndTheClosedConditional)
{
    DExprParser parser;
    stDiscret root;
    std::vector<stTokenInfo> tokens;
    ASSERT_TRUE(parser.parseExpression(expr::Variant::Discret, "if (d1) then (d2)", root, true, &tokens, 0));
    ASSERT_FALSE(tokens.empty());
    stVar* conditional = root.operands.at(0).get();
    EXPECT_EQ(tokens.back().code, 2u);
    EXPECT_EQ(tokens.back().node, conditional);
    EXPECT_EQ(tokens.front().code, expr::kClassIf);
    EXPECT_EQ(tokens.front().text, "if");
    EXPECT_EQ(tokens.front().node, conditional);

    std::vector<std::uint32_t> leaves;
    for (const auto& token : tokens) {
        if (token.code == expr::kClassOperand)
            leaves.push_back(static_cast<std::uint32_t>(token.node->signalNumber));
    }
    EXPECT_EQ(leaves, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(parser.tokenList, nullptr) << "the list is not kept after the parse";
}

TEST(DExprParser, AfterTokenMovesTheStateOnAsAConditionalProceeds)
{
    RecordingParser parser;
    EXPECT_TRUE(parser.afterToken(expr::kClassIf));
    EXPECT_EQ(parser.expectedMask, expr::kClassThen);
    EXPECT_EQ(parser.pendingKeyword, expr::kClassThen);
    EXPECT_TRUE(parser.afterToken(expr::kClassThen));
    EXPECT_EQ(parser.expectedMask, 0x80052u);
    EXPECT_EQ(parser.pendingKeyword, expr::kClassElse);
    EXPECT_TRUE(parser.afterToken(expr::kClassSqrt)) << "no function node on top: nothing to close";
    EXPECT_TRUE(parser.afterToken(expr::kClassOpen));

    // After else the conditional is closed, which needs two nodes on the stack.
    EXPECT_FALSE(parser.afterToken(expr::kClassElse));
    EXPECT_EQ(parser.expectedMask, 0x12u);
    EXPECT_EQ(parser.pendingKeyword, 0u);
    ASSERT_EQ(parser.messages.size(), 1u);
    EXPECT_EQ(parser.messages[0], "Ошибка при обработке! Некорректый размер стека [0]. Обратитесь к разработчику.");
    EXPECT_EQ(parser.positions[0], 0);
}

} // namespace
