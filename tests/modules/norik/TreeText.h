// An expression tree as text, in the notation of the shared expression corpus (tests/fixtures/expr/corpus.txt):
// d7 a7 plain leaves, #d100201 #a201 service-block leaves, '2.5' constants, D(x & y | z) and A(x + y - z) chains
// ("_" where an operator bit is missing), [x > y] comparisons and products, sqrt(x), if(c ? t : e); "!" marks
// negation.
#pragma once

#include "stVar.h"

#include <cstdio>
#include <string>

namespace norik {

inline std::string treeText(const stVar& node)
{
    std::string text = node.negation ? "!" : "";
    const auto chain = [&](const char* plus, const char* minus) {
        std::string inner;
        for (std::size_t i = 0; i < node.children().size(); ++i) {
            if (i > 0)
                inner += i - 1 < node.operators().size() ? (node.operators()[i - 1] ? plus : minus) : " _ ";
            inner += treeText(*node.children()[i]);
        }
        return inner;
    };
    switch (node.kind()) {
    case KIND_DISCRET_LEAF:
        return text + (node.blockMode ? "#d" : "d") + std::to_string(node.number);
    case KIND_ANALOG_LEAF:
        return text + (node.blockMode ? "#a" : "a") + std::to_string(node.number);
    case KIND_CONSTANT: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g",
                      static_cast<double>(static_cast<const stAnalog&>(node).record.value));
        return text + "'" + buffer + "'";
    }
    case KIND_DISCRET:
        return text + "D(" + chain(" & ", " | ") + ")";
    case KIND_ANALOG:
        return text + "A(" + chain(" + ", " - ") + ")";
    case KIND_MATH:
        return text + "sqrt(" + treeText(*node.children()[0]) + ")";
    case KIND_IF_THEN_ELSE: {
        std::string inner = treeText(*node.children()[0]) + " ? " + treeText(*node.children()[1]);
        if (node.children().size() > 2)
            inner += " : " + treeText(*node.children()[2]);
        return text + "if(" + inner + ")";
    }
    case KIND_COMPARE: {
        static const char* const names[] = {"?", ">", ">=", "<", "<=", "==", "!="};
        const uint16_t code = static_cast<const stCompare&>(node).code;
        const std::string op = code <= 6 ? names[code] : code == 1000 ? "*" : code == 1001 ? "/" : "?";
        if (node.children().size() != 2)
            return text + "[" + op + "]";
        return text + "[" + treeText(*node.children()[0]) + " " + op + " " + treeText(*node.children()[1]) + "]";
    }
    default:
        return "?";
    }
}

} // namespace norik
