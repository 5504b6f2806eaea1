// The runtime's own rules, driven in-process through the C functions the modules call: change notifications, the
// update bracket, lists, the signal space, BAGs and tables, fatal errors, time, readiness waits and services.
#include "platform/kelmar/Runtime.h"
#include "platform/kelmar/Kelmar.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

using kelmar::Options;
using kelmar::Record;
using kelmar::Runtime;
using kelmar::SignalKind;

namespace {

// The tests make a task's calls themselves from a bound thread, so the entry does nothing. It must
// still exist, because registration refuses a descriptor whose main is null.
void noMain() {}

const tag_TaskForm kForm = {0x8F00, 0, 32, 1, 0x67, 0x8F00, 0, &noMain, {0, 0}};

// Returns copies in journal order, so a test can take back() as the latest record of that kind or
// compare records by index.
std::vector<Record> recordsOf(Runtime& runtime, Record::Kind kind)
{
    std::vector<Record> result;
    for (auto& r : runtime.journal().records())
        if (r.kind == kind)
            result.push_back(r);
    return result;
}

// Every message waiting at the calling task's exchange, in order; each is deleted.
std::vector<std::vector<uint8_t>> drain()
{
    std::vector<std::vector<uint8_t>> messages;
    while (HMESSAGE m = MessageAccept(Home())) {
        // The handle shows only the common header, so the type decides how many bytes belong to
        // the message. The list check comes second and overrides the plain size for list types.
        size_t size = m->type == KELMAR_MSG_DISCRET ? sizeof(TMsgDiscret) : sizeof(TMessage);
        if (m->type >= KELMAR_MSG_DISCRET_LIST)
            size = sizeof(TMsgNotifyList);
        // The bytes are copied before the message is deleted. For a list message this keeps only
        // the pointer to the items, not the items, so tests that need the items accept the message
        // themselves.
        messages.emplace_back(reinterpret_cast<uint8_t*>(m), reinterpret_cast<uint8_t*>(m) + size);
        MessageDelete(m);
    }
    return messages;
}

class RuntimeTest : public testing::Test {
protected:
    // The runtime takes its options only at construction, so derived fixtures hand theirs up
    // through this constructor.
    explicit RuntimeTest(Options options = {}) : m_runtime(options) {}

    Runtime m_runtime;
};

// Task A holds signal 5 on two channels and task B on one. A single write must still leave exactly
// one message with each task.
TEST_F(RuntimeTest, AChangeIsDeliveredOncePerExchangeHoweverManyChannelsHoldIt)
{
    m_runtime.addTask(&kForm, "A");
    m_runtime.addTask(&kForm, "B");
    {
        // Home() and the other C calls act for the task this thread is bound to. The scope ends
        // the binding before the next block binds the same thread to task 1.
        auto bound = m_runtime.bindThread(0);
        uint8_t plain = NotifyControl(KELMAR_KIND_DISCRET, Home());
        uint8_t extended = NotifyControlEx(KELMAR_KIND_DISCRET, Home());
        ASSERT_NE(plain, 0);
        ASSERT_NE(plain, extended);
        EXPECT_EQ(NotifySet(KELMAR_KIND_DISCRET, plain, 5, 1), 1);
        EXPECT_EQ(NotifySet(KELMAR_KIND_DISCRET, extended, 5, 1), 1);
    }
    {
        auto bound = m_runtime.bindThread(1);
        NotifySet(KELMAR_KIND_DISCRET, NotifyControl(KELMAR_KIND_DISCRET, Home()), 5, 1);
    }
    TTimeUs time{1262304100, 250000};
    m_runtime.write(SignalKind::Discret, 5, 0x4001, 0, &time, 9, true);
    m_runtime.write(SignalKind::Discret, 6, 0x4001, 0, nullptr, 0, true); // nobody subscribed

    for (size_t task : {0, 1}) {
        auto bound = m_runtime.bindThread(task);
        auto messages = drain();
        ASSERT_EQ(messages.size(), 1u) << "task " << task;
        TMsgDiscret m;
        std::memcpy(&m, messages[0].data(), sizeof m);
        // Unary plus turns the message field into a plain value, as EXPECT_EQ takes its arguments
        // by reference.
        EXPECT_EQ(+m.header.type, KELMAR_MSG_DISCRET);
        EXPECT_EQ(+m.number, 5u);
        EXPECT_EQ(+m.value, 0x4001);
        EXPECT_EQ(+m.time.s, 1262304100u);
        EXPECT_EQ(+m.time.us, 250000u);
        EXPECT_EQ(+m.word, 9u);
    }
}

TEST_F(RuntimeTest, TheWritersOwnChangesWaitForItsUpdateBracketAndKeepTheirOrder)
{
    m_runtime.addTask(&kForm, "A");
    auto bound = m_runtime.bindThread(0);
    uint8_t channel = NotifyControl(KELMAR_KIND_DISCRET, Home());
    NotifySet(KELMAR_KIND_DISCRET, channel, 5, 1);

    // Brackets nest. Ending the first leaves the second open, so both changes stay held back;
    // ending the second releases them in write order, 0x4001 before 0x4000.
    BaseBeginUpdate(0);
    BaseBeginUpdate(1);
    DiscretWrite(5, 0x4001);
    DiscretWrite(5, 0x4000);
    EXPECT_EQ(MessageAccept(Home()), nullptr);
    BaseEndUpdate(0);
    EXPECT_EQ(MessageAccept(Home()), nullptr);
    BaseEndUpdate(1);
    auto messages = drain();
    ASSERT_EQ(messages.size(), 2u); // one message per change, the writer included
    TMsgDiscret first, second;
    std::memcpy(&first, messages[0].data(), sizeof first);
    std::memcpy(&second, messages[1].data(), sizeof second);
    EXPECT_EQ(+first.value, 0x4001);
    EXPECT_EQ(+second.value, 0x4000);

    // Outside a bracket a change is queued at once.
    DiscretWrite(5, 0x4001);
    EXPECT_EQ(drain().size(), 1u);
    // By now both brackets are closed, so this extra end has no partner. It is recorded as an
    // error and the task goes on.
    BaseEndUpdate(0);
    EXPECT_EQ(recordsOf(m_runtime, Record::Kind::Error).back().text, "BaseEndUpdate without BaseBeginUpdate");
}

TEST_F(RuntimeTest, ABurstArrivesAsOneListPerKindAndTheListIsFreedOnce)
{
    m_runtime.addTask(&kForm, "A");
    auto bound = m_runtime.bindThread(0);
    // Signals 5 and 6 sit on separate channels, yet their changes must share one list, because
    // lists are formed per kind and not per channel.
    NotifySet(KELMAR_KIND_DISCRET, NotifyControl(KELMAR_KIND_DISCRET, Home()), 5, 1);
    NotifySet(KELMAR_KIND_DISCRET, NotifyControl(KELMAR_KIND_DISCRET, Home()), 6, 1);
    NotifySet(KELMAR_KIND_COUNTER, NotifyControl(KELMAR_KIND_COUNTER, Home()), 2, 1);

    m_runtime.beginBurst();
    // The writes alternate between kinds: D 5, C 2, D 6. They come out as a discrete list holding
    // 5 and 6, followed by a counter list holding the one change with word 77.
    m_runtime.write(SignalKind::Discret, 5, 0x4001, 0, nullptr, 0, true);
    m_runtime.write(SignalKind::Counter, 2, 0x4000, 77, nullptr, 0, true);
    m_runtime.write(SignalKind::Discret, 6, 0x4000, 0, nullptr, 0, true);
    EXPECT_EQ(MessageAccept(Home()), nullptr);
    m_runtime.endBurst();

    // Static, so the lambda below can use it without a capture; a capturing lambda does not
    // convert to a plain function pointer. It keeps its contents between uses and therefore has to
    // be cleared.
    static std::vector<TNotifyItem> items;
    items.clear();
    auto collect = [](const void* item) { items.push_back(*static_cast<const TNotifyItem*>(item)); };

    HMESSAGE discrets = MessageAccept(Home());
    ASSERT_NE(discrets, nullptr);
    EXPECT_EQ(discrets->type, KELMAR_MSG_DISCRET_LIST);
    auto* list = reinterpret_cast<TMsgNotifyList*>(discrets);
    EXPECT_EQ(list->count, 2u);
    EXPECT_EQ(list->size, 2 * sizeof(TNotifyItem));
    // The second argument is the item size the caller expects. The scan frees the list but not the
    // message, which still has to be deleted afterwards without freeing the list a second time.
    ScanAndFreeNotify(discrets, 18, collect);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(+items[0].number, 5u);
    EXPECT_EQ(+items[1].number, 6u);
    EXPECT_EQ(+items[1].value, 0x4000);
    MessageDelete(discrets);

    // A module may free a list itself, as it was allocated by the runtime; the message then no longer owns it.
    HMESSAGE counters = MessageAccept(Home());
    ASSERT_NE(counters, nullptr);
    EXPECT_EQ(counters->type, KELMAR_MSG_COUNTER_LIST);
    auto* counterList = reinterpret_cast<TMsgNotifyList*>(counters);
    TNotifyItem item;
    std::memcpy(&item, counterList->list, sizeof item);
    EXPECT_EQ(+item.word, 77u);
    MemFree(counterList->list);
    MessageDelete(counters);

    // Reading bigger items than the list holds is refused, not overrun.
    m_runtime.beginBurst();
    m_runtime.write(SignalKind::Discret, 5, 0x4001, 0, nullptr, 0, true);
    m_runtime.endBurst();
    HMESSAGE again = MessageAccept(Home());
    ASSERT_NE(again, nullptr);
    items.clear();
    // The list holds one item, and 20 bytes is more than it has. The callback is not run, the
    // error names the size asked for, and the message still has to be deleted.
    ScanAndFreeNotify(again, 20, collect);
    EXPECT_TRUE(items.empty());
    EXPECT_NE(recordsOf(m_runtime, Record::Kind::Error).back().text.find("20-byte items"), std::string::npos);
    MessageDelete(again);
}

TEST_F(RuntimeTest, NumbersOutsideTheSignalSpaceAreRefusedAndRecorded)
{
    m_runtime.addTask(&kForm, "A");
    auto bound = m_runtime.bindThread(0);
    DiscretWrite(1000, 0x4001);
    // A refused read returns 0x8000, the same value as a signal that was never written. The caller
    // cannot tell the two apart by the value; only the journal shows the refusal.
    EXPECT_EQ(DiscretRead(1000), 0x8000);
    ANALOG a = AnalogRead(5000);
    EXPECT_EQ(a.flags, 0x8000);
    EXPECT_EQ(NotifySet(KELMAR_KIND_COUNTER, NotifyControl(KELMAR_KIND_COUNTER, Home()), 1000, 1), 0);
    // 999 is the last valid discrete number, one below the refused 1000, so this pair fixes the
    // upper edge of the range.
    DiscretWrite(999, 0x4001);
    EXPECT_EQ(DiscretRead(999), 0x4001);
    EXPECT_EQ(DiscretRead(0), 0x8000); // signals start undefined; number 0 is a signal

    auto refused = recordsOf(m_runtime, Record::Kind::Refused);
    ASSERT_EQ(refused.size(), 4u);
    EXPECT_EQ(kelmar::describe(refused[0]), "refused DiscretWrite D 1000: outside the signal space");
    EXPECT_EQ(kelmar::describe(refused[1]), "refused DiscretRead D 1000: outside the signal space");
    EXPECT_EQ(kelmar::describe(refused[2]), "refused AnalogRead A 5000: outside the signal space");
    EXPECT_EQ(kelmar::describe(refused[3]), "refused NotifySet C 1000: outside the signal space");
    // The refused write to 1000 must not appear here as well: a refusal is journalled in place of
    // the write.
    auto writes = recordsOf(m_runtime, Record::Kind::Write);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(kelmar::describe(writes[0]), "write D 999 0x4001 by A");
}

TEST_F(RuntimeTest, BagsReadRecordByRecordAndAsTables)
{
    m_runtime.addTask(&kForm, "A");
    // Twelve bytes in records of 4 make three little-endian records with the values 1, 2 and 3.
    // BAG 8 exists but has no records.
    m_runtime.addBag(1, 7, 4, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    m_runtime.addBag(1, 8, 2, {});
    auto bound = m_runtime.bindThread(0);
    TASKID component = TaskGetCompID(Self());
    EXPECT_EQ(component, 1u);

    uint32_t size = 0, count = 0;
    HBAG bag = BagOpen(component, 7, &size, &count);
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(count, 3u);
    uint32_t record = 0;
    // Records are numbered from 0, so index 2 is the third and last one and index 3 is already
    // past the end.
    EXPECT_EQ(BagRead(bag, 2, &record), 1);
    EXPECT_EQ(record, 3u);
    EXPECT_EQ(BagRead(bag, 3, &record), 0);
    BagClose(bag);
    EXPECT_EQ(BagOpen(component, 9, &size, &count), nullptr);
    EXPECT_EQ(BagOpen(2, 7, &size, &count), nullptr); // another component's BAGs

    TTable table;
    // The last two arguments are the record size in the BAG and the row stride in the table. With
    // 4 and 6, row 1 starts at byte 6, holds the record with value 2 and ends in two zero bytes.
    ASSERT_EQ(TableFromBag(&table, 7, 4, 6), 1);
    EXPECT_EQ(table.count, 3u);
    EXPECT_EQ(table.stride, 6u);
    auto* row = static_cast<uint8_t*>(TableItemAdr(&table, 1));
    EXPECT_EQ(row[0], 2);
    EXPECT_EQ(row[4], 0); // the rest of a longer row is zero
    EXPECT_EQ(TableItemAdr(&table, 3), nullptr);
    TableFree(&table);
    // The record size has to match the BAG's exactly. A failed load leaves the table with a count
    // of 0, so a loop over its rows does nothing.
    EXPECT_EQ(TableFromBag(&table, 7, 5, 5), 0); // another record size
    EXPECT_EQ(table.count, 0u);
    EXPECT_EQ(TableFromBag(&table, 9, 4, 4), 0);
    // The return value separates a missing BAG from an empty one: both leave a count of 0, but
    // only the empty one returns 1.
    EXPECT_EQ(TableFromBag(&table, 8, 2, 2), 1); // exists, empty
    EXPECT_EQ(table.count, 0u);

    uint8_t block[8];
    // The first 8 of the BAG's 12 bytes are copied, so byte 4 begins the second record. Asking for
    // 16 is more than the BAG holds and is refused, which also keeps the 8-byte block from being
    // overrun.
    EXPECT_EQ(BlockFromBag(block, component, 7, 8), 1);
    EXPECT_EQ(block[4], 2);
    EXPECT_EQ(BlockFromBag(block, component, 7, 16), 0);

    EXPECT_EQ(BagRAMDeleteEx(component, 7), 1);
    EXPECT_EQ(BagExist(component, 7), 0);
    EXPECT_EQ(recordsOf(m_runtime, Record::Kind::BagDeleted).size(), 1u);
}

TEST(RuntimeTables, SortAndFindByAKeyOfTheRow)
{
    struct Row {
        uint32_t target;
        uint32_t source;
    };
    const Row rows[] = {{10, 7}, {11, 3}, {12, 9}, {13, 3}, {14, 1}};
    TTable table;
    ASSERT_EQ(TableAlloc(&table, 5, sizeof(Row)), 1);
    // Copying the array in one piece works because the table was allocated with a stride of
    // sizeof(Row).
    std::memcpy(table.rows, rows, sizeof rows);
    // The key is given by its offset in the row and its width: source lies at byte 4 and is 4
    // bytes wide. The lookups below use the same pair, so they search in the order made here.
    TableSelectionSort(&table, 4, 4);
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < table.count; ++i)
        order.push_back(static_cast<Row*>(TableItemAdr(&table, i))->source);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 3, 3, 7, 9}));
    for (uint32_t key : {1u, 7u, 9u}) {
        auto* found = static_cast<Row*>(TableQuickFind(&table, 4, 4, key));
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(found->source, key);
    }
    // Two rows have the key 3, and either may be returned, so only a match is required and not a
    // particular row.
    EXPECT_NE(TableQuickFind(&table, 4, 4, 3), nullptr);
    EXPECT_EQ(TableQuickFind(&table, 4, 4, 4), nullptr);
    // A key of 4 bytes at offset 6 would end at byte 10 of an 8-byte row, so the lookup finds
    // nothing instead of reading into the next row.
    EXPECT_EQ(TableQuickFind(&table, 6, 4, 4), nullptr); // a key beyond the row
    TableFree(&table);
    EXPECT_EQ(table.rows, nullptr);
}

TEST_F(RuntimeTest, ObjFatalErrorEndsTheTaskAndNeverReturns)
{
    m_runtime.addTask(&kForm, "A");
    auto bound = m_runtime.bindThread(0);
    // The call leaves by throwing TaskStop, so code after it in a module does not run. It writes
    // two records first: a Fatal one with both codes and an Ended one with the reason as text.
    EXPECT_THROW(ObjFatalError(1792, 100050), kelmar::TaskStop);
    auto fatal = recordsOf(m_runtime, Record::Kind::Fatal);
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0].a, 1792u);
    EXPECT_EQ(fatal[0].b, 100050u);
    EXPECT_EQ(recordsOf(m_runtime, Record::Kind::Ended).at(0).detail, "stopped by ObjFatalError(1792, 100050)");
    // Every later wait of the stopped task ends its thread as well.
    EXPECT_THROW(MessageWait(Home(), 100), kelmar::TaskStop);
}

TEST_F(RuntimeTest, RegistrationIsRefusedWithAReason)
{
    tag_TaskForm noEntry = kForm;
    noEntry.main = nullptr;
    HCTX context = m_runtime.openContext("m");
    EXPECT_EQ(ExportTaskName(&kForm, context, "A"), 1);
    EXPECT_EQ(ExportTaskName(&kForm, context, "A"), 0);
    EXPECT_EQ(ExportTaskName(&noEntry, context, "B"), 0);
    EXPECT_EQ(ExportTaskName(nullptr, context, "C"), 0);
    // The same descriptor is accepted again here, although it is already registered as "A". Names
    // have to be unique, descriptors do not.
    EXPECT_EQ(ExportTask(&kForm, context), 1);
    m_runtime.closeContext(context);
    // A context is valid only until it is closed; the old handle is then refused, even with a good
    // descriptor and a new name.
    EXPECT_EQ(ExportTaskName(&kForm, context, "D"), 0);
    auto failed = recordsOf(m_runtime, Record::Kind::RegisterFailed);
    ASSERT_EQ(failed.size(), 4u);
    EXPECT_EQ(failed[0].detail, "a task of that name is registered already");
    EXPECT_EQ(failed[1].detail, "the task descriptor has no main function");
    EXPECT_EQ(failed[2].detail, "no task descriptor");
    EXPECT_EQ(failed[3].detail, "the context is not the one given to LibWrap");
    auto bound = m_runtime.bindThread(0);
    EXPECT_NE(Data(), nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(Data())[31], 0);
}

class RuntimeClockTest : public RuntimeTest {
protected:
    // Static, because it is called to build the argument of the base constructor, before this
    // object's own part exists.
    static Options options()
    {
        Options o;
        // This lies 0x100, or 256, milliseconds before the 32-bit axis wraps, so the 300 ms wait
        // in the test crosses the wrap.
        o.axisStart = 0xFFFFFF00;
        // 2021-03-04 05:06:07.089 UTC
        o.calendarStartUs = (1614834367ull - 315532800ull) * 1000000 + 89000;
        // 315532800 is the number of seconds from 1970 to 1980, so the calendar start is counted
        // in microseconds from 1980-01-01. The ull suffix keeps the product in 64 bits.
        return o;
    }
    RuntimeClockTest() : RuntimeTest(options()) {}
};

TEST_F(RuntimeClockTest, TimeRunsOnlyWhileTheTaskWaits)
{
    m_runtime.addTask(&kForm, "A");
    auto bound = m_runtime.bindThread(0);
    EXPECT_EQ(TimeAxis(), 0xFFFFFF00u);
    TTime t;
    TimeGet(&t);
    TBinTime bin;
    ZTimeToBin(&t, &bin);
    EXPECT_EQ(+bin.year, 2021);
    EXPECT_EQ(+bin.month, 3);
    EXPECT_EQ(+bin.day, 4);
    EXPECT_EQ(+bin.hour, 5);
    EXPECT_EQ(+bin.minute, 6);
    EXPECT_EQ(+bin.second, 7);
    EXPECT_EQ(+bin.ms, 89);
    EXPECT_EQ(+bin.weekday, 4);

    EXPECT_EQ(MessageWait(Home(), 300), nullptr); // nothing arrives; time runs to the time-out
    // 256 of the 300 ms reach the wrap and the other 44, or 0x2C, remain. The calendar moves by
    // the same 300 ms, from 89 to 389, while the 64-bit microsecond axis runs on without wrapping.
    EXPECT_EQ(TimeAxis(), 0x2Cu);                 // and the axis wraps
    TimeGet(&t);
    EXPECT_EQ(+t.ms, 389);
    TTimeUs us;
    TimeGetUs(&us);
    EXPECT_EQ(+us.us, 389000u);
    EXPECT_EQ(TimeAxisUs(), uint64_t{0xFFFFFF00} * 1000 + 300000);
}

class OlderInterfaceTest : public RuntimeTest {
protected:
    static Options options()
    {
        Options o;
        o.interfaceVersion = KELMAR_INTERFACE_VERSION_OLD;
        // Three different counts, so that a field read from the wrong place shows up as a wrong
        // number.
        o.discretCount = 10;
        o.analogCount = 20;
        o.counterCount = 30;
        return o;
    }
    OlderInterfaceTest() : RuntimeTest(options()) {}
};

TEST_F(OlderInterfaceTest, ChangesAndSystemDataUseTheOlderLayouts)
{
    EXPECT_EQ(_CoreVersion(), KELMAR_INTERFACE_VERSION_OLD);
    EXPECT_EQ(+_SYSDATA()->maxAnalog, 20u);
    EXPECT_EQ(+CoreSYSDATA()->maxCounter, 30u);
    // The older layout is checked by raw byte offset, independent of the declared struct. One byte
    // is enough for each count, since all three are below 256 and stored low byte first.
    auto* old = reinterpret_cast<const uint8_t*>(_SYSDATA());
    EXPECT_EQ(old[5], 10);
    EXPECT_EQ(old[81], 20);
    EXPECT_EQ(old[205], 30);

    m_runtime.addTask(&kForm, "A");
    auto bound = m_runtime.bindThread(0);
    NotifySet(KELMAR_KIND_DISCRET, NotifyControlEx(KELMAR_KIND_DISCRET, Home()), 4, 1);
    TTimeUs time{100, 7};
    m_runtime.write(SignalKind::Discret, 4, 0x4001, 0, &time, 0xABCD, true);
    HMESSAGE m = MessageAccept(Home());
    ASSERT_NE(m, nullptr);
    auto* bytes = reinterpret_cast<const uint8_t*>(m);
    uint32_t seconds, word;
    // Offsets 22 and 30 are not multiples of 4, so the values are copied out instead of being read
    // through a uint32_t pointer.
    std::memcpy(&seconds, bytes + 22, 4);
    std::memcpy(&word, bytes + 30, 4);
    EXPECT_EQ(seconds, 100u);
    EXPECT_EQ(word, 0xABCDu);
    MessageDelete(m);
}

TEST_F(RuntimeTest, AReadinessWaitBecomesAMessageOrIsWithdrawn)
{
    m_runtime.addTask(&kForm, "A");
    auto bound = m_runtime.bindThread(0);
    int pair[2];
    // A byte written to pair[1] makes pair[0] readable, which lets the test choose the moment the
    // wait fires.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(pair[0], &set);

    // Withdrawn before it fires: nothing arrives.
    HMESSAGE withdrawn = SelectToMessageSet(Home(), 1031, &set, nullptr, nullptr, 0);
    ASSERT_NE(withdrawn, nullptr);
    // 0 means the wait was withdrawn in time. The message then belongs to the caller, who has to
    // delete it.
    EXPECT_EQ(SelectToMessageClear(withdrawn), 0);
    MessageDelete(withdrawn);

    HMESSAGE wait = SelectToMessageSet(Home(), 1035, &set, nullptr, nullptr, 0);
    ASSERT_NE(wait, nullptr);
    ASSERT_EQ(::write(pair[1], "x", 1), 1);
    HMESSAGE arrived = nullptr;
    // MessageAccept does not block, and the readiness is noticed in real time, so the test polls
    // for about 10 seconds at most (2000 times 5 ms).
    for (int i = 0; i < 2000 && !arrived; ++i) {
        arrived = MessageAccept(Home());
        if (!arrived)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(arrived, wait); // the handle SelectToMessageSet gave is the message that arrives
    EXPECT_EQ(arrived->type, 1035u);
    EXPECT_EQ(arrived->result, 1u); // one descriptor is ready
    // The wait has already fired, so it can no longer be withdrawn and the result is negative.
    // Conversation still reports this message as arrived.
    EXPECT_LT(SelectToMessageClear(arrived), 0);
    EXPECT_EQ(Conversation(arrived, 10), 1);
    MessageDelete(arrived);

    // A time-out fires with readiness 0. The byte is taken first: a descriptor still readable would fire at once.
    char byte;
    ASSERT_EQ(::read(pair[0], &byte, 1), 1);
    HMESSAGE timed = SelectToMessageSet(Home(), 1033, &set, nullptr, nullptr, 20);
    EXPECT_EQ(Conversation(timed, 2000), 1);
    EXPECT_EQ(timed->result, 0u);
    MessageDelete(timed);
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST_F(RuntimeTest, OutsideProgramsRunWithAnArgumentVectorAndATimeOut)
{
    m_runtime.addTask(&kForm, "A");
    // The arguments end with a null pointer and the time-out follows it. The cast gives the
    // terminator the type of the other arguments. The result is the program's exit status, here 3.
    EXPECT_EQ(SystemCommandExec("/bin/sh", "-c", "exit 3", static_cast<const char*>(nullptr), 5000u), 3);
    // No shell is involved: the argument reaches the program as it is.
    EXPECT_EQ(SystemCommandExec("/bin/test", "a b", "=", "a b", static_cast<const char*>(nullptr), 5000u), 0);
    // Cleared first, so the ETIMEDOUT checked below can only come from this call.
    errno = 0;
    EXPECT_EQ(SystemCommandExec("/bin/sleep", "5", static_cast<const char*>(nullptr), 100u), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_EQ(SystemCommandExec("/nonexistent/program", static_cast<const char*>(nullptr), 100u), -1);
    auto exec = recordsOf(m_runtime, Record::Kind::Exec);
    // Runs that timed out or could not start are recorded too, so all four calls appear.
    ASSERT_EQ(exec.size(), 4u);
    EXPECT_EQ(kelmar::describe(exec[1]), "exec /bin/test \"a b\" = \"a b\" -> 0");
}

TEST_F(RuntimeTest, FilesAreCopiedAndModuleFilesNumbered)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "in.eml", "mail body");
    EXPECT_EQ(FileCopy((dir / "in.eml").c_str(), (dir / "out.eml").c_str()), 1);
    EXPECT_EQ(testsupport::readFile(dir / "out.eml"), "mail body");
    EXPECT_EQ(FileCopy((dir / "missing").c_str(), (dir / "x").c_str()), 0);
    // The target's parent folder does not exist; the copy fails and does not create it.
    EXPECT_EQ(FileCopy((dir / "in.eml").c_str(), (dir / "no/such/folder").c_str()), 0);
    EXPECT_EQ(GetSystemDir(0), nullptr);
}

class ModuleFilesTest : public RuntimeTest {
protected:
    static Options options(const std::string& folder)
    {
        Options o;
        o.fileDir = folder;
        o.systemDir = folder;
        return o;
    }
    ModuleFilesTest() : RuntimeTest(options(s_dir.path().string())) {}
    // Static, because the base constructor needs the folder's path before ordinary members of this
    // class are constructed. Tests of this fixture therefore share one folder.
    static inline testsupport::TempDir s_dir;
};

TEST_F(ModuleFilesTest, AreOpenedByLibIdAndNumberAndCreatedOnlyOnRequest)
{
    EXPECT_EQ(std::string(GetSystemDir(0)), s_dir.path().string() + "/");
    // A missing file gives 0, not the -1 of the system call, so callers have to test for a
    // descriptor greater than 0.
    EXPECT_EQ(ExFileOpen(0x8522, 0x3E9, 2, nullptr), 0);
    int fd = ExFileCreate(0x8522, 0x3E9, 1, nullptr);
    ASSERT_GT(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    EXPECT_EQ(ExFileClose(fd), 0);
    EXPECT_EQ(testsupport::readFile(s_dir / "00008522 03E9.arx"), "");
    // The file name is the library id in eight hex digits followed directly by the number in four:
    // 0x8522 and 0x3E9 give 00008522 and 03E9. The spelling with a space must not exist, and reads
    // as empty.
    EXPECT_EQ(testsupport::readFile(s_dir / "0000852203E9.arx"), "abc");
    fd = ExFileOpen(0x8522, 0x3E9, 1, nullptr);
    ASSERT_GT(fd, 0);
    char buffer[4] = {};
    EXPECT_EQ(::read(fd, buffer, 4), 3);
    ExFileClose(fd);
}

// Without a file folder the runtime holds no numbered files: a module sees them missing, as on a runtime whose folder
// is not there, and that is no misuse of the runtime.
TEST_F(RuntimeTest, WithoutAFileFolderNumberedFilesAreMissing)
{
    for (const bool create : {false, true}) {
        errno = 0;
        EXPECT_EQ(create ? ExFileCreate(0x8522, 0x3E9, 1, nullptr) : ExFileOpen(0x8522, 0x3E9, 1, nullptr), 0);
        EXPECT_EQ(errno, ENOENT);
    }
    EXPECT_TRUE(recordsOf(m_runtime, Record::Kind::Error).empty());
}

TEST_F(RuntimeTest, ThreadsOfATaskActAsTheTaskAndEndWhenTheRuntimeStops)
{
    m_runtime.addTask(&kForm, "A");
    auto bound = m_runtime.bindThread(0);
    // Static atomics, because the entry is a plain function without captures and writes them from
    // another thread while the test reads them. They are reset below so that a repeated run starts
    // clean.
    static std::atomic<TASK> seen{nullptr};
    static std::atomic<bool> stopped{false};
    seen = nullptr;
    stopped = false;
    const TSystemInfo* info = AddressSystemInfo();
    ASSERT_EQ(info->running, 1);
    auto entry = [](void* argument) {
        seen = Self();
        auto* system = static_cast<const TSystemInfo*>(argument);
        char byte;
        // Waits for the runtime to stop, as a module thread does.
        while (::read(system->stopFd, &byte, 1) < 0 && errno == EINTR) {
        }
        stopped = __atomic_load_n(&system->running, __ATOMIC_SEQ_CST) == 0;
    };
    // The name is longer than the 15 characters Linux allows for a thread name, and the thread
    // must be created all the same.
    ASSERT_EQ(ThreadCreate(16384, 0, "a-very-long-thread-name", entry, const_cast<TSystemInfo*>(info)), 1);
    // Waits up to 2 seconds for the thread to start, so that the shutdown below meets a thread
    // already running.
    for (int i = 0; i < 400 && !seen; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(seen.load(), Self());
    // True means the thread ended within the time given, so stopped has its final value when it is
    // read next.
    EXPECT_TRUE(m_runtime.shutdown(std::chrono::milliseconds(2000)));
    EXPECT_TRUE(stopped);
}

} // namespace
