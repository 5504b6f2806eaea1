// The parser of NORIK's expressions (ban expressions, generalised signals, analog formulas, general alarms):
// a character-level machine that builds a tree of stVar nodes under a root the caller owns. The discrete parser
// reads "&" "+" as AND/OR, the analog parser as addition and subtraction. Texts are Windows-1251.
#pragma once

#include "stVar.h"

#include <cstdint>
#include <set>
#include <string>

namespace norik {

// The signal numbers expressions may name, set by the initialisation before any expression is parsed, and the
// size of the node's signal space, against which every leaf is checked.
struct SignalNumberRegistry {
    std::set<uint32_t> analogSignals;
    std::set<uint32_t> discretSignals;
    uint32_t maxDiscret = 0; // 0: no limit
    uint32_t maxAnalog = 0;
};

class DExprParser {
public:
    // The module's one parser, created on first use.
    static DExprParser& instance();

    DExprParser() = default;
    virtual ~DExprParser() = default;

    // Signal-reference mode: a bare number n names signal n (its status word, or its value when n is an analog
    // signal); otherwise a bare number is a runtime number. Result: 1 on success, 0 on failure (the root then
    // holds no tree).
    int parseDiscret(const std::string& text, stDiscret& root, bool signalReferenceMode);
    int parseAnalog(const std::string& text, stAnalog& root, bool signalReferenceMode);

    void setAnalogSignals(const std::set<uint32_t>& numbers) { m_registry.analogSignals = numbers; }
    void clearAnalogSignals() { m_registry.analogSignals.clear(); }
    void setDiscretSignals(const std::set<uint32_t>& numbers) { m_registry.discretSignals = numbers; }
    void clearDiscretSignals() { m_registry.discretSignals.clear(); }
    void setSignalSpace(uint32_t maxDiscret, uint32_t maxAnalog)
    {
        m_registry.maxDiscret = maxDiscret;
        m_registry.maxAnalog = maxAnalog;
    }
    const SignalNumberRegistry& registry() const { return m_registry; }

    // Nesting deeper than this is refused: trees are evaluated recursively every tact on the task's stack.
    static constexpr int kMaxDepth = 64;

private:
    int parse(const std::string& text, stVar& root, bool analog, bool signalReferenceMode);

    SignalNumberRegistry m_registry;
};

} // namespace norik
