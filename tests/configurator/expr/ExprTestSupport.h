// Helpers of the expression tests: the one-line text of a tree in the notation of the shared expression corpus
// (tests/fixtures/expr/corpus.txt, whose header describes it), and the root a caller makes for each variant.
#pragma once

#include <memory>
#include <string>

namespace pellimor {
class stVar;
}

namespace exprtest {

using pellimor::stVar;

std::string dumpTree(const stVar& node);

// The shortest text that reads back as the same double; "nan" for any NaN.
std::string number(double value);

// An empty stAnalog root for the analog variant, an empty stDiscret root for the discrete one.
std::unique_ptr<stVar> makeRoot(bool analog);

} // namespace exprtest
