// The lexical layer of the expression parser: every character of an expression is classified in the light of the
// word collected so far and of the next character; keywords (Latin and Russian) are recognised letter by letter,
// and finished operands become signal leaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace pellimor {
class DExprParser;
class stVar;
} // namespace pellimor

namespace pellimor::expr {

// Token classes (bit sets). A keyword's class carries kKeywordDone on top when its last letter is read.
inline constexpr std::uint32_t kClassEndOperator = 0x0; // "<", ">", "=" or "и" as the last character
inline constexpr std::uint32_t kClassOpen = 0x1;
inline constexpr std::uint32_t kClassClose = 0x2;
inline constexpr std::uint32_t kClassNot = 0x4;
inline constexpr std::uint32_t kClassOperand = 0x8;
inline constexpr std::uint32_t kClassChainOperator = 0x10;
inline constexpr std::uint32_t kClassIf = 0x20;
inline constexpr std::uint32_t kClassBranch = 0x40;
inline constexpr std::uint32_t kClassCompare = 0x90;
inline constexpr std::uint32_t kClassBlank = 0x100;
inline constexpr std::uint32_t kClassWord = 0x200;
inline constexpr std::uint32_t kClassMisplaced = 0x400;
inline constexpr std::uint32_t kClassNoRule = 0xC00;
inline constexpr std::uint32_t kClassSqrt = 0x1000;
inline constexpr std::uint32_t kClassAnd = 0x10010; // analog: plus
inline constexpr std::uint32_t kClassOr = 0x20010;  // analog: minus
inline constexpr std::uint32_t kClassThen = 0x40040;
inline constexpr std::uint32_t kClassElse = 0x80040;
inline constexpr std::uint32_t kKeywordDone = 0x100000;
inline constexpr std::uint32_t kClassQuote = 0x200008;

// The discrete and the analog variant differ in their operator table and in the leaf kind of a bare number.
enum class Variant { Discret, Analog };

// Latin and Cyrillic capitals become small letters (Ё/ё stay as they are); "." and "," both become the decimal
// separator ".".
char32_t foldChar(char32_t c);
bool isDigit(char32_t c);

// The class of text[position], looking at the next character (0 at the end), the word so far and the parser's
// quote flag, which quotes switch. Completing a keyword empties the word and sets the previous class to the class
// before the word; a closing quote and a two-character comparison reset the previous class but keep the word.
std::uint32_t classifyChar(DExprParser& parser, Variant variant, std::u32string_view text, std::size_t position,
                           std::uint32_t& previousClass, std::uint32_t classBeforeWord, std::u32string& word);

// The operator tables: the raw character's code, or false when it has none.
bool discretOperatorCode(char32_t c, std::uint32_t& code);
bool analogOperatorCode(char32_t c, std::uint32_t& code);

// The signal numbers written with the prefix a (analog) or d (discrete) so far in the text being parsed. A parse
// puts back what they held before it, so they are empty between parses.
std::set<std::uint32_t>& analogReferences();
std::set<std::uint32_t>& discretReferences();

// The decimal number at the start of `word`, as the C library's text-to-integer conversion reads it (0 when there
// is none), or nothing when its digits do not fit into 32 bits.
std::optional<std::int32_t> leadingNumber(std::u32string_view word);

// A finished operand word with the prefix a or d: removes the prefix, records the number among the references of
// its kind and returns true. Any other word is left alone (false).
bool takeSignalReference(DExprParser& parser, std::u32string& word);

// The leaf for a finished number: analog when the number was written as aN earlier in the text, else discrete
// when written as dN, else (a bare number, a module signal index or 0) the variant's kind. With number 0 the node
// is an empty chain, which is how bracket groups are made.
std::unique_ptr<stVar> makeSignalNode(DExprParser& parser, Variant variant, bool isNegated, std::int32_t number,
                                      bool isModuleSignal, std::int32_t context);

// The name shown in messages: a keyword in the alphabet it was typed in, or the character itself.
std::string keywordName(DExprParser& parser, char32_t c, std::uint32_t code, bool isKeyword);

} // namespace pellimor::expr
