// Evaluation of parsed trees (the shared table tests/fixtures/expr/evaluation.txt), and what the node family does
// that no parse shows: the value sources, the process-wide undefined values, the substitutes, result classes and
// malformed nodes.
#include "ExprTestSupport.h"

#include "expr/DExprParser.h"
#include "expr/stVar.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

using namespace pellimor;

namespace {

// Restores the two process-wide undefined values that evaluation may change.
class ExprEvaluation : public ::testing::Test {
protected:
    // Runs after every test of this fixture, also after one that an ASSERT ended early. Without it
    // a substitute such as 0x0010 would stay in the static members and decide what counts as
    // undefined in the next test; CachedFormsTouchNoProcessWideState even compares against the
    // values set here.
    void TearDown() override
    {
        // 0x8000 is bit 15, the same bit that makes a plain leaf undefined in the tests below.
        stDiscret::undefinedMask = 0x8000;
        stAnalog::undefinedValue = {0x8000, 0.0};
    }
};

// One record serves both kinds of signal. A discrete reading uses only status, which becomes the
// whole value word of the leaf; an analog reading uses status and value together.
struct Reading {
    std::uint16_t status = 0;
    double value = 0.0;
};

// "d1=0x8000", "a2=3.5", "a2=3.5/0x8000", "#d100201=0x1".
std::map<std::string, Reading> parseReadings(const std::string& field, bool& ok)
{
    std::map<std::string, Reading> readings;
    ok = true;
    // A dash marks a case without readings. It gives an empty map with ok still true, so it is
    // told apart from a malformed field.
    if (field == "-")
        return readings;
    std::istringstream in(field);
    std::string item;
    // Extraction splits at white space, so an item must be written without blanks around its "="
    // or "/".
    while (in >> item) {
        const auto eq = item.find('=');
        // A malformed item only clears ok; the rest is still read, and the caller has to check ok
        // before it uses the map.
        if (eq == std::string::npos) {
            ok = false;
            continue;
        }
        const std::string name = item.substr(0, eq);
        std::string value = item.substr(eq + 1);
        Reading reading;
        // The letter is searched for in the whole name because a module signal has "#" in front:
        // "#d100201" is discrete just like "d1".
        const bool discrete = name.find('d') != std::string::npos;
        if (discrete) {
            // Base 0 takes the radix from the prefix, so both "0x8000" and "32768" give bit 15,
            // while a leading plain 0 means octal. Text without a number makes stoul throw, which
            // fails the test.
            reading.status = static_cast<std::uint16_t>(std::stoul(value, nullptr, 0));
        } else {
            // The status has to be taken before the text is cut at the slash. "3.5/0x8000" gives
            // status 0x8000 and then value 3.5; "3.5" alone leaves the status at 0, a defined
            // reading.
            const auto slash = value.find('/');
            if (slash != std::string::npos) {
                reading.status = static_cast<std::uint16_t>(std::stoul(value.substr(slash + 1), nullptr, 0));
                value = value.substr(0, slash);
            }
            reading.value = std::strtod(value.c_str(), nullptr);
        }
        // A name given twice keeps its last reading and counts once in the size of the map, which
        // the caller compares with the number of leaves served.
        readings[name] = reading;
    }
    return readings;
}

// Gives every signal leaf of the tree its reading, as a refresh would; the names are those of the corpus notation.
void applyReadings(stVar& node, const std::map<std::string, Reading>& readings, std::size_t& used)
{
    const int type = node.typeCode();
    if (type == kTypeDiscretLeaf || type == kTypeAnalogLeaf) {
        // The key is the dumped text of the leaf without its negation mark: "not d1" dumps as
        // "!d1" and is looked up as "d1". A change to how dumpTree writes leaves therefore also
        // changes which readings are found.
        const auto found = readings.find(exprtest::dumpTree(node).substr(node.isNegated ? 1 : 0));
        if (found != readings.end()) {
            // Leaves are counted, not readings. In "d1 and d1" one reading serves two leaves, so
            // the count may be larger than the map.
            ++used;
            // The two leaf classes keep their reading in different members, so the type code must
            // be checked before the cast.
            if (type == kTypeDiscretLeaf)
                static_cast<stDiscret&>(node).valueWord = found->second.status;
            else
                static_cast<stAnalog&>(node).value = {found->second.status, found->second.value};
        }
    }
    // Leaves can sit at any depth, below comparisons, functions and conditionals, so every operand
    // is visited.
    for (auto& operand : node.operands)
        applyReadings(*operand, readings, used);
}

// Each table line is parsed into a fresh tree, its leaves are given their readings, and the tree
// is then asked for undefinedness, discrete value and analog value. The three answers are joined
// into one text and compared with the last field, so a mismatch shows all of them at once.
TEST_F(ExprEvaluation, TableOfEvaluations)
{
    std::ifstream file(testsupport::fixturePath("expr/evaluation.txt"));
    std::string line;
    int lineNumber = 0;
    int cases = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        // The fields are variant, expression, readings, mode and expected text. Only tabs separate
        // them, which leaves blanks free for use inside the expression and between readings.
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, '\t');)
            fields.push_back(field);
        // The trace names the line in the fixture file, since all cases share one test body.
        SCOPED_TRACE("evaluation line " + std::to_string(lineNumber) + ": " + line);
        ASSERT_EQ(fields.size(), 5u);
        ++cases;

        const bool analog = fields[0] == "analog";
        DExprParser parser;
        // The root must be of the variant whose parse function fills it, so both are chosen by the
        // same flag.
        const std::unique_ptr<stVar> root = exprtest::makeRoot(analog);
        ASSERT_TRUE(analog ? parser.parseAnalogExpression(fields[1], *root, true, 0)
                           : parser.parseDiscretExpression(fields[1], *root, true, 0));
        bool readingsOk = false;
        const auto readings = parseReadings(fields[2], readingsOk);
        ASSERT_TRUE(readingsOk);
        std::size_t used = 0;
        applyReadings(*root, readings, used);
        // "At least" and not "equal", because a signal that occurs several times is counted once
        // per leaf.
        ASSERT_GE(used, readings.size()) << "a reading names no leaf of the tree";

        const int mode = std::stoi(fields[3]);
        // The refresh argument must be false here: a refresh would overwrite the discrete words
        // just applied with 0, as RefreshReadsTheValueSources shows.
        const bool undefined = root->isUndefined(false, mode);
        const std::uint16_t discret = root->discretValue();
        const stAnalogValue value = root->analogValue();
        const std::string got = "undefined=" + std::to_string(undefined ? 1 : 0) +
                                " discret=" + std::to_string(discret) + " analog=" + exprtest::number(value.value);
        EXPECT_EQ(got, fields[4]);
    }
    // If the fixture file cannot be opened the loop runs zero times and nothing in it fails, so
    // the number of cases is checked as well.
    EXPECT_GT(cases, 50);
}

// ---- nodes built by hand ------------------------------------------------------------------------------------------

TEST_F(ExprEvaluation, ModuleSignalIndexesMapToTheFirstNumberOfTheirBlocks)
{
    // The blocks hold 50 numbers each and the first index is 1, so an index maps to (index - 1) *
    // 50 + 1, and a discrete signal adds 100000. Index 5 gives 4 * 50 + 1 = 201 for analog and
    // 100201 for discrete.
    struct Case {
        std::int32_t index;
        std::int32_t discrete;
        std::int32_t analog;
    };
    for (const Case c : {Case{1, 100001, 1}, Case{2, 100051, 51}, Case{5, 100201, 201}}) {
        EXPECT_EQ(stDiscret(false, c.index, true, 0).signalNumber, c.discrete);
        EXPECT_EQ(stAnalog(false, c.index, true, 0).signalNumber, c.analog);
        // With the module flag off the index is taken as the signal number itself, without any
        // mapping.
        EXPECT_EQ(stDiscret(false, c.index, false, 0).signalNumber, c.index);
        EXPECT_EQ(stAnalog(false, c.index, false, 0).signalNumber, c.index);
    }
    // Number 0 makes a chain, not a leaf.
    EXPECT_EQ(stDiscret(true, 0, true, 7).typeCode(), kTypeDiscretChain);
    // The last constructor argument is kept as the context also when the node becomes a chain.
    EXPECT_EQ(stDiscret(true, 0, true, 7).context, 7);
    EXPECT_EQ(stAnalog(false, 0, true, 0).typeCode(), kTypeAnalogChain);
}

TEST_F(ExprEvaluation, TypeCodesAndResultClasses)
{
    // The number decides between leaf and chain, and the single double argument makes a constant,
    // which has a type code of its own although it is an stAnalog too.
    EXPECT_EQ(stDiscret(false, 3, false, 0).typeCode(), kTypeDiscretLeaf);
    EXPECT_EQ(stAnalog(false, 3, false, 0).typeCode(), kTypeAnalogLeaf);
    EXPECT_EQ(stAnalog(2.5).typeCode(), kTypeConstant);
    EXPECT_EQ(stDiscret(false, 3, false, 0).resultClass(), kResultDiscret);
    EXPECT_EQ(stAnalog(false, 3, false, 0).resultClass(), kResultAnalog);
    EXPECT_EQ(stAnalog(2.5).resultClass(), kResultNone) << "a constant counts as a chain without operands";
    EXPECT_EQ(stCompare(nullptr, ">").resultClass(), kResultDiscret);
    EXPECT_EQ(stMath("sqrt").resultClass(), kResultAnalog);

    // A chain takes the class of its first operand.
    stDiscret chain;
    // Without operands there is nothing to take a class from, so the result is none and not
    // discrete, although the node is an stDiscret.
    EXPECT_EQ(chain.resultClass(), kResultNone);
    // The analog operand goes first on purpose: the discrete chain then reports the analog class,
    // which shows that neither its own type nor the second operand counts.
    chain.appendOperand(std::make_unique<stAnalog>(false, 1, false, 0));
    chain.appendOperand(std::make_unique<stDiscret>(false, 2, false, 0));
    EXPECT_EQ(chain.resultClass(), kResultAnalog);

    // A conditional: equal branch classes, mixed, or none.
    auto conditional = [](std::unique_ptr<stVar> thenBranch, std::unique_ptr<stVar> elseBranch) {
        // Operand 0 is the condition, 1 the then branch and 2 the optional else branch. The
        // condition is discrete in all these cases, so the differences in the result come from the
        // branches alone.
        stIfThenElse node;
        node.appendOperand(std::make_unique<stDiscret>(false, 1, false, 0));
        node.appendOperand(std::move(thenBranch));
        if (elseBranch)
            node.appendOperand(std::move(elseBranch));
        return node.resultClass();
    };
    // A missing else branch does not count as a second class; the then branch alone decides.
    EXPECT_EQ(conditional(std::make_unique<stDiscret>(false, 2, false, 0), nullptr), kResultDiscret);
    EXPECT_EQ(
        conditional(std::make_unique<stDiscret>(false, 2, false, 0), std::make_unique<stDiscret>(false, 3, false, 0)),
        kResultDiscret);
    EXPECT_EQ(
        conditional(std::make_unique<stDiscret>(false, 2, false, 0), std::make_unique<stAnalog>(false, 3, false, 0)),
        kResultMixed);
    // An empty chain as else branch has the class none, and that makes the whole conditional none
    // instead of mixed.
    EXPECT_EQ(conditional(std::make_unique<stDiscret>(false, 2, false, 0), std::make_unique<stDiscret>()), kResultNone);
    EXPECT_EQ(stIfThenElse().resultClass(), kResultNone);
}

TEST_F(ExprEvaluation, ConstantTrees)
{
    // A constant and an empty analog chain share the result class none, but only the constant is a
    // constant tree; the two checks cannot stand in for each other.
    EXPECT_TRUE(isConstantTree(stAnalog(1.0)));
    EXPECT_FALSE(isConstantTree(stAnalog()));
    EXPECT_FALSE(isConstantTree(stAnalog(false, 1, false, 0)));
    stCompare product(std::make_unique<stAnalog>(2.0), "*");
    product.appendOperand(std::make_unique<stAnalog>(3.0));
    EXPECT_TRUE(isConstantTree(product));
    // One signal among the operands is enough to end constancy, even after two constants.
    product.appendOperand(std::make_unique<stAnalog>(false, 1, false, 0));
    EXPECT_FALSE(isConstantTree(product));
}

// In the configurator a refresh reads a discrete signal as defined with value 0 and leaves an analog reading as
// it was; the value operations never read.
TEST_F(ExprEvaluation, RefreshReadsTheValueSources)
{
    // 0x8001 has bit 15 and bit 0 set. Without a refresh the leaf is undefined, yet its value
    // reads as 1, because bit 15 is not part of the value. With a refresh the word becomes 0, so
    // the leaf is defined.
    stDiscret discrete(false, 4, false, 0);
    discrete.valueWord = 0x8001;
    EXPECT_TRUE(discrete.isUndefined(false, 0));
    EXPECT_EQ(discrete.discretValue(), 1);
    EXPECT_FALSE(discrete.isUndefined(true, 0));
    EXPECT_EQ(discrete.valueWord, 0);

    stAnalog analog(false, 4, false, 0);
    analog.value = {0x8000, 2.5};
    // The status 0x8000 survives the refresh, so the analog leaf stays undefined where the
    // discrete one became defined.
    EXPECT_TRUE(analog.isUndefined(true, 0));
    EXPECT_EQ(analog.value.value, 2.5);

    // Every operand is refreshed, also after one was found undefined.
    stDiscret chain;
    // All three leaves start undefined. If the walk stopped at the first finding, or skipped
    // operands, a later leaf would still hold 0x8000 in the check below.
    for (int n = 1; n <= 3; ++n) {
        auto leaf = std::make_unique<stDiscret>(false, n, false, 0);
        leaf->valueWord = 0x8000;
        chain.appendOperand(std::move(leaf));
        // A chain of n operands needs n - 1 operator bits, so the first operand adds none.
        if (n > 1)
            chain.appendOperatorBit(true);
    }
    EXPECT_FALSE(chain.isUndefined(true, kModeAnyUndefined));
    for (const auto& operand : chain.operands)
        EXPECT_EQ(static_cast<stDiscret&>(*operand).valueWord, 0);
}

TEST_F(ExprEvaluation, SubstitutesAndTheProcessWideUndefinedValues)
{
    // The prohibition check: the mask is set to the substitute and stays so.
    stDiscret::undefinedMask = 0x0001;
    DExprParser parser;
    stDiscret root;
    ASSERT_TRUE(parser.parseDiscretExpression("5 and d7", root, true, 0));
    // The refresh reads d7 as defined 0, so the "and" gives a real 0 and not the substitute.
    EXPECT_EQ(root.discretOrDefault(0x8000, 0, true), 0);
    EXPECT_EQ(stDiscret::undefinedMask, 0x8000);

    // A module leaf is undefined by the mask; a plain leaf only by bit 15.
    stDiscret module(false, 1, true, 0);
    // With substitute 0x0004 the word and the mask share a bit, so the substitute itself comes
    // back. With 0x8000 they share none: the leaf is defined and reads as 0, while the plain leaf
    // below reads the same word as 4.
    module.valueWord = 0x0004;
    EXPECT_EQ(module.discretOrDefault(0x0004, 0, false), 0x0004);
    EXPECT_EQ(module.discretOrDefault(0x8000, 0, false), 0);
    stDiscret plain(false, 1, false, 0);
    plain.valueWord = 0x0004;
    EXPECT_EQ(plain.discretOrDefault(0x0004, 0, false), 4);

    // Analog: the substitute becomes the status of the undefined value that is returned.
    stAnalog leaf(false, 1, true, 0);
    // Status 0x0010 meets the mask 0x0010, so the reading 7.0 is replaced by 0.0. Asked again with
    // 0x8000 the same reading has no bit in common with the mask and 7.0 comes through; the
    // undefined result was not stored in the leaf.
    leaf.value = {0x0010, 7.0};
    const stAnalogValue undefined = leaf.analogOrDefault(0x0010, 0, false);
    EXPECT_EQ(undefined.status, 0x0010);
    EXPECT_EQ(undefined.value, 0.0);
    EXPECT_EQ(stAnalog::undefinedValue.status, 0x0010);
    EXPECT_EQ(leaf.analogOrDefault(0x8000, 0, false).value, 7.0);

    // Crossing over: a discrete node asked for an analog value, an analog one for a discrete value.
    module.valueWord = 0x8000;
    // An undefined discrete word crosses over as a status with value 0.0, a defined one as a plain
    // number: word 1 becomes 1.0.
    const stAnalogValue crossed = module.analogOrDefault(0x8000, 0, false);
    EXPECT_EQ(crossed.status, 0x8000);
    EXPECT_EQ(crossed.value, 0.0);
    module.valueWord = 1;
    EXPECT_EQ(module.analogOrDefault(0x8000, 0, false).value, 1.0);
    // Status 0 keeps the reading defined, so that the NaN itself has to be turned into a discrete
    // value.
    leaf.value = {0, std::nan("")};
    EXPECT_EQ(leaf.discretOrDefault(0x8000, 0, false), 1) << "a NaN counts as not 0";
    leaf.value = {0x8000, 3.0};
    EXPECT_EQ(leaf.discretOrDefault(0x8000, 0, false), 0x8000);
}

TEST_F(ExprEvaluation, CachedFormsTouchNoProcessWideState)
{
    // The discrete leaf takes part in the comparison as a number: word 1 against 0.5 gives true.
    // Word 0x8001 makes the leaf, and with it the comparison, undefined, so the substitute is
    // returned.
    stCompare compare(std::make_unique<stDiscret>(false, 1, false, 0), ">");
    compare.appendOperand(std::make_unique<stAnalog>(0.5));
    static_cast<stDiscret&>(*compare.operands[0]).valueWord = 1;
    EXPECT_EQ(compare.discretOrDefaultCached(0x4000, 0), 1);
    static_cast<stDiscret&>(*compare.operands[0]).valueWord = 0x8001;
    EXPECT_EQ(compare.discretOrDefaultCached(0x4000, 0), 0x4000);
    const stAnalogValue substitute = compare.analogOrDefaultCached(0x4000, 0);
    EXPECT_EQ(substitute.status, 0x4000);
    EXPECT_EQ(substitute.value, 0.0);
    // The substitute 0x4000 differs from the resting value 0x8000, so a write to either static
    // member would show here.
    EXPECT_EQ(stDiscret::undefinedMask, 0x8000);
    EXPECT_EQ(stAnalog::undefinedValue.status, 0x8000);
    EXPECT_EQ(static_cast<stDiscret&>(*compare.operands[0]).valueWord, 0x8001) << "nothing was refreshed";

    // Conditions and functions inherit no substitute of their own in the plain forms.
    stMath root("sqrt");
    root.appendOperand(std::make_unique<stAnalog>(16.0));
    // The square root of 16 is 4, which is not 0, and yet this form answers 0, while the cached
    // analog form gives the real result.
    EXPECT_EQ(root.discretOrDefault(0x8000, 0, true), 0);
    EXPECT_EQ(root.analogOrDefaultCached(0x8000, 0).value, 4.0);
    stIfThenElse conditional;
    // The substitute 3 is not returned for a conditional without operands; the answer is 0.
    EXPECT_EQ(conditional.discretOrDefaultCached(3, 0), 0);
}

TEST_F(ExprEvaluation, NegationTurnsComparisonsButNotProductsOrAnalogNodes)
{
    // Both operands are constants, so nothing can be undefined and only the operator and the
    // negation flag decide the result.
    auto compare = [](const char* op, double a, double b, bool negated) {
        stCompare node(std::make_unique<stAnalog>(a), op);
        node.appendOperand(std::make_unique<stAnalog>(b));
        node.isNegated = negated;
        return node.analogValue().value;
    };
    EXPECT_EQ(compare(">", 2, 1, true), 0.0);
    EXPECT_EQ(compare(">", 1, 2, true), 1.0);
    // NaN differs from everything, so "!=" is true and its negation gives 0.
    EXPECT_EQ(compare("!=", std::nan(""), 1, true), 0.0);
    // A product is held in the same node class as a comparison, but the flag leaves it alone: 2 *
    // 3 stays 6 and does not become 0.
    EXPECT_EQ(compare("*", 2, 3, true), 6.0);
    EXPECT_EQ(compare("/", 3, 2, true), 1.5);
    EXPECT_EQ(compare("<>", 3, 2, false), 0.0) << "an operator without code gives 0";

    // The first constructor argument sets the negation; the reading 5.0 comes back unchanged,
    // neither as -5.0 nor as 0.
    stAnalog leaf(true, 1, false, 0);
    leaf.value = {0, 5.0};
    EXPECT_EQ(leaf.analogValue().value, 5.0);
}

TEST_F(ExprEvaluation, MalformedNodesYieldZero)
{
    // The constructor takes only the left operand, so a comparison is incomplete until
    // appendOperand adds the right one. Until then it gives 0 with status 0, which is a defined
    // result.
    stCompare single(std::make_unique<stAnalog>(2.0), ">");
    EXPECT_EQ(single.analogValue().value, 0.0);
    EXPECT_EQ(single.analogValue().status, 0);

    stMath sqrtOfTwo("sqrt");
    sqrtOfTwo.appendOperand(std::make_unique<stAnalog>(4.0));
    sqrtOfTwo.appendOperand(std::make_unique<stAnalog>(100.0));
    EXPECT_EQ(sqrtOfTwo.analogValue().value, 2.0) << "only the first operand counts";
    EXPECT_EQ(stMath("sqrt").analogValue().value, 0.0);
    stMath unknown("log");
    unknown.appendOperand(std::make_unique<stAnalog>(4.0));
    // A name that is not known gets function code 0 and the node is still built; only its
    // evaluation gives 0.
    EXPECT_EQ(unknown.functionCode, 0);
    EXPECT_EQ(unknown.analogValue().value, 0.0);

    // A chain whose operator bits run short reads the missing ones as "or" instead of reading past its end.
    stDiscret chain;
    chain.appendOperand(std::make_unique<stDiscret>(false, 1, false, 0));
    chain.appendOperand(std::make_unique<stDiscret>(false, 2, false, 0));
    // The first leaf is set to nothing and the second to 1. "Or" gives 1 here and "and" would give
    // 0, so the result shows which one was assumed for the missing bit.
    static_cast<stDiscret&>(*chain.operands[1]).valueWord = 1;
    EXPECT_EQ(chain.discretValue(), 1);
}

TEST_F(ExprEvaluation, ConfigurationRecordIsReplacedAndOwned)
{
    stDiscret root;
    auto first = std::make_unique<TExprConfig>();
    // The flag is set only in the first record. Finding it false after the second call shows that
    // the record was replaced as a whole and not merged. setConfig takes each record over, so the
    // caller keeps no pointer to it.
    first->UndefOnAnyUndef = true;
    root.setConfig(std::move(first));
    root.setConfig(std::make_unique<TExprConfig>());
    ASSERT_TRUE(root.config);
    EXPECT_FALSE(root.config->UndefOnAnyUndef);
}

} // namespace

namespace {

// Nesting is limited by nothing but the cell: a deep tree is parsed, evaluated and destroyed like a flat one.
TEST_F(ExprEvaluation, DeeplyNestedExpressions)
{
    // Each level of brackets or comparison may cost a stack frame in a recursive walk, so the
    // depth has to stay within what the stack of a test run can hold.
    const int depth = 2000;
    const std::string groups = std::string(depth, '(') + "not d1" + std::string(depth, ')');
    std::string comparisons;
    // Every level adds one opening bracket, matched by the closing ones appended after the loop.
    // The innermost '1' = '1' gives 1, which the next level again compares with '1', so the result
    // stays 1 up to the root.
    for (int i = 0; i < depth; ++i)
        comparisons += "'1' = (";
    comparisons += "'1'" + std::string(depth, ')');

    for (const std::string& text : {groups, comparisons}) {
        DExprParser parser;
        stDiscret root;
        ASSERT_TRUE(parser.parseDiscretExpression(text, root, true, 0));
        // The refresh reads d1 as defined 0, so "not d1" gives 1; both texts can thus share the
        // expected result below.
        EXPECT_FALSE(root.isUndefined(true, 0));
        EXPECT_EQ(root.discretOrDefault(0x8000, 0, true), 1);
    }
}

} // namespace
