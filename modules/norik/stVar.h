// Expression trees of NORIK: leaves that read one runtime discrete or analog, constants, and the nodes that
// combine them (chains of AND/OR or plus/minus, comparisons, square root, if-then-else). Signals evaluate them
// every tact: one operand test with fresh reads, then evaluations over the values that test stored.
#pragma once

#include "platform/kelmar/Kelmar.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace norik {

// Flags of an operand test.
enum OperandTestFlags : int {
    TEST_ALL = 0,
    TEST_ANY = 1,         // true when any operand matches (else: all tested operands)
    TEST_UNDEF_FIRST = 2, // an undefined word matches, a word holding value 2 never does
};

// The configuration part of an expression (the text before its first "}").
struct TExprConfig {
    uint8_t UndefOnAnyUndef = 0;
};

// Node kinds and result classes.
enum : int {
    KIND_IF_THEN_ELSE = 1,
    KIND_CONSTANT = 4,
    KIND_COMPARE = 5,
    KIND_MATH = 6,
    KIND_DISCRET = 0x1002,
    KIND_DISCRET_LEAF = 0x1003,
    KIND_ANALOG = 0x2002,
    KIND_ANALOG_LEAF = 0x2003,
    CLASS_MIXED = 2048,
    CLASS_DISCRET = 4096,
    CLASS_ANALOG = 8192,
};

class stVar {
public:
    stVar() = default;
    // Nodes are deleted through this base (children, re-parsing), so the destructor is virtual.
    virtual ~stVar() = default;
    stVar(const stVar&) = delete;
    stVar& operator=(const stVar&) = delete;

    // Sets the module-wide mask of the node's kind; the mask when the operand test holds, else the value.
    virtual int testOrValue(uint16_t mask, int flags, bool read);
    virtual ANALOG testOrRecord(uint16_t mask, int flags, bool read);
    virtual int kind() const = 0;
    virtual int resultClass() const = 0;
    // Does any (TEST_ANY) or do all operands show the flags of the current mask; `read` fetches fresh values.
    virtual bool operandTest(bool read, int flags);
    virtual int evaluate() = 0;
    virtual ANALOG evaluateAnalog() = 0;

    // Building the tree: the node owns what is appended.
    void append(std::unique_ptr<stVar> child) { m_children.push_back(std::move(child)); }
    void appendOperator(bool isAnd) { m_operators.push_back(isAnd); }
    std::unique_ptr<stVar> takeLast();
    // Deletes the children, the operator bits and the configuration part (before a new parse).
    void clear();

    const std::vector<std::unique_ptr<stVar>>& children() const { return m_children; }
    const std::vector<bool>& operators() const { return m_operators; }
    bool isLeaf() const { return number != 0; }
    // A constant, or a node whose children are all constant-only: skipped by operand tests.
    virtual bool isConstantOnly() const;

    uint8_t negation = 0;
    uint32_t number = 0; // runtime discrete or analog number; nonzero makes the node a leaf
    std::unique_ptr<TExprConfig> config;
    uint8_t blockMode = 0; // the leaf addresses a signal's service block (status word or value)

protected:
    // AND/OR fold of the defined children, left to right (the discrete value of a chain).
    int evaluateChain();
    // The class of a chain, told by its first child: a chain that starts discrete or mixed stays so, else analog.
    int chainResultClass() const;

    std::vector<std::unique_ptr<stVar>> m_children;
    std::vector<bool> m_operators; // bit i: operator between child i and child i + 1 (1 = AND / plus)
};

class stDiscret : public stVar {
public:
    stDiscret() = default;
    stDiscret(uint32_t runtimeNumber, bool inBlock, bool negated);

    int testOrValue(uint16_t mask, int flags, bool read) override;
    ANALOG testOrRecord(uint16_t mask, int flags, bool read) override;
    int kind() const override { return isLeaf() ? KIND_DISCRET_LEAF : KIND_DISCRET; }
    int resultClass() const override;
    bool operandTest(bool read, int flags) override;
    int evaluate() override;
    ANALOG evaluateAnalog() override;

    // The test mask for discrete operands, set by callers before a test.
    static uint16_t testMask;

    uint16_t word = 0; // last word read
};

class stAnalog : public stVar {
public:
    stAnalog() = default;
    stAnalog(uint32_t runtimeNumber, bool inBlock, bool negated);
    explicit stAnalog(float constant);

    int testOrValue(uint16_t mask, int flags, bool read) override;
    ANALOG testOrRecord(uint16_t mask, int flags, bool read) override;
    int kind() const override;
    int resultClass() const override;
    bool operandTest(bool read, int flags) override;
    int evaluate() override;
    ANALOG evaluateAnalog() override;
    bool isConstantOnly() const override { return constant != 0 || stVar::isConstantOnly(); }

    // The test mask for analog operands, set by callers before a test.
    static uint16_t testMask;

    uint8_t constant = 0;
    ANALOG record{0, 0.0f}; // the constant (flags 0), or the last record read
};

// Operator nodes: the mask when their operand test holds, else their value.
class stOperator : public stVar {
public:
    int valueOr(uint16_t mask, int flags);
    static ANALOG recordOr(stVar& node, uint16_t mask, int flags);
    int evaluate() override;
};

class stCompare : public stOperator {
public:
    enum Code : uint16_t { GT = 1, GE = 2, LT = 3, LE = 4, EQ = 5, NE = 6, MUL = 1000, DIV = 1001 };
    explicit stCompare(const std::string& operatorText);
    static uint16_t codeOf(const std::string& operatorText);

    int kind() const override { return KIND_COMPARE; }
    int resultClass() const override { return CLASS_DISCRET; }
    ANALOG evaluateAnalog() override;

    uint16_t code = 0;
};

class stMath : public stOperator {
public:
    enum Operation : uint16_t { SQRT = 1 };
    explicit stMath(const std::string& operationText);

    int kind() const override { return KIND_MATH; }
    int resultClass() const override { return CLASS_ANALOG; }
    ANALOG evaluateAnalog() override;

    uint16_t operation = 0;
};

// Children: the condition, the THEN branch and the optional ELSE branch.
class stIfThenElse : public stOperator {
public:
    int kind() const override { return KIND_IF_THEN_ELSE; }
    int resultClass() const override;
    bool operandTest(bool read, int flags) override;
    int evaluate() override;
    ANALOG evaluateAnalog() override;
};

// A float as the integer the discrete evaluation uses: truncated toward zero, NaN as 0, saturated at the ends.
int truncateToInt(float value);

} // namespace norik
