// The IEC 61850 control blocks of the Server61850 sheet, and the look-up of a feeder row by id; the server model
// builder reads both back for every controller it builds.
#include "model/Messages.h"
#include "model/qorConfiguration.h"

#include "kernel/Cfgbuginspector.h"

namespace pellimor {

void qorConfiguration::addControlBlock(const _mapColumnPCell& row)
{
    const std::string name = row.getText("#ctrl_block_name");
    if (name.empty()) {
        addRowError(msg::ERROR_NO_CTRL_BLOCK_NAME, row);
        return;
    }
    if (m_controlBlocks.contains(name)) {
        addRowError(msg::ERROR_CTRL_BLOCK_NAME_ALREADY_USED_P1, {name}, row);
        return;
    }
    m_controlBlocks.emplace(name, row);
}

std::map<std::string, _mapColumnPCell, std::less<>> qorConfiguration::getControlBlocks() const
{
    std::map<std::string, _mapColumnPCell, std::less<>> copies;
    for (const auto& [name, row] : m_controlBlocks)
        copies.emplace(name, row.deepCopy());
    return copies;
}

_mapColumnPCell* qorConfiguration::getConnectionRow(int id)
{
    const auto found = m_connections.find(std::to_string(id));
    return found == m_connections.end() ? nullptr : &found->second;
}

} // namespace pellimor
