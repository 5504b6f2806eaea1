// Small stateless helpers of the encoder, shared by the description-file loaders, the workbook device parser and
// the table writer: presence tests on text-keyed maps, setting a value only when one is given, numbers from texts,
// parameter-pair lists, the 0/1 value text of a discrete signal, the alternative names of two table fields,
// "::"-separated keys, source names of tags, and dotted IPv4 address texts.
#pragma once

#include "kernel/stTagData.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace pellimor {

class _mapColumnPCell;

// Text -> text, ordered by plain comparison of the keys (settings, presets, a signal's cells).
using _mapStringString = std::map<std::string, std::string, std::less<>>;

// True when the ordered map or set holds the key; exact, case-sensitive comparison.
template <typename Container> bool isKeyInMap(const Container& container, std::string_view key)
{
    return container.find(key) != container.end();
}
template <typename Container> bool isKeyInMap(const Container& container, const stTagData& tag)
{
    return container.find(tag.name) != container.end();
}

// The map's value for the tag's name, or the default when the map has none (nothing is added).
std::string getValueOr(const _mapStringString& map, const stTagData& tag, std::string_view defaultValue);

// Sets map[key] = value when the value is not empty; an empty value leaves the map as it was.
void setIfNotEmpty(_mapStringString& map, std::string_view key, std::string_view value);

// The text as a number ("1,5" and "1.5" alike); 0 with *ok = false when it is not one (*ok is set true first).
double textToNumber(std::string_view text, bool* ok = nullptr);

// Appends "first,value" to a ";"-separated pair list when both are given. When only one is given, `format` is
// filled with the missing attribute's name and the given one's ("value_" / "firstParam_" followed by `letter`)
// and logged as an error; the list stays as it was.
void appendParamPair(std::string& list, std::string_view first, std::string_view value, std::string_view format,
                     char letter);

// Checks the text that gives the values of the states 0 and 1 of a discrete signal ("0/1", "10/20"): empty when it
// is valid, else the reason.
std::string checkValuesOf01(std::string_view text);

// The first of "ConState", "ConnState", "ConnectState", "DiscretState", "DinStatus", "DinState" that is a key of
// the table's field map; empty when none is.
template <typename FieldMap> std::string getConnStateFieldName(const FieldMap& fields)
{
    for (std::string_view name : {"ConState", "ConnState", "ConnectState", "DiscretState", "DinStatus", "DinState"})
        if (isKeyInMap(fields, name))
            return std::string(name);
    return {};
}

// "PAddress" or else "PAddr" when the table's field map has it; empty when it has neither.
template <typename FieldMap> std::string getPAddressFieldName(const FieldMap& fields)
{
    for (std::string_view name : {"PAddress", "PAddr"})
        if (isKeyInMap(fields, name))
            return std::string(name);
    return {};
}

// The dotted address as a 32-bit value (first number in the top byte); 0 unless the text has exactly four fields.
// Each field keeps only its low 8 bits.
std::uint32_t ipAddressFromString(std::string_view text);
// The four bytes, top byte first, in decimal, separated by ".".
std::string ipAddressToString(std::uint32_t address);

// The n-th field (from 1) of a text whose fields are separated by `separator`; empty when there are fewer. An empty
// field restarts the count, so that "::A::B" gives "A" as its first field.
std::string getDelimitedField(std::string_view text, std::string_view separator, int n);

// Equal after lower-casing and trimming both texts (blanks and control characters around them).
bool sameTextNoCase(std::string_view a, std::string_view b);

// "src_" followed by the text, letter case unchanged: the name under which a row keeps a column's text as typed.
std::string makeSourceName(std::string_view text);
// The text without a leading "src_"; unchanged when it does not begin with it.
std::string stripSourcePrefix(std::string_view text);

// Stores a required value under its key; an empty value is recorded against the row as "Не заполненно поле
// '<label>'." and leaves the settings as they were.
void putRequiredSetting(_mapStringString& settings, std::string_view key, std::string_view value,
                        const _mapColumnPCell& row, std::string_view label);

} // namespace pellimor
