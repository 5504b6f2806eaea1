// The shared corpus of signal expressions (tests/fixtures/expr/corpus.txt, whose header describes the format),
// read once here for every parser of that grammar: Pellimor's and NORIK's.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct ExprCorpusCase {
    int line = 0;
    std::string variant;
    std::string expression;
    std::string expected; // "= <tree>", "! <position> <message>" or "! -"
};

// An expression as the corpus writes it: "\t" stands for a tab character and "\\" for a backslash.
inline std::string unescapeCorpusText(const std::string& text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 't' || text[i + 1] == '\\')) {
            result += text[i + 1] == 't' ? '\t' : '\\';
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// Every case of the corpus in file order; a line without its three fields, or a corpus without cases, fails the
// calling test.
inline std::vector<ExprCorpusCase> readExprCorpus()
{
    std::vector<ExprCorpusCase> cases;
    std::istringstream in(readFile(fixturePath("expr/corpus.txt")));
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t first = line.find('\t');
        const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) {
            ADD_FAILURE() << "corpus line " << number << " has not three fields";
            continue;
        }
        cases.push_back({number, line.substr(0, first), unescapeCorpusText(line.substr(first + 1, second - first - 1)),
                         line.substr(second + 1)});
    }
    if (cases.empty())
        ADD_FAILURE() << "the expression corpus has no cases";
    return cases;
}

} // namespace testsupport
