// The life of the tag vocabulary: built once when the program starts (the cell-value store, the special tags, the
// fifteen tag sets and the empty row, in this order) and destroyed when it ends, in the reverse order. Only the
// tag sets' column numbers, and the codes a run registers, change in between.
//
// The vocabulary's objects are reached through pointers that are null before the start-up step and after the
// exit step: code that runs during static initialisation of other units must not use them.
#pragma once

namespace pellimor {

class _mapColumnPCell;

// Builds what is not built yet; the program's start-up runs it, so callers normally need not.
void tagVocabularyInit();
// Destroys the vocabulary; the program's exit runs it. Rows still alive then (a model kept until the process ends)
// are as rows are after the store is emptied (mapColumnPCell.h): no cell of theirs is read or written again.
void tagVocabularyExit();

// A row with no cells, row number -1 and an empty sheet name, passed where an operation needs a row and there is
// no workbook row; distinct from g_rowNotUsed. Nothing changes it.
extern const _mapColumnPCell* g_rowEmpty;

} // namespace pellimor
