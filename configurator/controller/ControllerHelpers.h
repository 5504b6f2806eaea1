// Small helpers of the controller module: Cyrillic names turned into Latin letters (IEC 61850 names and
// descriptions), 16-bit values as hexadecimal digits (display parameter blocks), delimited lists split into their
// fields (mini panels of a signal), the test of a Unit row's port list, and the purpose code a signal row carries.
#pragma once

#include "kernel/mapColumnPCell.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellimor {

// Every Russian letter (and "№") becomes its Latin spelling, case kept ("Ж" "ZH", "щ" "sch", "Ъ" and "ь" an
// apostrophe); every other character stays as it is.
std::string transliterate(std::string_view text);

// The value's four upper-case hexadecimal digits, the low byte's two first and then the separator and the high
// byte's two, or with `highByteFirst` the other way round (0x1234: "34" sep "12", or "12" sep "34").
std::string wordToHex(std::uint16_t value, std::string_view separator, bool highByteFirst);

// The fields of a delimited text: every delimiter ends a field (blanks are kept), a delimiter at the end adds an
// empty last field, an empty text has no fields. A field that begins with a double quote runs to the next lone
// double quote, without the quotes, "" inside standing for one quote; whatever follows the closing quote up to the
// next delimiter is a field of its own.
std::vector<std::string> splitText(std::string_view text, char32_t delimiter);

// True for '0' to '9' only.
bool isDigit(char32_t c);
// Judges only the first '1' or '2' of the text: true when no digit stands right before or right after it; false
// too when the text holds neither.
bool containsStandaloneOneOrTwo(std::string_view text);

// The purpose code of a signal row ('Назначение сигнала'): the number in "#command_type", truncated toward zero and
// held to the range of int; 0 for a row without one. A text in the cell is a purpose the purpose step refused and
// reported against the row (a discrete's own row keeps the text its processing row lost): it is no code, and reading
// it is no second fault of the row.
int purposeCodeOf(const _mapColumnPCell& row);

} // namespace pellimor
