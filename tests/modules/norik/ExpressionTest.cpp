// NORIK's expression parser and nodes: which texts are accepted, the trees they give, and how trees evaluate
// over the runtime's words.
#include "DExprParser.h"
#include "TestRuntime.h"
#include "TreeText.h"

#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norik {
namespace {

// Runs each test on the parser singleton and a freshly started runtime. The parser's signal lists
// and limits outlive a test, so whatever one test sets has to be cleared before the next.
class ExpressionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rt::reset();
        rt::start();
        parser().clearAnalogSignals();
        parser().clearDiscretSignals();
        // Zero limits switch the range check off: d100101 parses under them in the reference-mode
        // test.
        parser().setSignalSpace(0, 0);
    }
    void TearDown() override { rt::reset(); }
    static DExprParser& parser() { return DExprParser::instance(); }

    // The tree of a discrete parse in plain mode, or "refused".
    static std::string discret(const std::string& utf8, bool referenceMode = false)
    {
        // Every call parses into its own root, so a tree can't carry over from the text before.
        // The conversion to CP1251 lets the Cyrillic operators be written in UTF-8 here.
        stDiscret root;
        if (!parser().parseDiscret(platform::text::toCp1251(utf8), root, referenceMode))
            return "refused";
        return treeText(root);
    }
    static std::string analog(const std::string& utf8, bool referenceMode = false)
    {
        stAnalog root;
        if (!parser().parseAnalog(platform::text::toCp1251(utf8), root, referenceMode))
            return "refused";
        return treeText(root);
    }
};

// In the tree text D(...) is a discrete group, [...] a comparison and '...' a constant. Chains
// stay flat in reading order, so "d1 and d2 or d3" becomes one group of three operands and only
// brackets nest.
TEST_F(ExpressionTest, DiscretTextsGiveTheirTrees)
{
    struct Case {
        const char* text;
        const char* tree;
    };
    // A bare number takes the kind of the last prefixed number before it, and is discrete if there
    // is none: in "a5 & 5 & d6 & 6" the bare 5 is a5 and the bare 6 is d6. A branch of a
    // conditional takes a single operand, so in "if 1 then 2 & 3" the "& 3" joins the finished
    // conditional. A zero operand leaves an empty group, and a decimal comma is stored as a point.
    const Case cases[] = {
        {"3 & (5 | !7)", "D(d3 & D(d5 | !d7))"},
        {"5and6", "D(d5 & d6)"},
        {"d1 and d2 or d3", "D(d1 & d2 | d3)"},
        {"d1 or (d2 and d3)", "D(d1 | D(d2 & d3))"},
        {"not d5", "D(!d5)"},
        {"notd5", "D(!d5)"},
        {"-5 * 6 + 7", "D(!d5 & d6 | d7)"},
        {"НЕ 5 И 6", "D(!d5 & d6)"},
        {"5 и 6 или 7", "D(d5 & d6 | d7)"},
        {"5и6", "D(d5 & d6)"},
        {"!(5 | 6)", "D(!D(d5 | d6))"},
        {"[1|2]&[3]", "D(D(d1 | d2) & D(d3))"},
        {"d1<=d2", "D([d1 <= d2])"},
        {"d1 == d2", "D([d1 == d2])"},
        {"d1!=d2 & 3", "D([d1 != d2] & d3)"},
        {"5 > '2,5'", "D([d5 > '2.5'])"},
        {"5 > ' 2,5'", "D([d5 > '2.5'])"},
        {"'0'", "D('0')"},
        {"0 & 5", "D(D() & d5)"},
        {"если (12 > '0,5') то 3 иначе 4", "D(if(D([d12 > '0.5']) ? d3 : d4))"},
        {"if (1) then 2", "D(if(D(d1) ? d2))"},
        {"IF 1 THEN !2 ELSE (3 & 4)", "D(if(d1 ? !d2 : D(d3 & d4)))"},
        {"if 1 then 2 & 3", "D(if(d1 ? d2) & d3)"},
        {"if 1 then 2 else 3 | 4", "D(if(d1 ? d2 : d3) | d4)"},
        {"(if 1 then 2 else 3)", "D(D(if(d1 ? d2 : d3)))"},
        {"5 > if 1 then 2 else 3", "D([d5 > if(d1 ? d2 : d3)])"},
        {"a5 & 5 & d6 & 6", "D(a5 & a5 & d6 & d6)"},
        {"sqrt(a4) > '2'", "D([sqrt(D(a4)) > '2'])"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(discret(c.text), c.tree) << c.text;
}

// Many of these texts are one step away from an accepted one. "' 2,5'" passes with its leading
// blank but "'5 '" fails on the trailing one, and "'0'" passes but "'0.0'" does not. A comparison
// as a condition needs brackets, so "if 12 > '1' then 3" fails. "5 & 6}" fails because everything
// before the brace is configuration and no expression is left.
TEST_F(ExpressionTest, MalformedTextsAreRefused)
{
    const char* texts[] = {
        "",
        "   ",
        "3 &",
        "& 3",
        "()",
        "(3",
        "3)",
        "5 6",
        "5d6",
        "12a3",
        "d1d2",
        "0and1",
        "not not 5",
        "5 & )",
        "an 5",
        "a",
        "d",
        "d ",
        "'5",
        "'5x'",
        "'0.0'",
        "'-'",
        "'5 '",
        "'5 6'",
        "5 >",
        "5 > ",
        "if (1)",
        "if (1) then",
        "if 1 else 2",
        "(if 1 then 2 else)",
        "if 1 then 2 else",
        "if 12 > '1' then 3",
        "if '1' then 2",
        "if (1) then '2'",
        "(1) then 2",
        "5 === 6",
        "5\t& 6",
        "1/2",
        "5 . 6",
        "x",
        "5 & 6}",
        "}",
        "5 = ",
        "sqrt 5",
        "if if 1 then 2",
        "((5)",
        "5 &&",
        "!",
        "5!",
    };
    for (const char* text : texts)
        EXPECT_EQ(discret(text), "refused") << '"' << text << '"';
}

// In an analog parse "&" and "|" both mean addition, while "*" and "/" build comparison nodes that
// take the operand to their left. Repeated products therefore nest leftwards, and "a21 + a22 >
// '5'" compares a22 alone. A leading minus, which negates in a discrete text, is refused.
TEST_F(ExpressionTest, AnalogTextsGiveTheirTrees)
{
    EXPECT_EQ(analog("a21 - a22 + a23"), "A(a21 - a22 + a23)");
    EXPECT_EQ(analog("a21 + a22 > '5'"), "A(a21 + [a22 > '5'])");
    EXPECT_EQ(analog("a1 * a2 * a3"), "A([[a1 * a2] * a3])");
    EXPECT_EQ(analog("a1 / '-2,5' | 4"), "A([a1 / '-2.5'] + a4)");
    EXPECT_EQ(analog("d3 & 3"), "A(d3 + d3)");
    EXPECT_EQ(analog("sqrt((a1 + a2))"), "A(sqrt(A(A(a1 + a2))))");
    EXPECT_EQ(analog("-5"), "refused");
}

// In reference mode a bare number is a signal number, and the lists decide whether it is analog or
// discrete. A number in neither list, such as 9, takes the kind of the parse.
TEST_F(ExpressionTest, SignalReferenceModeNamesServiceBlocks)
{
    parser().setAnalogSignals({7});
    parser().setDiscretSignals({3});
    // Blocks are 50 words apart: discrete signal 3 gives 100001 + 2 * 50 = 100101, analog signal 7
    // gives 1 + 6 * 50 = 301.
    EXPECT_EQ(discret("3 & 7 & 9", true), "D(#d100101 & #a301 & #d100401)");
    EXPECT_EQ(analog("3 + 7 + 9", true), "A(#d100101 + #a301 + #a401)");
    // Prefixed numbers stay runtime numbers.
    EXPECT_EQ(discret("d3 & a7", true), "D(d3 & a7)");
}

// The text is split at its first closing brace, and the opening one may be missing. Braces after
// that point are ordinary brackets, so {6} becomes a group.
TEST_F(ExpressionTest, ConfigurationPartBeforeTheFirstBrace)
{
    stDiscret root;
    ASSERT_TRUE(parser().parseDiscret("AnyUndef}5 & {6}", root, false));
    ASSERT_NE(root.config, nullptr);
    EXPECT_EQ(root.config->UndefOnAnyUndef, 1);
    EXPECT_EQ(treeText(root), "D(d5 & D(d6))");
    EXPECT_TRUE(rt::traced("Expresion_1: <AnyUndef}5 & {6}>\n"));
    EXPECT_TRUE(rt::traced("Expresion_2: <5 & {6}>\n"));
    EXPECT_TRUE(rt::traced("CFG: <AnyUndef>\n"));

    // The option name is case-sensitive. An unknown name is not an error: the configuration
    // exists, with the flag left at 0.
    ASSERT_TRUE(parser().parseDiscret("anyundef}5", root, false));
    EXPECT_EQ(root.config->UndefOnAnyUndef, 0);
    ASSERT_TRUE(parser().parseDiscret("5", root, false));
    EXPECT_EQ(root.config, nullptr) << "re-parsing starts from an empty root";
}

// A failed parse keeps neither the earlier tree nor the part read before the error, so a root that
// was refused evaluates to 0.
TEST_F(ExpressionTest, RefusedParseLeavesAnEmptyRoot)
{
    stDiscret root;
    ASSERT_TRUE(parser().parseDiscret("1 & 2", root, false));
    EXPECT_FALSE(parser().parseDiscret("1 & (2 | 3", root, false));
    EXPECT_TRUE(root.children().empty());
    EXPECT_EQ(root.evaluate(), 0);
}

// The first limit is for discrete numbers, the second for analog ones, and both are exclusive.
TEST_F(ExpressionTest, LeavesOutsideTheSignalSpaceAreRefused)
{
    parser().setSignalSpace(102000, 2000);
    EXPECT_EQ(discret("d101999"), "D(d101999)");
    EXPECT_EQ(discret("d102000"), "refused");
    EXPECT_EQ(discret("a2000"), "refused");
    // The limit applies to the resulting runtime number, not to the signal number: 40 gives
    // 101951, which fits, and 41 gives 102001, which does not.
    EXPECT_EQ(discret("40 & 41", true), "refused");
    EXPECT_EQ(discret("40", true), "D(#d101951)");
    EXPECT_EQ(discret("d99999999999"), "refused");
}

// Sixty brackets must remain accepted, so kMaxDepth can't be lowered below that.
TEST_F(ExpressionTest, NestingDepthIsBounded)
{
    const auto nested = [](int depth) { return std::string(depth, '(') + "5" + std::string(depth, ')'); };
    EXPECT_NE(discret(nested(60)), "refused");
    EXPECT_EQ(discret(nested(DExprParser::kMaxDepth + 1)), "refused");
}

// ---- Evaluation -------------------------------------------------------------------------------------------------

TEST_F(ExpressionTest, UndefinedOperandsArePassedOver)
{
    // operandTest answers whether operands are undefined: TEST_ANY needs one, TEST_ALL needs all
    // of them. Its first argument makes the leaves fetch their words, so the call with true has to
    // come before the calls with false and before evaluate().
    stDiscret root;
    ASSERT_TRUE(parser().parseDiscret("5 & 6", root, false));
    rt::setDiscret(5, 0x8000);
    rt::setDiscret(6, 0x4001);
    EXPECT_TRUE(root.operandTest(true, TEST_ANY));
    EXPECT_FALSE(root.operandTest(false, TEST_ALL));
    EXPECT_EQ(root.evaluate(), 1);

    // With every operand passed over, the result is 0.
    rt::setDiscret(6, 0x8000);
    EXPECT_TRUE(root.operandTest(true, TEST_ANY));
    EXPECT_TRUE(root.operandTest(false, TEST_ALL));
    EXPECT_EQ(root.evaluate(), 0);

    // Only a test with `read` fetches new words: evaluation uses what the last test stored.
    rt::setDiscret(5, 0x4001);
    rt::setDiscret(6, 0x4001);
    EXPECT_EQ(root.evaluate(), 0);
    root.operandTest(true, TEST_ANY);
    EXPECT_EQ(root.evaluate(), 1);
}

// The second "5 | 6 & 7" row is the one that proves the order: (1 | 0) & 0 is 0, whereas binding
// "&" first would give 1. "5 > 6" compares the values 3 and 2, not just whether they are set. An
// undefined condition without an else branch gives 0.
TEST_F(ExpressionTest, DiscretChainsFoldLeftToRight)
{
    struct Case {
        const char* text;
        uint16_t d5, d6, d7;
        int value;
    };
    const Case cases[] = {
        {"!(5 | 6)", 0x4001, 0x4000, 0, 0},
        {"!(5 | 6)", 0x4000, 0x4000, 0, 1},
        {"5 | 6 & 7", 0x4001, 0x4000, 0x4001, 1}, // (5 | 6) & 7: no precedence
        {"5 | 6 & 7", 0x4001, 0x4000, 0x4000, 0},
        {"5 & 6 | 7", 0x4000, 0x4001, 0x4001, 1},
        {"5 & !6", 0x4001, 0x4000, 0, 1},
        {"5 > 6", 0x4003, 0x4002, 0, 1},
        {"if (5) then 6 else 7", 0x4000, 0x4001, 0x4000, 0},
        {"if (5) then 6 else 7", 0x4001, 0x4001, 0x4000, 1},
        {"if (5) then 6", 0x8000, 0x4001, 0, 0},
    };
    for (const Case& c : cases) {
        stDiscret root;
        ASSERT_TRUE(parser().parseDiscret(c.text, root, false)) << c.text;
        rt::setDiscret(5, c.d5);
        rt::setDiscret(6, c.d6);
        rt::setDiscret(7, c.d7);
        root.operandTest(true, TEST_ANY);
        EXPECT_EQ(root.evaluate(), c.value) << c.text << " " << c.d5 << " " << c.d6 << " " << c.d7;
    }
}

// Signals 1 and 2 are read at 100001 and 100051. The mask 0x8040 makes a word undefined by bit 15
// or by bit 6, and 0x4041 has the latter. The mask is static, shared by all discrete nodes, and
// must be set before the test that reads.
TEST_F(ExpressionTest, BlockModeLeavesReadTheStatusWordUnderTheMask)
{
    parser().setDiscretSignals({1, 2});
    stDiscret root;
    ASSERT_TRUE(parser().parseDiscret("1 & 2", root, true));
    rt::setDiscret(100001, 0x4001);        // state 1
    rt::setDiscret(100051, 0x4000 | 0x41); // state 1, undefined
    stDiscret::testMask = 0x8040;
    EXPECT_TRUE(root.operandTest(true, TEST_ANY));
    EXPECT_FALSE(root.operandTest(false, TEST_ALL));
    EXPECT_EQ(root.evaluate(), 1) << "the undefined signal is passed over";

    // Undefined first: bit 15 counts, a word holding value 2 never does.
    rt::setDiscret(100051, 0x4042);
    // 0x4042 does have bit 6 of the mask, yet its value 2 keeps it from counting. Signal 1 stays
    // defined, so the answer depends on this word alone.
    EXPECT_FALSE(root.operandTest(true, TEST_ANY | TEST_UNDEF_FIRST));
    rt::setDiscret(100051, 0x8000);
    EXPECT_TRUE(root.operandTest(true, TEST_ANY | TEST_UNDEF_FIRST));
}

// The first sum is 10 - 3 + 1.5 = 8.5. Once a22 is undefined its term drops out, though the record
// still holds 3, and 10 + 1.5 = 11.5 remains.
TEST_F(ExpressionTest, AnalogChainsAndComparisons)
{
    stAnalog root;
    ASSERT_TRUE(parser().parseAnalog("a21 - a22 + a23", root, false));
    rt::setAnalog(21, 0x4000, 10.0f);
    rt::setAnalog(22, 0x4000, 3.0f);
    rt::setAnalog(23, 0x4000, 1.5f);
    root.operandTest(true, TEST_ANY);
    EXPECT_FLOAT_EQ(root.evaluateAnalog().value, 8.5f);
    rt::setAnalog(22, 0x8000, 3.0f);
    root.operandTest(true, TEST_ANY);
    EXPECT_FLOAT_EQ(root.evaluateAnalog().value, 11.5f) << "an undefined operand is left out of the sum";

    ASSERT_TRUE(parser().parseAnalog("a21 / a22", root, false));
    rt::setAnalog(22, 0x4000, 0.0f);
    root.operandTest(true, TEST_ANY);
    EXPECT_TRUE(std::isinf(root.evaluateAnalog().value));
    EXPECT_EQ(root.evaluate(), INT32_MAX) << "an infinite value saturates, it does not overflow";

    // a21 still holds 10, whose root of about 3.16 is above 3. A comparison yields 1 or 0 as an
    // analog value.
    ASSERT_TRUE(parser().parseAnalog("sqrt(a21) > '3'", root, false));
    root.operandTest(true, TEST_ANY);
    EXPECT_FLOAT_EQ(root.evaluateAnalog().value, 1.0f);

    // The parser refuses "5 >", so a comparison with one operand has to be built by hand. It gives
    // 0 in both kinds of evaluation.
    stCompare lonely(">");
    lonely.append(std::make_unique<stAnalog>(5.0f));
    EXPECT_FLOAT_EQ(lonely.evaluateAnalog().value, 0.0f);
    EXPECT_EQ(lonely.evaluate(), 0);
}

// When the test finds the operands undefined, the given mask itself comes back, as the record's
// flags or as the discrete word. With TEST_ALL one defined operand is enough for a real result,
// here 2.5 from a22 alone.
TEST_F(ExpressionTest, ValueOrRecordWithMask)
{
    stAnalog root;
    ASSERT_TRUE(parser().parseAnalog("a21 + a22", root, false));
    rt::setAnalog(21, 0x8000, 0.0f);
    rt::setAnalog(22, 0x8000, 0.0f);
    const ANALOG undefined = root.testOrRecord(0x8000, TEST_ALL, true);
    EXPECT_EQ(undefined.flags, 0x8000);
    rt::setAnalog(22, 0x4000, 2.5f);
    const ANALOG defined = root.testOrRecord(0x8000, TEST_ALL, true);
    EXPECT_EQ(defined.flags, 0x4000);
    EXPECT_FLOAT_EQ(defined.value, 2.5f);

    stDiscret discretRoot;
    ASSERT_TRUE(parser().parseDiscret("5", discretRoot, false));
    rt::setDiscret(5, 0x8000);
    EXPECT_EQ(discretRoot.testOrValue(0xC000, TEST_ALL, true), 0xC000);
    EXPECT_EQ(stDiscret::testMask, 0xC000);
    rt::setDiscret(5, 0x4003);
    // The discrete result is the bare value: 0x4003 gives 3, without the 0x4000 bit. The analog
    // record does carry that bit in its flags.
    EXPECT_EQ(discretRoot.testOrValue(0x8000, TEST_ALL, true), 3);
}

// A conditional's children are the condition, the "then" branch and the "else" branch, in that
// order. Discrete and analog operands together make the class mixed, and the root passes that on.
TEST_F(ExpressionTest, KindsAndResultClasses)
{
    stDiscret root;
    ASSERT_TRUE(parser().parseDiscret("if (d1) then a2 else d3", root, false));
    const stVar& conditional = *root.children()[0];
    EXPECT_EQ(conditional.kind(), KIND_IF_THEN_ELSE);
    EXPECT_EQ(conditional.resultClass(), CLASS_MIXED);
    EXPECT_EQ(root.resultClass(), CLASS_MIXED);
    EXPECT_EQ(root.kind(), KIND_DISCRET);
    EXPECT_EQ(conditional.children()[1]->kind(), KIND_ANALOG_LEAF);

    stAnalog analogRoot;
    ASSERT_TRUE(parser().parseAnalog("'5' * a1", analogRoot, false));
    // A product is a comparison node as well, so the root reports CLASS_DISCRET although a1 is
    // analog. The constant adds no class of its own.
    const stVar& product = *analogRoot.children()[0];
    EXPECT_EQ(product.kind(), KIND_COMPARE);
    EXPECT_EQ(product.children()[0]->kind(), KIND_CONSTANT);
    EXPECT_EQ(product.children()[0]->resultClass(), 0);
    EXPECT_EQ(analogRoot.resultClass(), CLASS_DISCRET);
}

} // namespace
} // namespace norik
