#include "vocabulary/TagVocabulary.h"

#include "kernel/mapColumnPCell.h"
#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagSets.h"

#include <memory>

namespace pellimor {

CellValueStore* g_lstCellValues = nullptr;
const _mapColumnPCell* g_rowEmpty = nullptr;

namespace {

std::unique_ptr<CellValueStore> s_store;
std::unique_ptr<_mapColumnPCell> s_rowEmpty;

// Runs the start-up step when the program starts and the exit step when it ends, as the units of the program
// are initialised and finalised.
struct StartUp {
    StartUp() { tagVocabularyInit(); }
    ~StartUp() { tagVocabularyExit(); }
} s_startUp;

} // namespace

void tagVocabularyInit()
{
    if (!s_store) {
        s_store = std::make_unique<CellValueStore>();
        g_lstCellValues = s_store.get();
    }
    buildSpecialTags();
    buildTagSets();
    if (!s_rowEmpty) {
        s_rowEmpty = std::make_unique<_mapColumnPCell>(-1, std::string());
        g_rowEmpty = s_rowEmpty.get();
    }
}

void tagVocabularyExit()
{
    g_rowEmpty = nullptr;
    s_rowEmpty.reset();
    destroyTagSets();
    destroySpecialTags();
    g_lstCellValues = nullptr;
    s_store.reset();
}

} // namespace pellimor
