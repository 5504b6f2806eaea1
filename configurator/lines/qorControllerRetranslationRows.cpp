// The retranslation rows of a controller's lines: one row per protocol family and retranslation id, kept in order
// of arrival for the retranslation directions built after the last sheet.
#include "controller/qorController.h"

#include "kernel/Cfgbuginspector.h"
#include "lines/Messages.h"
#include "lines/qorInterface.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

void qorController::addRetranslationRow(_mapColumnPCell& row, const qorInterface* line)
{
    if (!line)
        return;
    const auto family = static_cast<std::uint32_t>(line->isKind(linetype::kFamilyMask));
    const std::string key = std::to_string(static_cast<std::int32_t>(family)) + "_" + row.getText("#retranslate_id");
    const auto [taken, added] = m_retranslationKeys.try_emplace(key, line);
    if (!added) {
        // An AIST or IEC line gives one row of its own: a second line of the family and direction is left without
        // the direction, and says so (the bus gives a row per controller on the line).
        const bool ownRow = family == linetype::kAist || family == linetype::kIec;
        if (ownRow && taken->second != line) {
            logMessage(msg::kSecondRetranslationLine,
                       {row.getText("#retranslate_id"), line->row().getText("#controller_port"), getNodeIdText(*this),
                        taken->second->row().getText("#controller_port")});
        }
        return;
    }
    if (const auto address = row.find("#module_addr"); address != row.end() && address->second)
        row.setValue(special::Retr_ThisCA->name, *address->second);
    m_retranslationRows.push_back(row);
}

} // namespace pellimor
