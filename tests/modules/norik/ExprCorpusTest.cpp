// NORIK's build of the expression grammar against Pellimor's, on Pellimor's corpus of expressions
// (tests/fixtures/expr/corpus.txt): where the two grammars coincide, both accept the same texts with the same
// trees and refuse the same texts. The few places where NORIK's grammar differs are listed below with the reason.
#include "DExprParser.h"
#include "TestRuntime.h"
#include "TreeText.h"

#include "ExprCorpus.h"
#include "TestSupport.h"
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace norik {
namespace {

// Texts NORIK reads otherwise than Pellimor, and why.
const std::map<std::string, std::string> kDifferences = {
    {"  ", "an expression of blanks only is refused: nothing to evaluate"},
    {"a5 and d5", "a number written with \"d\" is always a discrete leaf, also after \"a\" with the same number"},
    {"if (d1) else d2", "after the condition of a conditional only \"then\" is accepted"},
    {"if d1 then (if d2 then d3)", "a conditional in brackets is complete at its closing bracket"},
    {"if (a1 > '5') then d1 else d2", "d1 stays discrete after a1, as above"},
};

using Case = testsupport::ExprCorpusCase;

// NORIK's parse in the corpus's notation, or "!" when it refuses the text.
std::string norikParse(const Case& c)
{
    DExprParser& parser = DExprParser::instance();
    const std::string text = platform::text::toCp1251(c.expression);
    // Bare numbers of the corpus's plain variants are runtime numbers; of the others, signal numbers.
    const bool references = c.variant == "discrete" || c.variant == "analog";
    const bool analog = c.variant.rfind("analog", 0) == 0;
    std::unique_ptr<stVar> root;
    int parsed;
    if (analog) {
        auto analogRoot = std::make_unique<stAnalog>();
        parsed = parser.parseAnalog(text, *analogRoot, references);
        root = std::move(analogRoot);
    } else {
        auto discretRoot = std::make_unique<stDiscret>();
        parsed = parser.parseDiscret(text, *discretRoot, references);
        root = std::move(discretRoot);
    }
    if (!parsed)
        return "!";
    std::string prefix;
    if (root->config)
        prefix = root->config->UndefOnAnyUndef ? "{AnyUndef}" : "{}";
    return "= " + prefix + treeText(*root);
}

TEST(ExprCorpus, NorikAgreesWithPellimorWhereTheGrammarsCoincide)
{
    rt::reset();
    rt::start();
    DExprParser& parser = DExprParser::instance();
    parser.clearAnalogSignals();
    parser.clearDiscretSignals();
    // Pellimor keeps signal numbers in 31 bits; so does this comparison.
    parser.setSignalSpace(0x80000000u, 0x80000000u);

    const std::vector<Case> cases = testsupport::readExprCorpus();
    ASSERT_GT(cases.size(), 100u);
    std::map<std::string, bool> differencesSeen;
    for (const Case& c : cases) {
        const std::string norik = norikParse(c);
        const bool pellimorAccepts = c.expected.rfind("= ", 0) == 0;
        const bool agree = pellimorAccepts ? norik == c.expected : norik == "!";
        const auto difference = kDifferences.find(c.expression);
        if (difference != kDifferences.end()) {
            EXPECT_FALSE(agree) << "line " << c.line << ": \"" << c.expression
                                << "\" is listed as a difference but both read it alike";
            differencesSeen[c.expression] = true;
            continue;
        }
        EXPECT_TRUE(agree) << "line " << c.line << " (" << c.variant << "): \"" << c.expression << "\"\n  Pellimor "
                           << c.expected << "\n  NORIK    " << norik;
    }
    for (const auto& [expression, reason] : kDifferences)
        EXPECT_TRUE(differencesSeen.count(expression)) << "\"" << expression << "\" is no longer in the corpus";
    parser.setSignalSpace(0, 0);
    rt::reset();
}

} // namespace
} // namespace norik
