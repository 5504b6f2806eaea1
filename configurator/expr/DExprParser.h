// The parser of generalised-signal and control-prohibition expressions. A caller makes the root node (stDiscret or
// stAnalog), lets a parser fill it, and gets every syntax fault through `reportError`, which a subclass overrides to
// show the message where it belongs.
#pragma once

#include "expr/ExprTokens.h"
#include "expr/stVar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pellimor {

// One token of a parse, recorded only when the parse is given a token list.
struct stTokenInfo {
    std::uint32_t code = 0; // token class, or 0
    std::string text;       // the token as written
    stVar* node = nullptr;  // the node the token made or closed; not owned
};

class DExprParser {
public:
    DExprParser();
    virtual ~DExprParser();

    DExprParser(const DExprParser&) = delete;
    DExprParser& operator=(const DExprParser&) = delete;

    // Called for every error a parse reports: the message and the offset of the offending character in the
    // expression (characters, not bytes; 0 when the error has no position). The base does nothing.
    virtual void reportError(const std::string& message, int position);

    // True when the whole text was parsed and its tree hangs under `root`. False after a message, or without one
    // for a text that is empty or only a configuration part. With `bareNumbersAreModuleSignals` (every caller asks
    // for it) a number without prefix is the index of a processed signal of the runtime module.
    bool parseDiscretExpression(std::string_view text, stVar& root, bool bareNumbersAreModuleSignals, int context);
    bool parseAnalogExpression(std::string_view text, stVar& root, bool bareNumbersAreModuleSignals, int context);

    // The parse loop behind both entry points; `tokenList` may be null.
    bool parseExpression(expr::Variant variant, std::string_view text, stVar& root, bool bareNumbersAreModuleSignals,
                         std::vector<stTokenInfo>* tokenList, int context);

    // Destroys the nodes the parser still holds (never the caller's root) and empties the node stack.
    void freeNodes();

    // Separates the configuration part, the text before the first "}", and attaches its record to `root`.
    // Returns the expression part, which is all of `text` when there is no "}".
    std::string_view splitConfig(std::string_view text, stVar& root);

    // The state update after a finished operand, given the class of the token that stood before it.
    bool afterToken(std::uint32_t code);

    // Attaches the node on top of the stack to the node below it; a comparison that thereby receives its second
    // operand is attached in turn.
    bool reduceTop(std::uint32_t code, std::string* text);

    // The node stack: the caller's root at the bottom, then the nodes still open, in the order they were opened.
    std::size_t stackSize() const { return (m_root ? 1 : 0) + m_openNodes.size(); }
    stVar* topNode() const { return m_openNodes.empty() ? m_root : m_openNodes.back().get(); }
    void pushNode(std::unique_ptr<stVar> node) { m_openNodes.push_back(std::move(node)); }

    std::uint32_t expectedMask = 0;   // token classes the next token may have
    std::uint32_t pendingKeyword = 0; // then awaited (0x40040), else possible (0x80040), or 0
    bool inQuotes = false;            // inside a quoted constant
    std::vector<stTokenInfo>* tokenList = nullptr;

private:
    void pushRoot(stVar& root) { m_root = &root; }

    stVar* m_root = nullptr;                         // not owned
    std::vector<std::unique_ptr<stVar>> m_openNodes; // owned until attached
};

// Receives the configuration-part traces of every parse ("Expresion_1: <...>\n" and so on). The configurator
// discards them; the default hook does nothing.
using ExprTraceHook = void (*)(std::string_view line);
void setExprTraceHook(ExprTraceHook hook);

} // namespace pellimor
