// The application framework in-process, against the runtime with every call recorded: the channels it opens, how
// subscriptions reach the runtime and the component's maps, the order of a tact, and message dispatch.
#include "modules/common/DAppComp.h"
#include "modules/common/DAppAlg.h"

#include "platform/kelmar/Runtime.h"

#include <gtest/gtest.h>

#include <cstring>

using kelmar::Record;

namespace {

// Each test builds a component and tracing algorithms on a thread bound to a runtime task, drives
// them and compares the journal with an exact list of lines. The algorithms' callbacks print into
// the same journal that records the runtime calls, so one comparison checks both what happened and
// in which order. The fixture hands out only the lines added since the last look, which is why
// tests also call journal() and drop the result to get rid of setup lines. The parameterised suite
// at the end reuses the fixture for messages one byte below their layout.
void noMain() {}

const tag_TaskForm kForm = {0x8F00, 0, 0, 1, 0x67, 0x8F00, 0, &noMain, {0, 0}};

kelmar::Options recordingCalls()
{
    // The expected lists name runtime calls beside prints, so call recording has to be on before
    // the fixture constructs its runtime.
    kelmar::Options options;
    options.logCalls = true;
    return options;
}

// Traces every call, so that the journal shows it among the runtime calls.
class TracingAlg : public DAppAlg {
public:
    TracingAlg(DAppComp* owner, const char* name) : DAppAlg(owner), m_name(name) {}
    void process() override { TracePrintf("%s process", m_name); }
    void onEvent(uint32_t code, uint32_t period) override { TracePrintf("%s event %u %u", m_name, code, period); }
    // The word prints as four hex digits and the milliseconds are padded to three: word 0x4001 on
    // number 5 at 100 s and 250 ms gives "D5 4001 100.250".
    void onDiscret(uint32_t number, uint16_t word, uint32_t seconds, uint32_t ms) override
    {
        TracePrintf("%s D%u %04X %u.%03u", m_name, number, word, seconds, ms);
    }
    void onAnalog(uint32_t number) override { TracePrintf("%s A%u", m_name, number); }
    void onCounter(uint32_t number) override { TracePrintf("%s C%u", m_name, number); }

private:
    // Kept as a pointer, not copied, so the name must outlive the algorithm; the tests pass string
    // literals.
    const char* m_name;
};

// The printed dump shows where in a tact the hook runs: after the last algorithm and before the
// first BaseEndUpdate.
class TracingComp : public DAppComp {
protected:
    void dumpDatas(const TTime& now) override { TracePrintf("dump %u.%03u", now.s, now.ms); }
};

class Framework : public testing::Test {
protected:
    Framework() : m_runtime(recordingCalls()), m_task(m_runtime.addTask(&kForm, "T")), m_bound(m_runtime.bindThread(0))
    {
    }

    // Calls and traces since the last look, as the journal words them.
    std::vector<std::string> journal()
    {
        std::vector<std::string> lines;
        auto records = m_runtime.journal().records(m_seen);
        // Advance by all records fetched, not by the lines kept, because the offset also counts
        // the kinds filtered out below. If five records come and three are kept, the next look
        // must start five further on.
        m_seen += records.size();
        for (const auto& r : records)
            if (r.kind == Record::Kind::Call || r.kind == Record::Kind::Print || r.kind == Record::Kind::Watch)
                lines.push_back(kelmar::describe(r));
        return lines;
    }

    // The order of these members matters: the runtime must exist before the task is added and the
    // thread bound, and destruction in reverse order releases the binding while the runtime is
    // still alive.
    kelmar::Runtime m_runtime;
    size_t m_task;
    kelmar::Runtime::ThreadBinding m_bound;
    size_t m_seen = 0;
};

TEST_F(Framework, TheComponentOpensItsFiveChannelsInOrder)
{
    TracingComp component;
    EXPECT_EQ(DAppComp::current(), &component);
    EXPECT_EQ(journal(), (std::vector<std::string>{"call NotifyControlEx(0) = 1", "call NotifyControl(0) = 2",
                                                   "call NotifyControlEx(1) = 3", "call NotifyControl(1) = 4",
                                                   "call NotifyControl(2) = 5"}));
    // The component keeps the handles the calls returned: the first call answered 1 and the last
    // one 5. The same handles come back as the second argument of NotifySet in the subscription
    // test.
    EXPECT_EQ(DAppComp::channels().discretEx, 1);
    EXPECT_EQ(DAppComp::channels().counter, 5);
}

TEST_F(Framework, SubscriptionsGoToBothChannelsAndTheLaterSubscriberTakesTheNumber)
{
    TracingComp component;
    TracingAlg first(&component, "first");
    TracingAlg second(&component, "second");
    journal();

    // Each expected NotifySet shows the kind, then the channel handle, then the number. Discret 5
    // goes to channel 2 and then 1, analog 3 to 4 and then 3, while counter 2 has the single
    // channel 5. The period and code 4200 make no runtime call, so five subscriptions also give
    // five lines.
    first.subscribe(kSubscribeDiscret, 5);
    first.subscribe(kSubscribeAnalog, 3);
    first.subscribe(kSubscribeCounter, 2);
    first.subscribe(kEventPeriod, 5000);
    first.subscribe(4200, 9);
    EXPECT_EQ(journal(), (std::vector<std::string>{"call NotifySet(0, 2, 5, 1)", "call NotifySet(0, 1, 5, 1)",
                                                   "call NotifySet(1, 4, 3, 1)", "call NotifySet(1, 3, 3, 1)",
                                                   "call NotifySet(2, 5, 2, 1)"}));
    EXPECT_EQ(first.period(), 5000u);

    second.subscribe(kSubscribeDiscret, 5);
    journal();
    // The component's map holds one algorithm per number, so discret 5 now reaches only the second
    // one. Analog 3 and counter 2 were not claimed again and still reach the first.
    component.dispatchDiscret(5, 0x4001, 100, 250);
    component.dispatchDiscret(6, 0x4001, 100, 250); // nobody's: dropped
    component.dispatchAnalog(3);
    component.dispatchCounter(2);
    EXPECT_EQ(journal(), (std::vector<std::string>{"print \"second D5 4001 100.250\"", "print \"first A3\"",
                                                   "print \"first C2\""}));
    // Both still hold the number.
    EXPECT_EQ(first.discrets(), (std::vector<uint32_t>{5}));
    EXPECT_EQ(second.discrets(), (std::vector<uint32_t>{5}));
}

TEST_F(Framework, ATactRunsEveryAlgorithmInsideTheUpdateBracket)
{
    TracingComp component;
    TracingAlg first(&component, "first");
    TracingAlg second(&component, "second");
    second.subscribe(kEventPeriod, 2000);
    journal();
    // With nothing posted the wait runs out and returns null, which moves the virtual clock to 500
    // ms; the tact axis, the last process time and the dump's .500 below all follow from it.
    EXPECT_EQ(MessageWait(Home(), 500), nullptr); // time runs to 500 ms
    journal();
    // An algorithm's event follows directly on its own process, before the next algorithm starts,
    // and carries its period: 0 for the first, which never subscribed to one, and 2000 for the
    // second.
    component.tact();
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"call BaseBeginUpdate(0)", "call BaseBeginUpdate(1)", "print \"first process\"",
                                        "print \"first event 4866 0\"", "print \"second process\"",
                                        "print \"second event 4866 2000\"", "print \"dump 1262304000.500\"",
                                        "call BaseEndUpdate(0)", "call BaseEndUpdate(1)"}));
    EXPECT_EQ(DAppComp::tactAxis(), 500u);
    EXPECT_EQ(first.lastProcess(), 500u);

    // Called directly, the period event runs process alone, the tact event reaches onEvent with
    // the period it was given, and code 4000 does neither, so three calls leave two lines.
    first.dispatchEvent(kEventPeriod, 0);
    first.dispatchEvent(kEventTact, 7);
    first.dispatchEvent(4000, 7);
    EXPECT_EQ(journal(), (std::vector<std::string>{"print \"first process\"", "print \"first event 4866 7\""}));
}

TEST_F(Framework, MessagesAreDispatchedByTypeAndUnknownTypesWatched)
{
    TracingComp component;
    TracingAlg alg(&component, "alg");
    alg.subscribe(kSubscribeDiscret, 5);
    alg.subscribe(kSubscribeDiscret, 6);
    alg.subscribe(kSubscribeAnalog, 3);
    alg.subscribe(kSubscribeCounter, 2);
    journal();

    std::string error;
    // 4116 as the runtime lays it out: number, value, gap, seconds, microseconds, quality word.
    uint8_t discret[20] = {5, 0, 0, 0, 0x01, 0x40, 0, 0};
    uint32_t seconds = 1262304100, micros = 123456;
    // Times arrive in microseconds and are cut, not rounded, to milliseconds: 123456 becomes .123,
    // and the 999999 used further down becomes .999 without carrying into the next second.
    std::memcpy(discret + 8, &seconds, 4);
    std::memcpy(discret + 12, &micros, 4);
    ASSERT_TRUE(m_runtime.post(m_task, 4116, std::vector<uint8_t>(discret, discret + 20), error)) << error;
    ASSERT_TRUE(m_runtime.post(m_task, 4117, {3, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0}, error));
    ASSERT_TRUE(m_runtime.post(m_task, 4118, {2, 0, 0, 0, 0, 0x40, 0, 0, 1, 0, 0, 0}, error));
    ASSERT_TRUE(m_runtime.post(m_task, 4122, {}, error));
    // Both writes fall inside one burst, so they arrive as a single 4119 list message. It adds one
    // result and one MessageDelete, yet gives two onDiscret calls, in the order of the writes.
    m_runtime.beginBurst();
    TTimeUs time{1262304200, 999999};
    m_runtime.write(kelmar::SignalKind::Discret, 5, 0x4000, 0, &time, 0, true);
    m_runtime.write(kelmar::SignalKind::Discret, 6, 0x4001, 0, &time, 0, true);
    m_runtime.endBurst();

    std::vector<uint32_t> results;
    while (HMESSAGE message = MessageAccept(Home())) {
        component.handleMessage(message);
        // The result has to be read before MessageDelete gives the message back.
        results.push_back(message->result);
        MessageDelete(message);
    }
    // The fourth message, type 4122, is unknown: it is answered 0xFFFF and leaves a watch record,
    // and the list message after it is still handled normally.
    EXPECT_EQ(results, (std::vector<uint32_t>{0, 0, 0, 0xFFFF, 0}));
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"print \"alg D5 4001 1262304100.123\"", "call MessageDelete(4116)",
                                        "print \"alg A3\"", "call MessageDelete(4117)", "print \"alg C2\"",
                                        "call MessageDelete(4118)", "watch 1552 4122", "call MessageDelete(4122)",
                                        "call ScanAndFreeNotify(4119, 18)", "print \"alg D5 4000 1262304200.999\"",
                                        "print \"alg D6 4001 1262304200.999\"", "call MessageDelete(4119)"}));
}

} // namespace

namespace {

// A change message shorter than its layout would be read past its end: each kind is refused with a trace, answered
// 0xFFFF and never reaches an algorithm; one of exactly its layout's size is dispatched.
class ShortMessages : public Framework, public testing::WithParamInterface<uint32_t> {};

TEST_P(ShortMessages, AreRefusedWithATrace)
{
    const uint32_t type = GetParam();
    TracingComp component;
    TracingAlg alg(&component, "alg");
    alg.subscribe(kSubscribeDiscret, 5);
    alg.subscribe(kSubscribeAnalog, 5);
    alg.subscribe(kSubscribeCounter, 5);
    const size_t layout = type == KELMAR_MSG_DISCRET   ? sizeof(TMsgDiscret)
                          : type == KELMAR_MSG_ANALOG  ? sizeof(TMsgAnalog)
                          : type == KELMAR_MSG_COUNTER ? sizeof(TMsgCounter)
                                                       : sizeof(TMsgNotifyList);
    // The layout size includes the TMessage header, but post takes only the body after it. Taking
    // off the header and one more byte makes the whole message exactly one byte too short, and the
    // trace accordingly reports layout - 1 bytes.
    const std::vector<uint8_t> shortBody(layout - sizeof(TMessage) - 1, 0);
    std::string error;
    ASSERT_TRUE(m_runtime.post(m_task, type, shortBody, error)) << error;
    journal();
    HMESSAGE message = MessageAccept(Home());
    ASSERT_NE(message, nullptr);
    component.handleMessage(message);
    EXPECT_EQ(message->result, 0xFFFFu);
    const std::string trace = "print \"DAppComp: message " + std::to_string(type) + " of " +
                              std::to_string(layout - 1) + " bytes is shorter than its layout (" +
                              std::to_string(layout) + " bytes), ignored.\\n\"";
    EXPECT_EQ(journal(), std::vector<std::string>{trace});
    MessageDelete(message);

    if (type == KELMAR_MSG_DISCRET || type == KELMAR_MSG_ANALOG || type == KELMAR_MSG_COUNTER) {
        std::vector<uint8_t> body(layout - sizeof(TMessage), 0);
        // The number stands first in the body in little-endian order, so this addresses number 5,
        // which the algorithm has subscribed for all three kinds.
        body[0] = 5;
        ASSERT_TRUE(m_runtime.post(m_task, type, body, error)) << error;
        message = MessageAccept(Home());
        ASSERT_NE(message, nullptr);
        component.handleMessage(message);
        EXPECT_EQ(message->result, 0u);
        MessageDelete(message);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShortMessages,
                         testing::Values(KELMAR_MSG_DISCRET, KELMAR_MSG_ANALOG, KELMAR_MSG_COUNTER,
                                         KELMAR_MSG_DISCRET_LIST, KELMAR_MSG_ANALOG_LIST, KELMAR_MSG_COUNTER_LIST));

} // namespace
