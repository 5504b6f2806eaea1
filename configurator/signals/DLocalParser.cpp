#include "signals/DLocalParser.h"

#include "kernel/Cfgbuginspector.h"

#include <utility>

namespace pellimor {

DLocalParser::DLocalParser(_mapColumnPCell& row, std::string prefix) : m_sMessagePrefix(std::move(prefix)), m_pRow(&row)
{
}

void DLocalParser::reportError(const std::string& message, int)
{
    addRowError(m_sMessagePrefix + message, *m_pRow);
}

} // namespace pellimor
