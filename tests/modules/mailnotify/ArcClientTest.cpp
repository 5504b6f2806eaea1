// The archive client against an archive peer of our own on loopback: the request it sends, answers spread over
// frames, and every failure it reports with its status text.
#include "modules/mailnotify/ArcClient.h"
#include "modules/mailnotify/SocketReader.h"

#include "FakeArchivePeer.h"
#include "norik/TestRuntime.h"

#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace archivetest;
using mailnotify::ArcPeer;

// Each test scripts a fake peer with the bytes it will send, runs one archive job against its port
// and looks at what the job left in m_peer: the status text, the names and events by code, and the
// socket. An empty status means no failure was reported, and records read before a failure stay in
// the map. The job leaves its connection open after an answer, so m_peer carries state from one
// run to the next.
constexpr uint32_t kEvent = 1741167780; // 2025-03-05 09:43:00 UTC

class ArcClient : public testing::Test {
protected:
    void SetUp() override
    {
        rt::reset();
        rt::start();
        m_request.type = mailnotify::RT_Trigger;
        m_request.seconds = kEvent;
        m_request.microseconds = 250000;
    }
    // A socket still open after the test belongs to the fixture and is closed here; a negative
    // value means there is none.
    void TearDown() override
    {
        if (m_peer.socket >= 0)
            ::close(m_peer.socket);
        rt::reset();
    }
    void run(uint16_t port)
    {
        m_peer.host = "127.0.0.1";
        m_peer.port = port;
        // The last two arguments are the seconds wanted before and after the event.
        mailnotify::runArcJob(m_peer, m_request, 10, 20);
    }
    // The status is held in code page 1251 and converted, so that it can be compared with the
    // literals of this source.
    std::string status() const { return platform::text::fromCp1251(m_peer.status); }

    ArcPeer m_peer;
    mailnotify::tRequestData m_request;
};

// The header announces two parameters, and a code and a name follow for each; the blocks of
// records come after these pairs.
std::string twoParameters()
{
    return answerHeader(2) + text("Pe_100002") + text("Q1 position") + text("Pe_100051") + text("Q1 state");
}

TEST_F(ArcClient, TwoFrameAnswerFillsTheMapsAfterTheExactRequest)
{
    Script script;
    // The first block and half the second in the first frame; the rest of the records in a second frame, which
    // itself arrives in two pieces.
    const std::string second = frame(record(kEvent + 2, 0, 3, 7, 0x8000) + record(kEvent + 3, 0, 7, 3, 0x8000));
    // The second block announces three records, of which one is in the first frame and two are in
    // the next. A block may therefore run over frames, and a frame may arrive in parts, here cut
    // after 10 bytes.
    script.answer = {frame(twoParameters() + text("Pe_100002") + le32(1) + record(kEvent, 1, 0, 1, 7) +
                           text("Pe_100051") + le32(3) + record(kEvent + 1, 5, 5, 3, 0x8001)),
                     second.substr(0, 10), second.substr(10)};
    FakeArchivePeer server(script);
    run(server.port());

    EXPECT_EQ(status(), "");
    ASSERT_EQ(server.requests().size(), 1u);
    // The length 23 counts its own four bytes, the three command bytes and four 32-bit fields. The
    // time window is one second wider on each side than the 10 and 20 asked for: from kEvent - 11
    // to kEvent + 21.
    EXPECT_EQ(server.requests()[0],
              le32(23) + std::string("\x02\x03\x00", 3) + le32(0) + le32(kEvent - 11) + le32(kEvent + 21) + le32(0));
    EXPECT_EQ(m_peer.paramNamesByCode,
              (std::map<std::string, std::string>{{"Pe_100002", "Q1 position"}, {"Pe_100051", "Q1 state"}}));
    ASSERT_EQ(m_peer.eventsByCode.size(), 2u);
    ASSERT_EQ(m_peer.eventsByCode["Pe_100002"].size(), 1u);
    // The unary plus passes a promoted copy of the value, so EXPECT_EQ does not bind a reference
    // to the record's field.
    EXPECT_EQ(+m_peer.eventsByCode["Pe_100002"][0].userWord, 7u);
    const auto& states = m_peer.eventsByCode["Pe_100051"];
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(+states[0].seconds, kEvent + 1);
    EXPECT_EQ(+states[0].microseconds, 5u);
    EXPECT_EQ(+states[0].previousState, 5);
    EXPECT_EQ(+states[0].newState, 3);
    EXPECT_EQ(+states[2].seconds, kEvent + 3);
}

TEST_F(ArcClient, AnEmptyBlockIsSkippedAndTheNextStillRead)
{
    Script script;
    script.answer = {frame(twoParameters() + text("Pe_100002") + le32(0) + text("Pe_100051") + le32(1) +
                           record(kEvent, 0, 0, 1, 0))};
    FakeArchivePeer server(script);
    run(server.port());
    EXPECT_EQ(status(), "");
    EXPECT_EQ(m_peer.paramNamesByCode.count("Pe_100002"), 1u);
    // Asked with count, because operator[] would itself create the entry whose absence is checked.
    EXPECT_EQ(m_peer.eventsByCode.count("Pe_100002"), 0u);
    EXPECT_EQ(m_peer.eventsByCode["Pe_100051"].size(), 1u);
}

struct Failing {
    const char* name;
    Script script;
    const char* status; // with the peer's address in place of %s
    // Records stored before the failure remain, summed over all codes.
    std::size_t recordsKept;
};

class ArcClientFailures : public ArcClient, public testing::WithParamInterface<Failing> {};

TEST_P(ArcClientFailures, SetTheirStatus)
{
    const Failing& f = GetParam();
    FakeArchivePeer server(f.script);
    run(server.port());
    const std::string where = "127.0.0.1:" + std::to_string(server.port());
    std::string expected = f.status;
    // The port is known only once the server runs, so the address is put in here. The rows that
    // expect an empty status have no placeholder.
    if (auto at = expected.find("%s"); at != std::string::npos)
        expected.replace(at, 2, where);
    EXPECT_EQ(status(), expected);
    std::size_t records = 0;
    for (const auto& [code, list] : m_peer.eventsByCode)
        records += list.size();
    EXPECT_EQ(records, f.recordsKept);
    // The client keeps its connection for the next job; closing it here lets the peer end at once.
    mailnotify::closeSocketVar(&m_peer.socket);
}

// The default greeting is the connection answer the client accepts, so rows about the answer
// itself can leave it out; rows about the greeting pass their own and no answer.
Script with(std::vector<std::string> answer, bool close = false, std::string greeting = frame("\x01\x01"))
{
    Script s;
    s.answer = std::move(answer);
    s.closeAfterAnswer = close;
    s.greeting = std::move(greeting);
    return s;
}

Script hangingUp()
{
    Script s;
    s.hangUpAtOnce = true;
    return s;
}

// Both texts are compared letter for letter with what the client reports, so a change of wording
// has to be made on both sides.
const char* const kLost = "Потеряно соединение с узлом Архивации \"%s\".";
const char* const kIncorrect = "С узла Архивации \"%s\" полученны некорректные данные.";

// A connection that ends early gives the lost text, and content that breaks the format gives the
// incorrect text; an oversized frame length counts as lost. ClosedInsideABlock announces three
// records and sends one, which is kept. RepeatedCode keeps the record of the first block and
// refuses the second. RecordAcrossFrames shows the limit of splitting: a block may continue in the
// next frame, but a single record must lie within one.
INSTANTIATE_TEST_SUITE_P(
    Table, ArcClientFailures,
    testing::Values(
        Failing{"Version2", with({}, false, frame(std::string("\x01\x02", 2))), kIncorrect, 0},
        Failing{"UnknownConnectionAnswer", with({}, false, frame(std::string("\x07\x01", 2))), kIncorrect, 0},
        Failing{"ShortConnectionAnswer", with({}, false, frame(std::string("\x01", 1))), kIncorrect, 0},
        Failing{"NoConnectionAnswer", hangingUp(), kLost, 0},
        Failing{"ClosedInsideABlock",
                with({frame(answerHeader(1) + text("Pe_1") + text("n") + text("Pe_1") + le32(3) +
                            record(kEvent, 0, 0, 1, 0))},
                     true),
                kLost, 1},
        Failing{"ClosedBetweenBlocks",
                with({frame(twoParameters() + text("Pe_100002") + le32(1) + record(kEvent, 0, 0, 1, 0))}, true), kLost,
                1},
        Failing{"TextLengthMinusOne", with({frame(answerHeader(1) + le32(0xFFFFFFFF) + std::string(8, 'a'))}),
                kIncorrect, 0},
        Failing{"TextBeyondItsFrame", with({frame(answerHeader(1) + le32(200) + "abc")}), kIncorrect, 0},
        Failing{"RepeatedCode",
                with({frame(twoParameters() + text("Pe_100002") + le32(1) + record(kEvent, 0, 0, 1, 0) +
                            text("Pe_100002") + le32(1) + record(kEvent, 0, 0, 1, 0))}),
                kIncorrect, 1},
        Failing{"RecordAcrossFrames",
                with({frame(answerHeader(1) + text("Pe_1") + text("n") + text("Pe_1") + le32(1) +
                            record(kEvent, 0, 0, 1, 0).substr(0, 10)),
                      frame(record(kEvent, 0, 0, 1, 0).substr(10))}),
                kIncorrect, 0},
        Failing{"EmptyAnswer", with({frame("")}), kIncorrect, 0},
        Failing{"HeaderBeyondTheFrame", with({frame(std::string("\x03\x03\x00", 3))}), kIncorrect, 0},
        Failing{"OversizedFrame", with({le32(0x7FFFFFF0)}), kLost, 0},
        // Another command or another archive kind ends the job without data and without a note.
        Failing{"OtherCommand", with({frame(answerHeader(1, 5))}), "", 0},
        Failing{"OtherKind", with({frame(answerHeader(1, 3, 4))}), "", 0}),
    [](const testing::TestParamInfo<Failing>& info) { return std::string(info.param.name); });

TEST_F(ArcClient, RefusedPeerGivesTheNoConnectionTextAndLeaksNothing)
{
    uint16_t port = 0;
    {
        // The peer lives only in this block: it yields a port number, and once it is destroyed
        // nobody listens there.
        FakeArchivePeer closed(Script{});
        port = closed.port();
    }
    auto openDescriptors = [] {
        // The iterator over the directory holds a descriptor itself, but it does so in both
        // counts, so the comparison is not affected.
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator{});
    };
    const auto before = openDescriptors();
    // With this many passes, even a descriptor lost only now and then would show in the count.
    for (int pass = 0; pass < 1000; ++pass) {
        m_peer.status.clear();
        run(port);
    }
    EXPECT_EQ(status(), "Нет связи с узлом Архивации \"127.0.0.1:" + std::to_string(port) + "\".");
    EXPECT_EQ(m_peer.socket, -1);
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(ArcClient, ASecondJobReadsWhatWasLeftAndReconnects)
{
    Script script;
    // An extra frame after the answer stays unread on the open connection until the next job drains it.
    script.answer = {
        frame(answerHeader(1) + text("Pe_1") + text("n") + text("Pe_1") + le32(1) + record(kEvent, 0, 0, 1, 0)),
        frame("left over")};
    FakeArchivePeer server(script);
    run(server.port());
    EXPECT_EQ(status(), "");
    // Emptied so that the final size check can be met only by records of the second job.
    m_peer.eventsByCode.clear();
    m_peer.paramNamesByCode.clear();
    run(server.port());
    EXPECT_EQ(status(), "");
    // The peer saw two connections, so the second job did not go on using the one that the first
    // had left open.
    EXPECT_EQ(server.connections(), 2);
    EXPECT_EQ(m_peer.eventsByCode["Pe_1"].size(), 1u);
}

} // namespace
