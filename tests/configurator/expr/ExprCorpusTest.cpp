// The shared corpus of expressions (tests/fixtures/expr/corpus.txt) through both entry points: the tree or the one
// message with its position, the reference sets restored and the stack emptied after every parse, and
// "bad_expr.txt" written for the parses that end with more than one node.
#include "ExprTestSupport.h"

#include "expr/BadExprFile.h"
#include "expr/DExprParser.h"
#include "expr/ExprMessages.h"

#include "platform/text/Text.h"

#include "ExprCorpus.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace pellimor;

namespace {

using CorpusCase = testsupport::ExprCorpusCase;

// Keeps every report, so that a parse that reports twice is caught too.
class RecordingParser : public DExprParser {
public:
    void reportError(const std::string& message, int position) override { reports.push_back({message, position}); }
    std::vector<std::pair<std::string, int>> reports;
};

struct Outcome {
    std::string text; // in the corpus's expected notation
    std::size_t reportCount = 0;
};

Outcome parseCase(const CorpusCase& c, RecordingParser& parser)
{
    const bool analog = c.variant.starts_with("analog");
    const bool moduleSignals = !c.variant.ends_with("-plain");
    const std::unique_ptr<stVar> root = exprtest::makeRoot(analog);
    const bool parsed = analog ? parser.parseAnalogExpression(c.expression, *root, moduleSignals, 0)
                               : parser.parseDiscretExpression(c.expression, *root, moduleSignals, 0);
    Outcome outcome;
    outcome.reportCount = parser.reports.size();
    if (parsed)
        outcome.text = "= " + exprtest::dumpTree(*root);
    else if (parser.reports.empty())
        outcome.text = "! -";
    else
        outcome.text = "! " + std::to_string(parser.reports.back().second) + " " + parser.reports.back().first;
    return outcome;
}

class ExprCorpus : public ::testing::Test {
protected:
    void SetUp() override { expr::setBadExpressionFolder(m_temp.path()); }
    void TearDown() override { expr::setBadExpressionFolder({}); }

    testsupport::TempDir m_temp;
};

TEST_F(ExprCorpus, EveryCaseGivesItsTreeOrItsMessage)
{
    const auto cases = testsupport::readExprCorpus();
    ASSERT_GT(cases.size(), 150u);
    for (const auto& c : cases) {
        SCOPED_TRACE("corpus line " + std::to_string(c.line) + ": " + c.variant + " [" + c.expression + "]");
        ASSERT_TRUE(c.variant == "discrete" || c.variant == "analog" || c.variant == "discrete-plain" ||
                    c.variant == "analog-plain");
        RecordingParser parser;
        const Outcome outcome = parseCase(c, parser);
        EXPECT_EQ(outcome.text, c.expected);
        EXPECT_LE(outcome.reportCount, 1u) << "a parse reports at most one message";
        EXPECT_TRUE(expr::analogReferences().empty());
        EXPECT_TRUE(expr::discretReferences().empty());
        if (c.expected.starts_with("=")) {
            EXPECT_EQ(parser.stackSize(), 0u) << "a finished parse keeps no node";
        }
    }
}

TEST_F(ExprCorpus, ExpressionsLeftAsSeveralNodesGoToBadExprFile)
{
    // The record is the expression part as parsed, in Windows-1251, one CR LF line each.
    const std::string internalError(msg::EXPR_INTERNAL_ERROR.text);
    std::string expected;
    for (const auto& c : testsupport::readExprCorpus()) {
        if (!c.expected.ends_with(internalError))
            continue;
        RecordingParser parser;
        parseCase(c, parser);
        expected += platform::text::toCp1251(c.expression) + "\r\n";
    }
    ASSERT_FALSE(expected.empty());

    RecordingParser parser;
    stDiscret root;
    EXPECT_FALSE(parser.parseDiscretExpression("AnyUndef}если d1", root, true, 0));
    expected += platform::text::toCp1251("если d1") + "\r\n";

    EXPECT_EQ(testsupport::readFile(m_temp.path() / "bad_expr.txt"), expected);
}

TEST_F(ExprCorpus, OtherFailuresWriteNoBadExprRecord)
{
    RecordingParser parser;
    stDiscret root;
    EXPECT_FALSE(parser.parseDiscretExpression("d1 and", root, true, 0));
    EXPECT_FALSE(parser.parseDiscretExpression("(d1", root, true, 0));
    EXPECT_FALSE(std::filesystem::exists(m_temp.path() / "bad_expr.txt"));
}

} // namespace
