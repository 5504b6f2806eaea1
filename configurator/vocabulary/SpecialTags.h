// The special tags: process-wide tags under which the program keeps in rows the values no sheet holds (counts,
// indexes, derived names, flags, markers, the object built from a row), each with a fixed number where a column
// code has its column. They are built at start-up before the tag sets and never change. A row's cell is found by
// the tag's name alone, so two tags whose names differ only in letter case name one and the same cell.
//
// Each pointer below is set by tagVocabularyInit and refers to a tag that lives until tagVocabularyExit. The tags,
// their names as written and their numbers are listed once, in SpecialTags.def.
#pragma once

#include "kernel/stTagData.h"

#include <span>

namespace pellimor::special {

#define SPECIAL_TAG(name, text, number) extern const stTagData* name;
#include "vocabulary/SpecialTags.def"

} // namespace pellimor::special

namespace pellimor {

// The special tags in the order they are built (194 while the vocabulary exists).
std::span<const stTagData* const> specialTags();

// Steps of tagVocabularyInit and tagVocabularyExit.
void buildSpecialTags();
void destroySpecialTags();

} // namespace pellimor
