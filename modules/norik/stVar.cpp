/*
 * Tests and evaluates expression trees over runtime discretes and analogs. For discrete and analog
 * nodes, testOrValue and testOrRecord set the mask shared by that kind, run operandTest and
 * evaluate only when the test does not hold. Leaves fetch values only in operandTest with `read`
 * set; evaluation uses the stored word or record, so a reading test must come first. Operator
 * nodes go through valueOr and recordOr, which neither read nor set a mask. Each node can answer
 * as an int or as an ANALOG, which lets discrete and analog nodes mix in one tree.
 */
#include "stVar.h"

#include <cmath>
#include <limits>
#include <string>

namespace norik {

// The masks stay set after a call, so the operand tests made later during evaluation use them too.
// Only leaves in block mode consult them; other leaves look at bit 0x8000.
uint16_t stDiscret::testMask = 0x8000;
uint16_t stAnalog::testMask = 0x8000;

int truncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // The int maximum 2147483647 rounds up to 2147483648 as a float, which no longer fits an int.
    // Hence `>=`: that value must saturate here before it reaches the cast, which is undefined for
    // values out of range.
    if (value >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// ---- stVar ------------------------------------------------------------------------------------------------------

int stVar::testOrValue(uint16_t, int, bool)
{
    // Operator nodes inherit this zero and the empty record below, without a test and without the
    // mask being set; their results come from valueOr and recordOr.
    return 0;
}

ANALOG stVar::testOrRecord(uint16_t, int, bool)
{
    return ANALOG{0, 0.0f};
}

std::unique_ptr<stVar> stVar::takeLast()
{
    if (m_children.empty())
        return nullptr;
    std::unique_ptr<stVar> last = std::move(m_children.back());
    m_children.pop_back();
    return last;
}

// The node's own number, negation and block mode stay, so a leaf remains a leaf after this.
void stVar::clear()
{
    m_children.clear();
    m_operators.clear();
    config.reset();
}

bool stVar::isConstantOnly() const
{
    if (isLeaf())
        return false;
    for (const auto& child : m_children) {
        if (!child->isConstantOnly())
            return false;
    }
    // A node without children also ends here and counts as constant, so operand tests skip it.
    return true;
}

bool stVar::operandTest(bool read, int flags)
{
    // Every operand is asked (no short cut), so that a test with `read` refreshes every leaf below.
    const bool any = (flags & TEST_ANY) != 0;
    int tested = 0;
    int matched = 0;
    for (const auto& child : m_children) {
        if (child->isConstantOnly())
            continue;
        ++tested;
        if (child->operandTest(read, flags))
            ++matched;
    }
    if (any)
        return matched > 0;
    // Constants do not count: with one constant and two undefined operands, tested and matched are
    // both 2 and the test holds. With nothing tested it fails, so a purely constant group is
    // evaluated as defined.
    return tested > 0 && matched == tested;
}

// AND has no precedence over OR: 1 OR 0 AND 0 gives (1|0) AND 0 = 0. The first defined operand
// keeps its raw value, and AND looks only at bit 0 of the running result, so 2 AND 1 gives 0 while
// 2 OR 1 gives 3. A skipped operand takes the operator before it along; if no operand has been
// defined yet, the operator after it is dropped as well. A missing operator counts as OR.
int stVar::evaluateChain()
{
    int result = 0;
    bool started = false;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        stVar& child = *m_children[i];
        if (child.operandTest(false, TEST_ALL))
            continue; // undefined operands are passed over
        const int value = child.evaluate();
        if (!started) {
            result = value;
            started = true;
        } else if (i - 1 < m_operators.size() && m_operators[i - 1]) {
            result = (value != 0 && (result & 1)) ? 1 : 0;
        } else {
            result = result | (value != 0 ? 1 : 0);
        }
    }
    return result;
}

// ---- stDiscret --------------------------------------------------------------------------------------------------

stDiscret::stDiscret(uint32_t runtimeNumber, bool inBlock, bool negated)
{
    number = runtimeNumber;
    blockMode = inBlock ? 1 : 0;
    negation = negated ? 1 : 0;
}

int stDiscret::testOrValue(uint16_t mask, int flags, bool read)
{
    testMask = mask;
    if (operandTest(read, flags))
        return mask;
    return evaluate();
}

ANALOG stDiscret::testOrRecord(uint16_t mask, int flags, bool read)
{
    const int value = testOrValue(mask, flags, read);
    if (value & 0x8000)
        return ANALOG{static_cast<uint16_t>(value), 0.0f};
    return ANALOG{0, static_cast<float>(value)};
}

int stVar::chainResultClass() const
{
    if (m_children.empty())
        return 0;
    const int first = m_children.front()->resultClass();
    if (first == 0 || first == CLASS_MIXED || first == CLASS_DISCRET)
        return first;
    return CLASS_ANALOG;
}

int stDiscret::resultClass() const
{
    if (isLeaf())
        return CLASS_DISCRET;
    return chainResultClass();
}

bool stDiscret::operandTest(bool read, int flags)
{
    if (!isLeaf())
        return stVar::operandTest(read, flags);
    if (read)
        word = DiscretRead(number);
    // These checks precede the mask, which matters in block mode: with mask 0x0001 the word 0x0003
    // would match, but its bit 0x0002 makes the answer false, and 0x8000 matches even when the
    // mask lacks it.
    if (flags & TEST_UNDEF_FIRST) {
        if (word & 0x8000)
            return true;
        if (word & 0x0002)
            return false;
    }
    if (blockMode)
        return (testMask & word) != 0;
    return (word & 0x8000) != 0;
}

int stDiscret::evaluate()
{
    int value;
    // A block word counts only by its bit 0; otherwise the two top bits are removed, so 0x4005
    // evaluates to 5.
    if (isLeaf())
        value = blockMode ? (word & 1) : (word & 0x3FFF);
    else
        value = evaluateChain();
    if (negation)
        value = value == 0 ? 1 : 0;
    return value;
}

ANALOG stDiscret::evaluateAnalog()
{
    return ANALOG{0, static_cast<float>(evaluate())};
}

// ---- stAnalog ---------------------------------------------------------------------------------------------------

stAnalog::stAnalog(uint32_t runtimeNumber, bool inBlock, bool negated)
{
    number = runtimeNumber;
    blockMode = inBlock ? 1 : 0;
    negation = negated ? 1 : 0;
}

// The number stays 0, so a constant is not a leaf; the other methods therefore ask for `constant`
// before isLeaf.
stAnalog::stAnalog(float value)
{
    constant = 1;
    record = ANALOG{0, value};
}

int stAnalog::testOrValue(uint16_t mask, int flags, bool read)
{
    const ANALOG value = testOrRecord(mask, flags, read);
    // A leaf's record keeps its flags, so a mask bit can still show here after the operand test
    // failed: outside block mode, mask 0x0002 is found only by this line. Otherwise any nonzero
    // value gives 1, even 0.4, which evaluate() truncates to 0.
    if (value.flags & mask)
        return mask;
    return value.value != 0.0f ? 1 : 0;
}

ANALOG stAnalog::testOrRecord(uint16_t mask, int flags, bool read)
{
    testMask = mask;
    if (operandTest(read, flags))
        return ANALOG{mask, 0.0f};
    return evaluateAnalog();
}

int stAnalog::kind() const
{
    if (constant)
        return KIND_CONSTANT;
    return isLeaf() ? KIND_ANALOG_LEAF : KIND_ANALOG;
}

int stAnalog::resultClass() const
{
    if (constant)
        return 0;
    if (isLeaf())
        return CLASS_ANALOG;
    return chainResultClass();
}

bool stAnalog::operandTest(bool read, int flags)
{
    if (constant)
        return false;
    if (!isLeaf())
        return stVar::operandTest(read, flags);
    if (read)
        record = AnalogRead(number);
    if (flags & TEST_UNDEF_FIRST) {
        if (record.flags & 0x8000)
            return true;
        if (record.flags & 0x0002)
            return false;
    }
    if (blockMode)
        return (testMask & record.flags) != 0;
    return (record.flags & 0x8000) != 0;
}

int stAnalog::evaluate()
{
    int value = truncateToInt(evaluateAnalog().value);
    // Negation follows truncation, so 0.5 becomes 0 and then 1. evaluateAnalog leaves negation
    // out.
    if (negation)
        value = value == 0 ? 1 : 0;
    return value;
}

ANALOG stAnalog::evaluateAnalog()
{
    if (constant || isLeaf())
        return record;
    ANALOG result{0, 0.0f};
    bool started = false;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        stVar& child = *m_children[i];
        if (child.operandTest(false, TEST_ALL))
            continue;
        const ANALOG value = child.evaluateAnalog();
        if (!started) {
            // The first defined operand passes on its flags as well as its value; later ones add
            // or subtract values only. In 10 - undefined + 3 the minus goes with its operand and
            // the result is 13. A missing operator subtracts.
            result = value;
            started = true;
        } else if (i - 1 < m_operators.size() && m_operators[i - 1]) {
            result.value += value.value;
        } else {
            result.value -= value.value;
        }
    }
    return result;
}

// ---- Operator nodes ---------------------------------------------------------------------------------------------

int stOperator::valueOr(uint16_t mask, int flags)
{
    // Works on values stored by an earlier reading test, against whichever masks were set last.
    if (operandTest(false, flags))
        return mask;
    return evaluate();
}

ANALOG stOperator::recordOr(stVar& node, uint16_t mask, int flags)
{
    if (node.operandTest(false, flags))
        return ANALOG{mask, 0.0f};
    return node.evaluateAnalog();
}

int stOperator::evaluate()
{
    return truncateToInt(evaluateAnalog().value);
}

uint16_t stCompare::codeOf(const std::string& text)
{
    if (text == ">")
        return GT;
    if (text == ">=")
        return GE;
    if (text == "<")
        return LT;
    if (text == "<=")
        return LE;
    if (text == "=" || text == "==") // "==" reads as the same equality as "=", as in Pellimor's parser
        return EQ;
    if (text == "!=")
        return NE;
    if (text == "*")
        return MUL;
    if (text == "/")
        return DIV;
    return 0;
}

stCompare::stCompare(const std::string& operatorText) : code(codeOf(operatorText)) {}

ANALOG stCompare::evaluateAnalog()
{
    if (m_children.size() != 2)
        return ANALOG{0, 0.0f};
    const float a = m_children[0]->evaluateAnalog().value;
    const float b = m_children[1]->evaluateAnalog().value;
    bool truth;
    switch (code) {
    case GT:
        truth = a > b;
        break;
    case GE:
        truth = a >= b;
        break;
    case LT:
        truth = a < b;
        break;
    case LE:
        truth = a <= b;
        break;
    case EQ:
        truth = a == b;
        break;
    case NE:
        truth = a != b;
        break;
    // Products and quotients return before the negation, which applies to truth values only. With
    // IEEE floats 5/0 is infinity, which evaluate() saturates to the int maximum, and 0/0 is NaN,
    // which it turns into 0.
    case MUL:
        return ANALOG{0, a * b};
    case DIV:
        return ANALOG{0, a / b};
    default:
        return ANALOG{0, 0.0f};
    }
    if (negation)
        truth = !truth;
    return ANALOG{0, truth ? 1.0f : 0.0f};
}

stMath::stMath(const std::string& operationText) : operation(operationText == "sqrt" ? SQRT : 0) {}

ANALOG stMath::evaluateAnalog()
{
    if (m_children.empty() || operation != SQRT)
        return ANALOG{0, 0.0f};
    // A negative operand gives NaN, which evaluate() reports as 0.
    return ANALOG{0, std::sqrt(m_children.front()->evaluateAnalog().value)};
}

int stIfThenElse::resultClass() const
{
    if (m_children.size() < 2)
        return 0;
    const int thenClass = m_children[1]->resultClass();
    if (m_children.size() < 3)
        return thenClass;
    const int elseClass = m_children[2]->resultClass();
    if (thenClass == elseClass)
        return thenClass;
    // A discrete and an analog branch make the result mixed; a discrete branch beside a constant,
    // whose class is 0, leaves it without a class.
    if (thenClass != 0 && elseClass != 0)
        return CLASS_MIXED;
    return 0;
}

bool stIfThenElse::operandTest(bool read, int flags)
{
    if (m_children.size() < 2)
        return false;
    stVar& condition = *m_children[0];
    if (condition.operandTest(read, flags))
        return true;
    // The condition has just been refreshed when `read` is set, so it can choose the branch to
    // test. The other branch is not read and keeps its older values.
    if (condition.evaluate() != 0)
        return m_children[1]->operandTest(read, flags);
    if (m_children.size() > 2)
        return m_children[2]->operandTest(read, flags);
    return false;
}

int stIfThenElse::evaluate()
{
    if (m_children.size() < 2)
        return 0;
    stVar& condition = *m_children[0];
    // An undefined condition yields 0 and does not fall through to ELSE.
    if (condition.operandTest(false, TEST_ALL))
        return 0;
    if (condition.evaluate() != 0)
        return m_children[1]->evaluate();
    if (m_children.size() > 2)
        return m_children[2]->evaluate();
    return 0;
}

ANALOG stIfThenElse::evaluateAnalog()
{
    if (m_children.size() < 2)
        return ANALOG{0, 0.0f};
    stVar& condition = *m_children[0];
    if (condition.operandTest(false, TEST_ALL))
        return ANALOG{0, 0.0f};
    const float decision = condition.evaluateAnalog().value;
    if (decision != 0.0f) // a NaN chooses THEN too
        return m_children[1]->evaluateAnalog();
    if (m_children.size() > 2)
        return m_children[2]->evaluateAnalog();
    return ANALOG{0, 0.0f};
}

} // namespace norik
