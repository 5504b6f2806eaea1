/*
 * Converts bytes to Base64 and back through streams, and checks the text against known vectors and
 * against Python. The helpers encode and decode use a new convertor for each call; other tests
 * keep one convertor over several calls to show that nothing carries over. Input is handled in
 * chunks, so many sizes are chosen to fall on or just past a chunk border. The remaining tests
 * cover stream positions, missing or empty streams and an output that stops taking bytes.
 */
#include "reader/Base64Convertor.h"

#include "TestSupport.h"
#include "WriteBackPeers.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

using pellimor::Base64Convertor;

namespace {

using writebacktest::randomBytes;

// The status is handed out only when asked for, so a test that cares just about the text can leave
// it out.
std::string encode(const std::string& bytes, int* result = nullptr)
{
    std::stringstream in(bytes), out;
    Base64Convertor convertor;
    const int r = convertor.convertTo64(&in, &out);
    if (result)
        *result = r;
    return out.str();
}

std::string decode(const std::string& text, int* result = nullptr)
{
    std::stringstream in(text), out;
    Base64Convertor convertor;
    const int r = convertor.convertFrom64(&in, &out);
    if (result)
        *result = r;
    return out.str();
}

// Python's base64 of the bytes: the independent reference.
std::string pythonBase64(const std::string& bytes)
{
    // The bytes go through files, since zero bytes could not be passed as a command argument.
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "in.bin", bytes);
    testsupport::runFixtureScript("writeback_files.py",
                                  {"base64", (dir / "in.bin").string(), (dir / "out.txt").string()});
    return testsupport::readFile(dir / "out.txt");
}

// An output that takes `limit` bytes and refuses the rest, as a full disk does.
class LimitedBuffer : public std::streambuf {
public:
    explicit LimitedBuffer(std::size_t limit) : m_limit(limit) {}
    std::string taken;

protected:
    // Returning eof makes the ostream set its bad state, which is how a convertor can notice the
    // refusal.
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()) || taken.size() >= m_limit)
            return traits_type::eof();
        taken += traits_type::to_char_type(c);
        return c;
    }
    // Takes what still fits and returns that count; a count below n puts the ostream into its bad
    // state. The subtraction cannot wrap, because neither method lets the taken bytes grow past
    // the limit.
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        const std::size_t room = m_limit - taken.size();
        const std::size_t count = std::min<std::size_t>(room, static_cast<std::size_t>(n));
        taken.append(s, count);
        return static_cast<std::streamsize>(count);
    }

private:
    std::size_t m_limit;
};

} // namespace

TEST(Base64Convertor, EncodesTheStandardVectorsWithPadding)
{
    // The last case gives its length because the bytes hold a zero. FF FE 00 splits into the
    // six-bit values 63, 63, 56 and 0, which are "//4A".
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const auto& c : cases) {
        int result = 1;
        EXPECT_EQ(encode(c.bytes, &result), c.text) << c.bytes;
        EXPECT_EQ(result, Base64Convertor::kConverted);
        EXPECT_EQ(decode(c.text, &result), c.bytes) << c.text;
        EXPECT_EQ(result, Base64Convertor::kConverted);
    }
}

TEST(Base64Convertor, ManyChunksGiveTheOnePieceTextOfPython)
{
    // Sizes around the 4095-byte chunk: exactly one chunk, one byte more, five chunks and a tail of 1 and 2.
    for (std::size_t size :
         {std::size_t(4095), std::size_t(4096), std::size_t(5 * 4095 + 1), std::size_t(5 * 4095 + 2)}) {
        // 4095 is divisible by 3, so a full chunk becomes 5460 characters without padding and the
        // pieces can simply be joined. With 4096 bytes the one left over adds four more
        // characters, two of them padding.
        const std::string bytes = randomBytes(size, static_cast<unsigned>(size));
        const std::string text = encode(bytes);
        EXPECT_EQ(text, pythonBase64(bytes)) << size;
        const std::size_t pad = text.find('=');
        if (pad != std::string::npos) {
            EXPECT_EQ(text.find_first_not_of('=', pad), std::string::npos) << "padding only at the end";
        }
        // More than four 4095-character chunks are decoded back across every chunk border.
        EXPECT_EQ(decode(text), bytes) << size;
    }
}

TEST(Base64Convertor, DecodingSkipsLineBreaksBlanksAndPadding)
{
    // 3000 bytes give exactly 4000 characters with no padding of their own, so each equals sign in
    // the noisy text is an inserted one.
    const std::string bytes = randomBytes(3000, 7);
    const std::string text = encode(bytes);
    std::string noisy;
    for (std::size_t i = 0; i < text.size(); ++i) {
        noisy += text[i];
        if (i % 76 == 75)
            noisy += "\r\n";
        // This puts padding in the middle of the text, starting right after the first character,
        // where it must be skipped and not taken as the end.
        if (i % 101 == 0)
            noisy += " =\t";
    }
    EXPECT_EQ(decode(noisy), bytes);
    // Bits left over at the end are dropped: five characters hold three bytes and six bits.
    EXPECT_EQ(decode("Zm9vY"), "foo");
}

TEST(Base64Convertor, ReadsFromTheCurrentPositionAndRewindsBothStreams)
{
    std::stringstream in("xxxfoobar"), out;
    out << "head:";
    // The three characters before the position are left out of the result, and the output is added
    // after what it already holds.
    in.seekg(3);
    Base64Convertor convertor;
    ASSERT_EQ(convertor.convertTo64(&in, &out), Base64Convertor::kConverted);
    EXPECT_EQ(out.str(), "head:Zm9vYmFy");
    // The input was read to its end, and tellg would give -1 on a failed stream, so 0 shows that
    // it is usable again as well as rewound.
    EXPECT_EQ(in.tellg(), 0);
    EXPECT_EQ(out.tellp(), 0);

    // The same convertor serves the way back, and a second conversion after it.
    std::stringstream text("Zm9vYmFy"), bytes;
    ASSERT_EQ(convertor.convertFrom64(&text, &bytes), Base64Convertor::kConverted);
    EXPECT_EQ(bytes.str(), "foobar");
    EXPECT_EQ(text.tellg(), 0);
    EXPECT_EQ(bytes.tellp(), 0);
}

TEST(Base64Convertor, RefusesMissingAndEmptyStreams)
{
    Base64Convertor convertor;
    // The output's write position is at its start, so even a single written byte would change the
    // text.
    std::stringstream in("abc"), empty, out("untouched");
    EXPECT_EQ(convertor.convertTo64(nullptr, &out), Base64Convertor::kNoStream);
    EXPECT_EQ(convertor.convertFrom64(&in, nullptr), Base64Convertor::kNoStream);
    EXPECT_EQ(convertor.convertTo64(&empty, &out), Base64Convertor::kEmptyInput);
    EXPECT_EQ(convertor.convertFrom64(&empty, &out), Base64Convertor::kEmptyInput);
    EXPECT_EQ(out.str(), "untouched");
}

TEST(Base64Convertor, AnOutputThatRefusesBytesIsAFailure)
{
    const std::string bytes = randomBytes(3 * 4095, 3);
    // The limits stop the output at once, inside the first chunk, and ten characters into the
    // second, as one encoded chunk is 5460 long. All lie below the 12285 decoded bytes too, so
    // both directions run short.
    for (std::size_t limit : {std::size_t(0), std::size_t(100), std::size_t(5460 + 10)}) {
        LimitedBuffer buffer(limit);
        std::ostream out(&buffer);
        std::stringstream in(bytes);
        Base64Convertor convertor;
        EXPECT_EQ(convertor.convertTo64(&in, &out), Base64Convertor::kIncomplete) << limit;

        LimitedBuffer decoded(limit);
        std::ostream back(&decoded);
        std::stringstream text(encode(bytes));
        // The convertor has just failed to encode, and the next call must still report its own
        // shortage.
        EXPECT_EQ(convertor.convertFrom64(&text, &back), Base64Convertor::kIncomplete) << limit;
    }
}
