// The C functions of Kelmar.h: each forwards to the runtime that is alive, logging the call when asked to.
#include "platform/kelmar/Kelmar.h"

#include "platform/kelmar/Runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

using kelmar::Runtime;

namespace {

// Ends the process instead of returning null, so the wrappers below can chain a call onto the
// result without testing it. The lookup is made again on each use, so no wrapper keeps a reference
// to a runtime that has since ended.
Runtime& runtime()
{
    Runtime* r = Runtime::current();
    if (!r) {
        std::fprintf(stderr, "kelmar: a runtime call was made while no runtime is alive\n");
        std::abort();
    }
    return *r;
}

// Seconds from 1970-01-01 to 1980-01-01 UTC: 3652 days, two of the ten years being leap years,
// times 86400.
constexpr uint32_t kUnixFrom1980 = 315532800;

// Builds the key byte by byte, lowest first, so the row needs no alignment and the host's byte
// order does not matter: bytes 34 12 with size 2 give 0x1234. The size must not exceed 4, or the
// shift would pass 32 bits; keyUsable ensures that.
uint32_t readKey(const uint8_t* row, uint32_t size)
{
    uint32_t key = 0;
    for (uint32_t i = 0; i < size; ++i)
        key |= uint32_t{row[i]} << (8 * i);
    return key;
}

// Must hold before readKey touches a row. The sum is taken in 64 bits so a huge offset cannot wrap
// round to a small one. With stride 8, a 4-byte key fits at offset 4 but not at 5, and a zero
// stride fails for every key size.
bool keyUsable(const TTable* table, uint32_t keyOffset, uint32_t keySize)
{
    return table && table->rows && (keySize == 1 || keySize == 2 || keySize == 4) &&
           uint64_t{keyOffset} + keySize <= table->stride;
}

} // namespace

extern "C" {

// ---- Task ----

int ExportTaskName(const tag_TaskForm* form, HCTX context, const char* name)
{
    // Null is not a valid argument for %s, so the log shows the word null, while exportTask below
    // still gets the pointer as it came.
    runtime().logCall("ExportTaskName(%s)", name ? name : "null");
    return runtime().exportTask(form, context, name, true);
}

int ExportTask(const tag_TaskForm* form, HCTX context)
{
    // The final flag passed below lets the runtime tell this call from ExportTaskName given a null
    // name.
    runtime().logCall("ExportTask()");
    return runtime().exportTask(form, context, nullptr, false);
}

uint32_t CoreVersion(void)
{
    return runtime().options().interfaceVersion;
}

uint32_t _CoreVersion(void)
{
    return CoreVersion();
}

void MessageBoxShow(const char* text, const char* caption)
{
    // Printed before the runtime is looked up, so the text reaches stderr even when runtime() then
    // aborts.
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    runtime().trace('M', text, 0);
}

TASK Self(void)
{
    return runtime().self();
}

TASKID TaskGetCompID(TASK task)
{
    return runtime().componentOf(task);
}

void* Data(void)
{
    return runtime().data();
}

void ObjStartComplete(void)
{
    runtime().logCall("ObjStartComplete()");
    runtime().startComplete();
}

void ObjFatalError(uint32_t code, uint32_t argument)
{
    runtime().fatalError(code, argument);
}

void WatchPointLog(uint32_t code, uint32_t value)
{
    runtime().watchPoint(code, value);
}

const TSystemInfo* AddressSystemInfo(void)
{
    return runtime().systemInfo();
}

// ---- Messages ----

HXCHANGE Home(void)
{
    return runtime().home();
}

HMESSAGE MessageWait(HXCHANGE exchange, uint32_t ms)
{
    runtime().logCall("MessageWait(%u)", ms);
    return runtime().messageWait(exchange, ms);
}

HMESSAGE MessageAccept(HXCHANGE exchange)
{
    return runtime().messageAccept(exchange);
}

void ResponseSend(HMESSAGE message, uint32_t result)
{
    runtime().logCall("ResponseSend(%u, 0x%X)", message ? message->type : 0u, result);
    runtime().responseSend(message, result);
}

void MessageDelete(HMESSAGE message)
{
    // The type is read while the message still exists; logging after messageDelete would read a
    // message already given up.
    runtime().logCall("MessageDelete(%u)", message ? message->type : 0u);
    runtime().messageDelete(message);
}

int Conversation(HMESSAGE message, uint32_t ms)
{
    return runtime().conversation(message, ms);
}

void ScanAndFreeNotify(HMESSAGE message, uint32_t itemSize, KelmarNotifyCallback callback)
{
    runtime().logCall("ScanAndFreeNotify(%u, %u)", message ? message->type : 0u, itemSize);
    runtime().scanAndFreeNotify(message, itemSize, callback);
}

// ---- Signals ----

void DiscretGet(uint32_t number, uint16_t* word, TTimeUs* time, uint32_t* quality)
{
    runtime().discretGet(number, word, time, quality, "DiscretGet");
}

uint16_t DiscretRead(uint32_t number)
{
    // The caller gets this preset if discretGet stores nothing, so the result is never an
    // uninitialised word. Time and quality go in as null because this form has no way to return
    // them.
    uint16_t word = 0x8000;
    runtime().discretGet(number, &word, nullptr, nullptr, "DiscretRead");
    return word;
}

void DiscretWrite(uint32_t number, uint16_t word)
{
    // A discrete signal has only its word, so the value argument is 0; the null time and zero
    // quality mark the form without a time.
    runtime().signalWrite(kelmar::SignalKind::Discret, number, word, 0, nullptr, 0, "DiscretWrite");
}

void DiscretWriteWithTime(uint32_t number, uint16_t word, const TTimeUs* time, uint32_t quality)
{
    runtime().signalWrite(kelmar::SignalKind::Discret, number, word, 0, time, quality, "DiscretWriteWithTime");
}

void DiscretSetWithTime(uint32_t number, uint16_t word, const TTimeUs* time, uint32_t quality)
{
    // Makes the same runtime call as DiscretWriteWithTime; only the function name passed along
    // differs.
    runtime().signalWrite(kelmar::SignalKind::Discret, number, word, 0, time, quality, "DiscretSetWithTime");
}

void AnalogGet(uint32_t number, ANALOG* record)
{
    runtime().analogGet(number, record, "AnalogGet");
}

ANALOG AnalogRead(uint32_t number)
{
    // Preset for the same reason as in DiscretRead: flags 0x8000 and value 0 are returned if the
    // runtime stores nothing.
    ANALOG record{0x8000, 0.0f};
    runtime().analogGet(number, &record, "AnalogRead");
    return record;
}

void AnalogWrite(uint32_t number, const ANALOG* record)
{
    // A null record is not skipped: it is written as flags 0x8000 with value 0.
    ANALOG value = record ? *record : ANALOG{0x8000, 0.0f};
    runtime().signalWrite(kelmar::SignalKind::Analog, number, value.flags, value.value, nullptr, 0, "AnalogWrite");
}

void CounterGet(uint32_t number, COUNTER* record)
{
    runtime().counterGet(number, record, "CounterGet");
}

COUNTER CounterRead(uint32_t number)
{
    COUNTER record{0x8000, 0};
    runtime().counterGet(number, &record, "CounterRead");
    return record;
}

void CounterWrite(uint32_t number, const COUNTER* record)
{
    // Null is handled as in AnalogWrite, so status 0x8000 and value 0 are written.
    COUNTER value = record ? *record : COUNTER{0x8000, 0};
    runtime().signalWrite(kelmar::SignalKind::Counter, number, value.status, value.value, nullptr, 0, "CounterWrite");
}

void BaseBeginUpdate(uint32_t part)
{
    runtime().logCall("BaseBeginUpdate(%u)", part);
    runtime().beginUpdate(part);
}

void BaseEndUpdate(uint32_t part)
{
    runtime().logCall("BaseEndUpdate(%u)", part);
    runtime().endUpdate(part);
}

// ---- Notification ----

uint8_t NotifyControl(uint32_t kind, HXCHANGE exchange)
{
    // Called before the log line, unlike in most wrappers, because that line reports the channel
    // returned. The false flag separates this call from NotifyControlEx.
    uint8_t channel = runtime().notifyControl(kind, exchange, false);
    runtime().logCall("NotifyControl(%u) = %u", kind, channel);
    return channel;
}

uint8_t NotifyControlEx(uint32_t kind, HXCHANGE exchange)
{
    uint8_t channel = runtime().notifyControl(kind, exchange, true);
    runtime().logCall("NotifyControlEx(%u) = %u", kind, channel);
    return channel;
}

int NotifySet(uint32_t kind, uint8_t channel, uint32_t number, uint32_t on)
{
    runtime().logCall("NotifySet(%u, %u, %u, %u)", kind, channel, number, on);
    return runtime().notifySet(kind, channel, number, on);
}

// ---- Configuration ----

int BagExist(TASKID component, uint32_t bag)
{
    return runtime().bagExist(component, bag);
}

HBAG BagOpen(TASKID component, uint32_t bag, uint32_t* recordSize, uint32_t* count)
{
    runtime().logCall("BagOpen(%u, %u)", component, bag);
    return runtime().bagOpen(component, bag, recordSize, count);
}

int BagRead(HBAG bag, uint32_t index, void* buffer)
{
    return runtime().bagRead(bag, index, buffer);
}

void BagClose(HBAG bag)
{
    runtime().bagClose(bag);
}

int BagRAMDeleteEx(TASKID component, uint32_t bag)
{
    return runtime().bagDelete(component, bag);
}

int BlockFromBag(void* block, TASKID component, uint32_t bag, uint32_t size)
{
    runtime().logCall("BlockFromBag(%u, %u, %u)", component, bag, size);
    return runtime().blockFromBag(block, component, bag, size);
}

int TableFromBag(TTable* table, uint32_t bag, uint32_t recordSize, uint32_t rowSize)
{
    runtime().logCall("TableFromBag(%u, %u, %u)", bag, recordSize, rowSize);
    return runtime().tableFromBag(table, bag, recordSize, rowSize);
}

// Overwrites the descriptor without freeing rows it already held, so a filled table must go
// through TableFree first. Returns 0 for a null table or a failed allocation, otherwise 1.
int TableAlloc(TTable* table, uint32_t count, uint32_t stride)
{
    if (!table)
        return 0;
    *table = TTable{0, stride, nullptr};
    // An empty table counts as success, with null rows and count 0. Leaving before calloc matters
    // because a zero-size request may return null, which would look like a failure.
    if (count == 0 || stride == 0)
        return 1;
    table->rows = std::calloc(count, stride);
    if (!table->rows)
        return 0;
    // Set only once the rows exist, so a failed allocation leaves count 0 and no index is valid.
    table->count = count;
    return 1;
}

// The rows must come from the allocator that std::free belongs to, as those of TableAlloc do.
// Clearing the pointer and count makes a second call harmless and lets TableItemAdr answer null;
// the stride is kept.
void TableFree(TTable* table)
{
    if (!table)
        return;
    std::free(table->rows);
    table->rows = nullptr;
    table->count = 0;
}

void* TableItemAdr(const TTable* table, uint32_t index)
{
    if (!table || !table->rows || index >= table->count)
        return nullptr;
    // The index is widened before multiplying, so with a 64-bit size_t the offset does not wrap:
    // row 70000 at stride 65536 starts at byte 4587520000. The row is writable even though the
    // table is const.
    return static_cast<uint8_t*>(table->rows) + size_t{index} * table->stride;
}

// Sorts in place, ascending by the unsigned key, and does nothing if the key does not fit the row.
// Keys 3, 1, 2 become 1, 3, 2 and then 1, 2, 3. Rows with equal keys may change order, since a
// swap can carry one past another. Pointers from TableItemAdr keep their position but may then
// show a different row.
void TableSelectionSort(TTable* table, uint32_t keyOffset, uint32_t keySize)
{
    if (!keyUsable(table, keyOffset, keySize))
        return;
    auto* rows = static_cast<uint8_t*>(table->rows);
    size_t stride = table->stride;
    std::vector<uint8_t> swap(stride);
    // Writing the bound as i + 1 < count keeps an empty table out of the loop; count - 1 would
    // wrap to a huge number.
    for (uint32_t i = 0; i + 1 < table->count; ++i) {
        uint32_t smallest = i;
        for (uint32_t j = i + 1; j < table->count; ++j)
            if (readKey(rows + j * stride + keyOffset, keySize) <
                readKey(rows + smallest * stride + keyOffset, keySize))
                smallest = j;
        if (smallest != i) {
            std::memcpy(swap.data(), rows + i * stride, stride);
            std::memcpy(rows + i * stride, rows + smallest * stride, stride);
            std::memcpy(rows + smallest * stride, swap.data(), stride);
        }
    }
}

// Binary search, so the rows must already be in ascending order of this same key, as
// TableSelectionSort leaves them. In keys 1, 3, 5, 7 a search for 7 looks at 5, then 7. With
// duplicates it returns whichever match it meets first, not necessarily the lowest row. Null means
// no match or an unusable key.
void* TableQuickFind(const TTable* table, uint32_t keyOffset, uint32_t keySize, uint32_t key)
{
    if (!keyUsable(table, keyOffset, keySize))
        return nullptr;
    auto* rows = static_cast<uint8_t*>(table->rows);
    uint32_t low = 0;
    uint32_t high = table->count;
    while (low < high) {
        // Halving the difference avoids the overflow that low + high could cause in 32 bits.
        uint32_t middle = low + (high - low) / 2;
        uint32_t found = readKey(rows + size_t{middle} * table->stride + keyOffset, keySize);
        if (found == key)
            return rows + size_t{middle} * table->stride;
        if (found < key)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

// ---- System data and settings ----

const TSysData* CoreSYSDATA(void)
{
    return runtime().sysData();
}

const TSysDataOld* _SYSDATA(void)
{
    return runtime().sysDataOld();
}

int smGetValue(uint32_t id, uint16_t* value, void*)
{
    return runtime().setting(id, value);
}

// ---- Time ----

uint32_t TimeAxis(void)
{
    return runtime().timeAxis();
}

uint64_t TimeAxisUs(void)
{
    return runtime().timeAxisUs();
}

void TimeGet(TTime* time)
{
    // Tested before the runtime is looked up, so a null pointer does nothing even when no runtime
    // is alive. The clock is the one TimeGetUs reads, converted to the coarser form.
    if (time)
        *time = kelmarTimeFromUs(runtime().calendarNow());
}

void TimeGetUs(TTimeUs* time)
{
    if (time)
        *time = runtime().calendarNow();
}

// Turns seconds counted from 1980 into UTC calendar fields, with no local time zone applied. Zero
// seconds gives 1980-01-01 00:00:00 with weekday 2, a Tuesday. If either pointer is null, nothing
// is written.
void ZTimeToBin(const TTime* time, TBinTime* calendar)
{
    if (!time || !calendar)
        return;
    time_t unixSeconds = static_cast<time_t>(time->s) + kUnixFrom1980;
    struct tm fields {};
    ::gmtime_r(&unixSeconds, &fields);
    // The tm structure counts years from 1900 and months from 0, hence the additions. The weekday
    // is taken unchanged, with Sunday as 0.
    calendar->year = static_cast<uint16_t>(fields.tm_year + 1900);
    calendar->month = static_cast<uint8_t>(fields.tm_mon + 1);
    calendar->day = static_cast<uint8_t>(fields.tm_mday);
    calendar->hour = static_cast<uint8_t>(fields.tm_hour);
    calendar->minute = static_cast<uint8_t>(fields.tm_min);
    calendar->second = static_cast<uint8_t>(fields.tm_sec);
    calendar->ms = time->ms;
    calendar->weekday = static_cast<uint8_t>(fields.tm_wday);
}

// ---- Trace ----

void Trace(char level, const char* text, uint32_t value)
{
    runtime().trace(level, text, value);
}

void TracePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The callee consumes the argument list, so it cannot be read again here; va_end must still
    // run in the function that called va_start.
    runtime().tracePrintf(format, args);
    va_end(args);
}

// ---- Other services ----

int ThreadCreate(uint32_t stackSize, uint32_t flags, const char* name, KelmarThreadEntry entry, void* argument)
{
    runtime().logCall("ThreadCreate(%u, %u, %s)", stackSize, flags, name ? name : "null");
    return runtime().threadCreate(stackSize, flags, name, entry, argument);
}

HMESSAGE SelectToMessageSet(HXCHANGE exchange, uint32_t type, const fd_set* readSet, const fd_set* writeSet,
                            const fd_set* exceptSet, uint32_t timeoutMs)
{
    runtime().logCall("SelectToMessageSet(%u, %u)", type, timeoutMs);
    return runtime().selectToMessageSet(exchange, type, readSet, writeSet, exceptSet, timeoutMs);
}

int SelectToMessageClear(HMESSAGE wait)
{
    return runtime().selectToMessageClear(wait);
}

int SystemCommandExec(const char* program, ...)
{
    va_list args;
    va_start(args, program);
    // The result is held so that va_end runs before the return.
    int result = runtime().systemCommandExec(program, args);
    va_end(args);
    return result;
}

int FileCopy(const char* from, const char* to)
{
    runtime().logCall("FileCopy(%s, %s)", from ? from : "null", to ? to : "null");
    return runtime().fileCopy(from, to);
}

const char* GetSystemDir(uint32_t which)
{
    return runtime().systemDir(which);
}

void* MemAlloc(uint32_t size)
{
    return runtime().memAlloc(size);
}

void MemFree(void* memory)
{
    runtime().memFree(memory);
}

void* MemSet(void* memory, int value, uint32_t size)
{
    return memory ? std::memset(memory, value, size) : nullptr;
}

void* MemMove(void* to, const void* from, uint32_t size)
{
    // Overlapping ranges are allowed. If either pointer is null nothing is copied and the
    // destination comes back as given.
    return to && from ? std::memmove(to, from, size) : to;
}

int ExFileOpen(uint32_t libId, uint32_t fileNumber, uint32_t mode, void*)
{
    return runtime().exFileOpen(libId, fileNumber, mode, false);
}

int ExFileCreate(uint32_t libId, uint32_t fileNumber, uint32_t mode, void*)
{
    // Shares exFileOpen with ExFileOpen; the last flag asks for creation. The unnamed pointer
    // parameter is ignored in both.
    return runtime().exFileOpen(libId, fileNumber, mode, true);
}

int ExFileClose(int descriptor)
{
    return runtime().exFileClose(descriptor);
}

} // extern "C"
