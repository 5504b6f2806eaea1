/*
 * Gathers the archive peers' events into one time-ordered report. build first copies events into
 * pairs, up to the limit, then sorts them, and only then lets viewRecordsOf make rows, because
 * each row keeps a pointer to its pair. The pairs in turn point at parameter texts held by the
 * peers or by the builder's cache, so the rows are usable only while the pairs, the peers and the
 * builder stay in place.
 */
#include "modules/mailnotify/ReportRows.h"

#include "modules/mailnotify/MailUtils.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <cstdlib>

namespace mailnotify {

namespace {

constexpr uint32_t kUnixFrom1980 = 315532800u;
constexpr int kEventLayout = 50;

bool earlierEvent(const tArcSortPair& a, const tArcSortPair& b)
{
    return a.record.seconds != b.record.seconds ? a.record.seconds < b.record.seconds
                                                : a.record.microseconds < b.record.microseconds;
}

} // namespace

int32_t parameterNumberOf(const std::string& code)
{
    // The character after the "e" is skipped whatever it is: "s7e_42" gives 42. A code that ends
    // at or right after the "e", or has no digits there, gives 0.
    const std::size_t e = code.find('e');
    if (e == std::string::npos || e + 2 > code.size())
        return 0;
    return static_cast<int32_t>(std::strtol(code.c_str() + e + 2, nullptr, 10));
}

TBinTime eventTime(uint32_t unixSeconds, uint32_t microseconds)
{
    // The platform time counts seconds from 1980, so unixSeconds must not lie before that or the
    // unsigned subtraction wraps. Microseconds are cut, not rounded: 987654 becomes 987 ms.
    TTime t{static_cast<uint16_t>(microseconds / 1000 % 1000), unixSeconds - kUnixFrom1980};
    TBinTime b{};
    ZTimeToBin(&t, &b);
    return b;
}

const ReportBuilder::ParamTexts& ReportBuilder::objectTextsOf(int32_t number, const std::string& paramText)
{
    auto cached = m_paramTexts.find(number);
    if (cached != m_paramTexts.end())
        return cached->second;
    const stParamData* param = number < 0 || static_cast<uint32_t>(number) < m_dict.startNum
                                   ? nullptr
                                   : m_dict.param(static_cast<uint32_t>(number));
    if (!param) {
        // This one slot is overwritten by the next number without a parameter, so a caller may
        // copy from it but must not keep a pointer into it.
        m_passThrough = {m_dict.globalPrefix, paramText};
        return m_passThrough;
    }
    ParamTexts texts;
    if (param->object) {
        texts.objectText = param->object->connectionName;
        if (!param->object->subGroup.empty())
            texts.objectText += (texts.objectText.empty() ? "" : "\\") + param->object->subGroup;
        texts.eventText = param->object->name;
    }
    // With prefix "P", connection "A" and subgroup "B" the object text becomes "P\A\B"; empty
    // parts leave no stray backslash.
    if (!m_dict.globalPrefix.empty())
        texts.objectText =
            texts.objectText.empty() ? m_dict.globalPrefix : m_dict.globalPrefix + "\\" + texts.objectText;
    if (param->item && !param->item->suffix.empty())
        texts.eventText += "\\" + param->item->suffix;
    // References into a std::map survive later insertions, which lets build keep pointers to the
    // cached event text.
    return m_paramTexts.emplace(number, std::move(texts)).first->second;
}

void ReportBuilder::add(const tArcSortPair& pair, uint16_t newValue, uint16_t oldValue, std::vector<tViewRecord>& rows)
{
    // The record is packed: its fields are copied, never bound by reference.
    const TimeAndId key{uint32_t{pair.record.seconds}, uint32_t{pair.record.microseconds}, pair.paramText, newValue};
    // The old value is not part of the key, and the parameter text counts by its address, not its
    // characters. Of several equal keys the first row stays.
    if (!m_seenEvents.insert(key).second)
        return;
    rows.push_back({newValue, oldValue, &pair});
}

void ReportBuilder::viewRecordsOf(const tArcSortPair& pair, uint32_t maxRecords, std::vector<tViewRecord>& rows)
{
    // The limit is tested before an event, not before each row, so the last bit event may carry
    // the rows somewhat past it.
    if (rows.size() >= maxRecords)
        return;
    const DArcEventRecord& r = pair.record;
    const auto number = static_cast<uint32_t>(pair.number);
    // Only the low 14 bits are the value. The result code flag is bit 15 and is therefore tested
    // on the unmasked record.
    const auto newValue = static_cast<uint16_t>(r.newState & 0x3FFF);
    auto oldValue = static_cast<uint16_t>(r.previousState & 0x3FFF);
    if (isResultCode(r)) {
        if (!m_dict.hidesUndefined(number))
            add(pair, newValue, oldValue, rows);
        return;
    }
    if (!m_dict.isBitDictionary(number)) {
        add(pair, newValue, oldValue, rows);
        return;
    }
    // Without bit 15 in the user word the recorded previous state is not used; the old value
    // becomes the opposite of the new bit 0, so that at least this bit counts as changed.
    if ((r.userWord & 0x8000) == 0)
        oldValue = (newValue & 1) == 0 ? 1 : 0;
    const auto changed = static_cast<uint16_t>(oldValue ^ newValue);
    // Old 5 and new 6 differ in bits 0 and 1, giving a row 0 from 1 (switched off) and a row 2
    // from 0 (switched on). A bit without a state text gives no row.
    for (int bit = 0; bit < 16; ++bit) {
        const auto mask = static_cast<uint16_t>(1u << bit);
        if ((changed & mask) == 0)
            continue;
        const auto rowNew = static_cast<uint16_t>(mask & newValue);
        const auto rowOld = static_cast<uint16_t>(mask & oldValue);
        if (!stateText(m_dict, number, rowNew, rowOld, r.newState, StateChoice::Text).empty())
            add(pair, rowNew, rowOld, rows);
    }
}

void ReportBuilder::build(const std::vector<ArcPeer*>& peers, uint32_t maxRecords, int reportMode, ReportData& out)
{
    const char* op = "SnapshotThread";
    // Duplicates are dropped within one report only, while the parameter texts stay cached from
    // report to report.
    m_seenEvents.clear();
    out.pairs.clear();
    out.rows.clear();
    uint32_t total = 0;
    for (std::size_t i = 0; i < peers.size(); ++i) {
        std::size_t records = 0;
        for (const auto& [code, list] : peers[i]->eventsByCode)
            records += list.size();
        logPrintf("%s, %s:  ARC[%d]: params(%d), dataCount(%d)", kComponent, op, static_cast<int>(i),
                  static_cast<int>(peers[i]->eventsByCode.size()), static_cast<int>(records));
        total += static_cast<uint32_t>(records);
    }
    if (total > maxRecords) {
        logPrintf("%s, %s:  Получено данных (%d), уменьшено до (%d)", kComponent, op, static_cast<int>(total),
                  static_cast<int>(maxRecords));
        if (!peers.empty()) {
            static const std::string note = platform::text::toCp1251(
                "Превышено макс. кол-во обрабатываемых данных.\n    Получено данных (%d), уменьшено до (%d)\n\n");
            peers.front()->status =
                formatText(255, note.c_str(), static_cast<int>(total), static_cast<int>(maxRecords)) +
                peers.front()->status;
        }
        // The cut follows the order of peers and codes, since it is applied while copying, before
        // the sort.
        total = maxRecords;
    }
    out.total = total;
    out.pairs.reserve(total);
    for (ArcPeer* peer : peers) {
        for (const auto& [code, list] : peer->eventsByCode) {
            if (out.pairs.size() >= total)
                break;
            const std::string* paramText = &peer->paramNamesByCode[code];
            tArcSortPair base;
            base.number = parameterNumberOf(code);
            base.paramText = paramText;
            if (reportMode == kEventLayout) {
                const ParamTexts& texts = objectTextsOf(base.number, *paramText);
                base.objectText = texts.objectText;
                // A pass-through text stays with the peer's own string, because the builder's slot
                // will be overwritten.
                if (&texts != &m_passThrough)
                    base.paramText = &texts.eventText;
            }
            for (const DArcEventRecord& record : list) {
                if (out.pairs.size() >= total)
                    break;
                tArcSortPair& pair = out.pairs.emplace_back(base);
                pair.record = record;
                pair.time = eventTime(record.seconds, record.microseconds);
            }
        }
    }
    // Sorting moves the pairs, so no row may point at one before this is done. Events with equal
    // times come out in no fixed order.
    std::sort(out.pairs.begin(), out.pairs.end(), earlierEvent);
    out.rows.reserve(out.pairs.size() + 100);
    for (const tArcSortPair& pair : out.pairs)
        viewRecordsOf(pair, maxRecords, out.rows);
}

} // namespace mailnotify
