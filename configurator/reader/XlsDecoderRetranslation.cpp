// The retranslation columns of the Signals sheet: the header scan that makes one direction per name it finds
// behind the six family prefixes, the binding of each column to its family tag, and the check that every
// direction has all six columns.
#include "reader/XlsDecoder.h"

#include "kernel/Cfgbuginspector.h"
#include "model/qorConfiguration.h"
#include "reader/Messages.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

namespace pellimor {

namespace {

// The header text as written, and lower-cased character by character so that positions in one are positions
// in the other.
struct HeaderText {
    std::u32string written;
    std::u32string lower;
};

HeaderText headerText(const std::string& text)
{
    HeaderText h{platform::text::toUtf32(text), {}};
    h.lower.reserve(h.written.size());
    for (char32_t c : h.written)
        h.lower.push_back(platform::text::toLower(c));
    return h;
}

} // namespace

void XlsDecoder::readRetranslationColumns()
{
    if (!m_pTagSet || !m_range.hasRange() || !m_pConfiguration)
        return;
    _mapRetranslations& directions = m_pConfiguration->m_retranslations;

    const std::int32_t columns = m_range.columnCount();
    for (std::int32_t column = 1; column <= columns; ++column) {
        const HeaderText header = headerText(m_range.readCell(1, column).text());
        if (header.lower.empty())
            continue;
        const std::string code = platform::text::fromUtf32(header.lower);
        // Every family whose prefix stands anywhere in the text is served, in the families' order.
        for (std::size_t family = 0; family < retrfamily::prefixes.size(); ++family) {
            const std::u32string prefix = platform::text::toUtf32(retrfamily::prefixes[family]);
            const std::size_t at = header.lower.find(prefix);
            if (at == std::u32string::npos)
                continue;
            std::string name = platform::text::fromUtf32(header.written.substr(at + prefix.size()));
            std::string key = platform::text::toLower(name);
            // The first column that names a direction makes its record; later ones reach the same record.
            auto record = directions.find(key);
            if (record == directions.end())
                record = directions.emplace(key, stRetranslation(std::move(name), key)).first;
            bindRetranslationColumn(record->second.familyTag(family), code, column);
        }
    }

    for (const auto& [key, record] : directions)
        for (std::size_t family = 0; family < retrfamily::prefixes.size(); ++family)
            checkRetranslationColumn(record, record.familyTag(family));
}

void XlsDecoder::bindRetranslationColumn(stTagData& tag, const std::string& code, std::int32_t column)
{
    if (tag.column <= 0) {
        tag.column = static_cast<std::int16_t>(column);
    } else {
        std::string text(msg::kRetrColumnRepeatedPrefix);
        text += code;
        text += msg::kRetrColumnRepeatedMiddle;
        text += platform::text::formatInt(tag.column);
        text += msg::kRetrColumnRepeatedRepeat;
        text += platform::text::formatInt(column);
        text += msg::kRetrColumnRepeatedEnd;
        logMessage(text);
    }

    // Rows read from now on take the column's cell under the tag's name. The entry goes under the family's code
    // (the prefix and the direction's key), also for a header with text before the prefix: rows find a column
    // under their tag's own name, so an entry under that header text would never give them the cell. An entry
    // the set holds already stays, and is not this run's to take out again.
    stTagData entry;
    entry.name = tag.name;
    entry.column = tag.column;
    if (m_pTagSet->try_emplace(tag.name, std::move(entry)).second)
        m_retranslationCodes.push_back(tag.name);
}

void XlsDecoder::checkRetranslationColumn(const stRetranslation& record, const stTagData& tag)
{
    if (tag.column >= 0)
        return;
    addRowError(msg::SYSERROR_RETR_CODE_NOT_FOUND_P2, {record.m_strName, tag.name}, _mapColumnPCell(-1, std::string()));
}

} // namespace pellimor
