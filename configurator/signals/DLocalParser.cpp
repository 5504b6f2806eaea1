/*
 * Turns parser faults into errors of one workbook row, and passes cell text through Windows-1251
 * and back to get the text to parse.
 */
#include "signals/DLocalParser.h"

#include "kernel/Cfgbuginspector.h"
#include "kernel/mapColumnPCell.h"

#include "platform/text/Text.h"

namespace pellimor {

DLocalParser::DLocalParser(const _mapColumnPCell& row, std::string prefix)
    : m_sMessagePrefix(std::move(prefix)), m_pRow(&row)
{
}

// The position is dropped, so the row error carries only the prefixed text.
void DLocalParser::reportError(const std::string& message, int /*position*/)
{
    static constexpr platform::text::Message kPrefixed{"L\"%s%s\"", "%s%s"};
    addRowError(kPrefixed, {m_sMessagePrefix, message}, *m_pRow);
}

std::string singleByteExpressionText(std::string_view cellText)
{
    return platform::text::fromCp1251(platform::text::toCp1251(cellText));
}

} // namespace pellimor
