// The evaluating nodes of a parsed signal expression: leaves that read a discrete or analog signal, constants,
// and/or (plus/minus) chains, comparisons and products, the square root and if-then-else. A tree answers four
// questions: which kind of value it yields, whether its value is undefined, its discrete and its analog value.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace pellimor {

// The analog value of any node.
struct stAnalogValue {
    std::uint16_t status = 0; // bit 15: undefined; bit 1: consulted by the undefined test in mode 2
    double value = 0.0;
};

// Options of one expression, taken from the text before its first "}".
struct TExprConfig {
    bool UndefOnAnyUndef = false; // the expression is undefined as soon as any operand is
};

// Result classes.
inline constexpr int kResultNone = 0;
inline constexpr int kResultMixed = 0x800;
inline constexpr int kResultDiscret = 0x1000;
inline constexpr int kResultAnalog = 0x2000;

// Type codes.
inline constexpr int kTypeIfThenElse = 1;
inline constexpr int kTypeConstant = 4;
inline constexpr int kTypeCompare = 5;
inline constexpr int kTypeMath = 6;
inline constexpr int kTypeDiscretChain = 0x1002;
inline constexpr int kTypeDiscretLeaf = 0x1003;
inline constexpr int kTypeAnalogChain = 0x2002;
inline constexpr int kTypeAnalogLeaf = 0x2003;

// Undefined-test modes: bit 0 makes a node undefined as soon as one operand is; bit 1 lets a leaf's status bit 1
// vouch for its value.
inline constexpr int kModeAnyUndefined = 0x1;
inline constexpr int kModeStatusBit1 = 0x2;

class stVar {
public:
    stVar() = default;
    stVar(bool isNegated, std::int32_t number, bool isModuleSignal, std::int32_t context);
    virtual ~stVar();

    stVar(const stVar&) = delete;
    stVar& operator=(const stVar&) = delete;

    virtual std::uint16_t discretOrDefault(std::uint16_t substitute, int mode, bool refresh);
    virtual stAnalogValue analogOrDefault(std::uint16_t substituteStatus, int mode, bool refresh);
    virtual int typeCode() const = 0;
    virtual int resultClass() const = 0;
    virtual bool isUndefined(bool refresh, int mode);
    virtual std::uint16_t discretValue() = 0;
    virtual stAnalogValue analogValue() = 0;

    // Building a tree: the node takes ownership of what is appended. Operands are changed only through these two.
    void appendOperand(std::unique_ptr<stVar> operand);
    void appendOperatorBit(bool bit) { operatorBits.push_back(bit); }
    std::unique_ptr<stVar> takeLastOperand();
    // Attaches a configuration record, replacing (and freeing) any earlier one.
    void setConfig(std::unique_ptr<TExprConfig> record) { config = std::move(record); }

    // The operator bit before operand j (j >= 1); a bit that is missing reads as 0.
    bool operatorBitBefore(std::size_t j) const { return j - 1 < operatorBits.size() && operatorBits[j - 1]; }

    std::vector<std::unique_ptr<stVar>> operands;
    // Bit j-1 joins operand j-1 and operand j: and (1) / or (0) in a discrete chain, plus (1) / minus (0) in an
    // analog chain.
    std::vector<bool> operatorBits;
    bool isNegated = false;
    std::int32_t signalNumber = 0; // 0 for a node that is not a signal leaf
    std::int32_t context = 0;      // handed through from the parse call; not used by evaluation
    std::unique_ptr<TExprConfig> config;
    bool isModuleSignal = false; // refers to a processed signal of the runtime module by its index

    // The answer of `isConstantTree`, kept until any tree is changed.
    mutable std::uint64_t constantTreeVersion = 0;
    mutable bool constantTreeAnswer = false;

protected:
    // The operand rule: constant operands are passed over; every other operand is asked (so every leaf below is
    // refreshed); with mode bit 0 one undefined operand suffices, otherwise all asked operands must be undefined.
    bool operandsUndefined(bool refresh, int mode);
};

class stDiscret : public stVar {
public:
    stDiscret() = default;
    // A module signal with index n is the discrete signal n * 50 + 99951.
    stDiscret(bool isNegated, std::int32_t number, bool isModuleSignal, std::int32_t context);

    std::uint16_t discretOrDefault(std::uint16_t substitute, int mode, bool refresh) override;
    stAnalogValue analogOrDefault(std::uint16_t substituteStatus, int mode, bool refresh) override;
    int typeCode() const override;
    int resultClass() const override;
    bool isUndefined(bool refresh, int mode) override;
    std::uint16_t discretValue() override;
    stAnalogValue analogValue() override;

    bool isLeaf() const { return signalNumber != 0; }

    // Status and value word last read for a leaf: bit 15 undefined; the value is bit 0 of a module signal and
    // the low 14 bits otherwise.
    std::uint16_t valueWord = 0;

    // The mask that the undefined test of a module-signal leaf applies to its status word.
    static std::uint16_t undefinedMask;
};

class stAnalog : public stVar {
public:
    stAnalog() = default;
    // A module signal with index n is the analog signal n * 50 - 49.
    stAnalog(bool isNegated, std::int32_t number, bool isModuleSignal, std::int32_t context);
    // A constant.
    explicit stAnalog(double constant);

    std::uint16_t discretOrDefault(std::uint16_t substitute, int mode, bool refresh) override;
    stAnalogValue analogOrDefault(std::uint16_t substituteStatus, int mode, bool refresh) override;
    int typeCode() const override;
    int resultClass() const override;
    bool isUndefined(bool refresh, int mode) override;
    std::uint16_t discretValue() override;
    stAnalogValue analogValue() override;

    bool isLeaf() const { return signalNumber != 0; }

    bool isConstant = false;
    stAnalogValue value; // the constant, or the reading last taken for a leaf

    // Its status is the mask of the undefined test of a module-signal leaf; `analogOrDefault` returns it for an
    // undefined node.
    static stAnalogValue undefinedValue;
};

// Conditions, comparisons and functions add two value-or-substitute forms, `discretOrDefaultCached` and
// `analogOrDefaultCached`, that touch no process-wide state and refresh nothing.

class stIfThenElse : public stVar {
public:
    stIfThenElse() = default;
    std::uint16_t discretOrDefaultCached(std::uint16_t substitute, int mode);
    stAnalogValue analogOrDefaultCached(std::uint16_t substituteStatus, int mode);

    int typeCode() const override { return kTypeIfThenElse; }
    int resultClass() const override;
    bool isUndefined(bool refresh, int mode) override;
    std::uint16_t discretValue() override;
    stAnalogValue analogValue() override;
};

// Operator codes of a comparison or product.
inline constexpr std::uint16_t kCompareGreater = 1;
inline constexpr std::uint16_t kCompareGreaterEqual = 2;
inline constexpr std::uint16_t kCompareLess = 3;
inline constexpr std::uint16_t kCompareLessEqual = 4;
inline constexpr std::uint16_t kCompareEqual = 5;
inline constexpr std::uint16_t kCompareNotEqual = 6;
inline constexpr std::uint16_t kProduct = 1000;
inline constexpr std::uint16_t kQuotient = 1001;

class stCompare : public stVar {
public:
    // Takes the first operand (when not null); the parser appends the second one later.
    stCompare(std::unique_ptr<stVar> first, std::string_view operatorText);
    std::uint16_t discretOrDefaultCached(std::uint16_t substitute, int mode);
    stAnalogValue analogOrDefaultCached(std::uint16_t substituteStatus, int mode);

    int typeCode() const override { return kTypeCompare; }
    int resultClass() const override { return kResultDiscret; }
    std::uint16_t discretValue() override;
    stAnalogValue analogValue() override;

    std::uint16_t operatorCode = 0;
};

class stMath : public stVar {
public:
    explicit stMath(std::string_view functionName);
    std::uint16_t discretOrDefaultCached(std::uint16_t substitute, int mode);
    stAnalogValue analogOrDefaultCached(std::uint16_t substituteStatus, int mode);

    int typeCode() const override { return kTypeMath; }
    int resultClass() const override { return kResultAnalog; }
    std::uint16_t discretValue() override;
    stAnalogValue analogValue() override;

    std::uint16_t functionCode = 0; // 1: square root
};

// True for a constant, and for a node with at least one operand whose operands are all constant trees.
bool isConstantTree(const stVar& node);
// Counts changes of any tree's structure; an answer of `isConstantTree` taken at the current count still holds.
std::uint64_t treeStructureVersion();

} // namespace pellimor
