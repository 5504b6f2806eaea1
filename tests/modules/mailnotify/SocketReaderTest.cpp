// The module's framed TCP messages: a table of framed inputs (good, split, truncated, over-long, oversized,
// idle) and the transfer of a file over them, read from a real socket.
#include "modules/mailnotify/SocketReader.h"

#include "TestSupport.h"
#include "norik/TestRuntime.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using mailnotify::SocketReader;

// Sends hand-made bytes into one end of a local socket pair and lets the module's reader take them
// from the other. The helpers build up in layers: le32 makes a number, frame puts a length before
// a body, and fileHeader makes the first frame of a file transfer. Most tests send everything
// before reading, so their input must fit into the socket's buffer; otherwise the write would
// block with nobody reading.
std::string le32(uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

// The length counts its own four bytes: "hello" is sent with 9 before it.
std::string frame(const std::string& body)
{
    return le32(static_cast<uint32_t>(body.size() + 4)) + body;
}

class Framing : public testing::Test {
protected:
    void SetUp() override
    {
        rt::reset();
        rt::start();
        // A stream socket keeps no message boundaries, so the reader has to find each frame by its
        // length. Index 0 is the reader's end, index 1 the peer's.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds), 0);
    }
    void TearDown() override
    {
        ::close(m_fds[0]);
        // After hangUp the value is -1; closing the old number again could hit a descriptor opened
        // since.
        if (m_fds[1] >= 0)
            ::close(m_fds[1]);
        rt::reset();
    }
    void send(const std::string& bytes) { ASSERT_EQ(::write(m_fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    void hangUp()
    {
        ::close(m_fds[1]);
        m_fds[1] = -1;
    }
    int m_fds[2] = {-1, -1};
};

struct FramedInput {
    const char* name;
    std::string bytes;
    bool hangUp;     // the peer closes after sending
    int result;      // readAllFromSocket
    std::string body; // when complete
};

class FramedInputs : public Framing, public testing::WithParamInterface<FramedInput> {};

TEST_P(FramedInputs, Read)
{
    const FramedInput& input = GetParam();
    send(input.bytes);
    if (input.hangUp)
        hangUp();
    SocketReader reader;
    // In the idle rows the peer stays open and silent, so no end of stream arrives and the reader
    // has to give up by itself.
    EXPECT_EQ(mailnotify::readAllFromSocket(m_fds[0], reader, 1, true), input.result);
    if (input.result == 0) {
        EXPECT_EQ(std::string(reader.body.begin(), reader.body.end()), input.body);
    }
}

// Length 4 is the smallest valid one and means an empty body; 3 would not even cover the length
// field. OverCap announces kMaxFrameBody + 5, which is a body one byte over the limit. The
// explicit size 2 in TruncatedLength keeps the zero byte that a plain literal would end at.
INSTANTIATE_TEST_SUITE_P(
    Table, FramedInputs,
    testing::Values(FramedInput{"Good", frame("hello"), false, 0, "hello"},
                    FramedInput{"EmptyBody", le32(4), false, 0, ""},
                    FramedInput{"LengthBelowFour", le32(3) + "abc", false, -1, ""},
                    FramedInput{"ZeroLength", le32(0), false, -1, ""},
                    FramedInput{"TruncatedBody", le32(10) + "abc", true, -1, ""},
                    FramedInput{"TruncatedLength", std::string("\x08\x00", 2), true, -1, ""},
                    FramedInput{"OversizedLength", le32(0xFFFFFFF0u) + "abc", false, -1, ""},
                    FramedInput{"OverCap", le32(mailnotify::kMaxFrameBody + 5) + "x", false, -1, ""},
                    FramedInput{"Idle", "", false, -1, ""},
                    FramedInput{"IdleInsideBody", le32(10) + "ab", false, -1, ""}),
    [](const testing::TestParamInfo<FramedInput>& info) { return std::string(info.param.name); });

TEST_F(Framing, LengthInTwoPiecesIsAssembled)
{
    const std::string bytes = frame("split");
    std::thread peer([&] {
        // Only half of the length field (09 00) goes out first; the pause gives the reader time to
        // meet it incomplete.
        send(bytes.substr(0, 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        send(bytes.substr(2));
    });
    SocketReader reader;
    EXPECT_EQ(mailnotify::readAllFromSocket(m_fds[0], reader, 2, true), 0);
    peer.join();
    EXPECT_EQ(std::string(reader.body.begin(), reader.body.end()), "split");
}

TEST_F(Framing, TextsInsideABody)
{
    // Three texts in one body: "abc" with its length 3 and an uncounted zero byte, then a length
    // of -1, then a length of 50 with a single byte left.
    send(frame(le32(3) + "abc" + std::string(1, '\0') + le32(0xFFFFFFFFu) + le32(50) + "x"));
    SocketReader reader;
    ASSERT_EQ(mailnotify::readAllFromSocket(m_fds[0], reader, 1, true), 0);
    std::string text;
    bool beyond = false;
    EXPECT_TRUE(reader.takeText(text, beyond));
    EXPECT_EQ(text, "abc");
    EXPECT_FALSE(reader.takeText(text, beyond));
    EXPECT_FALSE(beyond) << "length -1 is invalid, not beyond the body";
    // This call meets the length 50, which shows that the refused -1 was stepped over and is not
    // read again.
    EXPECT_FALSE(reader.takeText(text, beyond));
    EXPECT_TRUE(beyond);
}

// The header's body is the file size, the name's length without its zero byte, the name and the
// zero byte.
std::string fileHeader(uint32_t size, const std::string& name)
{
    return frame(le32(size) + le32(static_cast<uint32_t>(name.size())) + name + std::string(1, '\0'));
}

TEST_F(Framing, FileIsStoredUnderTheTargetOnly)
{
    const testsupport::TempDir dir;
    // The 9 announced bytes come as 4 + 5 in two frames. The name sent by the peer must not
    // influence the path; the caller's target decides it.
    send(fileHeader(9, "../../etc/passwd") + frame("abcd") + frame("efghi"));
    SocketReader reader;
    ASSERT_TRUE(mailnotify::readFileFromSocket2(m_fds[0], reader, (dir / "osc.zip").string()));
    EXPECT_EQ(testsupport::readFile(dir / "osc.zip"), "abcdefghi");
    EXPECT_FALSE(fs::exists(dir / "osc.zip.tmp"));
}

TEST_F(Framing, BrokenTransferLeavesNoFile)
{
    const testsupport::TempDir dir;
    // Of 100 announced bytes 4 arrive whole; the next frame promises 16 and breaks off after 2.
    send(fileHeader(100, "x") + frame("abcd") + le32(20) + "ab");
    hangUp();
    SocketReader reader;
    EXPECT_FALSE(mailnotify::readFileFromSocket2(m_fds[0], reader, (dir / "osc.zip").string()));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

struct RefusedTransfer {
    const char* name;
    std::string bytes;
};

class RefusedTransfers : public Framing, public testing::WithParamInterface<RefusedTransfer> {};

TEST_P(RefusedTransfers, StoreNothing)
{
    const testsupport::TempDir dir;
    send(GetParam().bytes);
    hangUp();
    SocketReader reader;
    EXPECT_FALSE(mailnotify::readFileFromSocket2(m_fds[0], reader, (dir / "osc.zip").string()));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// NoFileAnnounced has -2 where the name's length belongs, HeaderTooShort ends after the size, and
// MoreThanAnnounced brings 6 bytes for an announced 3.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedTransfers,
    testing::Values(RefusedTransfer{"NoFileAnnounced", frame(le32(10) + le32(0xFFFFFFFEu))},
                    RefusedTransfer{"HeaderTooShort", frame(le32(10))},
                    RefusedTransfer{"OverTheSizeCap", fileHeader(mailnotify::kMaxReceivedFile + 1, "x") + frame("a")},
                    RefusedTransfer{"MoreThanAnnounced", fileHeader(3, "x") + frame("abcdef")}),
    [](const testing::TestParamInfo<RefusedTransfer>& info) { return std::string(info.param.name); });

} // namespace
