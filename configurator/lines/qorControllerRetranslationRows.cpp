// The retranslation rows of a controller's lines: one row per protocol family and retranslation id, kept in order
// of arrival for the retranslation directions built after the last sheet.
#include "controller/qorController.h"

#include "lines/qorInterface.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

void qorController::addRetranslationRow(_mapColumnPCell& row, const qorInterface* line)
{
    if (!line)
        return;
    const auto family = static_cast<std::int32_t>(line->isKind(linetype::kFamilyMask));
    const std::string key = std::to_string(family) + "_" + row.getText("#retranslate_id");
    if (!m_retranslationKeys.insert(key).second)
        return;
    if (const auto address = row.find("#module_addr"); address != row.end() && address->second)
        row.setValue(special::Retr_ThisCA->name, *address->second);
    m_retranslationRows.push_back(row);
}

} // namespace pellimor
