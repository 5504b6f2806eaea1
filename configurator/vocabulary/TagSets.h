// The built-in vocabulary of workbook column codes: fifteen tag sets, one per table the workbook reader knows (the
// Description sheet holds two tables, every other sheet one). Each maps a lower-case code to its entry; the header
// matching writes the entry's column, the row reading takes the cells of the known columns into rows.
//
// Every insertion of a code has a named reference: a pointer, set at start-up, to the entry in its tag set (not to
// a copy), so that handlers see the column the header matching found. A code that occurs in several tag sets has a
// separate entry in each. The pointers are set by tagVocabularyInit and stay valid until tagVocabularyExit.
//
// The sets, their codes, kinds and named references are listed once, in TagSets.def.
#pragma once

#include "kernel/stTagData.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace pellimor {

// One tag set: lower-case code -> its entry.
using _mapCodeTag = std::map<std::string, stTagData, std::less<>>;
// Sheets -> copies of their tag sets as the header matching left them (with the columns found). The workbook
// decoder keeps one under the readers' sheet keys and one under the workbook's sheet names, which the error
// write-back walks.
using _mapSheetCodes = std::map<std::string, _mapCodeTag, std::less<>>;

// One insertion of a code into a tag set, and the named reference it binds.
struct TagSetCode {
    std::string_view code;
    std::int32_t kind;
    stTagData** ref;
};

// One tag set: the key of the sheet whose reader uses it, what its table holds, the set, and its insertions.
struct TagSetDescription {
    std::string_view sheetKey;
    std::string_view table;
    _mapCodeTag** tagSet;
    std::span<const TagSetCode> codes;
};

// The fifteen tag sets in the order they are built.
std::span<const TagSetDescription> tagSetDescriptions();

// Steps of tagVocabularyInit and tagVocabularyExit.
void buildTagSets();
void destroyTagSets();

} // namespace pellimor

// Each tag set's pointer and named references: pellimor::codes::<set>::tagSet and pellimor::codes::<set>::<name>.
#define TAG_SET(ns, sheetKey, table)                                                                                   \
    namespace pellimor::codes::ns {                                                                                    \
    extern _mapCodeTag* tagSet;
#define TAG(name, code, kind) extern stTagData* name;
#define END_TAG_SET(ns) }
#include "vocabulary/TagSets.def"
