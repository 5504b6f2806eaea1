/*
 * Copies each change of a source signal to its target signal, using whichever source column is
 * selected at that moment. handleMessage unpacks single and list messages into the same three copy
 * functions, which find the row holding the source number and write to the target in that row. A
 * discrete that matches a selector is not copied: it changes the column instead and sorts all
 * three tables anew. loadSources has to run before the first message, because it opens the
 * channels, checks the tables and sets the state that data() hands to every function here.
 */
#include "modules/sourceselect/SourceSelect.h"

#include <cstring>

namespace quenby {

namespace {

constexpr uint32_t kUnknownMessage = 1552;

// memcpy reads the word without assuming anything about the alignment or type of the row bytes.
uint32_t field(const void* row, uint32_t offset)
{
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(row) + offset, sizeof value);
    return value;
}

// The row whose selected column holds `number`, or null when no column is selected or no row has it.
const void* findRow(uint32_t table, uint32_t number)
{
    QuenbyData& d = data();
    if (d.column == kNoColumn)
        return nullptr;
    // The key offset must be the one sortBySource last sorted by. The target takes the first 4
    // bytes, so column 2 is at 4 + 4 * 2 = 12.
    return TableQuickFind(&d.tables[table], 4 + 4 * static_cast<uint32_t>(d.column), 4, number);
}

// Starts from the source's whole current record and replaces just the status and value with those
// of the message, so the remaining members of the record reach the target as the source has them.
void copyValue(uint32_t table, uint32_t number, uint16_t status, uint32_t value)
{
    const void* row = findRow(table, number);
    if (!row)
        return;
    uint32_t target = field(row, 0);
    if (table == Analogs) {
        ANALOG record;
        AnalogGet(number, &record);
        record.flags = status;
        // The message holds the value as 32 raw bits; copying the bytes keeps the pattern, where
        // an assignment could convert the number.
        std::memcpy(&record.value, &value, sizeof value);
        AnalogWrite(target, &record);
    } else {
        COUNTER record;
        CounterGet(number, &record);
        record.status = status;
        record.value = value;
        CounterWrite(target, &record);
    }
}

void discretItem(const void* item)
{
    const auto* change = static_cast<const TNotifyItem*>(item);
    copyDiscretSource(change->number, change->value, change->time, change->word);
}

void analogItem(const void* item)
{
    const auto* change = static_cast<const TNotifyItem*>(item);
    copyAnalogSource(change->number, change->value, change->word);
}

void counterItem(const void* item)
{
    const auto* change = static_cast<const TNotifyItem*>(item);
    copyCounterSource(change->number, change->value, change->word);
}

} // namespace

QuenbyData& data()
{
    return *static_cast<QuenbyData*>(Data());
}

// The order matters: channels are opened before anything is subscribed on them, and the selectors
// are read before the tables, whose checks depend on which columns are in use.
void loadSources()
{
    QuenbyData& d = data();
    for (uint32_t kind = KELMAR_KIND_DISCRET; kind <= KELMAR_KIND_COUNTER; ++kind)
        d.channels[kind] = NotifyControlEx(kind, Home());
    if (BlockFromBag(d.selectors, TaskGetCompID(Self()), 1, sizeof d.selectors) != 1)
        ObjFatalError(0, 0);
    const TSysDataOld* counts = _SYSDATA();
    for (uint32_t selector : d.selectors) {
        if (selector == 0)
            continue;
        if (selector >= counts->maxDiscret)
            ObjFatalError(1792, selector);
        NotifySet(KELMAR_KIND_DISCRET, d.channels[Discrets], selector, 1);
    }
    loadSourceTable(Discrets, 2, counts->maxDiscret, 1792);
    loadSourceTable(Analogs, 3, counts->maxAnalog, 1793);
    loadSourceTable(Counters, 4, counts->maxCounter, 1794);
    // Column 0 is a real column, so the zero-filled state would count as a selection over tables
    // not yet sorted.
    d.column = kNoColumn;
}

void loadSourceTable(uint32_t table, uint32_t bag, uint32_t limit, uint32_t code)
{
    QuenbyData& d = data();
    TTable& rows = d.tables[table];
    if (TableFromBag(&rows, bag, kRowSize, kRowSize) != 1)
        ObjFatalError(0, 0);
    for (uint32_t i = 0; i < rows.count; ++i) {
        const void* row = TableItemAdr(&rows, i);
        uint32_t target = field(row, 0);
        // A target must lie in 1 to limit - 1; with a limit of 100, both 0 and 100 stop the task.
        if (target == 0 || target >= limit)
            ObjFatalError(code, target);
        for (uint32_t j = 0; j < kColumns; ++j) {
            uint32_t source = field(row, 4 + 4 * j);
            bool used = d.selectors[j] != 0;
            // A column with a selector needs a source from 1 to limit - 1 in each row, while a
            // column without one must hold exactly 0.
            if (used ? (source == 0 || source >= limit) : source != 0)
                ObjFatalError(code, source);
            // The table index doubles as the notification kind, so TableIndex and the KELMAR_KIND
            // values must stay in step.
            NotifySet(table, d.channels[table], source, 1);
        }
    }
}

// Switching off just forgets the column and leaves the row order alone, which is enough to make
// findRow return null. Switching on sorts every table by the column before recording it.
void sortBySource(int32_t column, bool on)
{
    QuenbyData& d = data();
    if (!on) {
        d.column = kNoColumn;
        return;
    }
    for (TTable& table : d.tables)
        TableSelectionSort(&table, 4 + 4 * static_cast<uint32_t>(column), 4);
    d.column = column;
}

void selectSource(uint32_t selector, uint16_t word)
{
    QuenbyData& d = data();
    auto column = static_cast<int32_t>(selector);
    // With bit 0x8000 set, the selector's column is dropped if it is the active one, and nothing
    // is copied until another is selected. A selector of an inactive column changes nothing.
    if (word & 0x8000) {
        if (d.column == column)
            sortBySource(column, false);
        return;
    }
    // Bit 0x4000 alone does not count as on: 0x4000 and 0 both leave the selection as it is, while
    // 1 and 0x4001 select the column.
    if ((word & ~0x4000) == 0)
        return; // off: the column selected last stays active
    if (d.column != kNoColumn)
        sortBySource(d.column, false);
    sortBySource(column, true);
}

void copyDiscretSource(uint32_t number, uint16_t word, const TTimeUs& time, uint32_t quality)
{
    QuenbyData& d = data();
    // An unused selector is 0, which is not a selector discrete: a change of discrete 0 (subscribed for the
    // unused columns) must not select an unused column.
    for (uint32_t j = 0; j < kColumns; ++j) {
        // If two selectors name the same discrete, the lower column wins, because the search ends
        // at the first match.
        if (d.selectors[j] != 0 && d.selectors[j] == number) {
            selectSource(j, word);
            return;
        }
    }
    const void* row = findRow(Discrets, number);
    if (!row)
        return;
    DiscretWriteWithTime(field(row, 0), word, &time, quality);
}

void copyAnalogSource(uint32_t number, uint16_t status, uint32_t value)
{
    copyValue(Analogs, number, status, value);
}

void copyCounterSource(uint32_t number, uint16_t status, uint32_t value)
{
    copyValue(Counters, number, status, value);
}

void handleMessage(HMESSAGE message)
{
    // Success is assumed first; the default branch replaces it for a type not handled here.
    message->result = 1;
    switch (message->type) {
    case KELMAR_MSG_DISCRET: {
        const auto* m = reinterpret_cast<const TMsgDiscretOld*>(message);
        TTimeUs time = m->time;
        copyDiscretSource(m->number, m->value, time, m->word);
        break;
    }
    case KELMAR_MSG_ANALOG:
    case KELMAR_MSG_COUNTER: {
        const auto* m = reinterpret_cast<const TMsgValueOld*>(message);
        if (message->type == KELMAR_MSG_ANALOG)
            copyAnalogSource(m->number, m->status, m->value);
        else
            copyCounterSource(m->number, m->status, m->value);
        break;
    }
    case KELMAR_MSG_DISCRET_LIST:
        ScanAndFreeNotify(message, sizeof(TNotifyItem), discretItem);
        break;
    case KELMAR_MSG_ANALOG_LIST:
        ScanAndFreeNotify(message, sizeof(TNotifyItem), analogItem);
        break;
    case KELMAR_MSG_COUNTER_LIST:
        ScanAndFreeNotify(message, sizeof(TNotifyItem), counterItem);
        break;
    default:
        WatchPointLog(kUnknownMessage, message->type);
        message->result = 0xFFFF;
        break;
    }
}

} // namespace quenby
