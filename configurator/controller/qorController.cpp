#include "controller/qorController.h"

#include "lines/qorInterface.h"
#include "vocabulary/TagSets.h"

#include "platform/text/Text.h"

namespace pellimor {

qorController::qorController(qorConfiguration* owner, const _mapColumnPCell& nodeRow, int origin)
    : m_configuration(owner), m_nodeRow(nodeRow), m_origin(origin)
{
}

qorController::~qorController()
{
    for (auto& [port, line] : m_lines)
        delete line;
}

// Entry point: the checks of the row, the choice of the port and the line factory come with the controller's
// own work; until then no line is made.
qorInterface* qorController::addInterface(const _mapColumnPCell&, const std::string&)
{
    return nullptr;
}

qorInterface* qorController::findInterface(std::string_view port) const
{
    if (const auto alias = m_portAliases.find(port); alias != m_portAliases.end())
        port = alias->second;
    const auto it = m_lines.find(port);
    return it == m_lines.end() ? nullptr : it->second;
}

// Entry point: the component tables come with the controller's own work; until then the row is not kept.
void qorController::appendTableRecordPlain(const _TaskTable&, const _mapColumnPCell&, int) {}

std::string getNodeIdText(const qorController& controller)
{
    return controller.nodeRow().getText("#node_id");
}

bool isArchiveController(const _mapColumnPCell& nodeRow)
{
    const std::string type = platform::text::toUpper(nodeRow.getText("src_#controller_type"));
    return type == "ЗНЕВ" || type == "ЗНЕВ_10" || type == "KVR_СЕРВЕР";
}

} // namespace pellimor
