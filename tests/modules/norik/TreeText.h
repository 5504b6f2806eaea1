// A compact text of an expression tree for assertions: d5/a5 plain leaves, D100001/A1 service-block leaves,
// '2.5' constants, (x & y | z) discrete chains, [x + y - z] analog chains, {x > y} comparisons, sqrt(x),
// if(c; t; e); "!" marks negation.
#pragma once

#include "stVar.h"

#include <cstdio>
#include <string>

namespace norik {

inline std::string constantText(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

inline std::string treeText(const stVar& node)
{
    std::string text = node.negation ? "!" : "";
    const auto joined = [&](const char* andText, const char* orText) {
        std::string inner;
        for (std::size_t i = 0; i < node.children().size(); ++i) {
            if (i > 0)
                inner += (i - 1 < node.operators().size() && node.operators()[i - 1]) ? andText : orText;
            inner += treeText(*node.children()[i]);
        }
        return inner;
    };
    switch (node.kind()) {
    case KIND_DISCRET_LEAF:
        return text + (node.blockMode ? "D" : "d") + std::to_string(node.number);
    case KIND_ANALOG_LEAF:
        return text + (node.blockMode ? "A" : "a") + std::to_string(node.number);
    case KIND_CONSTANT:
        return text + "'" + constantText(static_cast<const stAnalog&>(node).record.value) + "'";
    case KIND_DISCRET:
        return text + "(" + joined(" & ", " | ") + ")";
    case KIND_ANALOG:
        return text + "[" + joined(" + ", " - ") + "]";
    case KIND_MATH:
        return text + "sqrt(" + joined(", ", ", ") + ")";
    case KIND_IF_THEN_ELSE:
        return text + "if(" + joined("; ", "; ") + ")";
    case KIND_COMPARE: {
        static const char* const names[] = {"?", ">", ">=", "<", "<=", "==", "!="};
        const uint16_t code = static_cast<const stCompare&>(node).code;
        const std::string op = code <= 6 ? names[code] : code == 1000 ? "*" : code == 1001 ? "/" : "?";
        if (node.children().size() != 2)
            return text + "{" + op + "}";
        return text + "{" + treeText(*node.children()[0]) + " " + op + " " + treeText(*node.children()[1]) + "}";
    }
    default:
        return "?";
    }
}

} // namespace norik
