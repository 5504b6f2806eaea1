// Tessaly's configuration: the settings record, the event and period archive tables and their signal lists.
#include "modules/historian/TcpSocket.h"
#include "modules/historian/Tessaly.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace tessaly {

namespace {

constexpr uint32_t kBadList = 1559;
constexpr uint32_t kBadArchive = 1560;
constexpr uint32_t kBadPeriod = 2693;

// "010.001.002.003" -> "10.1.2.3": inet_addr reads leading zeros as octal, which nobody writing an address means.
void normaliseAddress(char* text, size_t size)
{
    unsigned parts[4];
    int used = 0;
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (*p < '0' || *p > '9')
            return;
        unsigned value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            if (++digits > 9)
                return;
            value = value * 10 + static_cast<unsigned>(*p++ - '0');
        }
        if (value > 255)
            return;
        parts[used++] = value;
        if (i < 3 && *p++ != '.')
            return;
    }
    if (*p != 0)
        return;
    std::snprintf(text, size, "%u.%u.%u.%u", parts[0], parts[1], parts[2], parts[3]);
}

uint32_t readU32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The list bag, fatal code and highest number of an archive's signal kind.
struct ListKind {
    uint32_t base;
    uint32_t code;
    uint32_t highest;
};

ListKind listKind(uint8_t typeArc)
{
    const TSysData* counts = CoreSYSDATA();
    switch (typeArc) {
    case 3:
        return {99, 1792, counts->maxDiscret};
    case 1:
    case 4:
        return {199, 1793, counts->maxAnalog};
    case 2:
    case 5:
        return {299, 1794, counts->maxCounter};
    }
    return {0, 0, 0};
}

} // namespace

void loadSettingsBag()
{
    State& s = state();
    uint32_t recordSize = 0;
    uint32_t count = 0;
    HBAG bag = BagOpen(TaskGetCompID(Self()), 1, &recordSize, &count);
    if (!bag)
        ObjFatalError(kBadList, 1);
    if (count != 1) {
        BagClose(bag);
        ObjFatalError(1926, count);
    }
    // The record is read whole, whatever its size, and only the settings' bytes are kept.
    std::vector<uint8_t> record(recordSize > sizeof(Settings) ? recordSize : sizeof(Settings), 0);
    if (BagRead(bag, 0, record.data()) != 1) {
        BagClose(bag);
        ObjFatalError(1927, count);
    }
    BagClose(bag);
    std::memcpy(&s.settings, record.data(), sizeof s.settings);
    if (s.settings.address[0] == '0' && s.settings.address[1] == 0) {
        s.permitted = 0;
        return;
    }
    char text[sizeof s.settings.address + 1] = {};
    std::memcpy(text, s.settings.address, sizeof s.settings.address);
    normaliseAddress(text, sizeof text);
    s.permitted = parseAddress(text);
    if (s.permitted == 0xFFFFFFFFu)
        ObjFatalError(561, 1);
}

std::vector<uint32_t> loadSignalList(uint32_t bag, uint32_t code, uint32_t highest)
{
    TTable table{};
    if (TableFromBag(&table, bag, 6, 6) != 1)
        ObjFatalError(kBadList, bag);
    if (table.count == 0)
        ObjFatalError(code, 0);
    TableSelectionSort(&table, 0, 4);
    std::vector<uint32_t> numbers;
    uint32_t last = 0;
    for (uint32_t i = 0; i < table.count; ++i) {
        const auto* row = static_cast<const uint8_t*>(TableItemAdr(&table, i));
        uint32_t first = readU32(row);
        uint16_t rangeCount;
        std::memcpy(&rangeCount, row + 4, sizeof rangeCount);
        if (rangeCount == 0 || first <= last) {
            TableFree(&table);
            ObjFatalError(code, first);
        }
        uint64_t end = uint64_t{first} + rangeCount - 1;
        if (end > highest) {
            TableFree(&table);
            ObjFatalError(code, static_cast<uint32_t>(end));
        }
        for (uint64_t n = first; n <= end; ++n)
            numbers.push_back(static_cast<uint32_t>(n));
        last = static_cast<uint32_t>(end);
    }
    TableFree(&table);
    return numbers;
}

void loadEventArchives()
{
    State& s = state();
    if (TableFromBag(&s.eventTable, 2, sizeof(EventDescriptor), kEventRowSize) != 1)
        ObjFatalError(kBadList, 2);
    TableSelectionSort(&s.eventTable, 0, 1);
    const uint32_t discrets = CoreSYSDATA()->maxDiscret;
    s.events.resize(s.eventTable.count);
    for (uint32_t i = 0; i < s.eventTable.count; ++i) {
        EventDescriptor d;
        std::memcpy(&d, TableItemAdr(&s.eventTable, i), sizeof d);
        if (d.typeArc < 3 || d.typeArc > 5)
            ObjFatalError(kBadArchive, 2);
        ListKind kind = listKind(d.typeArc);
        Archive& a = s.events[i];
        a.signals = loadSignalList(kind.base + d.listNumber, kind.code, kind.highest);
        if (d.cacheRecords == 0)
            ObjFatalError(kBadArchive, 2);
        a.id = d.id;
        a.typeArc = d.typeArc;
        a.daysStoring = d.daysStoring;
        if (!a.cache.init(d.id, d.typeArc, d.typeArc == 3 ? 18 : 22, d.cacheRecords))
            ObjFatalError(kBadArchive, 2);
        if (d.discret > discrets)
            ObjFatalError(1792, d.discret);
        uint32_t notifyKind = d.typeArc - 3u;
        for (uint32_t number : a.signals)
            NotifySet(notifyKind, s.channels[notifyKind], number, 1);
    }
}

void loadPeriodArchives()
{
    State& s = state();
    if (TableFromBag(&s.periodTable, 3, sizeof(PeriodDescriptor), kPeriodRowSize) != 1)
        ObjFatalError(kBadList, 3);
    TableSelectionSort(&s.periodTable, 0, 1);
    const uint32_t discrets = CoreSYSDATA()->maxDiscret;
    s.periods.resize(s.periodTable.count);
    bool analog = false, analogSecond = false, counter = false, counterSecond = false;
    for (uint32_t i = 0; i < s.periodTable.count; ++i) {
        PeriodDescriptor d;
        std::memcpy(&d, TableItemAdr(&s.periodTable, i), sizeof d);
        if (d.typeArc != 1 && d.typeArc != 2)
            ObjFatalError(kBadArchive, 3);
        ListKind kind = listKind(d.typeArc);
        Archive& a = s.periods[i];
        a.signals = loadSignalList(kind.base + d.listNumber, kind.code, kind.highest);
        if (d.cacheRecords == 0)
            ObjFatalError(kBadArchive, 3);
        a.id = d.id;
        a.typeArc = d.typeArc;
        a.period = true;
        a.periodType = d.periodType;
        a.periodValue = d.period;
        a.daysStoring = d.daysStoring;
        // A record too large for one answer could never be served.
        uint64_t recordSize = 4 + 6 * uint64_t{a.signals.size()};
        if (recordSize > kAnswerRecordBytes ||
            !a.cache.init(d.id, d.typeArc, static_cast<uint32_t>(recordSize), d.cacheRecords))
            ObjFatalError(kBadArchive, 3);
        if (d.discret > discrets)
            ObjFatalError(1792, d.discret);
        if (d.periodType < 1 || d.periodType > 7)
            ObjFatalError(kBadPeriod, d.periodType);
        bool second = d.periodType == 1 && d.period == 1;
        (d.typeArc == 1 ? analog : counter) = true;
        if (second)
            (d.typeArc == 1 ? analogSecond : counterSecond) = true;
    }
    if ((analog && !analogSecond) || (counter && !counterSecond))
        ObjFatalError(kBadPeriod, 0);
}

} // namespace tessaly
