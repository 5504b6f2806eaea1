// A one-line text of an expression tree, the notation of the shared expression corpus
// (tests/fixtures/expr/corpus.txt, whose header describes it).
#pragma once

#include <string>

class stVar;

namespace exprtest {

std::string dumpTree(const stVar& node);

} // namespace exprtest
