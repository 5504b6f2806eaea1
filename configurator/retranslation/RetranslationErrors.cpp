/*
 * Formats a message, files the text with a copy of its row in the direction's error map under a
 * line-kind code, and decides by the same codes whether a line can carry an address. Both filing
 * functions take their text from one helper and report nothing to the user themselves.
 */
#include "retranslation/RetranslationErrors.h"

#include "kernel/Cfgbuginspector.h"

namespace pellimor {

Variant getCellVariant(const _mapColumnPCell& row, std::string_view tag)
{
    const auto cell = row.find(tag);
    return cell == row.end() ? Variant() : _mapColumnPCell::cellValue(cell->second);
}

namespace {

// The message's text; a message that cannot be formatted is logged as the system's fallback and gives an empty text.
std::string deferredText(const platform::text::Message& message, std::initializer_list<platform::text::FormatArg> args)
{
    platform::text::FormattedMessage formatted = platform::text::formatMessage(message, args);
    if (formatted.formatted)
        return std::move(formatted.text);
    logError(1, formatted.text);
    return {};
}

} // namespace

// The reference points into a std::list, so it stays valid while further errors are filed under
// the code.
errStruct& addDeferredError(stRetranslation& direction, std::int32_t lineKind, const _mapColumnPCell& row,
                            const platform::text::Message& message,
                            std::initializer_list<platform::text::FormatArg> args)
{
    return direction.m_mapErrors[lineKind].emplace_back(errStruct{row, deferredText(message, args)});
}

void addDeferredErrorOnce(stRetranslation& direction, std::int32_t lineKind, const _mapColumnPCell& row,
                          const platform::text::Message& message, std::initializer_list<platform::text::FormatArg> args)
{
    std::string text = deferredText(message, args);
    std::list<errStruct>& errors = direction.m_mapErrors[lineKind];
    for (const errStruct& error : errors) {
        // Sheet and row number are compared together, since rows of two sheets can share a number.
        if (error.text == text && error.row.m_nRow == row.m_nRow && error.row.m_strSheet == row.m_strSheet)
            return;
    }
    errors.push_back(errStruct{row, std::move(text)});
}

bool addressFitsLine(std::int32_t lineKind, int ca, int ioa, int aistLimit)
{
    // Number 70000 passes for kIec but fails for kIecTwoByte; kBus has no case and so no upper
    // bound.
    switch (lineKind) {
    case linekind::kAist:
        return ca <= kAistMaxCommonAddress && ioa <= aistLimit;
    case linekind::kIec:
        return ca <= kIecMaxCommonAddress && ioa <= kIecMaxThreeByteAddress;
    case linekind::kIecTwoByte:
        return ca <= kIecMaxCommonAddress && ioa <= kIecMaxTwoByteAddress;
    default:
        return true;
    }
}

} // namespace pellimor
