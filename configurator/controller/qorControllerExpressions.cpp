// The expression records of a controller: the expression cells of signal rows (prohibitions of ON and OFF,
// generalized-signal lists, equipment diagnostics, free generalized expressions) as rows of the NORIK module's
// "Expressions" table, which holds at most 255 characters of an expression per row.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <array>
#include <utility>

namespace pellimor {

namespace {

constexpr std::size_t kExpressionPieceLength = 255;

// The kind of expression each column holds; 0 for a column that holds none. The names compare without regard to
// case.
int expressionType(std::string_view tag)
{
    const std::array<std::pair<std::string_view, int>, 5> types{{
        {"#prohibition_on", 1},
        {"#prohibition_off", 2},
        {"#generalized_signal_list", 3},
        {special::EquipmentDiagExpr->name, 4},
        {special::Generalized_FreeExpr->name, 5},
    }};
    const std::string column = stripSourcePrefix(tag);
    for (const auto& [name, type] : types) {
        if (platform::text::equalsIgnoreCase(column, name))
            return type;
    }
    return 0;
}

} // namespace

void qorController::appendExpressionRecord(const _mapColumnPCell& row, std::string_view tag)
{
    if (!row.count(std::string(tag)))
        return;
    const int type = expressionType(tag);
    if (type == 0)
        return;

    _mapColumnPCell record = row.emptyCopy();
    const std::string sourceNumber = makeSourceName("#signal_globalnum");
    if (row.count(sourceNumber)) {
        record.setValue("#signal_globalnum", row.getNumber(sourceNumber));
    } else {
        for (const std::string& name : {std::string("#signal_globalnum"), sourceNumber}) {
            if (const auto cell = row.find(name); cell != row.end())
                record.setValue(name, _mapColumnPCell::cellValue(cell->second));
        }
    }
    record.setValue(special::BufferValue1->name, type);

    // The runtime counts characters, not bytes: a Cyrillic expression is cut between letters.
    const std::u32string text = platform::text::toUtf32(row.getText(tag));
    for (std::size_t offset = 0; offset < text.size(); offset += kExpressionPieceLength) {
        record.setValue(special::BufferValue2->name,
                        platform::text::fromUtf32(std::u32string_view(text).substr(offset, kExpressionPieceLength)));
        _mapColumnPCell piece = record.deepCopy();
        appendTableRecord(tables::NORIK_Expressions, piece, 1, 0);
    }
}

} // namespace pellimor
