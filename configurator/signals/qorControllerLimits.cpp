// The limit signals of an analog: for its lower and upper alarm and warning limits, four change commands and four
// parameters, registered on the controller and published in the main node's base-client catalogue.
#include "controller/qorController.h"

#include "catalogue/EncoderHelpers.h"
#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagSets.h"

#include <array>
#include <map>
#include <vector>

namespace pellimor {

namespace {

struct LimitSignal {
    int offset; // below the analog's base number
    const char* suffix;
    const char* listType;
};

// The change commands of the four limits, then the four limit parameters, in the order they are made.
constexpr std::array<LimitSignal, 8> kLimitSignals = {{
    {10, "\\Изменение 'Нижней аварийной границы'", "778"},
    {9, "\\Изменение 'Нижней предупр. границы'", "778"},
    {8, "\\Изменение 'Верхней предупр. границы'", "778"},
    {7, "\\Изменение 'Верхней аварийной границы'", "778"},
    {5, "\\Нижняя аварийная граница", "774"},
    {4, "\\Нижняя предупр. граница", "774"},
    {3, "\\Верхняя предупр. граница", "774"},
    {2, "\\Верхняя аварийная граница", "774"},
}};

constexpr std::array<const char*, 4> kLimitColumns = {"#lower_aver", "#lower_warn", "#upper_warn", "#upper_aver"};

bool hasLimit(const _mapColumnPCell& row)
{
    for (const char* column : kLimitColumns) {
        if (row.count(column))
            return true;
    }
    return false;
}

// The display name's source text goes with it only when the Signals sheet keeps one for that column.
bool displayNameKeepsSource()
{
    const stTagData* tag = codes::signals::signal_disp_name;
    return tag && tag->kind == tagkind::withSource;
}

} // namespace

void qorController::addAnalogLimitSignals(const _mapColumnPCell& row, const _mapColumnPCell& catalogueRow,
                                          qorController* mainKvrController)
{
    if (!mainKvrController || !hasLimit(row))
        return;

    const int base = row.getInteger("#signalglobalnum_base_a");
    const std::string name = row.getText(makeSourceName("#signal_name"));

    _mapColumnPCell derived = row.emptyCopy();
    derived.setValue("#signal_type", std::string("AI"));
    std::vector<std::string> displayTags = {"#signal_disp_name"};
    if (displayNameKeepsSource())
        displayTags.push_back(makeSourceName("#signal_disp_name"));
    for (const std::string& tag : displayTags) {
        if (const auto cell = row.find(tag); cell != row.end())
            derived.setValue(tag, _mapColumnPCell::cellValue(cell->second));
    }

    std::map<std::string, _mapColumnPCell, std::less<>> catalogueRows;
    for (const char* listType : {"778", "774"}) {
        _mapColumnPCell& entry = catalogueRows[listType] = catalogueRow.deepCopy();
        entry.setValue(special::base_master_listtype->name, std::string(listType));
    }

    for (const LimitSignal& limit : kLimitSignals) {
        derived.setValue("#signal_globalnum", base - limit.offset);
        derived.setValue("#signal_name", name + limit.suffix);
        registerSignal(derived.deepCopy());
        _mapColumnPCell published = derived.deepCopy();
        mainKvrController->addToBaseClientCatalog(catalogueRows[limit.listType], published, 0);
    }
}

} // namespace pellimor
