#include "expr/stVar.h"

#include "expr/SignalValueSources.h"

#include <cmath>

namespace pellimor {

std::uint16_t stDiscret::undefinedMask = 0x8000;
stAnalogValue stAnalog::undefinedValue{0x8000, 0.0};

namespace {

// Starts at 1 so that a node's answer, kept with version 0, is never taken before it was worked out.
std::uint64_t g_treeStructureVersion = 1;

constexpr std::uint16_t kUndefinedBit = 0x8000;
constexpr std::uint16_t kStatusBit1 = 0x0002;

// The undefined test of a signal leaf on its status word `s`.
bool leafUndefined(std::uint16_t s, int mode, bool isModuleSignal, std::uint16_t moduleMask)
{
    if (mode & kModeStatusBit1) {
        if (s & kUndefinedBit)
            return true;
        if (s & kStatusBit1)
            return false;
    }
    if (!isModuleSignal)
        return (s & kUndefinedBit) != 0;
    return (s & moduleMask) != 0;
}

// An analog value as a discrete one: truncated toward zero to a 32-bit integer, of which the 16-bit value keeps
// the low half. A NaN or a value beyond the 32-bit range gives what the target's conversion gives, the "integer
// indefinite" 0x80000000, whose low half is 0.
std::uint16_t truncatedDiscret(double value)
{
    if (std::isnan(value) || value >= 2147483648.0 || value < -2147483648.0)
        return 0;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
}

stAnalogValue discretAsAnalog(std::uint16_t d)
{
    return {0, static_cast<double>(d)};
}

// The two forms shared by conditions, comparisons and functions.
std::uint16_t cachedDiscretOr(stVar& node, std::uint16_t substitute, int mode)
{
    if (node.isUndefined(false, mode))
        return substitute;
    return node.discretValue();
}

stAnalogValue cachedAnalogOr(stVar& node, std::uint16_t substituteStatus, int mode)
{
    if (node.isUndefined(false, mode))
        return {substituteStatus, 0.0};
    return node.analogValue();
}

} // namespace

// ---- stVar --------------------------------------------------------------------------------------------------------

stVar::stVar(bool negated, std::int32_t, bool moduleSignal, std::int32_t ctx)
    : isNegated(negated), context(ctx), isModuleSignal(moduleSignal)
{
}

stVar::~stVar() = default;

std::uint16_t stVar::discretOrDefault(std::uint16_t, int, bool)
{
    return 0;
}

stAnalogValue stVar::analogOrDefault(std::uint16_t, int, bool)
{
    return {};
}

bool stVar::isUndefined(bool refresh, int mode)
{
    return operandsUndefined(refresh, mode);
}

bool stVar::operandsUndefined(bool refresh, int mode)
{
    bool asked = false;
    bool any = false;
    bool all = true;
    for (auto& operand : operands) {
        if (isConstantTree(*operand))
            continue;
        asked = true;
        const bool undefined = operand->isUndefined(refresh, mode);
        any = any || undefined;
        all = all && undefined;
    }
    if (mode & kModeAnyUndefined)
        return any;
    return asked && all;
}

void stVar::appendOperand(std::unique_ptr<stVar> operand)
{
    ++g_treeStructureVersion;
    operands.push_back(std::move(operand));
}

std::unique_ptr<stVar> stVar::takeLastOperand()
{
    if (operands.empty())
        return nullptr;
    ++g_treeStructureVersion;
    auto last = std::move(operands.back());
    operands.pop_back();
    return last;
}

std::uint64_t treeStructureVersion()
{
    return g_treeStructureVersion;
}

// The operand rule asks this of every operand at every level; kept on the node, the answer makes evaluating a
// deeply nested expression quadratic in its depth instead of cubic.
bool isConstantTree(const stVar& node)
{
    if (node.constantTreeVersion == g_treeStructureVersion)
        return node.constantTreeAnswer;
    bool constant = node.typeCode() == kTypeConstant;
    if (!constant && !node.operands.empty()) {
        constant = true;
        for (const auto& operand : node.operands) {
            if (!isConstantTree(*operand)) {
                constant = false;
                break;
            }
        }
    }
    node.constantTreeVersion = g_treeStructureVersion;
    node.constantTreeAnswer = constant;
    return constant;
}

// ---- stDiscret ----------------------------------------------------------------------------------------------------

stDiscret::stDiscret(bool negated, std::int32_t number, bool moduleSignal, std::int32_t ctx)
    : stVar(negated, number, moduleSignal, ctx)
{
    // The parser admits only indexes whose number fits; the wide arithmetic keeps any other caller clear of
    // overflow.
    if (number != 0)
        signalNumber = moduleSignal ? static_cast<std::int32_t>(std::int64_t{number} * 50 + 99951) : number;
}

int stDiscret::typeCode() const
{
    return isLeaf() ? kTypeDiscretLeaf : kTypeDiscretChain;
}

namespace {

// The class of a chain is that of its first operand; any class other than none, mixed and discrete counts as
// analog. Shared by discrete and analog chains.
int chainResultClass(const stVar& chain)
{
    if (chain.operands.empty())
        return kResultNone;
    const int first = chain.operands.front()->resultClass();
    if (first == kResultNone || first == kResultMixed || first == kResultDiscret)
        return first;
    return kResultAnalog;
}

} // namespace

int stDiscret::resultClass() const
{
    return isLeaf() ? kResultDiscret : chainResultClass(*this);
}

bool stDiscret::isUndefined(bool refresh, int mode)
{
    if (!isLeaf())
        return operandsUndefined(refresh, mode);
    if (refresh)
        valueWord = readDiscretValue(signalNumber);
    return leafUndefined(valueWord, mode, isModuleSignal, undefinedMask);
}

std::uint16_t stDiscret::discretValue()
{
    std::uint16_t result = 0;
    if (isLeaf()) {
        result = valueWord & (isModuleSignal ? 0x1 : 0x3FFF);
    } else {
        // Worked strictly from left to right; undefined operands are passed over. The first defined operand
        // starts the result, whatever operator stands before it.
        bool started = false;
        for (std::size_t j = 0; j < operands.size(); ++j) {
            stVar& operand = *operands[j];
            if (operand.isUndefined(false, 0))
                continue;
            const bool value = operand.discretValue() != 0;
            if (!started) {
                result = value ? 1 : 0;
                started = true;
            } else if (operatorBitBefore(j)) {
                result = (result != 0 && value) ? 1 : 0;
            } else {
                result = (result != 0 || value) ? 1 : 0;
            }
        }
    }
    if (isNegated)
        return result == 0 ? 1 : 0;
    return result;
}

stAnalogValue stDiscret::analogValue()
{
    return discretAsAnalog(discretValue());
}

std::uint16_t stDiscret::discretOrDefault(std::uint16_t substitute, int mode, bool refresh)
{
    undefinedMask = substitute;
    if (isUndefined(refresh, mode))
        return substitute;
    return discretValue();
}

stAnalogValue stDiscret::analogOrDefault(std::uint16_t substituteStatus, int mode, bool refresh)
{
    const std::uint16_t d = discretOrDefault(substituteStatus, mode, refresh);
    if (d & kUndefinedBit)
        return {d, 0.0};
    return discretAsAnalog(d);
}

// ---- stAnalog -----------------------------------------------------------------------------------------------------

stAnalog::stAnalog(bool negated, std::int32_t number, bool moduleSignal, std::int32_t ctx)
    : stVar(negated, number, moduleSignal, ctx)
{
    if (number != 0)
        signalNumber = moduleSignal ? static_cast<std::int32_t>(std::int64_t{number} * 50 - 49) : number;
}

stAnalog::stAnalog(double constant) : isConstant(true), value{0, constant} {}

int stAnalog::typeCode() const
{
    if (isConstant)
        return kTypeConstant;
    return isLeaf() ? kTypeAnalogLeaf : kTypeAnalogChain;
}

int stAnalog::resultClass() const
{
    // A constant is a chain without operands here, so its class is none.
    return isLeaf() ? kResultAnalog : chainResultClass(*this);
}

bool stAnalog::isUndefined(bool refresh, int mode)
{
    if (isConstant)
        return false;
    if (!isLeaf())
        return operandsUndefined(refresh, mode);
    if (refresh)
        readAnalogValue(signalNumber, value);
    return leafUndefined(value.status, mode, isModuleSignal, undefinedValue.status);
}

stAnalogValue stAnalog::analogValue()
{
    if (isConstant || isLeaf())
        return value;
    // The status of the result is that of the first defined operand; the others only add or subtract.
    stAnalogValue result;
    bool started = false;
    for (std::size_t j = 0; j < operands.size(); ++j) {
        stVar& operand = *operands[j];
        if (operand.isUndefined(false, 0))
            continue;
        const stAnalogValue v = operand.analogValue();
        if (!started) {
            result = v;
            started = true;
        } else if (operatorBitBefore(j)) {
            result.value += v.value;
        } else {
            result.value -= v.value;
        }
    }
    return result;
}

std::uint16_t stAnalog::discretValue()
{
    return truncatedDiscret(analogValue().value);
}

stAnalogValue stAnalog::analogOrDefault(std::uint16_t substituteStatus, int mode, bool refresh)
{
    undefinedValue.status = substituteStatus;
    if (isUndefined(refresh, mode))
        return undefinedValue;
    return analogValue();
}

std::uint16_t stAnalog::discretOrDefault(std::uint16_t substitute, int mode, bool refresh)
{
    const stAnalogValue r = analogOrDefault(substitute, mode, refresh);
    if (r.status & substitute)
        return substitute;
    return r.value != 0.0 ? 1 : 0; // a NaN counts as not 0
}

// ---- stIfThenElse -------------------------------------------------------------------------------------------------

int stIfThenElse::resultClass() const
{
    if (operands.size() < 2)
        return kResultNone;
    const int t = operands[1]->resultClass();
    const int e = operands.size() > 2 ? operands[2]->resultClass() : t;
    if (t == e)
        return t;
    if (t != kResultNone && e != kResultNone)
        return kResultMixed;
    return kResultNone;
}

bool stIfThenElse::isUndefined(bool refresh, int mode)
{
    // Only the condition and the chosen branch are visited (and refreshed).
    if (operands.size() < 2)
        return false;
    stVar& condition = *operands[0];
    if (condition.isUndefined(refresh, mode))
        return true;
    if (condition.discretValue() != 0)
        return operands[1]->isUndefined(refresh, mode);
    if (operands.size() > 2)
        return operands[2]->isUndefined(refresh, mode);
    return false;
}

std::uint16_t stIfThenElse::discretValue()
{
    if (operands.size() < 2 || operands[0]->isUndefined(false, 0))
        return 0;
    if (operands[0]->discretValue() != 0)
        return operands[1]->discretValue();
    if (operands.size() > 2)
        return operands[2]->discretValue();
    return 0;
}

stAnalogValue stIfThenElse::analogValue()
{
    if (operands.size() < 2 || operands[0]->isUndefined(false, 0))
        return {};
    if (operands[0]->analogValue().value != 0.0) // a NaN selects the then-branch
        return operands[1]->analogValue();
    if (operands.size() > 2)
        return operands[2]->analogValue();
    return {};
}

std::uint16_t stIfThenElse::discretOrDefaultCached(std::uint16_t substitute, int mode)
{
    return cachedDiscretOr(*this, substitute, mode);
}

stAnalogValue stIfThenElse::analogOrDefaultCached(std::uint16_t substituteStatus, int mode)
{
    return cachedAnalogOr(*this, substituteStatus, mode);
}

// ---- stCompare ----------------------------------------------------------------------------------------------------

namespace {

std::uint16_t compareCode(std::string_view text)
{
    if (text == ">")
        return kCompareGreater;
    if (text == ">=")
        return kCompareGreaterEqual;
    if (text == "<")
        return kCompareLess;
    if (text == "<=")
        return kCompareLessEqual;
    if (text == "=" || text == "==")
        return kCompareEqual;
    if (text == "!=")
        return kCompareNotEqual;
    if (text == "*")
        return kProduct;
    if (text == "/")
        return kQuotient;
    return 0;
}

} // namespace

stCompare::stCompare(std::unique_ptr<stVar> first, std::string_view operatorText)
    : operatorCode(compareCode(operatorText))
{
    if (first)
        appendOperand(std::move(first));
}

stAnalogValue stCompare::analogValue()
{
    if (operands.size() != 2)
        return {};
    const double a = operands[0]->analogValue().value;
    const double b = operands[1]->analogValue().value;
    // IEEE comparisons give false with a NaN, and true for "!=".
    double result = 0.0;
    switch (operatorCode) {
    case kCompareGreater:
        result = a > b;
        break;
    case kCompareGreaterEqual:
        result = a >= b;
        break;
    case kCompareLess:
        result = a < b;
        break;
    case kCompareLessEqual:
        result = a <= b;
        break;
    case kCompareEqual:
        result = a == b;
        break;
    case kCompareNotEqual:
        result = a != b;
        break;
    case kProduct:
        result = a * b;
        break;
    case kQuotient:
        result = a / b;
        break;
    default:
        break;
    }
    if (operatorCode < kProduct && isNegated)
        result = result == 0.0 ? 1.0 : 0.0;
    return {0, result};
}

std::uint16_t stCompare::discretValue()
{
    return truncatedDiscret(analogValue().value);
}

std::uint16_t stCompare::discretOrDefaultCached(std::uint16_t substitute, int mode)
{
    return cachedDiscretOr(*this, substitute, mode);
}

stAnalogValue stCompare::analogOrDefaultCached(std::uint16_t substituteStatus, int mode)
{
    return cachedAnalogOr(*this, substituteStatus, mode);
}

// ---- stMath -------------------------------------------------------------------------------------------------------

stMath::stMath(std::string_view functionName) : functionCode(functionName == "sqrt" ? 1 : 0) {}

stAnalogValue stMath::analogValue()
{
    if (operands.empty() || functionCode != 1)
        return {};
    return {0, std::sqrt(operands.front()->analogValue().value)};
}

std::uint16_t stMath::discretValue()
{
    return truncatedDiscret(analogValue().value);
}

std::uint16_t stMath::discretOrDefaultCached(std::uint16_t substitute, int mode)
{
    return cachedDiscretOr(*this, substitute, mode);
}

stAnalogValue stMath::analogOrDefaultCached(std::uint16_t substituteStatus, int mode)
{
    return cachedAnalogOr(*this, substituteStatus, mode);
}

} // namespace pellimor
