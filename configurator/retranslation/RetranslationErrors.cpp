#include "retranslation/RetranslationErrors.h"

#include "kernel/Cfgbuginspector.h"

namespace pellimor {

Variant getCellVariant(const _mapColumnPCell& row, std::string_view tag)
{
    const auto cell = row.find(tag);
    return cell == row.end() ? Variant() : _mapColumnPCell::cellValue(cell->second);
}

errStruct& addDeferredError(stRetranslation& direction, std::int32_t lineKind, const _mapColumnPCell& row,
                            const platform::text::Message& message,
                            std::initializer_list<platform::text::FormatArg> args)
{
    platform::text::FormattedMessage formatted = platform::text::formatMessage(message, args);
    std::string text;
    if (formatted.formatted)
        text = std::move(formatted.text);
    else
        logError(1, formatted.text);
    return direction.m_mapErrors[lineKind].emplace_back(errStruct{row, std::move(text)});
}

bool addressFitsLine(std::int32_t lineKind, int ca, int ioa, int aistLimit)
{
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
