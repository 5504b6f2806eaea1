// The retranslation rows of a controller: the device rows of its lines that name a retranslation direction, one per
// protocol family and direction, kept for the retranslation that is built after the last sheet.
#include "controller/qorController.h"

#include "lines/qorInterface.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

void qorController::addRetranslationRow(_mapColumnPCell& row, qorInterface* line)
{
    if (!line)
        return;
    // The family bits drop the role: a master and a slave line of one protocol share their directions.
    const auto family = static_cast<std::int32_t>(line->getTypeCode() & linetype::kFamilyMask);
    const std::string key = std::to_string(family) + "_" + row.getText("#retranslate_id");
    if (!m_retranslationKeys.insert(key).second)
        return;
    if (const auto address = row.find("#module_addr"); address != row.end() && address->second)
        row.setValue(special::Retr_ThisCA->name, *address->second);
    m_retranslationRows.push_back(row);
}

} // namespace pellimor
